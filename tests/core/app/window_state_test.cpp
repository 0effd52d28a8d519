/*
 * Checks that window geometry survives a trip through a JSON file, and that damaged input or a
 * failed write loses as little as possible. The fixture gives a test its own directory. After a
 * save, the file is read through a second WindowStateStore, so the compared values come from disk
 * and not from the memory of the store that wrote them. Each store is loaded before it is queried.
 */
#include "core/app/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/errors.h"
#include "support/file_size_limit.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps parallel runs apart; the removal below clears leftovers
        // from an earlier process that had the same id.
        dir_ = fs::temp_directory_path() / ("window-state-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& text) {
        fs::create_directories(file().parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // store loads it.
        std::ofstream(file()) << text;
    }
    fs::path file() const { return dir_ / "nested" / "window-state.json"; }
    fs::path dir_;
};

TEST_F(WindowStateTest, RoundTripsThroughAFileInAFolderThatDidNotExist) {
    WindowStateStore store(file());
    store.load();  // nothing there yet
    EXPECT_FALSE(store.get("picker"));
    store.set("picker", {1200, 800, 40, 30, false});
    store.set("project-6952c8e6", {900, 600, std::nullopt, std::nullopt, true});
    ASSERT_EQ(test::error_of([&] { return store.save(); }), "");

    WindowStateStore again(file());
    again.load();
    auto p = again.get("picker");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 1200);
    EXPECT_EQ(p->height, 800);
    EXPECT_EQ(p->x, 40);
    EXPECT_EQ(p->y, 30);
    EXPECT_FALSE(p->maximized);
    auto q = again.get("project-6952c8e6");
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->x);
    EXPECT_TRUE(q->maximized);
    // Only the target remains: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(WindowStateTest, SkipsDamagedFilesAndMalformedEntries) {
    write("{ not json");
    WindowStateStore broken(file());
    broken.load();
    EXPECT_FALSE(broken.get("picker"));

    // Width and height decide whether an entry counts: -5, a missing width or an array drops it
    // whole. A wrongly typed x or maximized costs just that field, and maximized falls back to
    // false.
    write(R"({"picker": {"width": 1000, "height": 700, "x": "left"},
              "updater": {"width": -5, "height": 600},
              "project-1": {"height": 600},
              "project-2": [1, 2],
              "project-3": {"width": 640, "height": 480, "maximized": "yes"}})");
    WindowStateStore store(file());
    store.load();
    auto p = store.get("picker");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 1000);
    EXPECT_FALSE(p->x) << "a position of the wrong type is dropped, the size kept";
    EXPECT_FALSE(store.get("updater"));
    EXPECT_FALSE(store.get("project-1"));
    EXPECT_FALSE(store.get("project-2"));
    ASSERT_TRUE(store.get("project-3"));
    EXPECT_FALSE(store.get("project-3")->maximized);
}

TEST_F(WindowStateTest, AFailedSaveLeavesThePreviousFileIntact) {
    write(R"({"picker": {"width": 1000, "height": 700}})");
    WindowStateStore store(file());
    store.load();
    store.set("picker", {1300, 900, 0, 0, false});
    {
        test::FileSizeLimit limit(1);  // the temporary file cannot be written
        EXPECT_EQ(test::error_of([&] { return store.save(); }), os_error(EFBIG));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator{}), 1)
        << "temporary file left behind";
    WindowStateStore again(file());
    again.load();
    ASSERT_TRUE(again.get("picker"));
    // 1000 is the width written at the start; 1300 would mean the failed save had reached the
    // target.
    EXPECT_EQ(again.get("picker")->width, 1000);
}

}  // namespace
}  // namespace docs
