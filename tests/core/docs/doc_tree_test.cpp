/*
 * Checks how the docs folder becomes a flat, ordered list of entries for pages and folders. The
 * first tests cover the parts in memory: comparing ids, choosing a title and icon from a page's
 * text, and making a readable name from a file name. The later ones run list_docs on real trees,
 * where those parts meet: ids give the order, parent and depth, and text or name gives the title.
 * Links, unreadable text, missing folders and a low descriptor limit are covered there too.
 */
#include "core/docs/doc_tree.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>

#include "support/docs_store_fixture.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using test::DocsProject;

// Reduces entries to their ids in list order, so one comparison checks both which entries exist
// and how they are sorted.
std::vector<std::string> ids_of(const std::vector<DocEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

// ---------------------------------------------------------------- entry order

TEST(EntryOrder, SortsSiblingsByIndexNumberThenBytes) {
    struct Case {
        const char* what;
        // Serves as both the input, once shuffled, and the expected result.
        std::vector<std::string> sorted;
    };
    // Ids compare part by part between slashes, which is why "2-x/01-y" precedes "10-z". In the
    // oversized case 99999999999 counts as 0 and ties with "0-zero"; bytes then decide, "0" before
    // "9", and "1-one" follows with its larger number. Likewise "01-b" precedes "1-a" because both
    // numbers are 1 and "0" sorts before "1".
    const Case cases[] = {
        {"index, numbers by value, then bytes (upper case first)", {"index", "2-a", "10-b", "Zeta", "alpha"}},
        {"only the exact name index ranks first", {"index", "1-x", "Index", "index-old", "index2"}},
        {"equal numbers fall back to bytes", {"01-b", "1-a", "1-b"}},
        {"a run of digits beyond 32 bits counts as 0", {"0-zero", "99999999999-huge", "1-one"}},
        {"a parent comes before its children", {"a", "a/index", "a/1-x", "a/b", "a/b/c", "b"}},
        {"children follow their parent before the next sibling", {"2-x", "2-x/01-y", "10-z"}},
        {"non-ASCII sorts after ASCII by bytes", {"Zeta", "zeta", "\xC3\xBC" "ber"}},
    };
    // A fixed seed gives the same shuffles on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        auto ids = c.sorted;
        for (int round = 0; round < 5; ++round) {
            std::shuffle(ids.begin(), ids.end(), rng);
            // compare_ids is three-way, and the sort needs "less than". Being stable, the sort
            // leaves ids that wrongly compare equal in their shuffled order, which the comparison
            // can then expose.
            std::stable_sort(ids.begin(), ids.end(),
                             [](const std::string& a, const std::string& b) { return compare_ids(a, b) < 0; });
            EXPECT_EQ(ids, c.sorted) << c.what;
        }
    }
}

// ---------------------------------------------------------------- titles and icons

TEST(Titles, FromFrontMatterHeadingOrName) {
    struct Case {
        const char* what;
        // File name without extension, used for the title when the text offers none.
        const char* name;
        std::string text;
        std::string title;
        std::optional<std::string> icon;
    };
    // The title comes from the front matter, else from the first usable "# " heading, else from
    // the name. The heading search skips the first block between "---" lines wherever it starts.
    // An unclosed block therefore yields nothing: in the "Open" case neither the title line nor "#
    // Body" counts, and the name "x" gives "X".
    const Case cases[] = {
        {"quoted title after a byte-order mark", "x", "\xEF\xBB\xBF---\ntitle: \"Hello\"\nicon: star\n---\n# Other\n",
         "Hello", "star"},
        {"no front matter, no heading: readable name", "03-release-notes", "Just text.\n", "Release Notes",
         std::nullopt},
        {"empty title falls through to the heading", "x", "---\ntitle:\n---\n# Real\n", "Real", std::nullopt},
        {"title of quotes only counts as empty", "x", "---\ntitle: \"\"\n---\n# Real\n", "Real", std::nullopt},
        {"a heading inside the front matter is skipped", "x", "---\nicon: book\n# Inside\n---\n# Outside\n", "Outside",
         "book"},
        {"a rule hides the lines up to the next rule", "x", "intro\n---\n# Hidden\n---\n# Shown\n", "Shown",
         std::nullopt},
        {"only the first block is skipped", "x", "---\na: b\n---\nx\n---\n# After second rule\n", "After second rule",
         std::nullopt},
        {"## and #x are not titles; an empty # goes on", "x", "## Sub\n#NoSpace\n#   \n  # Indented  \n", "Indented",
         std::nullopt},
        {"a byte-order mark does not expose the front matter to the heading search", "x",
         "\xEF\xBB\xBF---\nicon: star\n# Inside\n---\n# Outside\n", "Outside", "star"},
        {"single quotes are stripped, doubled ones inside kept", "x", "---\ntitle: 'It''s'\n---\n", "It''s",
         std::nullopt},
        {"a nested key is found like a top-level one", "x", "---\nmeta:\n  title: Deep\n---\n", "Deep", std::nullopt},
        {"front matter without a closing line is none", "x", "---\ntitle: Open\n# Body\n", "X", std::nullopt},
        {"a key only matches at the start of a line", "x", "---\nsubtitle: No\nicon:\n---\n", "X", std::nullopt},
        {"CRLF lines", "x", "---\r\ntitle: Windows\r\n---\r\n", "Windows", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page_title(c.name, c.text), c.title) << c.what;
        // The same texts also check the icon; a key with no value, as in the "subtitle" case,
        // counts as absent.
        EXPECT_EQ(front_matter_field(c.text, "icon"), c.icon) << c.what;
    }
}

