/*
 * Exercises the list of recent projects, mostly through its commands, with HOME and XDG_DATA_HOME
 * pointing into a temporary folder. A change is followed from the command's answer to the stored
 * JSON file, the "recents-changed" event and the desktop's bookmark file. Short step scripts cover
 * ordering and pinning, and tables cover accepted and refused entries. The rest puts corrupt
 * files, failing writes and unusual environments in the way. Reading copes with a bad file by
 * giving an empty list, whereas a failed save is reported and leaves the old file as it was.
 */
#include "core/app/recent.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/ipc/dispatch.h"
#include "support/command_table.h"
#include "support/env_guard.h"
#include "support/errors.h"
#include "support/file_size_limit.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

using test::EnvGuard;

// A file that cannot be opened reads as "", the same as an empty one.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folder first, so a test can plant a file before any command has made the
// store folder.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// "A* B": the paths of a returned list in order, "*" marking pinned entries.
std::string summary(const Json& list) {
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += ' ';
        // at() throws when a key is missing, so this also requires "pinned" in every returned
        // entry, including those pushed without it.
        out += e.at("path").get<std::string>() + (e.at("pinned").get<bool>() ? "*" : "");
    }
    return out;
}

// Passing nullopt leaves the "pinned" key out altogether, which is a different input from the
// default, an explicit false.
Json entry(const std::string& path, std::optional<bool> pinned = false) {
    Json e = {{"path", path}, {"display_name", "Name " + path}, {"last_opened_at", "2024-06-15T12:34:56Z"}};
    if (pinned) e["pinned"] = *pinned;
    return e;
}

