/*
 * Turns a docs folder into the flat, sorted list of pages and folders. list_docs opens the root
 * and hands the descriptor to Walker, whose threads share a queue of open folders and use one
 * Reader each to get title and icon from the page text. Folder entries are not taken from the disk
 * walk: list_docs derives them from the page ids, then compare_ids puts everything in tree order.
 * Text that can't be read or decoded still yields a page, titled from its file name. The case
 * mapping helpers are also open to other code.
 */
#include "core/docs/doc_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/base/constants.h"
#include "core/base/paths.h"
#include "core/base/process.h"

namespace docs {

namespace {

// Built once on first use and never freed. It is null when the system knows neither name, and
// callers then leave characters beyond ASCII unchanged. Using an explicit locale keeps the result
// independent of the one the process has set.
locale_t utf8_locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

struct SpecialCase {
    char32_t from;
    const char* to;
};

// Unconditional mappings that expand to several characters; towupper knows only one-to-one.
constexpr SpecialCase kUpperSpecial[] = {
    {0x00DF, "SS"},           {0x0149, "\u02BCN"},     {0x01F0, "J\u030C"},     {0x0390, "\u0399\u0308\u0301"},
    {0x03B0, "\u03A5\u0308\u0301"}, {0x0587, "\u0535\u0552"}, {0x1E96, "H\u0331"}, {0x1E97, "T\u0308"},
    {0x1E98, "W\u030A"},      {0x1E99, "Y\u030A"},     {0x1E9A, "A\u02BE"},     {0xFB00, "FF"},
    {0xFB01, "FI"},           {0xFB02, "FL"},          {0xFB03, "FFI"},         {0xFB04, "FFL"},
    {0xFB05, "ST"},           {0xFB06, "ST"},
};

}  // namespace

// ASCII is done by arithmetic and needs no locale. The expanding cases are looked up before
// towupper_l, which can return one character only and so could not turn U+00DF into "SS".
std::string to_upper_char(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return out;
    }
    for (const auto& sc : kUpperSpecial)
        if (sc.from == c) return sc.to;
    locale_t l = utf8_locale();
    append_utf8(out, l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l)) : c);
    return out;
}

std::string to_lower_char(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return out;
    }
    if (c == 0x0130) return "i\u0307";
    locale_t l = utf8_locale();
    append_utf8(out, l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c);
    return out;
}

// ---------------------------------------------------------------- entry order

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sorts a path component into one of three groups: exactly "index", then names starting with a
// digit, then the rest. "index-old" belongs to the last group.
int rank(std::string_view c) {
    if (c == "index") return 0;
    if (!c.empty() && is_digit(c[0])) return 1;
    return 2;
}

// Leading digits as an unsigned 32-bit number; a run too large counts as 0.
std::uint32_t leading_number(std::string_view c) {
    std::uint64_t v = 0;
    for (char ch : c) {
        if (!is_digit(ch)) break;
        v = v * 10 + static_cast<unsigned>(ch - '0');
        // Checking after every digit keeps `v` within 32 bits before the next multiplication, so
        // the 64-bit value can't overflow however long the run is. "4294967295-a" gives
        // 4294967295, "4294967296-a" gives 0.
        if (v > UINT32_MAX) return 0;
    }
    return static_cast<std::uint32_t>(v);
}

// Numbers decide before bytes, so "2-b" comes before "10-a". Equal numbers fall through to the
// byte comparison: "01-a" comes before "1-a", and only identical components compare as 0.
int compare_component(std::string_view a, std::string_view b) {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        auto na = leading_number(a), nb = leading_number(b);
        if (na != nb) return na < nb ? -1 : 1;
    }
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// Compares component by component, not as whole strings, so that a subtree stays together. By
// bytes "a-c" would come before "a/b" because "-" is less than "/"; here "a" against "a-c"
// decides, and "a/b" stays right behind "a".
int compare_ids(std::string_view a, std::string_view b) {
    size_t ia = 0, ib = 0;
    for (;;) {
        // The test is `>` because after the last component the index is size + 1. For "a" against
        // "a/b" the first components are equal, both indexes become 2, and only the first id (size
        // 1) is done, so the parent sorts first.
        bool a_done = ia > a.size(), b_done = ib > b.size();
        if (a_done || b_done) return a_done == b_done ? 0 : a_done ? -1 : 1;
        size_t ea = a.find('/', ia), eb = b.find('/', ib);
        if (ea == std::string_view::npos) ea = a.size();
        if (eb == std::string_view::npos) eb = b.size();
        int c = compare_component(a.substr(ia, ea - ia), b.substr(ib, eb - ib));
        if (c != 0) return c;
        ia = ea + 1;
        ib = eb + 1;
    }
}

