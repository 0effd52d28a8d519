/*
 * Checks that changes below a project's docs folder are announced as "docs:changed", using real
 * file operations and real inotify events. A registry holds one watcher per project path string,
 * and its thread hands notifications to an emitter that records them for the test. As events
 * arrive late and from another thread, the tests wait for a count to be reached, or for a quiet
 * spell to show that nothing came. A second emitter blocks the watcher thread to force a queue
 * overflow, and the last test takes the route through the dispatcher.
 */
#include "core/docs/watcher.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "core/docs/asset_scope.h"
#include "core/commands.h"
#include "core/ipc/dispatch.h"
#include "core/docs/doc_tree.h"
#include "core/docs/page_ops.h"
#include "core/docs/assets.h"
#include "core/docs/page_io.h"
#include "support/command_table.h"
#include "support/docs_store_fixture.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::DocsProject;
using test::RecordingEmitter;

// Long enough for inotify to deliver anything that is coming.
constexpr auto kQuiet = 300ms;

class WatcherTest : public ::testing::Test {
protected:
    // The order matters: members are destroyed in reverse, so the registry goes first, while the
    // emitter it reports to and the watched folder still exist.
    DocsProject p;
    RecordingEmitter emitter;
    WatcherRegistry registry{emitter};

    // Runs `change` and reports whether a "docs:changed" for `key` followed.
    bool reports(const std::function<void()>& change, const std::string& key) {
        // Settling must come before clearing, otherwise a late event from the previous step would
        // pass for this change.
        settle();
        emitter.clear();
        change();
        // One event is enough, since a single change may cause several; those that have arrived by
        // then must all carry the right name and key and no target.
        if (!emitter.wait_for(1)) return false;
        for (const auto& e : emitter.events())
            if (e.name != "docs:changed" || e.payload != Json{{"projectRoot", key}} || e.target) return false;
        return true;
    }
    // Lets the events of an earlier change arrive, so they are not taken for the next one's.
    void settle() {
        // Returns once two counts taken 100 ms apart are equal.
        for (size_t last = emitter.count();;) {
            std::this_thread::sleep_for(100ms);
            if (emitter.count() == last) return;
            last = emitter.count();
        }
    }
    // Runs `change` and reports whether it stayed silent.
    bool silent(const std::function<void()>& change) {
        settle();
        emitter.clear();
        change();
        // Silence can only be shown by waiting the full time, so this costs the whole quiet period
        // on each call.
        std::this_thread::sleep_for(kQuiet);
        return emitter.count() == 0;
    }
};

