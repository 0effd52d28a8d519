#pragma once
// Restarting the application after an update: every window closes, the application
// shuts down and gives up its single-instance name, then the process replaces itself
// with the installed executable, started with the same arguments.
#include <filesystem>

namespace shell {

struct App;

// Remembers the executable to start again; called at start-up, before it can be replaced.
void remember_executable(const std::filesystem::path& exe);

// Closes every window once the current call has replied; the application then ends.
void request_restart(App& app);

// Called by main() after the application has ended: does nothing unless a restart was
// requested, otherwise does not return (a failed exec is reported on standard error).
void run_pending_restart(char** argv);

}  // namespace shell