// ---------------------------------------------------------------- titles

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Calls `f` for each line without its newline until `f` returns false. A last line without a
// newline is still visited, and a newline at the very end adds no empty line.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        if (!f(text.substr(pos, nl - pos))) return;
        pos = nl + 1;
    }
}

// Counts code points, not bytes, so a single accented letter is still one character.
bool shorter_than_two_chars(std::string_view s) {
    if (s.empty()) return true;
    size_t i = 0;
    next_code_point(s, i);
    return i >= s.size();
}

}  // namespace

std::optional<std::string> front_matter_field(std::string_view text, std::string_view key) {
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    if (text.substr(0, 3) != "---") return std::nullopt;
    std::string_view rest = text.substr(3);
    // The search starts right after the opening dashes, so the newline that ends the first line
    // may itself begin the closing marker, which makes an empty block. Without a closing marker
    // there is no front matter at all.
    size_t end = rest.find("\n---");
    if (end == std::string_view::npos) return std::nullopt;
    std::optional<std::string> value;
    for_each_line(rest.substr(0, end), [&](std::string_view line) {
        std::string_view t = trim_space(line);
        // The size test comes first so that reading the character after the key stays in range.
        // The colon must follow the key directly: for "title", the line "title: A" matches, while
        // "title : A" and "titles: A" do not.
        if (t.size() <= key.size() || t.substr(0, key.size()) != key || t[key.size()] != ':') return true;
        std::string_view v = trim_space(t.substr(key.size() + 1));
        while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
        // A key with an empty value, or with nothing but quotes, counts as absent, and the search
        // goes on to later lines with the same key.
        if (v.empty()) return true;
        value = std::string(v);
        return false;
    });
    return value;
}

// Drops a number prefix up to the first dash, then joins the remaining dash-separated pieces with
// spaces. "01-getting-started" loses "01-" and becomes "Getting Started"; "2024" has no dash and
// stays whole.
std::string readable_name(std::string_view name) {
    if (!name.empty() && is_digit(name[0])) {
        if (size_t dash = name.find('-'); dash != std::string_view::npos) name.remove_prefix(dash + 1);
    }
    std::string out;
    size_t pos = 0;
    // Runs at least once, even for an empty name. Empty pieces still add their space, so "a--b"
    // gives two spaces between "A" and "B".
    for (bool first = true;; first = false) {
        size_t dash = name.find('-', pos);
        std::string_view piece = name.substr(pos, dash == std::string_view::npos ? std::string_view::npos : dash - pos);
        if (!first) out += ' ';
        if (!piece.empty()) {
            size_t i = 0;
            char32_t c = next_code_point(piece, i);
            // The piece is cut at `i`, the end of the first code point, because that character may
            // take several bytes and its upper-case form may have another length.
            out += to_upper_char(c);
            out += piece.substr(i);
        }
        if (dash == std::string_view::npos) break;
        pos = dash + 1;
    }
    return out;
}

std::string page_title(std::string_view name, std::string_view text) {
    if (auto t = front_matter_field(text, "title")) return *t;
    // A byte-order mark would hide the opening "---" and let the heading search run into the front matter.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    bool in_block = false, seen_block = false;
    std::optional<std::string> heading;
    for_each_line(text, [&](std::string_view line) {
        std::string_view t = trim_space(line);
        // Lines inside the block are skipped, so a YAML comment such as "# note" is not taken for
        // the heading. If the block never closes, no heading is found and the name is used.
        if (in_block) {
            if (t == "---") in_block = false;
            return true;
        }
        // `seen_block` lets only the first "---" line open a block; later ones are ordinary rules
        // in the text.
        if (!seen_block && t == "---") {
            in_block = seen_block = true;
            return true;
        }
        if (shorter_than_two_chars(t)) return true;
        if (t.substr(0, 2) == "# ") {
            std::string_view rest = trim_space(t.substr(2));
            if (!rest.empty()) {
                heading = std::string(rest);
                return false;
            }
        }
        return true;
    });
    if (heading) return *heading;
    return readable_name(name);
}

// ---------------------------------------------------------------- listing

Json to_json(const DocEntry& e) {
    Json j = Json::object();
    j["id"] = e.id;
    j["rel_path"] = e.rel_path;
    j["title"] = e.title;
    j["icon"] = e.icon ? Json(*e.icon) : Json(nullptr);
    j["depth"] = e.depth;
    j["parent_id"] = e.parent_id ? Json(*e.parent_id) : Json(nullptr);
    j["is_dir"] = e.is_dir;
    return j;
}

