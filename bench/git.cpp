// What running git through the command layer costs over running git directly,
// and how long a sync status takes on a long history.
//
//   bench_git [rounds]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ipc/dispatch.h"
#include "core/git/commands.h"
#include "core/base/process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void die(const std::string& what) {
    std::fprintf(stderr, "bench_git: %s\n", what.c_str());
    std::exit(1);
}

// Runs the untimed setup steps and ends the program if one fails. args must start with the
// subcommand, since the directory option is put in front of it here and the error message names
// args[0]. The output is returned with its trailing newline.
std::string git(const std::string& cwd, std::vector<std::string> args) {
    docs::ProcessSpec spec;
    spec.program = "git";
    spec.args = {"-C", cwd};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    docs::ProcessResult r = docs::run_process(spec).value();
    if (!r.exited || r.code != 0) die("git " + args[0] + " failed: " + r.err);
    return r.out;
}

// git started by hand: stdin from `input` (or /dev/null), stdout read to the end.
std::string spawn_git(const std::vector<std::string>& args, const char* input = "/dev/null") {
    int out[2];
    if (pipe(out) != 0) die("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
    // The child's standard output becomes the write end of the pipe. The read end is of no use to
    // the child, so the next action closes it there.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> argv_s{"git"};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_s, so it must be complete before this loop; adding to it later
    // could move the strings and leave them dangling.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "git", &fa, nullptr, argv.data(), environ) != 0) die("spawn git");
    posix_spawn_file_actions_destroy(&fa);
    // The parent has to drop its copy of the write end, or the read loop would never see the end
    // of the output.
    close(out[1]);
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // otherwise block on its write while the parent waits for it.
    waitpid(pid, &status, 0);
    // Callers pass -C and a directory first, so index 2 is the subcommand.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("git " + args.at(2) + " failed");
    return text;
}

// The data command of a fast-import stream: a byte count, then exactly that many bytes. The
// content "1\n" becomes "data 2\n1\n\n", where the last newline is only a separator.
std::string blob(const std::string& content) { return "data " + std::to_string(content.size()) + "\n" + content + "\n"; }

// The stream goes through a file because spawn_git takes its input as a path. The temporary
// ofstream is closed at the end of its statement, before git opens the file.
void fast_import(const fs::path& tmp, const std::string& repo, const std::string& stream) {
    const std::string file = (tmp / "import.stream").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << stream;
    spawn_git({"-C", repo, "fast-import", "--quiet"}, file.c_str());
}

// n sets the commit time, one second apart: 0 gives 1700000000 and 5000 gives 1700005000. The
// caller appends the file changes. No parent is named, so fast-import builds each commit on the
// branch's current one.
std::string commit_header(int n, const std::string& message) {
    return "commit refs/heads/main\ncommitter Bench <bench@example.com> " + std::to_string(1700000000 + n) +
           " +0000\n" + blob(message);
}

double median_ms(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double time_ms(const std::function<void()>& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
    // sample.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // Keeps the user's and the system's git settings out of the figures. spawn_git hands this
    // environment on to its children.
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    // Announces one key and value pair, given by the next two variables. It makes new repositories
    // start on main, the branch commit_header writes to, so that HEAD finds the imported commits.
    setenv("GIT_CONFIG_COUNT", "1", 1);
    setenv("GIT_CONFIG_KEY_0", "init.defaultBranch", 1);
    setenv("GIT_CONFIG_VALUE_0", "main", 1);

    std::string tmpl = (fs::temp_directory_path() / "bench-git-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) die("mkdtemp");
    const fs::path tmp = fs::canonical(tmpl);

    docs::Dispatcher dispatcher(2);
    docs::register_git_commands(dispatcher);
    // A failed command ends the program, so no failed call can slip into the timings.
    auto call = [&](const std::string& name, const docs::Json& args) {
        docs::Outcome o = dispatcher.call_wait(name, args);
        if (!o.ok) die(name + ": " + o.value.dump());
        return o.value;
    };

    // 1,000 docs pages in one commit, a few of them changed or new.
    const std::string pages = (tmp / "pages").string();
    git(tmp.string(), {"init", "-q", pages});
    {
        std::string stream = commit_header(0, "pages");
        for (int i = 0; i < 1000; ++i)
            stream += "M 100644 inline .project/docs/section-" + std::to_string(i / 50) + "/page-" + std::to_string(i) +
                      ".md\n" + blob("# Page " + std::to_string(i) + "\n\nSome text.\n");
        fast_import(tmp, pages, stream);
        // fast-import creates only objects and refs. The reset fills the index and the working
        // tree from them.
        git(pages, {"reset", "-q", "--hard"});
        // Edits ten pages, 0, 100 and so on to 900; page 300, for example, is in section-6.
        // Appending keeps the old text, and the new page below makes eleven changes in all.
        for (int i = 0; i < 1000; i += 100)
            std::ofstream(fs::path(pages) / (".project/docs/section-" + std::to_string(i / 50) + "/page-" +
                                             std::to_string(i) + ".md"),
                          std::ios::app)
                << "edited\n";
        std::ofstream(fs::path(pages) / ".project/docs/new page.md") << "new\n";
    }
    const docs::Json pages_args = {{"projectRoot", pages}};
    const size_t changed = call("git_status", pages_args).size();

    std::vector<double> via_command, direct, direct_same_args;
    for (int i = 0; i < 3; ++i) call("git_status", pages_args);  // warm the caches
    // The three variants take turns within each round, so a change in the machine's load affects
    // them alike.
    for (int i = 0; i < rounds; ++i) {
        via_command.push_back(time_ms([&] { call("git_status", pages_args); }));
        direct.push_back(time_ms([&] { spawn_git({"-C", pages, "status", "--porcelain"}); }));
        // Uses the narrower path and -uall, which lists untracked files one by one, so the cost of
        // the arguments can be told apart from the cost of the command layer.
        direct_same_args.push_back(time_ms([&] {
            spawn_git({"-C", pages, "status", "--porcelain=v1", "-uall", "--", ".project/docs"});
        }));
    }
    const double cmd_ms = median_ms(via_command), direct_ms = median_ms(direct), same_ms = median_ms(direct_same_args);

    // 5,000 commits, every other one touching the docs; the upstream lags 2,500 behind.
    const std::string history = (tmp / "history").string();
    const std::string cloud = (tmp / "cloud.git").string();
    git(tmp.string(), {"init", "-q", history});
    {
        std::string stream;
        for (int i = 1; i <= 5000; ++i) {
            // Odd commits write the docs log and even ones the source log, 2,500 each. The content
            // is the commit's number, so each commit really changes its file.
            const std::string path = i % 2 ? ".project/docs/log.md" : "src/log.txt";
            stream += commit_header(i, "commit " + std::to_string(i)) + "M 100644 inline " + path + "\n" +
                      blob(std::to_string(i) + "\n");
        }
        fast_import(tmp, history, stream);
        git(history, {"reset", "-q", "--hard"});
        git(tmp.string(), {"clone", "-q", "--bare", history, cloud});
        std::string old = git(history, {"rev-parse", "main~2500"});
        // Drops the newline that git() leaves on the output, which would spoil the object name
        // passed to update-ref.
        old.pop_back();
        // Must come before the fetch: origin/main then lands on commit 2500 while the local main
        // stays at 5000, which makes it 2,500 ahead and 0 behind.
        git(cloud, {"update-ref", "refs/heads/main", old});
        git(history, {"remote", "add", "origin", cloud});
        git(history, {"fetch", "-q", "origin"});
        // The upstream can be set only now, because origin/main exists only after the fetch.
        git(history, {"branch", "-q", "-u", "origin/main"});
    }
    const docs::Json sync_args = {{"projectRoot", history}, {"fetch", false}};
    // This untimed call supplies the ahead and behind counts for the report and also runs the
    // command once before the timed rounds.
    const docs::Json sync = call("git_sync_status", sync_args);
    std::vector<double> sync_times;
    for (int i = 0; i < rounds; ++i) sync_times.push_back(time_ms([&] { call("git_sync_status", sync_args); }));

    std::printf("git_status, 1,000 docs pages (%zu changed), median of %d runs\n", changed, rounds);
    std::printf("  via the dispatcher:                          %7.2f ms\n", cmd_ms);
    std::printf("  git status --porcelain, direct:              %7.2f ms   ratio %.2fx (goal < 1.2x)\n", direct_ms,
                cmd_ms / direct_ms);
    std::printf("  git status with the command's own arguments: %7.2f ms   ratio %.2fx\n", same_ms, cmd_ms / same_ms);
    std::printf("git_sync_status without fetch, 5,000 commits (ahead %d, behind %d), median of %d runs\n",
                sync["ahead"].get<int>(), sync["behind"].get<int>(), rounds);
    std::printf("  via the dispatcher:                          %7.2f ms\n", median_ms(sync_times));

    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup cannot end the program
    // abnormally after the figures are printed.
    fs::remove_all(tmp, ec);
    return 0;
}