// Runs commands against a store under a temporary home, so the user's own list and bookmarks are
// not touched.
class RecentTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "recent-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        home = dir / "home";
        data = dir / "data";
        fs::create_directories(home);
        // The command table is a member and already exists when this runs. The redirection works
        // because the commands look the locations up when they are called, which is also why a
        // test can change the variables halfway.
        env.set("HOME", home.string());
        env.set("XDG_DATA_HOME", data.string());
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stops early can leave the store folder read-only, and its files could then
        // not be deleted. Errors are ignored because the folder may not exist at all.
        fs::permissions(store_dir(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    Outcome call(const std::string& name, const Json& args = Json::object()) { return table.call(name, args); }
    // The result of a call that must succeed.
    Json ok(const std::string& name, const Json& args = Json::object()) {
        Outcome o = call(name, args);
        // EXPECT records the failure and lets the test go on, so the value returned here can be an
        // error text instead of a result.
        EXPECT_TRUE(o.ok) << name << " " << args.dump() << " failed: " << o.value.dump();
        return o.value;
    }
    // The answer of a push is the whole new list, newest entry first.
    Json push(const Json& e) { return ok("push_recent", {{"entry", e}}); }

    fs::path store_dir() const { return home / ".tolvarine" / "docs-app"; }
    fs::path store_file() const { return store_dir() / "recent.json"; }

    fs::path dir, home, data;
    EnvGuard env;
    test::CommandTable table;
    // Refers to the emitter inside the table, so it has to be declared after the table.
    test::RecordingEmitter& emitter = table.emitter;
};

TEST_F(RecentTest, OrderingsOfPushRemoveAndPin) {
    // Steps: "push A" (unpinned), "push A*" (pinned), "push A~" (no `pinned` key),
    // "pin A", "unpin A", "remove A".
    struct Scenario {
        const char* name;
        std::vector<std::string> steps;
        const char* expected;
    } scenarios[] = {
        {"a repeated path moves to the front", {"push A", "push B", "push A"}, "A B"},
        {"an unpinned push keeps an earlier pin", {"push A", "push B", "pin A", "push C", "push A"}, "A* C B"},
        {"a missing pinned key means unpinned", {"push A~"}, "A"},
        {"a missing pinned key keeps an earlier pin", {"push A*", "push B", "push A~"}, "A* B"},
        {"pinned on push", {"push A", "push B*"}, "B* A"},
        {"pin and unpin keep order and length", {"push A", "push B", "push C", "pin B", "pin A", "unpin B"}, "C B A*"},
        {"remove", {"push A", "push B", "push C", "remove B"}, "C A"},
        {"remove of an absent path", {"push A", "remove Z"}, "A"},
        {"pin of an absent path", {"push A", "pin Z"}, "A"},
        {"remove of the last entry", {"push A", "remove A"}, ""},
        {"paths compare as exact text", {"push A", "push a", "push A/"}, "A/ a A"},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Scenarios share one fixture, so both the stored list and the recorded events are reset
        // before each of them.
        fs::remove_all(store_dir());
        emitter.clear();
        Json last;
        for (const auto& step : s.steps) {
            std::istringstream words(step);
            std::string verb, arg;
            words >> verb >> arg;
            if (verb == "push") {
                // Removes the trailing mark, so "A*" gives "A". For an argument without a mark the
                // result is unused: "A/" ends in neither mark and is pushed whole by the last
                // branch.
                const std::string bare = arg.substr(0, arg.size() - 1);
                if (arg.back() == '*') last = push(entry(bare, true));
                else if (arg.back() == '~') last = push(entry(bare, std::nullopt));
                else last = push(entry(arg));
            } else if (verb == "pin" || verb == "unpin") {
                last = ok("set_pinned", {{"path", arg}, {"pinned", verb == "pin"}});
            } else {
                last = ok("remove_recent", {{"path", arg}});
            }
        }
        // For the second scenario the list goes A, then B A, then B A*, then C B A*, and the last
        // push moves A to the front with its pin: A* C B.
        EXPECT_EQ(summary(last), s.expected);
        // The answer to the last change, a fresh listing and the file on disk must all agree. The
        // file is the same JSON with an indent of two.
        EXPECT_EQ(ok("list_recent"), last);
        EXPECT_EQ(read(store_file()), last.dump(2));
        // One "recents-changed" per change, to every window; listing emits nothing.
        ASSERT_EQ(emitter.count(), s.steps.size());
        // The count equals the number of steps, so steps that change nothing, such as "remove Z"
        // or "pin Z", send their event too.
        for (const auto& ev : emitter.events()) {
            EXPECT_EQ(ev.name, "recents-changed");
            EXPECT_TRUE(ev.payload.is_null());
            EXPECT_EQ(ev.target, std::nullopt);
        }
    }
}

TEST_F(RecentTest, CapKeepsTwentyAndEveryPinnedEntry) {
    Json list;
    // Pushes p0 to p24. With the newest first and a cap of 20, p24 leads, p5 is last, and p0 to p4
    // have dropped out.
    for (int i = 0; i < 25; ++i) list = push(entry("p" + std::to_string(i)));
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front().at("path"), "p24");
    EXPECT_EQ(list.back().at("path"), "p5");
    EXPECT_EQ(ok("list_recent"), list);

    fs::remove_all(store_dir());
    // Twenty pinned entries use up the whole cap. There is no unpinned entry to give way, so the
    // next unpinned push is itself the one dropped.
    for (int i = 0; i < 20; ++i) list = push(entry("pin" + std::to_string(i), true));
    const Json pinned_only = list;
    // The new unpinned entry is dropped at once.
    EXPECT_EQ(push(entry("new")), pinned_only);
    EXPECT_EQ(ok("list_recent"), pinned_only);
}

TEST(RecentCap, PinnedEntriesKeepTheirPlaceAmongTheNewest) {
    RecentList list;
    // Indexes divisible by 10 are pinned: p0, p10 and p20. From p20 on the list is over the cap,
    // and each push removes the oldest unpinned entry: first p1, then p2, then p3.
    for (int i = 0; i < 23; ++i) list = pushed(list, {"p" + std::to_string(i), "", "", i % 10 == 0});
    // p0, p10, p20 pinned; 17 unpinned slots left for the newest unpinned entries.
    ASSERT_EQ(list.size(), 20u);
    std::string order;
    for (const auto& e : list) order += e.path + (e.pinned ? "* " : " ");
    // p0 survives in last place although newer entries were dropped. A pin protects an entry from
    // the cap but does not move it forward.
    EXPECT_EQ(order, "p22 p21 p20* p19 p18 p17 p16 p15 p14 p13 p12 p11 p10* p9 p8 p7 p6 p5 p4 p0* ");
}

