/*
 * Checks how uploaded assets are decoded from base64, stored under the docs root and listed again.
 * The storing and listing tests each build their own project, pass its root to the functions and
 * compare the returned paths with what is on disk. A stored name is a time stamp, a hyphen and a
 * cleaned file name, so tests match it by pattern, not by exact value.
 */
#include "core/docs/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>

#include "support/docs_store_fixture.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using test::DocsProject;
using test::error_of;

const std::string kNoEntry = test::kENOENT;

// ---------------------------------------------------------------- assets

TEST(Assets, StrictBase64) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    // A nullopt means the text must be refused, which differs from the empty text decoding to an
    // empty string. For trailing bits: "8" is symbol 60 (111100) and "9" is 61 (111101); with one
    // "=" the last two bits carry no data and must be zero, so "aGVsbG8=" passes and "aGVsbG9="
    // fails.
    const Case cases[] = {
        {"", std::string()},
        {"aGVsbG8=", std::string("hello")},
        {"QQ==", std::string("A")},
        {"AAECAw==", std::string("\0\1\2\3", 4)},
        {"+/+/", std::string("\xFB\xFF\xBF")},
        {"aGVsbG8", std::nullopt},    // missing padding
        {"QQ=", std::nullopt},        // short padding
        {"QQ===", std::nullopt},      // long padding
        {"aGVsbG9=", std::nullopt},   // non-zero trailing bits
        {"QR==", std::nullopt},       // non-zero trailing bits
        {"QQ==QQ==", std::nullopt},   // padding inside
        {"aGV sbG8=", std::nullopt},  // space
        {"-_8=", std::nullopt},       // URL-safe alphabet
        {"Q", std::nullopt},
    };
    for (const auto& c : cases) {
        auto decoded = decode_base64(c.text);
        EXPECT_EQ(decoded ? std::optional<std::string>(*decoded) : std::nullopt, c.bytes) << c.text;
        if (!decoded) {
            EXPECT_FALSE(decoded.error().message.empty()) << c.text;
        }
    }
}

TEST(Assets, WriteUnderASafeNameInsideAssets) {
    DocsProject p;
    // Replacement goes by character, not byte: the two bytes of "ü" become one underscore. Dots
    // stay, so "../" turns into the harmless-looking but separator-free ".._".
    const std::pair<std::string, std::string> cases[] = {
        {"My Photo (1).PNG", "My_Photo__1_.PNG"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"", "untitled"},
        {"\xC3\xBC" "ber.png", "_ber.png"},
        {"a/b\\c:d", "a_b_c_d"},
    };
    for (const auto& [filename, safe] : cases) {
        std::string rel = write_asset(p.root(), filename, "aGVsbG8=").value();
        std::smatch m;
        // The match holds iterators into rel, so rel has to be a named string that outlives m.
        ASSERT_TRUE(std::regex_match(rel, m, std::regex("_assets/([0-9]{13,})-(.*)"))) << rel;
        EXPECT_EQ(m[2].str(), safe) << filename;
        EXPECT_EQ(p.text(rel), "hello");
    }
    EXPECT_EQ(list_assets(p.root()).value().size(), std::size(cases));
    // From _assets, "../../etc" would lead to .project/etc if the separators survived.
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/etc"));
    EXPECT_FALSE(fs::exists(p.t / "etc"));
}

// Stored names are stamped to the millisecond, so uploads of one file name can meet.
TEST(Assets, AnUploadNeverReplacesAStoredFile) {
    DocsProject p;
    // Every name the next seconds would give is already taken by an earlier upload.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    std::map<std::string, std::string> earlier;
    // Takes 305 stamps, from 5 ms before now to 299 ms after it.
    for (long long ms = now - 5; ms < now + 300; ++ms)
        earlier["_assets/" + std::to_string(ms) + "-photo.png"] = "earlier " + std::to_string(ms);
    for (const auto& [rel, text] : earlier) p.page(rel, text);

    std::set<std::string> stored;
    for (int i = 0; i < 3; ++i) {
        const std::string rel = write_asset(p.root(), "photo.png", "aGVsbG8=").value();
        EXPECT_FALSE(earlier.count(rel)) << rel;
        EXPECT_TRUE(stored.insert(rel).second) << rel;
        // A clash must be solved in the stamp: the part after the hyphen stays the plain file
        // name.
        EXPECT_TRUE(std::regex_match(rel, std::regex("_assets/[0-9]{13,}-photo\\.png"))) << rel;
        EXPECT_EQ(p.text(rel), "hello");
    }
    for (const auto& [rel, text] : earlier) EXPECT_EQ(p.text(rel), text) << rel;
    EXPECT_EQ(list_assets(p.root()).value().size(), earlier.size() + stored.size());
    EXPECT_TRUE(test::with_temp_names(p.tree()).empty());
}

TEST(Assets, FailuresWriteNothing) {
    DocsProject p;
    EXPECT_EQ(error_of([&] { return write_asset(p.root(), "x.png", "aGVsbG8"); }), "invalid base64: Invalid padding");
    // 57 is the ASCII code of "9", and 6 its offset counted from zero.
    EXPECT_EQ(error_of([&] { return write_asset(p.root(), "x.png", "aGVsbG9="); }),
              "invalid base64: Invalid last symbol 57, offset 6.");
    // Bad input must be refused before the folder is created.
    EXPECT_FALSE(fs::exists(p.docs() / "_assets"));

    p.t.mkdir("outside");
    // The base64 below is valid, so the refusal can come only from where the folder leads.
    fs::create_symlink(p.t / "outside", p.docs() / "_assets");
    EXPECT_EQ(error_of([&] { return write_asset(p.root(), "x.png", "aGVsbG8="); }), "assets path escapes docs root");
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
}

TEST(Assets, ListOnlyRegularFilesInByteOrder) {
    DocsProject p;
    EXPECT_TRUE(list_assets(p.root()).value().empty());
    p.page("_assets/b.png", "");
    p.page("_assets/A.png", "");
    p.page("_assets/1718454896123-z.png", "");
    p.folder("_assets/sub");
    p.page("_assets/sub/inner.png", "");
    fs::create_symlink(p.docs() / "_assets/b.png", p.docs() / "_assets/link.png");
    // Byte order puts "1" (0x31) before "A" (0x41) before "b" (0x62). The link is left out
    // although its target is listed.
    EXPECT_EQ(list_assets(p.root()).value(),
              (std::vector<std::string>{"_assets/1718454896123-z.png", "_assets/A.png", "_assets/b.png"}));
    EXPECT_EQ(error_of([&] { return list_assets((p.t / "nope").string()); }), "invalid project_root: " + kNoEntry);
}

}  // namespace
}  // namespace docs
