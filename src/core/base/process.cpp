/*
 * Starts child processes, collects or forwards their output, and turns arbitrary bytes into valid
 * UTF-8. run_process starts two reader threads on two pipes, spawns the child, closes its own
 * write ends, waits for the child and then joins the readers. That order matters: the readers keep
 * the pipes from filling up while the child runs, and they finish only when no write end is left
 * open. spawn_detached shares the program lookup and the spawning but has no pipes and leaves the
 * waiting to a background thread.
 */
#include "core/base/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

extern char** environ;

namespace docs {

std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        // Sequence length and the allowed range of the second byte (no overlongs, surrogates or > U+10FFFF).
        size_t len = 0;
        // These bounds apply to the second byte only; later ones need just the 10xxxxxx form. Lead
        // bytes that match no case, such as 0x80, 0xC0 or 0xF5, leave len at 0.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) { len = 3; lo = 0xA0; }
        else if (c == 0xED) { len = 3; hi = 0x9F; }
        else if (c >= 0xE1 && c <= 0xEF) len = 3;
        else if (c == 0xF0) { len = 4; lo = 0x90; }
        else if (c == 0xF4) { len = 4; hi = 0x8F; }
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        // j counts the bytes accepted so far and is at least 1, so the outer loop always advances.
        // For E2 82 41 it stops at 2: one replacement stands for E2 82, and 41 is then read as
        // "A". For E0 80 it stops at 1, and the stray 80 gets a replacement of its own.
        size_t j = 1;
        while (j < len && i + j < n) {
            const unsigned char b = p[i + j];
            if (j == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
            ++j;
        }
        if (len && j == len) {
            out.append(s.substr(i, len));
        } else {
            // One replacement for the longest valid prefix of a sequence (or for one stray byte).
            out += "\xEF\xBF\xBD";
        }
        i += j;
    }
    return out;
}