TEST_F(RecentTest, EntryDecodingErrors) {
    // An entry may be an object or an array, and each form has its own errors. A missing "pinned"
    // is fine, but null is not a boolean and is refused. The array ["/a", "a", 3] fails on the
    // type of its third element, not on its length, because three elements are enough.
    struct Case {
        Json args;
        std::string reason;
    } cases[] = {
        {{{"entry", {{"path", "/a"}, {"display_name", "a"}}}}, "missing field `last_opened_at`"},
        {{{"entry", Json::object()}}, "missing field `path`"},
        {{{"entry", {{"path", "/a"}, {"last_opened_at", "t"}}}}, "missing field `display_name`"},
        {{{"entry", {{"path", 5}, {"display_name", "a"}, {"last_opened_at", "t"}}}},
         "invalid type: integer `5`, expected a string"},
        {{{"entry", {{"path", "/a"}, {"display_name", "a"}, {"last_opened_at", "t"}, {"pinned", "yes"}}}},
         "invalid type: string \"yes\", expected a boolean"},
        {{{"entry", {{"path", "/a"}, {"display_name", "a"}, {"last_opened_at", "t"}, {"pinned", nullptr}}}},
         "invalid type: null, expected a boolean"},
        {{{"entry", "/a"}}, "invalid type: string \"/a\", expected struct RecentEntry"},
        {{{"entry", nullptr}}, "invalid type: null, expected struct RecentEntry"},
        {{{"entry", Json::array({"/a", "a"})}}, "invalid length 2, expected struct RecentEntry with 4 elements"},
        {{{"entry", Json::array({"/a", "a", 3})}}, "invalid type: integer `3`, expected a string"},
        {{{"entry", Json::array({"/a", "a", "t", true, 1})}}, "invalid length 5, expected fewer elements in array"},
        {Json::object(), "missing field `entry`"},
    };
    for (const auto& c : cases) {
        Outcome o = call("push_recent", c.args);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.value, "invalid args `entry` for command `push_recent`: " + c.reason) << c.args.dump();
    }
    // Decoding fails before anything else happens: no event is sent, no store file appears and the
    // folder is not registered with the desktop.
    EXPECT_TRUE((emitter.count() == 0));
    EXPECT_FALSE(fs::exists(store_file()));
    EXPECT_FALSE(fs::exists(data / "recently-used.xbel"));
}

// An array gives path, display name, time and an optional pin by position. In an object the order
// of keys does not matter, and unknown keys are ignored and not stored.
TEST_F(RecentTest, AcceptedEntryForms) {
    struct Case {
        Json entry;
        RecentEntry expected;
    } cases[] = {
        {Json::array({"/a", "A", "t1"}), {"/a", "A", "t1", false}},
        {Json::array({"/b", "B", "t2", true}), {"/b", "B", "t2", true}},
        {{{"pinned", true}, {"extra", {{"deep", {1, 2}}}}, {"last_opened_at", "t3"}, {"display_name", "C"}, {"path", "/c"}},
         {"/c", "C", "t3", true}},
    };
    for (const auto& c : cases) {
        Json list = push(c.entry);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), to_json(c.expected)) << c.entry.dump();
    }
}

// A repeated key is an error only for a field the entry knows. Unknown keys may repeat, also
// inside nested values, as "x" and "y" show.
TEST(RecentParse, ReasonsForBadStoreText) {
    const std::string valid = R"({"path":"/a","display_name":"A","last_opened_at":"t"})";
    struct Case {
        std::string text;
        std::string reason;  // empty: decodes
    } cases[] = {
        {"[" + valid + "]", ""},
        {R"([{"path":"/a","display_name":"A","path":"/b","last_opened_at":"t"}])", "duplicate field `path`"},
        {R"([{"path":"/a","display_name":"A","last_opened_at":"t","pinned":true,"pinned":false}])",
         "duplicate field `pinned`"},
        {R"([{"x":1,"x":2,"path":"/a","display_name":"A","last_opened_at":"t","y":{"path":1,"path":2}}])", ""},
        {R"({"path":"/a"})", "invalid type: map, expected a sequence"},
        {"[" + valid + R"(,{"path":"/b"}])", "missing field `display_name`"},
        {std::string(100000, '['), "recursion limit exceeded"},
    };
    // Only the first 80 characters go into the failure message, since one of the texts is 100000
    // brackets long.
    for (const auto& c : cases)
        EXPECT_EQ(test::error_of([&] { return parse_recent_list(c.text); }), c.reason) << c.text.substr(0, 80);
}

