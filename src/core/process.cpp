/*
 * Starts child processes with posix_spawn, either collecting their output or letting them run on
 * alone. run_process gives the child a pipe for each output stream, reads both until they close,
 * and only then waits for the exit status. Output reaches the caller as valid UTF-8, in one piece
 * or line by line through a callback. A child that cannot be started is reported by throwing
 * SpawnError with the system's error number, while a child that runs and fails is an ordinary
 * result.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace docs {

// Copies valid sequences and puts U+FFFD in place of the rest. The bytes E2 82 41 give one mark
// for the cut-off E2 82, then "A", because the byte that breaks a sequence is examined again as a
// possible start.
std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        // Stays 0 for bytes that cannot start a sequence: stray continuation bytes, C0 and C1, and
        // F5 upwards. Each of those gets its own mark.
        size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) { out.push_back(char(c)); ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        // Counts the bytes that fit so far, lead included; it equals len only when the sequence is
        // complete.
        size_t j = 1;
        if (len) {
            for (; j < len && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        // A complete sequence can still be invalid: a value written with more bytes than it needs,
        // a surrogate, or one above 10FFFF. It is then replaced as a whole by one mark.
        bool ok = len && j == len && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                  !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // One replacement per maximal prefix of a would-be sequence.
            i += len ? j : 1;
        }
    }
    return out;
}

namespace {

// The parent's environment with `changes` applied: a key with a value replaces the inherited one,
// a key with nullopt removes it. Inherited entries for changed keys are skipped first, so that no
// key appears twice.
std::vector<std::string> build_env(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string key = entry.substr(0, entry.find('='));
        if (changes.count(key)) continue;
        env.push_back(std::move(entry));
    }
    for (const auto& [k, v] : changes)
        if (v) env.push_back(k + "=" + *v);
    return env;
}

// The pointers lead into `items`, so the strings must stay alive and unmodified, and the vector
// must not grow, until the spawn call has returned. The null at the end marks the end of the list
// for exec.
std::vector<char*> c_array(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProcessResult run_process(const ProcessSpec& spec) {
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the child and of processes other threads
    // start meanwhile. The copies dup2 makes for the child's streams 1 and 2 do not carry the
    // flag.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) throw SpawnError{errno};
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        // Saved first because close may overwrite errno.
        int e = errno;
        close(out_pipe[0]); close(out_pipe[1]);
        throw SpawnError{e};
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // A child that reads its input sees end of file at once instead of waiting on the parent's
    // terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, spec.cwd.c_str());

    std::vector<std::string> argv_s{spec.program};
    argv_s.insert(argv_s.end(), spec.args.begin(), spec.args.end());
    auto env_s = build_env(spec.env);
    auto argv = c_array(argv_s);
    auto envp = c_array(env_s);

    // posix_spawnp searches the PATH of the parent; honour a PATH given in spec.env instead.
    std::string program = spec.program;
    if (program.find('/') == std::string::npos) {
        auto it = spec.env.find("PATH");
        if (it != spec.env.end() && it->second) {
            std::string path = *it->second;
            size_t start = 0;
            // With `<=`, an empty last entry is visited too. An empty entry means the current
            // directory, so "/a::/b" tries /a, then ".", then /b. If nothing matches, the bare
            // name goes to posix_spawnp and its usual search.
            while (start <= path.size()) {
                size_t end = path.find(':', start);
                if (end == std::string::npos) end = path.size();
                std::string cand = path.substr(start, end - start);
                cand = (cand.empty() ? "." : cand) + "/" + program;
                if (access(cand.c_str(), X_OK) == 0) { program = cand; break; }
                start = end + 1;
            }
        }
    }

    pid_t pid;
    // Returns the error number itself rather than setting errno. argv was built earlier, so
    // argv[0] remains the name the caller gave even when a full path was found.
    int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write ends, or the reads below would never see end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) {
        close(out_pipe[0]); close(err_pipe[0]);
        throw SpawnError{rc};
    }

    std::string out, err, line_buf;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[65536];
    // Both pipes are served together: reading one to its end first could block forever while the
    // child waits for room in the other. The loop ends when both are closed, not when the child
    // exits, so a descendant that still holds one keeps it going.
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the finished pipe can stay in the array
                // while the other is read.
                fds[i].fd = -1;
                --open_fds;
                continue;
            }
            if (i == 1) { err.append(buf, size_t(n)); continue; }
            if (!spec.on_stdout_line) { out.append(buf, size_t(n)); continue; }
            // Bytes collect here until a newline arrives, and only whole lines are decoded, so a
            // character split between two reads stays intact. After "ab\r\ncd" the callback gets
            // "ab" and "cd" waits. In this mode the result's `out` stays empty.
            line_buf.append(buf, size_t(n));
            size_t pos;
            while ((pos = line_buf.find('\n')) != std::string::npos) {
                std::string line = line_buf.substr(0, pos);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                spec.on_stdout_line(utf8_lossy(line));
                line_buf.erase(0, pos + 1);
            }
        }
    }
    // The last line may lack a newline; it is delivered once the stream has ended.
    if (spec.on_stdout_line && !line_buf.empty()) spec.on_stdout_line(utf8_lossy(line_buf));

    int status = 0;
    // Waiting comes after the pipes are drained, since a child blocked on a full pipe would never
    // exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    ProcessResult r;
    r.exited = WIFEXITED(status);
    // A child ended by a signal has no exit code; -1 stands in, and `exited` tells the two cases
    // apart.
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.out = utf8_lossy(out);
    r.err = utf8_lossy(err);
    return r;
}

// The child shares the parent's environment and output streams, and its exit status is dropped.
// Only a failure to start is reported.
void spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    auto argv = c_array(argv_s);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw SpawnError{rc};
    // Some thread has to collect the child, or it would remain as a zombie while this program
    // runs. The pid is captured by value because this function returns long before the wait ends.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace docs
