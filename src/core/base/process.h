#pragma once
// Child processes: started without a shell, arguments passed as they are.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace docs {

struct ProcessSpec {
    std::string program;  // looked up on PATH when it has no "/"
    std::vector<std::string> args;
    std::string cwd;  // empty: inherit
    std::map<std::string, std::optional<std::string>> env;  // set (value) or remove (nullopt) on top of ours
    // Called with each complete line of standard output as it arrives (without the line feed
    // and a carriage return before it). When set, stdout is not collected in ProcessResult::out.
    std::function<void(const std::string&)> on_stdout_line;
    // The same for standard error. Each stream is read on its own thread, so the two
    // callbacks may run at the same time.
    std::function<void(const std::string&)> on_stderr_line{};
    // Give the child our standard input instead of an empty one.
    bool inherit_stdin = false;
    // Start the child in a session of its own, without a controlling terminal: nothing it
    // starts can open /dev/tty to ask for a password nobody sees.
    bool new_session = false;
    // Keep the standard output's bytes as they are (file names need not be UTF-8).
    bool raw_output = false;
};

struct ProcessResult {
    bool exited = false;  // false when killed by a signal
    int code = -1;        // exit status when exited
    std::string out;      // standard output, UTF-8 with invalid bytes replaced (unless raw_output)
    std::string err;      // standard error, UTF-8 with invalid bytes replaced
    int wait_errno = 0;   // waiting for the child failed (exited is then false)
};

// Runs to completion with an empty (or inherited) standard input and both output streams
// read, each on a thread of its own. Fails with the OS error (Error::errnum set) when the
// program cannot be started. An exception thrown by a line callback is passed on once the
// child has ended.
Result<ProcessResult> run_process(const ProcessSpec& spec);

// Starts a program and does not wait for it (the child is reaped in the background). Uses
// the program, arguments, working folder, environment, inherit_stdin and new_session of
// `spec`; the output streams are ours. Fails with the OS error when it cannot start.
Status spawn_detached(const ProcessSpec& spec);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace docs
