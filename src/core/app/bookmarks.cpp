/*
 * Rewrites an XBEL recently-used file so that it holds one fresh bookmark for a given folder.
 * register_recent_folder reads the file or starts from an empty document, parses it into a libxml2
 * tree, edits the tree and hands the serialised text to write_file_atomically, so an error before
 * that last call leaves the file untouched. The tree edits depend on their order: old bookmarks
 * are collected, the new one is added, other applications' entries are moved across, namespaces
 * are repaired, and only then are the old ones freed.
 */
#include "core/app/bookmarks.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "core/base/atomic_file.h"

namespace docs {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr const char* kMetadataOwner = "http://freedesktop.org";
// Written as the name of our entry and also compared in foreign_applications to recognise it. With
// another value here, entries written under the former name would count as foreign and be carried
// along.
constexpr const char* kAppName = "Tolvarine Docs";
constexpr const char* kAppExec = "tolvarine-docs %f";

// Recently-used files are rarely above a few megabytes; refuse to load absurd ones.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

// Both namespaces are declared on the root, so namespace_for finds them there and adds no
// declaration. The addresses must stay equal to kBookmarkNs and kMimeNs for that.
constexpr const char* kEmptyDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
    " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\" version=\"1.0\">\n</xbel>\n";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Owns a string allocated by libxml2. A copy would free the same pointer twice, so keep each
// instance in the scope that made it.
struct XmlString {
    xmlChar* p;
    ~XmlString() { xmlFree(p); }
};

// A null ns_href asks for an element with no namespace at all, not for any namespace. An xbel root
// under a default xmlns therefore does not match.
bool is_element(xmlNode* n, const char* name, const char* ns_href) {
    if (n == nullptr || n->type != XML_ELEMENT_NODE || std::strcmp(C(n->name), name) != 0) return false;
    if (ns_href == nullptr) return n->ns == nullptr;
    return n->ns != nullptr && n->ns->href != nullptr && std::strcmp(C(n->ns->href), ns_href) == 0;
}

std::optional<std::string> attribute(xmlNode* n, const char* name) {
    XmlString v{xmlGetNoNsProp(n, X(name))};
    if (v.p == nullptr) return std::nullopt;
    return std::string(C(v.p));
}

xmlNode* first_child(xmlNode* parent, const char* name, const char* ns_href) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (is_element(c, name, ns_href)) return c;
    return nullptr;
}

void add_text(xmlNode* parent, const std::string& text) {
    xmlAddChild(parent, xmlNewDocTextLen(parent->doc, X(text.c_str()), static_cast<int>(text.size())));
}

std::string indent(int level) { return "\n" + std::string(2 * static_cast<size_t>(level), ' '); }

// Appends `child` to `parent` on a line of its own at `level` (the parent sits at level - 1).
xmlNode* add_line(xmlNode* parent, xmlNode* child, int level) {
    add_text(parent, indent(level));
    return xmlAddChild(parent, child);
}

void close_lines(xmlNode* parent, int level) { add_text(parent, indent(level)); }

// The namespace to put our elements in: the one the document already binds to `href`, else a
// new declaration on the root (or on `fallback` when the root uses that prefix for another URI).
xmlNs* namespace_for(xmlDoc* doc, xmlNode* root, xmlNode* fallback, const char* href, const char* prefix) {
    if (xmlNs* ns = xmlSearchNsByHref(doc, root, X(href))) return ns;
    if (xmlNs* ns = xmlNewNs(root, X(href), X(prefix))) return ns;
    return xmlNewNs(fallback, X(href), X(prefix));
}

// Other applications' entries inside a bookmark of ours that is about to be replaced.
std::vector<xmlNode*> foreign_applications(xmlNode* bookmark) {
    // The pointers are gathered before anything moves, since relinking a node changes the next
    // pointer this walk follows. They still belong to the old bookmark and end with it unless the
    // caller unlinks them.
    std::vector<xmlNode*> out;
    xmlNode* info = first_child(bookmark, "info", nullptr);
    for (xmlNode* meta = info ? info->children : nullptr; meta; meta = meta->next) {
        // A missing attribute compares unequal to any string: metadata without an owner is skipped
        // here, while an application without a name counts as foreign below and is kept.
        if (!is_element(meta, "metadata", nullptr) || attribute(meta, "owner") != kMetadataOwner) continue;
        xmlNode* apps = first_child(meta, "applications", kBookmarkNs);
        for (xmlNode* app = apps ? apps->children : nullptr; app; app = app->next)
            if (is_element(app, "application", kBookmarkNs) && attribute(app, "name") != kAppName)
                out.push_back(app);
    }
    return out;
}

// Removes `n` and the indentation in front of it.
void remove_with_indent(xmlNode* n) {
    if (n->prev && xmlIsBlankNode(n->prev)) {
        xmlNode* ws = n->prev;
        xmlUnlinkNode(ws);
        xmlFreeNode(ws);
    }
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}

