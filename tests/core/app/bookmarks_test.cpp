/*
 * Registers folders in a recently-used.xbel file inside a temporary folder and checks what ends up
 * on disk. Results are compared in two ways: as exact bytes, where layout matters, and as a
 * libxml2 tree, where only structure and attribute values matter. A fixture gives each file test
 * its own path, and two fixed times let a test tell which registration wrote an entry. Other tests
 * feed in files as another program might write them, or files that cannot be parsed, and check
 * what is kept. The timestamp and folder/URI conversions are tested on their own, without any
 * file.
 */
#include "core/app/bookmarks.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/errors.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Each test gets a new temporary folder, so a file written by one test is not seen by the next.
class XbelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "xbel-test-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // string and is read back as the folder's name afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The "share" folder is not created here. A test that registers without calling write()
        // first therefore also checks that registration creates the missing parent folder.
        file = dir / "share" / "recently-used.xbel";
    }
    void TearDown() override {
        // The error_code overload reports a failed cleanup through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Binary mode keeps the bytes as they are, which the exact comparisons need. A file that
    // cannot be opened reads as "".
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& text) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary that is closed at the end of this statement, so the text is
        // flushed before the code under test opens the file.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path dir;
    fs::path file;
};

// "" when the registration succeeds, else its failure text.
std::string register_error(const fs::path& file, const std::string& folder, system_clock::time_point now) {
    return test::error_of([&] { return register_recent_folder(file, folder, now); });
}

// sys_days counts days from the Unix epoch in UTC, so the result does not depend on the time zone
// of the machine running the tests.
system_clock::time_point at(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// These two render as "2024-06-15T12:34:56Z" and "2025-01-02T03:04:05Z". They differ in every
// field, so an old stamp left behind by a second registration shows up.
const auto kT1 = at(2024, 6, 15, 12, 34, 56);
const auto kT2 = at(2025, 1, 2, 3, 4, 5);

// The document a fresh file holds after one registration of `href` at `ts`.
std::string fresh_document(const std::string& href, const std::string& ts) {
    // A first registration uses one time for all four stamps: added, modified and visited on the
    // bookmark, and modified on the application entry. The count starts at 1. Tests compare this
    // text byte for byte, so the indentation and the final newline are part of the expectation.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\" version=\"1.0\">\n"
           "  <bookmark href=\"" + href + "\" added=\"" + ts + "\" modified=\"" + ts + "\" visited=\"" + ts + "\">\n"
           "    <info>\n"
           "      <metadata owner=\"http://freedesktop.org\">\n"
           "        <mime:mime-type type=\"inode/directory\"/>\n"
           "        <bookmark:applications>\n"
           "          <bookmark:application name=\"Tolvarine Docs\" exec=\"tolvarine-docs %f\" modified=\"" + ts +
           "\" count=\"1\"/>\n"
           "        </bookmark:applications>\n"
           "      </metadata>\n"
           "    </info>\n"
           "  </bookmark>\n"
           "</xbel>\n";
}

// Parsed XML for assertions; a parse failure fails the test.
struct Parsed {
    // The document owns its nodes, so any xmlNode pointer taken from here is valid only while this
    // Parsed object lives.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc{nullptr, xmlFreeDoc};
    xmlNode* root = nullptr;

    explicit Parsed(const std::string& text) {
        // XML_PARSE_NOENT is left out on purpose of the comparison: without it libxml2 keeps
        // entity references as nodes, so "&secret;" stays visible in dumps. XML_PARSE_NONET
        // forbids network access while parsing.
        doc.reset(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        // The fatal ASSERT macros return from the function and cannot be used in a constructor.
        // After a failure root stays null and bookmarks() gives an empty list, so callers check
        // the size before indexing.
        EXPECT_NE(doc, nullptr) << "not well-formed:\n" << text;
        if (doc) root = xmlDocGetRootElement(doc.get());
    }

    // Looks only at direct children of the root, in document order, and skips the whitespace text
    // nodes between them.
    std::vector<xmlNode*> bookmarks() const {
        std::vector<xmlNode*> out;
        for (xmlNode* c = root ? root->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "bookmark")
                out.push_back(c);
        return out;
    }
    // Level 0 and format 0 add no indentation of their own, so two dumps are equal only if the
    // original whitespace inside the element is equal too.
    std::string dump(xmlNode* n) const {
        xmlBuffer* buf = xmlBufferCreate();
        xmlNodeDump(buf, doc.get(), n, 0, 0);
        // The text is copied here because the buffer's content is released with the buffer on the
        // next line.
        std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)));
        xmlBufferFree(buf);
        return s;
    }
};