TEST_F(RecentTest, CorruptAndHostileFilesListAsEmpty) {
    std::string deep_objects;
    // Opens 100000 objects without closing them. A parser that recursed without a limit could run
    // out of stack here instead of returning an error.
    for (int i = 0; i < 100000; ++i) deep_objects += "{\"x\":";
    const std::string valid = R"({"path":"/a","display_name":"A","last_opened_at":"t"})";
    const std::string texts[] = {
        "this is not JSON",
        "",
        std::string(100000, '['),
        deep_objects,
        "[" + std::string(100000, '[') + std::string(100000, ']') + "]",
        R"([{"path":1,"display_name":"A","last_opened_at":"t"}])",
        R"([{"path":"/a","display_name":"A","last_opened_at":"t","pinned":"yes"}])",
        "[" + valid + ",42]",
        "[" + valid + "] trailing",
        "[{\"path\":\"/\xff\",\"display_name\":\"A\",\"last_opened_at\":\"t\"}]",
        R"([{"path":"/a","display_name":")" + std::string(17u << 20, 'x') + R"(","last_opened_at":"t"}])",
    };
    // One bad element spoils the whole list: "[valid, 42]" gives no entries, not one. The last
    // text is valid JSON with a 17 MiB display name, so there it is the size that is refused.
    for (const auto& text : texts) {
        write(store_file(), text);
        EXPECT_EQ(ok("list_recent"), Json::array()) << text.substr(0, 60);
    }

    // A FIFO in place of the file must not block the read.
    fs::remove(store_file());
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a store
    // that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(store_file().c_str(), 0600), 0);
    EXPECT_EQ(ok("list_recent"), Json::array());
    // The FIFO has to go before the next write, because opening it for writing would wait for a
    // reader in the same way.
    fs::remove(store_file());

    // The next change replaces a corrupt file with a good one.
    write(store_file(), "{{{ garbage");
    push(entry("/x"));
    // The corrupt text counts as an empty list, so the new file holds just the pushed entry.
    EXPECT_EQ(read(store_file()), Json::array({entry("/x", false)}).dump(2));
}

TEST_F(RecentTest, FileFormatIsExact) {
    push({{"path", "/srv/one"}, {"display_name", "One"}, {"last_opened_at", "2024-06-15T12:34:56Z"}});
    push({{"path", "/srv/two"},
          {"display_name", "Two \"2\" \\ caf\xC3\xA9\n\x01"},
          {"last_opened_at", "2024-06-16T00:00:00.000Z"},
          {"pinned", true}});
    EXPECT_EQ(read(store_file()),
              "[\n"
              "  {\n"
              "    \"path\": \"/srv/two\",\n"
              "    \"display_name\": \"Two \\\"2\\\" \\\\ caf\xC3\xA9\\n\\u0001\",\n"
              "    \"last_opened_at\": \"2024-06-16T00:00:00.000Z\",\n"
              "    \"pinned\": true\n"
              "  },\n"
              "  {\n"
              "    \"path\": \"/srv/one\",\n"
              "    \"display_name\": \"One\",\n"
              "    \"last_opened_at\": \"2024-06-15T12:34:56Z\",\n"
              "    \"pinned\": false\n"
              "  }\n"
              "]");
    ok("remove_recent", {{"path", "/srv/one"}});
    ok("remove_recent", {{"path", "/srv/two"}});
    // Removing the last entry leaves a file with an empty list. The file itself is not deleted.
    EXPECT_EQ(read(store_file()), "[]");
}

TEST_F(RecentTest, PushRegistersTheFolderWithTheDesktop) {
    // The push also writes the bookmark file, where the space in the path appears as %20.
    push(entry("/srv/my site"));
    EXPECT_NE(read(data / "recently-used.xbel").find("href=\"file:///srv/my%20site\""), std::string::npos);

    // A relative XDG_DATA_HOME is not a valid base folder: the home default applies.
    env.set("XDG_DATA_HOME", "relative/share");
    push(entry("/srv/other"));
    EXPECT_NE(read(home / ".local/share/recently-used.xbel").find("file:///srv/other"), std::string::npos);

    // A broken bookmark file never fails the push and is left as it was.
    write(home / ".local/share/recently-used.xbel", "<broken");
    // The list still holds all three entries, because the store lives under HOME and the change of
    // XDG_DATA_HOME moved only the bookmark file.
    EXPECT_EQ(summary(push(entry("/srv/third"))), "/srv/third /srv/other /srv/my site");
    EXPECT_EQ(read(home / ".local/share/recently-used.xbel"), "<broken");
}