Json to_json(const std::vector<DocEntry>& entries) {
    Json arr = Json::array();
    for (const auto& e : entries) arr.push_back(to_json(e));
    return arr;
}

namespace {

bool has_md_extension(std::string_view name) {
    size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension (".md" is not a page).
    return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "md";
}

// Removes the extension repeatedly, so "a.md.md" has the id "a". Page ids and the names used for
// titles both come from here and must stay in step.
std::string strip_md(std::string_view s) {
    while (s.size() >= 3 && s.substr(s.size() - 3) == ".md") s.remove_suffix(3);
    return std::string(s);
}

struct Page {
    std::string rel;  // raw bytes, "/" separated
    std::string title;
    std::optional<std::string> icon;
};

// Titles and icons from page text, with one buffer for all the pages a thread reads.
class Reader {
public:
    // Returns a page whatever happens: if the file can't be opened, read or decoded, `text` stays
    // empty and the title comes from the name. O_NOFOLLOW refuses a link in the last component.
    // `text` points into the shared buffer and is valid only until the next call, so title and
    // icon are copied out as strings.
    Page read_page(int dirfd, const char* name, std::string rel) {
        Page page;
        page.rel = std::move(rel);
        size_t len = 0;
        bool ok = false;
        int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ok = true;
            for (;;) {
                // A full buffer doubles, from 65536 to 131072 bytes and so on, keeping the `len`
                // bytes already read. This also makes sure read is never asked for 0 bytes, whose
                // answer of 0 would look like the end of the file.
                if (len == cap_) {
                    auto bigger = std::make_unique<char[]>(cap_ * 2);
                    std::memcpy(bigger.get(), buf_.get(), len);
                    buf_ = std::move(bigger);
                    cap_ *= 2;
                }
                ssize_t n = read(fd, buf_.get() + len, cap_ - len);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    ok = false;
                    break;
                }
                if (n == 0) break;
                len += static_cast<size_t>(n);
            }
            close(fd);
        }
        std::string_view text;
        if (ok && is_valid_utf8(std::string_view(buf_.get(), len))) text = std::string_view(buf_.get(), len);
        // The name is the last component of the id (the file name without every ".md").
        std::string id = strip_md(utf8_lossy(page.rel));
        size_t slash = id.rfind('/');
        std::string_view base = slash == std::string::npos ? std::string_view(id) : std::string_view(id).substr(slash + 1);
        page.title = page_title(base, text);
        page.icon = front_matter_field(text, "icon");
        return page;
    }

private:
    // Grown as needed and never zero-filled: reading pages is the whole cost of a listing.
    std::unique_ptr<char[]> buf_ = std::make_unique<char[]>(65536);
    size_t cap_ = 65536;
};

// Reading pages is nearly all system calls, so folders are shared out among a few threads.
class Walker {
public:
    // Takes `root_fd`; returns every page below it, in no particular order.
    static std::vector<Page> walk(int root_fd) {
        Walker w;
        w.folders_.push_back({root_fd, ""});
        // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into
        // one thread.
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        // Sized before any thread starts, so the references handed out stay valid. Each thread
        // fills its own vector, which needs no lock.
        std::vector<std::vector<Page>> found(n);
        std::vector<std::thread> helpers;
        try {
            for (unsigned i = 1; i < n; ++i) helpers.emplace_back([&w, &found, i] { w.work(found[i]); });
        } catch (const std::system_error&) {
            // No thread to spare: fewer hands read the same folders.
        }
        // The calling thread works too, so the walk finishes even when no helper could be started.
        w.work(found[0]);
        for (auto& t : helpers) t.join();
        std::vector<Page> pages = std::move(found[0]);
        for (unsigned i = 1; i < n; ++i) std::move(found[i].begin(), found[i].end(), std::back_inserter(pages));
        return pages;
    }

private:
    struct Folder {
        int fd;
        std::string prefix;
    };
    // Each queued folder holds a descriptor: past this many, a thread reads what it finds itself.
    static constexpr size_t kQueued = 64;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Folder> folders_;  // opened, not yet read
    int busy_ = 0;                 // threads reading a folder, which may find more

