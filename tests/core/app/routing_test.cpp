#include "core/app/routing.h"

#include <gtest/gtest.h>

#include "core/base/constants.h"

namespace docs {
namespace {

TEST(PercentDecode, DecodesEscapesAndKeepsEverythingElse) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"caf%C3%A9", "café"},
        {"%c3%a9", "é"},                 // lower-case hex digits
        {"%2Fhome%2Fme%2Fsite", "/home/me/site"},
        {"100%", "100%"},                // lone % at the end
        {"%zz%2", "%zz%2"},              // not two hex digits: kept with what follows
        {"%%41", "%A"},
        {"a+b", "a+b"},                  // "+" is not a space here
        {"%FF", "\xEF\xBF\xBD"},         // not UTF-8: replacement character
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(ArgumentRouting, FirstNonOptionArgumentIsThePath) {
    using V = std::vector<std::string>;
    EXPECT_EQ(routed_path(V{"tolvarine-docs", "-v", "--x", "/home/me/site"}), "/home/me/site");
    EXPECT_EQ(routed_path(V{"tolvarine-docs", "/a", "/b"}), "/a");
    EXPECT_EQ(routed_path(V{"tolvarine-docs", "-v"}), std::nullopt);
    EXPECT_EQ(routed_path(V{"tolvarine-docs"}), std::nullopt);
    EXPECT_EQ(routed_path(V{}), std::nullopt);
    // The program name is never the path, even when it does not start with "-".
    EXPECT_EQ(routed_path(V{"-weird-name", "site"}), "site");
    // An empty argument stops the walk and is what gets routed (it then resolves to nothing).
    EXPECT_EQ(routed_path(V{"tolvarine-docs", "-v", "", "/home/me/site"}), "");
}

TEST(DeepLink, ParsesPathAndRepository) {
    struct Case {
        const char* url;
        std::optional<std::string> path, repo;
    } cases[] = {
        {"tolvarine://open?path=%2Fhome%2Fme%2Fsite", "/home/me/site", std::nullopt},
        {"tolvarine://open?path=/x&repo=r1", "/x", "r1"},
        {"tolvarine://open?repo=abc%20def", std::nullopt, "abc def"},
        {"tolvarine://open?path=/first&path=/second", "/second", std::nullopt},  // later wins
        {"tolvarine://open?path=/caf%C3%A9", "/café", std::nullopt},
        {"tolvarine://open?xpath=/a&repo=", std::nullopt, ""},
        {"tolvarine://open", std::nullopt, std::nullopt},
        {"tolvarine://open/path=/a", std::nullopt, std::nullopt},  // no query at all
        {"tolvarine://x?path=/a#frag", "/a", std::nullopt},
    };
    for (const auto& c : cases) {
        DeepLink link = parse_deep_link(c.url);
        EXPECT_EQ(link.path, c.path) << c.url;
        EXPECT_EQ(link.repo, c.repo) << c.url;
    }
}

TEST(WindowLabel, IsStableFnvHashOfThePath) {
    EXPECT_EQ(project_window_label("/home/me/site"), "project-6952c8e6");
    // Leading zeros are kept: always eight digits.
    EXPECT_EQ(project_window_label("/p57040"), "project-000604ae");
    EXPECT_NE(project_window_label("/home/me/site2"), project_window_label("/home/me/site"));
}

TEST(WindowUrl, EncodedPathRoundTripsThroughQueryPath) {
    EXPECT_EQ(encode_window_path("/a b#c%d&e+f=g?h/é"), "/a%20b%23c%25d%26e%2Bf%3Dg%3Fh/é");
    for (std::string path : {"/home/me/site", "/x/My Site #1 & 50%+=?", "/ü/caf%C3%A9"}) {
        std::string url = std::string(kAppPrefix) + "index.html?path=" + encode_window_path(path);
        EXPECT_EQ(query_path(url), path);
    }
}

TEST(WindowUrl, QueryPathAndHasQuery) {
    const std::string app = kAppPrefix;  // the form the windows really load
    EXPECT_EQ(query_path(app + "index.html?route=updater"), std::nullopt);
    EXPECT_EQ(query_path(app + "index.html?route=x&path=/a&path=/b"), "/a");  // first wins
    EXPECT_EQ(query_path("index.html?path=%2Fa"), "/a");
    EXPECT_FALSE(has_query(app + "index.html"));
    EXPECT_TRUE(has_query(app + "index.html?route=updater"));
}

}  // namespace
}  // namespace docs