// xmlGetNoNsProp returns a newly allocated copy that the caller must free. A missing attribute
// becomes "<absent>", which keeps it distinct from one that is present but empty.
std::string attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "<absent>";
    xmlFree(v);
    return s;
}

// Every `bookmark:application` name below `n`, in document order.
void application_names(xmlNode* n, std::vector<std::string>& out) {
    for (xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Matches the namespace URI rather than the prefix, since a prefix is only a local alias.
        // An element without a namespace has a null ns, so that is tested before href is read.
        if (std::string(reinterpret_cast<const char*>(c->name)) == "application" && c->ns &&
            std::string(reinterpret_cast<const char*>(c->ns->href)) ==
                "http://www.freedesktop.org/standards/desktop-bookmarks")
            out.push_back(attr(c, "name"));
        application_names(c, out);
    }
}

// Fractions are cut off, not rounded: 12:34:56.999 still gives second 56. Any time before 1970
// becomes the epoch itself, even one that is a single millisecond early.
TEST(XbelTimestamp, UtcWholeSecondsAndEpochFloor) {
    struct Case {
        system_clock::time_point t;
        const char* expected;
    } cases[] = {
        {kT1, "2024-06-15T12:34:56Z"},
        {kT1 + milliseconds(999), "2024-06-15T12:34:56Z"},
        {at(2024, 2, 29, 0, 0, 0), "2024-02-29T00:00:00Z"},
        {system_clock::time_point{}, "1970-01-01T00:00:00Z"},
        {at(1969, 12, 31, 23, 59, 59), "1970-01-01T00:00:00Z"},
        {system_clock::time_point{} - milliseconds(1), "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(xbel_timestamp(c.t), c.expected);
}

TEST(XbelUri, EscapesWhatUrisAndXmlNeed) {
    struct Case {
        std::string path;
        std::string uri;
    } cases[] = {
        {"/home/me/my site", "file:///home/me/my%20site"},
        {"/a&b/it's/<x>", "file:///a%26b/it%27s/%3Cx%3E"},
        {"/q\"uote/h#sh/per%cent/que?ry", "file:///q%22uote/h%23sh/per%25cent/que%3Fry"},
        {"/caf\xC3\xA9/line\nbreak\t", "file:///caf%C3%A9/line%0Abreak%09"},
        {"/back\\slash/[br]{ace}|`^", "file:///back%5Cslash/%5Bbr%5D%7Bace%7D%7C%60%5E"},
        {"/keep-._~!$()*+,;=:@/Az09", "file:///keep-._~!$()*+,;=:@/Az09"},
    };
    // Each pair is checked in both directions, so escaping has to be reversible: "/a&b" becomes
    // "/a%26b" and decodes to "/a&b" again.
    for (const auto& c : cases) {
        EXPECT_EQ(folder_uri(c.path), c.uri);
        EXPECT_EQ(uri_folder(c.uri), c.path);
    }
    EXPECT_EQ(uri_folder("file:///caf%c3%a9%2"), "/caf\xC3\xA9%2");  // lower-case escapes, stray "%"
    // The host "localhost" is accepted and dropped from the path, while a URI with a scheme other
    // than file gives nullopt.
    EXPECT_EQ(uri_folder("file://localhost/srv/x"), "/srv/x");
    EXPECT_EQ(uri_folder("https://example.com/x"), std::nullopt);
}

TEST_F(XbelTest, NewFileHoldsOneBookmarkInTheExactLayout) {
    ASSERT_EQ(register_error(file, "/home/me/my site", kT1), "");
    EXPECT_EQ(read(file), fresh_document("file:///home/me/my%20site", "2024-06-15T12:34:56Z"));
}

TEST_F(XbelTest, HostileFolderNamesGiveValidXmlAndUri) {
    // The name mixes characters special to XML, to URIs or to both. The literal "&amp;" would come
    // back as "&" if it were decoded once too often, and the final newline would be lost if it
    // were trimmed.
    const std::string folder = "/tmp/a \"q\" & <b> 'c' #d %e ?f caf\xC3\xA9 ]]> &amp;\n";
    ASSERT_EQ(register_error(file, folder, kT1), "");
    Parsed p(read(file));
    auto marks = p.bookmarks();
    ASSERT_EQ(marks.size(), 1u);
    std::string href = attr(marks[0], "href");
    // Only printable ASCII from 0x21 to 0x7e may appear, minus the listed characters. A raw UTF-8
    // byte fails whether char is signed (it is negative) or unsigned (it is above 0x7f).
    for (char c : href) EXPECT_TRUE(c > 0x20 && c < 0x7f && std::string("\"<>&'#?\\ ").find(c) == std::string::npos)
        << "character " << int(c) << " in " << href;
    EXPECT_EQ(uri_folder(href), folder);
}

// A file as another program writes it: a bookmark with rich metadata, a DOCTYPE with an
// entity that must not be expanded, and an earlier bookmark of our folder that another
// program also recorded.
constexpr const char* kForeignFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xbel [<!ENTITY secret SYSTEM "file:///etc/hostname">]>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/me/my%20site" added="2020-01-01T00:00:00Z" modified="2020-01-01T00:00:00Z" visited="2020-01-01T00:00:00Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="inode/directory"/>
        <bookmark:applications>
          <bookmark:application name="Tolvarine Docs" exec="tolvarine-docs %f" modified="2020-01-01T00:00:00Z" count="1"/>
          <bookmark:application name="Files" exec="&apos;files&apos; %u" modified="2021-02-03T04:05:06Z" count="7"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/me/Pictures/cat%20%26%20dog.png" added="2023-05-01T10:00:00.123456Z" modified="2023-05-02T10:00:00Z" visited="2023-05-03T10:00:00Z">
    <title>Cat &amp; dog &secret;</title>
    <desc>caf&#233; photo</desc>
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="image/png"/>
        <bookmark:groups>
          <bookmark:group>Graphics</bookmark:group>
        </bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="Image Viewer" exec="&apos;viewer&apos; %u" modified="2023-05-02T10:00:00Z" count="3"/>
        </bookmark:applications>
        <bookmark:private/>
      </metadata>
      <metadata owner="http://example.org/other">
        <x:thing xmlns:x="urn:x">kept</x:thing>
      </metadata>
    </info>
  </bookmark>
</xbel>)";

TEST_F(XbelTest, OtherBookmarksSurviveAndOurFolderIsReplaced) {
    write(kForeignFile);
    Parsed before(kForeignFile);
    // The expected text comes from parsing and dumping the input, so both sides pass through the
    // same serialiser and only real changes differ. Index 1 is the picture's bookmark, which moves
    // to index 0 once the folder's old bookmark is taken out and the new one is added at the end.
    const std::string other_before = before.dump(before.bookmarks().at(1));

    ASSERT_EQ(register_error(file, "/home/me/my site", kT1), "");
    const std::string after_text = read(file);
    Parsed after(after_text);
    auto marks = after.bookmarks();
    ASSERT_EQ(marks.size(), 2u) << after_text;

    // The other program's bookmark: every attribute, child and metadata block unchanged.
    EXPECT_EQ(after.dump(marks[0]), other_before);
    // The DOCTYPE must be kept along with the reference, because "&secret;" without its
    // declaration would leave the file not well-formed.
    EXPECT_NE(after_text.find("<!ENTITY secret SYSTEM \"file:///etc/hostname\">"), std::string::npos) << after_text;
    EXPECT_NE(after_text.find("&secret;"), std::string::npos) << "entity was expanded";

    // Ours comes last, once, with the new time, and still names the other program that opened it.
    EXPECT_EQ(attr(marks[1], "href"), "file:///home/me/my%20site");
    EXPECT_EQ(attr(marks[1], "added"), "2024-06-15T12:34:56Z");
    std::vector<std::string> apps;
    application_names(marks[1], apps);
    // The old "Tolvarine Docs" entry is replaced rather than repeated, and the "Files" entry is
    // carried over from the old bookmark to follow the new one.
    EXPECT_EQ(apps, (std::vector<std::string>{"Tolvarine Docs", "Files"}));
    // The carried entry keeps its own time and count of 7 and takes the indentation of a fresh
    // document. Its &apos; comes back as a plain apostrophe, which means the same inside a
    // double-quoted attribute.
    EXPECT_NE(after_text.find("          <bookmark:application name=\"Files\" exec=\"'files' %u\" "
                              "modified=\"2021-02-03T04:05:06Z\" count=\"7\"/>\n"
                              "        </bookmark:applications>"),
              std::string::npos)
        << after_text;
}

// The first and third calls name the same folder, so the file ends with two bookmarks:
// "/srv/other", then the café folder with the later time.
TEST_F(XbelTest, SecondRegistrationReplacesTheFirst) {
    ASSERT_EQ(register_error(file, "/srv/caf\xC3\xA9 & co", kT1), "");
    ASSERT_EQ(register_error(file, "/srv/other", kT1), "");
    ASSERT_EQ(register_error(file, "/srv/caf\xC3\xA9 & co", kT2), "");

    Parsed p(read(file));
    auto marks = p.bookmarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(attr(marks[0], "href"), "file:///srv/other");
    EXPECT_EQ(attr(marks[1], "href"), "file:///srv/caf%C3%A9%20%26%20co");
    EXPECT_EQ(attr(marks[1], "visited"), "2025-01-02T03:04:05Z");

    // No blank lines or stray indentation left where the first one was.
    const std::string text = read(file);
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;
    // The last boundary between two bookmarks must be the one directly before the café bookmark,
    // with one newline and two spaces, as if nothing had been removed.
    EXPECT_EQ(text.find("  </bookmark>\n  <bookmark href=\"file:///srv/caf"), text.rfind("  </bookmark>\n  <bookmark"));
}

TEST_F(XbelTest, EarlierBookmarkWithOtherEscapingCountsAsTheSameFolder) {
    // Another writer escaped "é" in lower case and left "&" as an entity.
    write(R"(<?xml version="1.0"?>
<xbel version="1.0"><bookmark href="file:///srv/caf%c3%a9%20&amp;%20co" added="x" modified="x" visited="x"/></xbel>)");
    // The stored href decodes to the same path as this argument although the two URIs differ as
    // text. Comparing URI strings would leave two bookmarks for one folder.
    ASSERT_EQ(register_error(file, "/srv/caf\xC3\xA9 & co", kT1), "");
    Parsed p(read(file));
    auto marks = p.bookmarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(attr(marks[0], "added"), "2024-06-15T12:34:56Z");
    // The namespaces missing from that file were declared so the result is still valid.
    std::vector<std::string> apps;
    // The helper finds entries by namespace URI, so a hit also shows that the bookmark prefix is
    // bound to the right namespace in the rewritten file.
    application_names(marks[0], apps);
    EXPECT_EQ(apps, std::vector<std::string>{"Tolvarine Docs"});
}

// The second text is well-formed but its root is html, so it gets a different error from the two
// that fail to parse.
TEST_F(XbelTest, UnparsableFilesAreLeftAlone) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"not xml at all <", "recently-used file is not well-formed XML"},
        {"<?xml version=\"1.0\"?><html><bookmark href=\"file:///x\"/></html>",
         "recently-used file is not an XBEL document"},
        {"<xbel version=\"1.0\"><bookmark href=\"file:///x\"></xbel>", "recently-used file is not well-formed XML"},
    };
    for (const auto& c : cases) {
        write(c.text);
        EXPECT_EQ(register_error(file, "/x", kT1), c.error) << c.text;
        // The bytes are compared after the error, because a refused file belongs to other programs
        // too and must not be truncated or rewritten.
        EXPECT_EQ(read(file), c.text);
    }
}

}  // namespace
}  // namespace docs