namespace {

// Every changed variable is first left out of the inherited list and then appended if it has a
// value. A name thus never appears with both its old and new value, and nullopt amounts to
// removal.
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

// The pointers refer to the strings in items, which must outlive the result and stay unmodified.
// The closing null is the end mark that argv and envp require.
std::vector<char*> c_array(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawnp searches the PATH of the parent; a PATH given in spec.env is searched instead.
Result<std::string> resolve_program(const ProcessSpec& spec) {
    auto it = spec.env.find("PATH");
    // Left to posix_spawnp when the name has a slash, or when spec.env does not set PATH or
    // removes it.
    if (spec.program.find('/') != std::string::npos || it == spec.env.end() || !it->second) return spec.program;
    std::string_view path = *it->second;
    for (;;) {
        auto colon = path.find(':');
        std::string dir(path.substr(0, colon));
        // An empty PATH element means the current directory: ":/usr/bin" tries "./tool" and then
        // "/usr/bin/tool".
        std::string cand = (dir.empty() ? "." : dir) + "/" + spec.program;
        struct stat st;
        // Folders are excluded explicitly, since for them X_OK means only that they may be
        // searched.
        if (::stat(cand.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(cand.c_str(), X_OK) == 0) return cand;
        if (colon == std::string_view::npos) return fail_os(ENOENT);
        path.remove_prefix(colon + 1);
    }
}

// Starts `program` (resolved from spec.program) with spec's arguments, environment and
// session; answers posix_spawn's error number.
int spawn(const ProcessSpec& spec, const std::string& program, const posix_spawn_file_actions_t& fa, pid_t& pid) {
    // The child sees the name as the caller gave it in argv[0], even when another path was
    // resolved for it.
    std::vector<std::string> argv_s{spec.program};
    argv_s.insert(argv_s.end(), spec.args.begin(), spec.args.end());
    auto env_s = build_env(spec.env);
    auto argv = c_array(argv_s);
    auto envp = c_array(env_s);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (spec.new_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    int rc = posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return rc;
}

}  // namespace

namespace {

using LineFn = std::function<void(const std::string&)>;

// One output pipe and the thread that reads it to its end.
struct Reader {
    int fd = -1;
    const LineFn* on_line = nullptr;  // null or empty: collect into `text`
    std::string text;
    std::exception_ptr failure;  // thrown by on_line; the pipe is still drained
    std::thread thread;

    void run() {
        std::string pending;
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // After a callback has thrown, the bytes are read and dropped. If reading stopped
            // instead, the child could block on a full pipe and never end.
            if (!on_line || !*on_line || failure) {
                if (!failure) text.append(buf, size_t(n));
                continue;
            }
            pending.append(buf, size_t(n));
            size_t start = 0, pos;
            // Handles the complete lines and keeps the rest for the next read: "a\nb\r\nc" emits
            // "a" and "b" and leaves "c" pending.
            while (!failure && (pos = pending.find('\n', start)) != std::string::npos) {
                std::string_view line(pending.data() + start, pos - start);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                emit(line);
                start = pos + 1;
            }
            pending.erase(0, start);
        }
        // Output that ends without a line feed still delivers its last line.
        if (!failure && !pending.empty()) emit(pending);
    }

    void emit(std::string_view line) {
        // An exception leaving a thread's function would terminate the program, so it is stored
        // here and rethrown by run_process on the calling thread.
        try {
            (*on_line)(utf8_lossy(line));
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    // The -1 makes a second call harmless. finish_readers relies on this, as it may run explicitly
    // and again from Cleanup.
    fd = -1;
}

}  // namespace

Result<ProcessResult> run_process(const ProcessSpec& spec) {
    std::string program = TRY(resolve_program(spec));
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps these descriptors out of other children. One that inherited a write end
    // would hold the pipe open, and the reader would wait for it too.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail_os(errno);
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        // Saved first, because close may change errno.
        int e = errno;
        close(out_pipe[0]); close(out_pipe[1]);
        return fail_os(e);
    }
    Reader readers[2];
    readers[0].fd = out_pipe[0];
    readers[0].on_line = &spec.on_stdout_line;
    readers[1].fd = err_pipe[0];
    readers[1].on_line = &spec.on_stderr_line;
    int write_ends[2] = {out_pipe[1], err_pipe[1]};
    // The write ends must be closed before the join, or the readers would never see the end of
    // their pipes and the join would hang.
    auto finish_readers = [&] {
        close_fd(write_ends[0]);
        close_fd(write_ends[1]);
        for (auto& r : readers) {
            if (r.thread.joinable()) r.thread.join();
            close_fd(r.fd);
        }
    };
    // Whatever way this returns, no reader thread is left running.
    struct Cleanup {
        std::function<void()> f;
        ~Cleanup() { f(); }
    } cleanup{finish_readers};

    // The readers start before the child, so a thread that cannot start fails the call
    // before anything runs; they see the end of their pipe once every write end is closed.
    try {
        for (auto& r : readers) r.thread = std::thread([&r] { r.run(); });
    } catch (const std::system_error& e) {
        // The first thread may already be running when the second fails to start; this lets it
        // reach the end of its pipe and joins it.
        finish_readers();
        return fail_os(e.code().value());
    }

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!spec.inherit_stdin) posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 do not carry close-on-exec, so the child keeps 1 and 2 while the
    // original pipe descriptors close at exec.
    posix_spawn_file_actions_adddup2(&fa, write_ends[0], 1);
    posix_spawn_file_actions_adddup2(&fa, write_ends[1], 2);
    if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, spec.cwd.c_str());

    pid_t pid;
    int rc = spawn(spec, program, fa, pid);
    posix_spawn_file_actions_destroy(&fa);
    // The child has its own copies now. Ours must go, or the pipes would stay open after it exits.
    close_fd(write_ends[0]);
    close_fd(write_ends[1]);
    if (rc != 0) {
        finish_readers();
        return fail_os(rc);
    }

    ProcessResult r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno == EINTR) continue;
        r.wait_errno = errno;
        break;
    }
    // The join lasts until every holder of the write ends is gone, so a process the child leaves
    // running with these streams delays the return. Afterwards text and failure can be read
    // without a lock.
    finish_readers();
    // If both callbacks threw, the one for standard output is passed on.
    for (auto& reader : readers)
        if (reader.failure) std::rethrow_exception(reader.failure);
    // An exit with status 3 gives exited true and code 3; a death by signal or a failed wait gives
    // false and -1.
    r.exited = r.wait_errno == 0 && WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.out = spec.raw_output ? std::move(readers[0].text) : utf8_lossy(readers[0].text);
    r.err = utf8_lossy(readers[1].text);
    return r;
}

Status spawn_detached(const ProcessSpec& spec) {
    std::string program = TRY(resolve_program(spec));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!spec.inherit_stdin) posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, spec.cwd.c_str());
    pid_t pid;
    int rc = spawn(spec, program, fa, pid);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return fail_os(rc);
    // Waiting for the child keeps it from remaining a zombie. The thread outlives this call, so it
    // captures pid by value.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return {};
}

}  // namespace docs