TEST(Titles, ReadableNames) {
    // A leading number is dropped only when a hyphen and more text follow, so "2024" stays whole.
    // Each hyphen becomes one space, hence two in "A  B", while underscores stay. The literals are
    // split after the escapes because a hex escape would otherwise swallow the "b" and "e" of
    // "ber" as further digits.
    const std::pair<std::string, std::string> cases[] = {
        {"01-getting-started", "Getting Started"},
        {"2024-plan", "Plan"},
        {"2024", "2024"},
        {"api_v2", "Api_v2"},
        {"a--b", "A  B"},
        {"\xC3\xBC" "ber-uns", "\xC3\x9C" "ber Uns"},  // über-uns
        {"\xC3\x9F" "x", "SSx"},                      // ß upper-cases to two letters
        {"guides", "Guides"},
    };
    for (const auto& [name, readable] : cases) EXPECT_EQ(readable_name(name), readable) << name;
}

// ---------------------------------------------------------------- listing a real tree

TEST(ListDocs, PagesFoldersAndPairs) {
    DocsProject p;
    p.page("index.md", "---\ntitle: Home\nicon: house\n---\n");
    p.page("guides.md", "# Guides page\n");
    p.page("guides/01-intro.md", "# Intro\n");
    p.page("02-setup/01-install.md", "");
    p.page("a/b/c.md", "# C\n");
    p.page("_assets/logo.png", "png");
    p.page("README.MD", "# not a page: the extension is case sensitive\n");
    p.page(".hidden.md", "# Hidden\n");

    auto entries = list_docs(p.root()).value();
    // Nine entries come from six pages plus three folders that have no page of their own:
    // 02-setup, a and a/b. The asset and README.MD add nothing. ".hidden" precedes "a" because "."
    // is the smaller byte.
    ASSERT_EQ(ids_of(entries), (std::vector<std::string>{"index", "02-setup", "02-setup/01-install", ".hidden", "a",
                                                         "a/b", "a/b/c", "guides", "guides/01-intro"}));
    Json j = to_json(entries);
    auto entry = [&](const std::string& id) {
        for (const auto& e : j)
            if (e["id"] == id) return e;
        // An unknown id gives a null value, which fails the comparison instead of ending the test.
        return Json();
    };
    // The page guides.md is the parent of the folder's pages; no folder entry for it.
    EXPECT_EQ(entry("guides"), Json::parse(R"({"id":"guides","rel_path":"guides.md","title":"Guides page",
                                               "icon":null,"depth":0,"parent_id":null,"is_dir":false})"));
    EXPECT_EQ(entry("guides/01-intro"), Json::parse(R"({"id":"guides/01-intro","rel_path":"guides/01-intro.md",
                                                        "title":"Intro","icon":null,"depth":1,"parent_id":"guides",
                                                        "is_dir":false})"));
    // A folder without a page gets an entry with a readable title.
    EXPECT_EQ(entry("02-setup"), Json::parse(R"({"id":"02-setup","rel_path":"02-setup/","title":"Setup",
                                                 "icon":null,"depth":0,"parent_id":null,"is_dir":true})"));
    // The page is empty, so its title is made from the name "01-install".
    EXPECT_EQ(entry("02-setup/01-install")["title"], "Install");
    EXPECT_EQ(entry("a/b"), Json::parse(R"({"id":"a/b","rel_path":"a/b/","title":"B","icon":null,
                                            "depth":1,"parent_id":"a","is_dir":true})"));
    EXPECT_EQ(entry("a/b/c")["parent_id"], "a/b");
    // Depth is the number of slashes in the id: "a/b/c" has two.
    EXPECT_EQ(entry("a/b/c")["depth"], 2);
    EXPECT_EQ(entry("index")["icon"], "house");
    EXPECT_EQ(entry(".hidden")["title"], "Hidden");
    // Keys keep their order for the UI.
    std::vector<std::string> keys;
    // Walking the object shows the stored key order, which looking up single fields would not.
    for (auto it = j[0].begin(); it != j[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "rel_path", "title", "icon", "depth", "parent_id", "is_dir"}));
}