TEST_F(RecentTest, FailedSaveReturnsTheErrorAndKeepsTheFile) {
    push(entry("A"));
    push(entry("B"));
    const std::string before = read(store_file());
    // One change of each kind. Each would alter the list if it were saved, so an unchanged file
    // shows that the save failed as a whole.
    const std::pair<const char*, Json> changes[] = {
        {"push_recent", {{"entry", entry("C")}}},
        {"remove_recent", {{"path", "A"}}},
        {"set_pinned", {{"path", "A"}, {"pinned", true}}},
    };
    // Drops the events of the two pushes above, so that the count at the end covers only the
    // failing calls.
    emitter.clear();

    for (const auto& [name, args] : changes) {
        SCOPED_TRACE(name);
        Outcome o;
        {
            // The inner block confines the limit to this one call, so the checks after it run
            // without it.
            test::FileSizeLimit limit(1);
            o = call(name, args);
        }
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.value, os_error(EFBIG));

        // Without write permission the store file can still be read, but no file can be created or
        // replaced in the folder, hence the expected EACCES.
        fs::permissions(store_dir(), fs::perms::owner_read | fs::perms::owner_exec);
        if (access(store_dir().c_str(), W_OK) != 0) {  // root writes anyway
            Outcome ro = call(name, args);
            EXPECT_FALSE(ro.ok);
            EXPECT_EQ(ro.value, os_error(EACCES));
        }
        // Write access must be back before the next change in the loop, whose first part expects
        // EFBIG rather than EACCES.
        fs::permissions(store_dir(), fs::perms::owner_all);

        EXPECT_EQ(read(store_file()), before);
        // Exactly one directory entry, the store file, may remain. A second one would be a
        // temporary file from an interrupted save.
        EXPECT_EQ(std::distance(fs::directory_iterator(store_dir()), fs::directory_iterator{}), 1)
            << "temporary file left behind";
    }
    EXPECT_TRUE((emitter.count() == 0));
    // Neither C nor a pin on A appears, and A is still there: none of the three changes took
    // effect.
    EXPECT_EQ(summary(ok("list_recent")), "B A");
}

TEST(RecentStoreWithoutHome, SavesFailAndTheListIsEmpty) {
    // Neither a home nor a data folder is known. Loading still gives an empty list, while each
    // change fails with the same text because there is nowhere to save.
    RecentStore store(RecentLocations{std::nullopt, std::nullopt});
    EXPECT_TRUE(store.load().empty());
    using test::error_of;
    EXPECT_EQ(error_of([&] { return store.push({"/a", "A", "t", false}); }), "no home dir");
    EXPECT_EQ(error_of([&] { return store.remove("/a"); }), "no home dir");
    EXPECT_EQ(error_of([&] { return store.set_pinned("/a", true); }), "no home dir");
}

TEST(RecentLocationsTest, HomeAndDataFolderFromTheEnvironment) {
    // The account's home folder from the password database is the expected fallback when HOME is
    // empty or not set.
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const fs::path user_home = pw->pw_dir;
    struct Case {
        std::optional<std::string> home, xdg;
        fs::path expected_home, expected_data;
    } cases[] = {
        {"/h", "/x/share", "/h", "/x/share"},
        {"/h", std::nullopt, "/h", "/h/.local/share"},
        {"/h", "", "/h", "/h/.local/share"},
        {"/h", "rel/share", "/h", "/h/.local/share"},
        {"", std::nullopt, user_home, user_home / ".local/share"},
        {std::nullopt, "/x", user_home, "/x"},
    };
    for (const auto& c : cases) {
        // Each row has a guard of its own, which keeps its two variables apart from the other
        // rows.
        EnvGuard case_env;
        case_env.set("HOME", c.home);
        case_env.set("XDG_DATA_HOME", c.xdg);
        RecentLocations where = RecentLocations::from_environment();
        EXPECT_EQ(where.home, c.expected_home);
        // An empty or relative XDG_DATA_HOME counts as not set: "rel/share" with home "/h" gives
        // "/h/.local/share". An absolute value is used as it is, even when the home folder comes
        // from the fallback.
        EXPECT_EQ(where.data_home, c.expected_data);
    }
}

}  // namespace
}  // namespace docs