TEST_F(WatcherTest, ReportsChangesAnywhereBelowTheDocsRoot) {
    p.page("01-a.md", "A");
    p.page("guides/01-intro.md", "I");
    ASSERT_TRUE(registry.watch(p.root()).ok());
    const std::string key = p.root();
    const fs::path outside = p.t.mkdir("outside");
    // Filled before the move, so the folder arrives complete, without separate creation events for
    // what it holds.
    p.t.write("outside/moved-in/01-x.md", "X");

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The rows depend on their order, each working on the tree the previous one left: 01-a.md is
    // renamed to 02-a.md and then removed, and guides becomes 02-guides before a folder is made in
    // it. Rows that write into new, moved-in or renamed folders show that watches are added and
    // kept as the tree changes.
    const Case cases[] = {
        {"write_doc", [&] { EXPECT_TRUE(write_doc(key, "01-a.md", "new A").ok()); }},
        {"write in an existing sub-folder", [&] { EXPECT_TRUE(write_doc(key, "guides/01-intro.md", "new I").ok()); }},
        {"rename", [&] { fs::rename(p.docs() / "01-a.md", p.docs() / "02-a.md"); }},
        {"removal", [&] { fs::remove(p.docs() / "02-a.md"); }},
        {"permission change", [&] { fs::permissions(p.docs() / "guides/01-intro.md", fs::perms::owner_read); }},
        {"new sub-folder", [&] { fs::create_directories(p.docs() / "new/deeper"); }},
        {"page in a folder created after the watch started", [&] { p.page("new/deeper/01-n.md", "N"); }},
        {"folder moved in from outside", [&] { fs::rename(outside / "moved-in", p.docs() / "moved-in"); }},
        {"page in the moved-in folder", [&] { p.page("moved-in/01-x.md", "changed"); }},
        {"folder renamed", [&] { fs::rename(p.docs() / "guides", p.docs() / "02-guides"); }},
        {"new folder inside the renamed one", [&] { fs::create_directory(p.docs() / "02-guides/sub"); }},
        {"page in that folder", [&] { p.page("02-guides/sub/01-s.md", "S"); }},
        {"move_doc", [&] { EXPECT_TRUE(move_doc(key, "02-guides/sub/01-s.md", "", 0).ok()); }},
        {"delete_doc", [&] { EXPECT_TRUE(delete_doc(key, "new/deeper/01-n.md").ok()); }},
        {"write_asset", [&] { EXPECT_TRUE(write_asset(key, "a.png", "aGVsbG8=").ok()); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(reports(c.change, key)) << c.what;
}

TEST_F(WatcherTest, ReadsAndFoldersMovedOutAreSilent) {
    p.page("01-a.md", "A");
    p.page("leaving/01-x.md", "X");
    const fs::path outside = p.t.mkdir("outside");
    ASSERT_TRUE(registry.watch(p.root()).ok());
    // The application reads these files itself after a notification would arrive, so reads must
    // not trigger another one.
    EXPECT_TRUE(silent([&] {
        EXPECT_EQ(read_doc(p.root(), "01-a.md").value(), "A");
        EXPECT_TRUE(list_docs(p.root()).ok());
        EXPECT_TRUE(list_assets(p.root()).ok());
    }));
    // The departure itself is a change and is reported. An inotify watch stays with the folder
    // wherever it moves, so it has to be dropped, or the write below would still be announced.
    ASSERT_TRUE(reports([&] { fs::rename(p.docs() / "leaving", outside / "left"); }, p.root()));
    EXPECT_TRUE(silent([&] { p.t.write("outside/left/01-x.md", "changed outside"); }));
}

TEST_F(WatcherTest, OneWatcherPerKey) {
    ASSERT_TRUE(registry.watch(p.root()).ok());
    // A repeated request succeeds without adding a second watcher.
    ASSERT_TRUE(registry.watch(p.root()).ok());
    EXPECT_EQ(registry.size(), 1u);
    // A folder creation is exactly one notification: two watchers would report it twice.
    emitter.clear();
    fs::create_directory(p.docs() / "one");
    ASSERT_TRUE(emitter.wait_for(1));
    // Allows time for a second notification, which an exact count would otherwise miss.
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(emitter.count(), 1u);

    // Once this returns, the key is gone and changes in the folder go unreported.
    registry.unwatch(p.root());
    EXPECT_FALSE(registry.watching(p.root()));
    EXPECT_TRUE(silent([&] { fs::create_directory(p.docs() / "two"); }));
    registry.unwatch(p.root());  // unknown key: no error
    registry.unwatch("/never/watched");

    // A link to the project and its real path are two keys, each with its own watcher.
    const fs::path link = p.t / "link";
    fs::create_directory_symlink(p.t / "proj", link);
    ASSERT_TRUE(registry.watch(p.root()).ok());
    // Keys are the strings as given and are not resolved, so the link gets its own watcher on the
    // same folder.
    ASSERT_TRUE(registry.watch(link.string()).ok());
    EXPECT_EQ(registry.size(), 2u);
    emitter.clear();
    fs::create_directory(p.docs() / "three");
    ASSERT_TRUE(emitter.wait_for(2));
    std::set<std::string> keys;
    // The two watchers may report in either order, so the keys are compared as a set.
    for (const auto& e : emitter.events()) keys.insert(e.payload["projectRoot"].get<std::string>());
    EXPECT_EQ(keys, (std::set<std::string>{p.root(), link.string()}));
}

// A checkout deletes the docs folder and makes it again; the watcher must follow the path.
TEST_F(WatcherTest, WatchesTheDocsFolderAgainWhenItComesBack) {
    struct Case {
        const char* what;
        std::function<void(const DocsProject&)> go, come_back;
    };
    // Inotify watches belong to the folder itself, not its path, so each of these leaves the old
    // watches useless and the new folder must be found by name. In the second row the parent
    // vanishes too, and in the last the replacement arrives already filled.
    const Case cases[] = {
        {"deleted and made again", [](const DocsProject& q) { fs::remove_all(q.docs()); },
         [](const DocsProject& q) { fs::create_directories(q.docs()); }},
        {"deleted with the folder above it", [](const DocsProject& q) { fs::remove_all(q.t / "proj/.project"); },
         [](const DocsProject& q) { q.page("01-back.md", "B"); }},
        {"renamed away, then made again", [](const DocsProject& q) { fs::rename(q.docs(), q.t / "proj/old-docs"); },
         [](const DocsProject& q) { fs::create_directories(q.docs()); }},
        {"deleted, then a folder moved in",
         [](const DocsProject& q) {
             q.t.write("incoming/01-in.md", "I");
             fs::remove_all(q.docs());
         },
         [](const DocsProject& q) { fs::rename(q.t / "incoming", q.docs()); }},
    };
    // The project is new in each round while the registry is shared.
    for (const auto& c : cases) {
        DocsProject q;
        q.page("guides/01-intro.md", "I");
        ASSERT_TRUE(registry.watch(q.root()).ok());
        // The disappearance is reported, then the return, then a page in a sub-folder made after
        // the return, which shows that the new tree is watched in depth.
        EXPECT_TRUE(reports([&] { c.go(q); }, q.root())) << c.what;
        EXPECT_TRUE(reports([&] { c.come_back(q); }, q.root())) << c.what;
        EXPECT_TRUE(reports([&] { q.page("new/01-page.md", "N"); }, q.root())) << c.what;
        // True only for the row that renames the folder: it still exists under its old contents,
        // and its watches must be gone.
        if (fs::exists(q.t / "proj/old-docs")) {
            EXPECT_TRUE(silent([&] { q.t.write("proj/old-docs/guides/01-intro.md", "gone"); })) << c.what;
        }
        // Asking again keeps one watcher, and it still reports.
        ASSERT_TRUE(registry.watch(q.root()).ok());
        EXPECT_TRUE(reports([&] { q.page("new/02-page.md", "N"); }, q.root())) << c.what;
        // Has to happen before `q` and its folder are destroyed at the end of the round; it also
        // makes the final size zero.
        registry.unwatch(q.root());
    }
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(WatcherTest, NoDocsFolderToWatch) {
    p.t.mkdir("bare");
    // A project without docs and a project that does not exist give the same error, and neither
    // leaves an entry in the registry.
    EXPECT_EQ(test::error_of([&] { return registry.watch((p.t / "bare").string()); }), "no .project/docs/ to watch");
    EXPECT_EQ(test::error_of([&] { return registry.watch((p.t / "missing").string()); }), "no .project/docs/ to watch");
    EXPECT_EQ(registry.size(), 0u);
}

// Holds the watcher thread inside its first emit until released, so the kernel queue fills up.
class GateEmitter : public Emitter {
public:
    // Counts and wakes the test first, then blocks. Waiting releases the mutex, so the test can
    // still read the count and open the gate meanwhile.
    void emit(const std::string&, const Json&, const std::optional<std::string>&) override {
        std::unique_lock lock(mu_);
        ++count_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mu_);
        // The gate is not closed again, so later emits pass straight through.
        open_ = true;
        cv_.notify_all();
    }
    size_t count() {
        std::lock_guard lock(mu_);
        return count_;
    }
    bool wait_for(size_t n, std::chrono::milliseconds timeout = 10s) {
        // Returns false if the count is not reached within the timeout.
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [&] { return count_ >= n; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
    size_t count_ = 0;
};

TEST(WatcherOverflow, SurvivesAQueueOverflowAndWatchesFoldersMadeMeanwhile) {
    DocsProject p;
    GateEmitter gate;
    WatcherRegistry registry(gate);
    ASSERT_TRUE(registry.watch(p.root()).ok());
    // Its event traps the watcher thread in the gate. The files below can only fill the queue if
    // this folder is already being watched by then.
    fs::create_directory(p.docs() / "flood");
    ASSERT_TRUE(gate.wait_for(1));  // the watcher thread is now held

    // More creations than the kernel queues (16384 by default), then a folder whose event is lost.
    int limit = 16384;
    // The limit can be set per system, so the real value is read and the default serves as
    // fallback.
    if (FILE* f = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (fscanf(f, "%d", &limit) != 1) limit = 16384;
        fclose(f);
    }
    // Each new file queues at least one event while nobody reads them, so 100 more than the limit
    // is certain to overflow.
    for (int i = 0; i < limit + 100; ++i) {
        int fd = ::open((p.docs() / "flood" / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    fs::create_directory(p.docs() / "late");
    gate.open();

    // Everything queued is reported, then the overflow once, then the watcher carries on.
    auto settle = [&] {
        size_t last = gate.count();
        for (;;) {
            std::this_thread::sleep_for(kQuiet);
            if (gate.count() == last) return last;
            last = gate.count();
        }
    };
    size_t after_flood = settle();
    EXPECT_GE(after_flood, static_cast<size_t>(limit));
    // The ceiling is a full queue plus one for "flood" itself and one for the overflow: with the
    // default limit, 16386.
    EXPECT_LE(after_flood, static_cast<size_t>(limit) + 2);
    // The folder made while events were being lost is watched after the re-scan.
    p.page("late/01-page.md", "written after the overflow");
    // The gate's count is never reset, so one more than the settled total means this page was
    // reported.
    EXPECT_TRUE(gate.wait_for(after_flood + 1));
}

TEST(WatcherCommands, WatchAndUnwatchThroughTheDispatcher) {
    DocsProject p;
    test::CommandTable table;
    RecordingEmitter& emitter = table.emitter;
    Dispatcher& d = table.dispatcher;
    // The same object serves as the command's arguments and as the expected event payload.
    const Json args{{"projectRoot", p.root()}};
    auto watched = d.call_wait("watch_project", args);
    ASSERT_TRUE(watched.ok) << watched.value;
    EXPECT_TRUE(watched.value.is_null());
    EXPECT_TRUE(d.call_wait("watch_project", args).ok);

    auto written = d.call_wait("write_doc", {{"projectRoot", p.root()}, {"relPath", "a.md"}, {"content", "A"}});
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(emitter.wait_for(1));
    EXPECT_EQ(emitter.events()[0].payload, args);

    EXPECT_TRUE(d.call_wait("unwatch_project", args).ok);
    // Drops what the first write caused, so the count below covers just the write made after
    // unwatching.
    emitter.clear();
    d.call_wait("write_doc", {{"projectRoot", p.root()}, {"relPath", "b.md"}, {"content", "B"}});
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(emitter.count(), 0u);

    auto missing = d.call_wait("watch_project", {{"projectRoot", (p.t / "nope").string()}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "no .project/docs/ to watch");
    // Unwatching a path that was never watched succeeds, so a caller need not keep track.
    EXPECT_TRUE(d.call_wait("unwatch_project", {{"projectRoot", "/never/watched"}}).ok);
}

}  // namespace
}  // namespace docs