// The file's bytes, nullopt when it does not exist. Fails with the OS error text or
// "recently-used file too large".
Result<std::optional<std::string>> read_existing(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        // Only a missing file gives nullopt. An existing empty file gives an empty string, which
        // the parser then rejects, so it is not replaced by a new document.
        if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
        return fail_os(ec.value());
    }
    if (size > kMaxFileSize) return fail("recently-used file too large");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail_os(errno ? errno : EIO);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail_os(EIO);
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string xbel_timestamp(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto secs = duration_cast<seconds>(t.time_since_epoch()).count();
    if (t < system_clock::time_point{}) secs = 0;
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 5 print as 2024-06.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string folder_uri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15; a negative char would
    // index outside the digit table.
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::strchr("-._~/!$()*+,;=:@", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte would pass as kept
        // without the second test.
        if (keep && c != '\0') {
            out += static_cast<char>(c);
        } else {
            // A space, 0x20, becomes %20, and the two UTF-8 bytes C3 A9 become %C3%A9.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> uri_folder(const std::string& uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string_view rest = std::string_view(uri).substr(scheme.size());
    if (rest.substr(0, 10) == "localhost/") rest.remove_prefix(9);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits within the text; a cut-off or malformed one such as %4 or
        // %zz is copied as it stands. For %2D the value is 2 * 16 + 13 = 45, a hyphen.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

Status register_recent_folder(const fs::path& xbel_file, const std::string& folder,
                              std::chrono::system_clock::time_point now) {
    std::error_code ec;
    fs::create_directories(xbel_file.parent_path(), ec);

    xmlInitParser();
    std::optional<std::string> existing = TRY(read_existing(xbel_file));
    const std::string& text = existing ? *existing : std::string(kEmptyDocument);
    // No network, no entity expansion, no DTD loading: the file may come from anyone.
    DocPtr doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return fail("recently-used file is not well-formed XML");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!is_element(root, "xbel", nullptr)) return fail("recently-used file is not an XBEL document");

    std::vector<xmlNode*> earlier;
    for (xmlNode* c = root->children; c; c = c->next) {
        if (!is_element(c, "bookmark", nullptr)) continue;
        auto href = attribute(c, "href");
        if (href && uri_folder(*href) == folder) earlier.push_back(c);
    }

    const std::string ts = xbel_timestamp(now);
    xmlNode* bookmark = xmlNewDocNode(doc.get(), nullptr, X("bookmark"), nullptr);
    xmlNewProp(bookmark, X("href"), X(folder_uri(folder).c_str()));
    xmlNewProp(bookmark, X("added"), X(ts.c_str()));
    xmlNewProp(bookmark, X("modified"), X(ts.c_str()));
    xmlNewProp(bookmark, X("visited"), X(ts.c_str()));

    // The root's trailing indentation goes; the new bookmark brings its own.
    if (root->last && xmlIsBlankNode(root->last)) {
        xmlNode* ws = root->last;
        xmlUnlinkNode(ws);
        xmlFreeNode(ws);
    }
    add_line(root, bookmark, 1);
    close_lines(root, 0);

    xmlNs* bns = namespace_for(doc.get(), root, bookmark, kBookmarkNs, "bookmark");
    xmlNs* mns = namespace_for(doc.get(), root, bookmark, kMimeNs, "mime");

    xmlNode* info = add_line(bookmark, xmlNewDocNode(doc.get(), nullptr, X("info"), nullptr), 2);
    close_lines(bookmark, 1);
    xmlNode* meta = add_line(info, xmlNewDocNode(doc.get(), nullptr, X("metadata"), nullptr), 3);
    close_lines(info, 2);
    xmlNewProp(meta, X("owner"), X(kMetadataOwner));
    xmlNode* mime = add_line(meta, xmlNewDocNode(doc.get(), mns, X("mime-type"), nullptr), 4);
    xmlNewProp(mime, X("type"), X("inode/directory"));
    xmlNode* apps = add_line(meta, xmlNewDocNode(doc.get(), bns, X("applications"), nullptr), 4);
    close_lines(meta, 3);
    xmlNode* app = add_line(apps, xmlNewDocNode(doc.get(), bns, X("application"), nullptr), 5);
    xmlNewProp(app, X("name"), X(kAppName));
    xmlNewProp(app, X("exec"), X(kAppExec));
    xmlNewProp(app, X("modified"), X(ts.c_str()));
    // Every registration starts anew at 1; the count and added time of an earlier bookmark are not
    // carried over.
    xmlNewProp(app, X("count"), X("1"));
    for (xmlNode* old : earlier) {
        for (xmlNode* other : foreign_applications(old)) {
            // The entry must leave the old bookmark before it is linked here, or the loop that
            // frees the old ones would free it as well.
            xmlUnlinkNode(other);
            add_line(apps, other, 5);
        }
    }
    close_lines(apps, 4);
    // Moved entries may point at declarations inside the bookmark that goes away.
    xmlReconciliateNs(doc.get(), bookmark);
    for (xmlNode* old : earlier) remove_with_indent(old);

    xmlChar* out = nullptr;
    int size = 0;
    // Format 0 leaves the whitespace alone, since the indentation is already in the tree as text
    // nodes.
    xmlDocDumpFormatMemoryEnc(doc.get(), &out, &size, "UTF-8", 0);
    if (out == nullptr) return fail("could not serialise the recently-used file");
    XmlString holder{out};
    return write_file_atomically(xbel_file, std::string_view(C(out), static_cast<size_t>(size)));
}

}  // namespace docs