TEST(ListDocs, LinksAreNeitherListedNorEnteredAndBadPagesKeepTheirName) {
    DocsProject p;
    // A real page behind the link: entering the link would add it to the list.
    p.t.write("outside/secret.md", "# Secret\n");
    p.page("01-real.md", "# Real\n");
    fs::create_symlink(p.t / "outside", p.docs() / "linked");
    fs::create_symlink(p.docs() / "01-real.md", p.docs() / "alias.md");
    // The front matter is readable by itself, but the two bytes at the end make the whole text
    // invalid, so neither its title nor its icon may be used.
    p.page("02-broken.md", "---\ntitle: Never\nicon: x\n---\n\xFF\xFE");  // not UTF-8

    auto entries = list_docs(p.root()).value();
    ASSERT_EQ(ids_of(entries), (std::vector<std::string>{"01-real", "02-broken"}));
    EXPECT_EQ(entries[1].title, "Broken");
    EXPECT_EQ(entries[1].icon, std::nullopt);
}

TEST(ListDocs, EmptyOrMissingDocsRootAndBadProjectRoot) {
    DocsProject p;
    // An empty docs root and a project without one both give an empty list; only a missing project
    // root is an error.
    EXPECT_TRUE(list_docs(p.root()).value().empty());
    p.t.mkdir("bare");
    EXPECT_TRUE(list_docs((p.t / "bare").string()).value().empty());
    EXPECT_EQ(test::error_of([&] { return list_docs((p.t / "nope").string()); }),
              std::string("invalid project_root: ") + test::kENOENT);
}

// Unlike links found inside the tree, a link at the docs root itself is where the listing starts.
TEST(ListDocs, DocsRootThatIsALinkIsFollowed) {
    DocsProject p;
    p.t.write("elsewhere/docs/index.md", "# Home\n");
    p.t.mkdir("linked/.project");
    fs::create_symlink(p.t / "elsewhere/docs", p.t / "linked/.project/docs");
    auto entries = list_docs((p.t / "linked").string()).value();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "Home");
}

// Folders are read by several threads; a wide and a deep tree must both come back whole,
// also when descriptors are scarce (each folder waiting to be read holds one).
TEST(ListDocs, WideAndDeepTreesUnderAFewDescriptors) {
    DocsProject p;
    // More folders than the 256 descriptors allowed below, so holding one for each waiting folder
    // cannot work.
    constexpr int kWide = 600;
    for (int i = 0; i < kWide; ++i) p.page("wide/f" + std::to_string(i) + "/page.md", "# W" + std::to_string(i) + "\n");
    std::string deep = "deep";
    for (int i = 0; i < 40; ++i) deep += "/d" + std::to_string(i);
    p.page(deep + "/bottom.md", "# Bottom\n");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit scarce = saved;
    // Taking the smaller value lowers the soft limit or leaves it alone, and never asks for more
    // than the process had.
    scarce.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    // The result is checked only after the limit is restored: a failed assertion leaves the test
    // at once and would keep the low limit for later tests.
    auto entries = list_docs(p.root());
    setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(entries);
    size_t pages = 0;
    // Folders without a page have entries too, so only the others are counted: 600 wide pages and
    // the one at the bottom.
    for (const auto& e : *entries) pages += e.is_dir ? 0 : 1;
    EXPECT_EQ(pages, kWide + 1u);
    // With the "f" in front the digits are plain bytes, so "f99" sorts after "f599".
    EXPECT_EQ(entries->back().id, "wide/f99/page");  // "f" names sort by bytes
    auto bottom = std::find_if(entries->begin(), entries->end(), [](const DocEntry& e) { return e.title == "Bottom"; });
    ASSERT_NE(bottom, entries->end());
    // The id has 42 parts, "deep", d0 to d39 and "bottom", and so 41 slashes.
    EXPECT_EQ(bottom->depth, 41);
}

}  // namespace
}  // namespace docs