    // Takes folders from the queue until none is left and no thread is reading one. An empty queue
    // alone is not the end, because a busy thread may still add subfolders.
    void work(std::vector<Page>& out) {
        Reader reader;
        std::unique_lock lock(mu_);
        for (;;) {
            cv_.wait(lock, [&] { return !folders_.empty() || busy_ == 0; });
            if (folders_.empty()) return;
            Folder f = std::move(folders_.back());
            folders_.pop_back();
            // Counted under the same lock as the pop. Otherwise another thread could see an empty
            // queue with nobody busy and leave too early.
            ++busy_;
            lock.unlock();
            read_folder(f, reader, out);
            lock.lock();
            // The last busy thread wakes all the waiting ones so that they see the end and return;
            // without this the joins in walk would hang.
            if (--busy_ == 0 && folders_.empty()) cv_.notify_all();
        }
    }

    void read_folder(const Folder& f, Reader& reader, std::vector<Page>& out) {
        // On success the stream owns the descriptor and closedir closes it; only on failure must
        // it be closed by hand. It has to stay open through the loop, since entries are opened
        // relative to it.
        DIR* dir = fdopendir(f.fd);
        if (!dir) {
            close(f.fd);
            return;
        }
        while (dirent* ent = readdir(dir)) {
            std::string_view name = ent->d_name;
            if (name == "." || name == "..") continue;
            // An entry that vanished meanwhile is left out.
            Result<unsigned char> kind = entry_type(f.fd, *ent);
            if (!kind) continue;
            unsigned char type = *kind;
            if (type == DT_DIR) {
                int sub = openat(f.fd, ent->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue;
                Folder child{sub, f.prefix + std::string(name) + "/"};
                {
                    std::lock_guard lock(mu_);
                    if (folders_.size() < kQueued) {
                        folders_.push_back(std::move(child));
                        cv_.notify_one();
                        continue;
                    }
                }
                // Reached only when the queue is full. The lock is already released and `child`
                // has not been moved from, so this thread reads the subfolder itself and closes
                // its descriptor on the way.
                read_folder(child, reader, out);
            } else if (type == DT_REG && has_md_extension(name)) {
                out.push_back(reader.read_page(f.fd, ent->d_name, f.prefix + std::string(name)));
            }
        }
        closedir(dir);
    }
};

}  // namespace

Result<std::vector<DocEntry>> list_docs(const std::string& project_root) {
    fs::path root = TRY(canonical_project_root(project_root));
    fs::path docs_root = root / kDocsDir;
    std::vector<DocEntry> out;
    // The docs root itself may be a link; everything below it is not followed.
    int fd = open(docs_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A docs folder that can't be opened gives an empty list, not an error.
    if (fd < 0) return out;
    std::vector<Page> pages = Walker::walk(fd);

    // All page ids are gathered before any entry is made, because pages arrive in no fixed order
    // and a folder must know whether a page shares its id.
    std::unordered_set<std::string> page_ids;
    page_ids.reserve(pages.size() * 2);
    std::vector<std::string> ids;
    ids.reserve(pages.size());
    for (const auto& p : pages) {
        ids.push_back(strip_md(utf8_lossy(p.rel)));
        page_ids.insert(ids.back());
    }

    std::unordered_set<std::string> folders_made;
    out.reserve(pages.size() + pages.size() / 8);
    for (size_t i = 0; i < pages.size(); ++i) {
        auto& p = pages[i];
        const std::string& id = ids[i];
        std::optional<std::string> parent;
        int depth = 0;
        // Visits every ancestor of the page from the top. For "guide/setup/linux" it sees "guide"
        // at depth 0 without a parent, then "guide/setup" at depth 1 below "guide"; the page
        // itself ends at depth 2 below "guide/setup".
        for (size_t slash = id.find('/'); slash != std::string::npos; slash = id.find('/', slash + 1)) {
            std::string prefix = id.substr(0, slash);
            // A folder gets its own entry only when no page has the same id, so "guide.md" stands
            // in for "guide/" as the parent. The insert makes sure it is added once, however many
            // pages lie below it. Folders without pages never appear.
            if (!page_ids.count(prefix) && folders_made.insert(prefix).second) {
                size_t prev = prefix.rfind('/');
                std::string_view last = prev == std::string::npos ? std::string_view(prefix)
                                                                  : std::string_view(prefix).substr(prev + 1);
                out.push_back(DocEntry{prefix, prefix + "/", readable_name(last), std::nullopt, depth, parent, true});
            }
            // Moved only now, because `last` above is a view into `prefix`.
            parent = std::move(prefix);
            ++depth;
        }
        out.push_back(DocEntry{id, utf8_lossy(p.rel), std::move(p.title), std::move(p.icon), depth, std::move(parent), false});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DocEntry& a, const DocEntry& b) { return compare_ids(a.id, b.id) < 0; });
    return out;
}

}  // namespace docs
