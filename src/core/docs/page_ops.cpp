#include "core/docs/page_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <set>

#include "core/docs/doc_tree.h"
#include "core/base/constants.h"
#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/base/process.h"

namespace docs {

namespace {

[[noreturn]] void raise(const std::string& message) { throw CommandError(message); }
[[noreturn]] void raise_os(const std::string& prefix, int errnum) { raise(prefix + ": " + os_error(errnum)); }

std::string_view strip_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

std::string strip_all_md(std::string_view s) {
    while (s.size() >= 3 && s.substr(s.size() - 3) == ".md") s.remove_suffix(3);
    return std::string(s);
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool is_dir(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists_no_follow(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string two_digits(std::uint64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

std::uint64_t now_since_epoch(bool nanos) {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    auto v = nanos ? std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()
                   : std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

// The path `rel` below `docs` would have once its missing folders are created: its longest
// existing ancestor, canonicalised, plus the rest. nullopt when that is outside the docs root
// or the missing part climbs with "..".
std::optional<fs::path> confined_target(const fs::path& docs, std::string_view rel) {
    if (has_nul(rel)) return std::nullopt;
    std::vector<fs::path> parts;
    fs::path full = docs / fs::path(std::string(rel));
    fs::path base = full.root_path();
    for (const auto& c : full.relative_path()) {
        if (c.empty() || c == ".") continue;
        parts.push_back(c);
    }
    for (size_t k = parts.size() + 1; k-- > 0;) {
        fs::path prefix = base;
        for (size_t i = 0; i < k; ++i) prefix /= parts[i];
        auto canon = canonical_opt(prefix);
        if (!canon) continue;
        fs::path out = *canon;
        for (size_t i = k; i < parts.size(); ++i) {
            if (parts[i] == "..") return std::nullopt;
            out /= parts[i];
        }
        if (!is_within(out, docs)) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

void create_dirs(const fs::path& p, const std::string& prefix) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) raise_os(prefix, ec.value());
}

// The file a write to canonical parent + name really changes: links are followed (even
// dangling ones) and every hop must stay inside the docs root.
fs::path resolve_write_target(const fs::path& parent, const fs::path& name, const fs::path& docs) {
    fs::path target = parent / name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        if (hops >= 40) raise_os("write failed", ELOOP);
        std::error_code ec;
        fs::path link = fs::read_symlink(target, ec);
        if (ec) raise_os("write failed", ec.value());
        fs::path next = link.is_absolute() ? link : target.parent_path() / link;
        std::optional<fs::path> resolved = canonical_opt(next);
        if (!resolved) {
            // Dangling: the folder it points into must exist for a write to land anywhere.
            auto dir = canonical_opt(next.parent_path());
            if (!dir) raise_os("write failed", ENOENT);
            resolved = *dir / next.filename();
        }
        if (!is_within(*resolved, docs)) raise("path escapes project docs root");
        target = *resolved;
    }
}

std::atomic<unsigned> g_temp_counter{0};

void atomic_write(const fs::path& target, std::string_view content) {
    const fs::path dir = target.parent_path();
    const fs::path tmp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                std::to_string(++g_temp_counter));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) raise_os("write failed", errno);
    try {
        struct stat st;
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // Keep the page's mode and, where allowed, its owner.
            if (::fchmod(fd, st.st_mode & 07777) != 0) throw errno;
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give: keep ours */ }
        }
        write_all(fd, content);
        if (::fsync(fd) != 0) throw errno;
        int rc = ::close(fd);
        fd = -1;
        if (rc != 0) throw errno;
        if (::rename(tmp.c_str(), target.c_str()) != 0) throw errno;
    } catch (int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        raise_os("write failed", err);
    }
    // The rename is durable once the folder is flushed; a failure here changes nothing for the caller.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// ---------------------------------------------------------------- renames with undo

int rename_noreplace(const fs::path& from, const fs::path& to) {
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        if (exists_no_follow(to)) {
            errno = EEXIST;
            return -1;
        }
        rc = ::rename(from.c_str(), to.c_str());
    }
    return rc;
}

// Renames made so far by one move, so that a failure can put everything back.
class RenameJournal {
public:
    void rename(const fs::path& from, const fs::path& to, const char* prefix) {
        // Never replace: a name already taken means a collision, not something to overwrite.
        if (rename_noreplace(from, to) != 0) raise_os(prefix, errno);
        done_.push_back({from, to});
    }
    size_t size() const { return done_.size(); }

    // Where `p` is now, after the renames made since `since` (folders carry their contents).
    fs::path follow(fs::path p, size_t since = 0) const {
        for (size_t i = since; i < done_.size(); ++i) {
            const auto& [from, to] = done_[i];
            if (p == from) {
                p = to;
            } else if (is_within(p, from)) {
                p = to / p.lexically_relative(from);
            }
        }
        return p;
    }

    void undo() noexcept {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) rename_noreplace(it->second, it->first);
        done_.clear();
    }

private:
    std::vector<std::pair<fs::path, fs::path>> done_;
};

// Sibling pages of a folder, sorted by name bytes (names that are not UTF-8 sort as empty).
std::vector<fs::path> sibling_pages(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) raise_os("read_dir failed", errno);
    std::vector<std::pair<std::string, fs::path>> found;
    errno = 0;
    while (dirent* ent = ::readdir(dir)) {
        std::string_view name = ent->d_name;
        size_t dot = name.rfind('.');
        if (name == "." || name == ".." || dot == std::string_view::npos || dot == 0 || name.substr(dot + 1) != "md")
            continue;
        fs::path p = folder / std::string(name);
        struct stat st;
        if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.emplace_back(is_valid_utf8(name) ? std::string(name) : std::string(), p);
    }
    ::closedir(dir);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

struct Renumbered {
    fs::path page;                 // temporary page path
    std::optional<fs::path> dir;   // temporary children folder
    std::string bare;
    bool moved = false;
};

// Temporary names must differ even when two pages share a bare name (01-a.md and a.md).
class TempNames {
public:
    TempNames(const std::string& kind, std::uint64_t ns) : stem_prefix_(kind + "_" + std::to_string(ns) + "_") {}
    std::string stem(const std::string& bare) {
        std::string s = stem_prefix_ + bare;
        for (unsigned k = 2; !used_.insert(s).second; ++k) s = stem_prefix_ + std::to_string(k) + "_" + bare;
        return s;
    }

private:
    std::string stem_prefix_;
    std::set<std::string> used_;
};

// Gives every page of `folder` (in list order) a temporary name, then its final number.
// Returns the final path of the item flagged `moved`, if any.
std::optional<fs::path> renumber(const fs::path& folder, std::vector<Renumbered>& items, RenameJournal& journal) {
    for (size_t n = 1; n <= items.size(); ++n) {
        auto& it = items[n - 1];
        const std::string stem = two_digits(n) + "-" + it.bare;
        fs::path final_page = folder / (stem + ".md");
        journal.rename(it.page, final_page, "final rename failed");
        it.page = final_page;
        if (it.dir) {
            fs::path final_dir = folder / stem;
            journal.rename(*it.dir, final_dir, "final rename dir failed");
            it.dir = final_dir;
        }
    }
    for (const auto& it : items)
        if (it.moved) return it.page;
    return std::nullopt;
}

void compact(const fs::path& folder, RenameJournal& journal) {
    std::vector<fs::path> pages = sibling_pages(folder);
    if (pages.empty()) return;
    TempNames names("__rn", now_since_epoch(true));
    std::vector<Renumbered> items;
    for (const auto& page : pages) {
        std::string stem = page.stem().string();
        Renumbered it;
        it.bare = bare_name(stem);
        std::string tmp = names.stem(it.bare);
        it.page = folder / (tmp + ".md");
        journal.rename(page, it.page, "temp rename failed");
        if (is_dir(folder / stem)) {
            it.dir = folder / tmp;
            journal.rename(folder / stem, *it.dir, "temp rename dir failed");
        }
        items.push_back(std::move(it));
    }
    renumber(folder, items, journal);
}

std::string quoted_path(const fs::path& p) {
    std::string out = "\"";
    for (char c : path_text(p)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// ---------------------------------------------------------------- pages

std::string read_doc(const std::string& project_root, const std::string& rel_path) {
    Roots r = value_or_throw(resolve_roots(project_root));
    if (has_nul(rel_path)) raise(std::string("file not found: ") + kNulInPath);
    fs::path p = value_or_throw(canonical(r.docs / rel_path, "file not found"));
    if (!is_within(p, r.docs)) raise("path escapes project docs root");
    // Non-blocking open so a FIFO in the docs folder cannot hang the call.
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) raise_os("read failed", errno);
    std::unique_ptr<int, void (*)(int*)> guard(&fd, [](int* f) { ::close(*f); });
    struct stat st;
    if (::fstat(fd, &st) != 0) raise_os("read failed", errno);
    if (S_ISDIR(st.st_mode)) raise_os("read failed", EISDIR);
    if (!S_ISREG(st.st_mode)) raise_os("read failed", EINVAL);
    std::string text;
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t len = 0;
    for (;;) {
        if (len == text.size()) text.resize(text.size() * 2 + 4096);
        ssize_t n = ::read(fd, text.data() + len, text.size() - len);
        if (n < 0) {
            if (errno == EINTR) continue;
            raise_os("read failed", errno);
        }
        if (n == 0) break;
        len += static_cast<size_t>(n);
    }
    text.resize(len);
    if (!is_valid_utf8(text)) raise("read failed: stream did not contain valid UTF-8");
    return text;
}

void write_doc(const std::string& project_root, const std::string& rel_path, const std::string& content) {
    Roots r = value_or_throw(resolve_roots(project_root));
    fs::path target = r.docs / rel_path;
    // Split like a path library that ignores "." and empty components: "a/./" names "a".
    std::vector<fs::path> parts;
    for (const auto& c : target.relative_path())
        if (!c.empty() && c != ".") parts.push_back(c);
    if (parts.empty()) raise("no parent dir");
    fs::path parent = target.root_path();
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
    const fs::path& name = parts.back();
    if (has_nul(rel_path)) raise(std::string("parent dir not found: ") + kNulInPath);
    fs::path canon_parent = value_or_throw(canonical(parent, "parent dir not found"));
    if (!is_within(canon_parent, r.docs)) raise("path escapes project docs root");
    if (name == "..") raise("missing file name");
    atomic_write(resolve_write_target(canon_parent, name, r.docs), content);
}

void reveal_path(const std::string& path) {
    struct stat st;
    if (path.empty() || has_nul(path) || ::stat(path.c_str(), &st) != 0) raise("path does not exist: " + path);
    // A relative name starting with "-" would read as an option.
    std::string arg = path.front() == '-' ? "./" + path : path;
    if (auto r = spawn_detached("xdg-open", {arg}); !r) raise_os("failed to open file manager", r.error().errnum);
}

// ---------------------------------------------------------------- names

std::string slugify(std::string_view title) {
    std::string_view t = trim_space(title);
    std::string lower;
    for (size_t i = 0; i < t.size();) lower += to_lower_char(next_code_point(t, i));
    std::string mapped;
    for (size_t i = 0; i < lower.size();) {
        char32_t c = next_code_point(lower, i);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            mapped += static_cast<char>(c);
        } else if (c == ' ' || c == '-' || c == '_') {
            mapped += '-';
        } else {
            mapped += ' ';
        }
    }
    std::string joined;
    size_t pos = 0;
    while (pos < mapped.size()) {
        size_t end = mapped.find(' ', pos);
        if (end == std::string::npos) end = mapped.size();
        if (end > pos) {
            if (!joined.empty()) joined += '-';
            joined.append(mapped, pos, end - pos);
        }
        pos = end + 1;
    }
    std::string_view s = joined;
    while (!s.empty() && s.front() == '-') s.remove_prefix(1);
    while (!s.empty() && s.back() == '-') s.remove_suffix(1);
    return s.empty() ? "untitled" : std::string(s);
}

std::string next_order_prefix(const fs::path& folder) {
    std::uint64_t largest = 0;
    bool any = false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* ent = ::readdir(dir)) {
            std::string_view name = ent->d_name;
            if (name.size() <= 2 || name[2] != '-') continue;
            auto digit = [](char c) { return c >= '0' && c <= '9'; };
            // Two characters read as an unsigned number: "07" or "+7".
            if (!digit(name[1]) || !(digit(name[0]) || name[0] == '+')) continue;
            std::uint64_t v = name[0] == '+' ? static_cast<unsigned>(name[1] - '0')
                                             : static_cast<unsigned>((name[0] - '0') * 10 + (name[1] - '0'));
            if (!any || v > largest) largest = v;
            any = true;
        }
        ::closedir(dir);
    }
    return two_digits(any ? largest + 1 : 1);
}

std::string bare_name(std::string_view stem) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (stem.size() > 2 && digit(stem[0]) && digit(stem[1]) && stem[2] == '-') return std::string(stem.substr(3));
    return std::string(stem);
}

// ---------------------------------------------------------------- page operations

std::string create_doc(const std::string& project_root, const std::string& parent_rel, const std::string& title) {
    ParentDir pd = value_or_throw(resolve_parent_dir(project_root, parent_rel));
    const std::string file = next_order_prefix(pd.dir) + "-" + slugify(title) + ".md";
    const fs::path path = pd.dir / file;
    if (exists_no_follow(path)) raise("file already exists: " + file);
    const std::string t(trim_space(title));
    std::string escaped;
    for (char c : t) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    const std::string content = "---\ntitle: \"" + escaped + "\"\n---\n\n# " + t + "\n";
    // O_EXCL: never overwrite, not even through a link that appeared since the check.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) raise("file already exists: " + file);
        raise_os("write failed", errno);
    }
    try {
        write_all(fd, content);
    } catch (int err) {
        ::close(fd);
        raise_os("write failed", err);
    }
    if (::close(fd) != 0) raise_os("write failed", errno);
    return value_or_throw(rel_output(path, pd.docs_root));
}

std::string create_subpage(const std::string& project_root, const std::string& parent_doc_rel,
                           const std::string& title) {
    const std::string rel = strip_all_md(strip_slashes(trim_space(parent_doc_rel)));
    if (rel.empty()) raise("parent_doc_rel is empty — use create_doc for top-level pages");
    Roots r = value_or_throw(resolve_roots(project_root));
    auto folder = confined_target(r.docs, rel);
    if (!folder) raise("parent escapes docs root");
    create_dirs(*folder, "mkdir children dir failed");
    return create_doc(project_root, rel, title);
}

std::string create_folder(const std::string& project_root, const std::string& parent_rel, const std::string& name) {
    ParentDir pd = value_or_throw(resolve_parent_dir(project_root, parent_rel));
    const std::string folder = next_order_prefix(pd.dir) + "-" + slugify(name);
    const fs::path path = pd.dir / folder;
    if (exists_no_follow(path)) raise("folder already exists: " + folder);
    if (::mkdir(path.c_str(), 0777) != 0) raise_os("mkdir failed", errno);
    return value_or_throw(rel_output(path, pd.docs_root));
}

std::string move_doc(const std::string& project_root, const std::string& src_rel, const std::string& dest_parent_rel,
                     std::uint64_t dest_position) {
    Roots r = value_or_throw(resolve_roots(project_root));
    const std::string src(strip_slashes(src_rel));
    if (src.size() < 3 || !ends_with(src, ".md")) raise("src must be a .md file, got: " + src_rel);
    const fs::path src_path = r.docs / src;
    struct stat st;
    if (has_nul(src) || ::stat(src_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) raise("src not found: " + src_rel);
    const fs::path src_canon = value_or_throw(canonical(src_path, "src canonicalize failed"));
    if (!is_within(src_canon, r.docs)) raise("src escapes docs root");

    const fs::path children = r.docs / src.substr(0, src.size() - 3);
    const bool has_children = is_dir(children);
    // Where the children folder is for comparisons, whether or not it exists yet.
    fs::path children_cmp = canonical_opt(children).value_or(children);
    if (!has_children)
        if (auto parent = canonical_opt(children.parent_path())) children_cmp = *parent / children.filename();

    const std::string dest_rel(strip_slashes(trim_space(dest_parent_rel)));
    fs::path dest = r.docs;
    if (!dest_rel.empty() && dest_rel != ".") {
        auto target = confined_target(r.docs, dest_rel);
        if (!target) raise("dest parent escapes docs root");
        // Refuse before creating any folder, not only after.
        if (is_within(*target, children_cmp)) raise("cannot move a page inside one of its descendants");
        create_dirs(*target, "mkdir dest parent failed");
        dest = value_or_throw(canonical(*target, "dest parent canonicalize failed"));
    }
    if (!is_within(dest, r.docs)) raise("dest parent escapes docs root");
    if (is_within(dest, children_cmp)) raise("cannot move a page inside one of its descendants");

    const std::string src_stem = src_canon.stem().string();
    if (!is_valid_utf8(src_stem)) raise("src file_stem missing");
    const std::string src_bare = bare_name(src_stem);
    if (!src_canon.has_parent_path()) raise("src has no parent");
    const fs::path src_folder = src_canon.parent_path();
    const bool same_folder = src_folder == dest;

    RenameJournal journal;
    try {
        // One time stamp per move keeps its temporary names apart from other moves'.
        const std::uint64_t ns = now_since_epoch(true);
        TempNames names("__mv", ns);
        Renumbered moved;
        moved.moved = true;
        moved.bare = src_bare;
        const std::string mv_stem = names.stem(src_bare);
        moved.page = dest / (mv_stem + ".md");
        journal.rename(src_canon, moved.page, "rename src .md failed");
        if (has_children) {
            moved.dir = dest / mv_stem;
            journal.rename(children, *moved.dir, "rename src children failed");
        }

        std::vector<fs::path> pages = sibling_pages(dest);
        pages.erase(std::remove(pages.begin(), pages.end(), moved.page), pages.end());
        const size_t at = static_cast<size_t>(std::min<std::uint64_t>(dest_position, pages.size()));

        TempNames re("__re", ns);
        std::vector<Renumbered> items;
        for (size_t i = 0; i <= pages.size(); ++i) {
            if (i == at) items.push_back(moved);
            if (i == pages.size()) break;
            const fs::path& page = pages[i];
            const std::string stem = page.stem().string();
            if (!is_valid_utf8(stem)) raise("sibling stem missing: " + quoted_path(page));
            Renumbered it;
            it.bare = bare_name(stem);
            const std::string tmp = re.stem(it.bare);
            it.page = dest / (tmp + ".md");
            journal.rename(page, it.page, "temp rename sibling failed");
            if (is_dir(dest / stem)) {
                it.dir = dest / tmp;
                journal.rename(dest / stem, *it.dir, "temp rename sibling dir failed");
            }
            items.push_back(std::move(it));
        }
        std::optional<fs::path> final_page = renumber(dest, items, journal);
        if (!final_page) raise("src not located in dest after move");

        if (!same_folder) {
            // Renumbering the destination may have renamed a folder above the source's
            // (moving a sub-page up a level), and compacting may rename one above the result.
            const fs::path src_now = journal.follow(src_folder);
            const size_t before = journal.size();
            compact(src_now, journal);
            final_page = journal.follow(*final_page, before);
        }
        return value_or_throw(rel_output(*final_page, r.docs));
    } catch (...) {
        journal.undo();
        throw;
    }
}

std::vector<std::string> delete_doc(const std::string& project_root, const std::string& rel_path) {
    Roots r = value_or_throw(resolve_roots(project_root));
    const std::string rel(strip_slashes(rel_path));
    if (rel.empty()) raise("cannot delete docs root");
    if (has_nul(rel)) raise(std::string("path not found: ") + kNulInPath);
    const fs::path p = value_or_throw(canonical(r.docs / rel, "path not found"));
    if (!is_within(p, r.docs)) raise("path escapes docs root");
    if (p == r.docs) raise("cannot delete docs root");

    std::vector<std::string> removed;
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) raise_os("path not found", errno);
    if (S_ISREG(st.st_mode)) {
        // Check the children folder before removing anything: it may sit behind a link.
        std::optional<fs::path> children;
        bool children_is_link = false;
        const std::string stem_rel = strip_all_md(rel);
        if (ends_with(rel, ".md") && is_dir(r.docs / stem_rel)) {
            const fs::path c = r.docs / stem_rel;
            struct stat lst;
            children_is_link = ::lstat(c.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
            // A linked folder loses only its link; a real one is removed where it really is.
            auto where = children_is_link ? canonical_opt(c.parent_path()) : canonical_opt(c);
            if (!where || !is_within(*where, r.docs) || (!children_is_link && *where == r.docs))
                raise("path escapes docs root");
            children = children_is_link ? *where / c.filename() : *where;
        }
        if (::unlink(p.c_str()) != 0) raise_os("remove failed", errno);
        removed.push_back(rel);
        if (children) {
            std::error_code ec;
            if (children_is_link) {
                if (::unlink(children->c_str()) != 0) ec.assign(errno, std::generic_category());
            } else {
                fs::remove_all(*children, ec);
            }
            if (ec) raise_os("remove children dir failed", ec.value());
            removed.push_back(stem_rel + "/");
        }
    } else if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        fs::remove_all(p, ec);
        if (ec) raise_os("remove dir failed", ec.value());
        removed.push_back(rel + "/");
    } else {
        raise("path is neither file nor directory");
    }
    return removed;
}

// ---------------------------------------------------------------- assets

std::optional<std::string> decode_base64(std::string_view text, std::string& error) {
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    size_t pad = 0;
    while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    const size_t data_len = text.size() - pad;
    for (size_t i = 0; i < data_len; ++i) {
        if (value(static_cast<unsigned char>(text[i])) < 0) {
            error = "Invalid symbol " + std::to_string(static_cast<unsigned char>(text[i])) + ", offset " +
                    std::to_string(i) + ".";
            return std::nullopt;
        }
    }
    if (data_len % 4 == 1) {
        error = "Invalid input length: " + std::to_string(text.size());
        return std::nullopt;
    }
    // Canonical padding: exactly what rounds the text up to a multiple of four.
    const size_t want_pad = (4 - data_len % 4) % 4;
    if (pad != want_pad) {
        error = "Invalid padding";
        return std::nullopt;
    }
    std::string out;
    out.reserve(data_len / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < data_len; ++i) {
        acc = (acc << 6) | static_cast<std::uint32_t>(value(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
        const size_t last = data_len - 1;
        error = "Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[last])) + ", offset " +
                std::to_string(last) + ".";
        return std::nullopt;
    }
    return out;
}

std::string safe_asset_name(std::string_view filename) {
    std::string out;
    for (size_t i = 0; i < filename.size();) {
        char32_t c = next_code_point(filename, i);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
        out += keep ? static_cast<char>(c) : '_';
    }
    return out.empty() ? "untitled" : out;
}

std::string write_asset(const std::string& project_root, const std::string& filename, const std::string& base64) {
    std::string decode_error;
    std::optional<std::string> bytes = decode_base64(base64, decode_error);
    if (!bytes) raise("invalid base64: " + decode_error);
    Roots r = value_or_throw(resolve_roots(project_root));
    const fs::path assets = r.docs / "_assets";
    create_dirs(assets, "mkdir failed");
    const fs::path canon = value_or_throw(canonical(assets, "assets dir resolve failed"));
    if (!is_within(canon, r.docs)) raise("assets path escapes docs root");
    const std::string name = std::to_string(now_since_epoch(false)) + "-" + safe_asset_name(filename);
    const fs::path target = canon / name;
    if (!is_within(target.parent_path(), canon)) raise("target escapes assets dir");
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) raise_os("write failed", errno);
    try {
        write_all(fd, *bytes);
    } catch (int err) {
        ::close(fd);
        raise_os("write failed", err);
    }
    if (::close(fd) != 0) raise_os("write failed", errno);
    return "_assets/" + name;
}

std::vector<std::string> list_assets(const std::string& project_root) {
    const fs::path assets = value_or_throw(canonical_project_root(project_root)) / kDocsDir / kAssetsDir;
    std::vector<std::string> out;
    if (!is_dir(assets)) return out;
    int dfd = ::open(assets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) raise(os_error(errno));
    DIR* dir = ::fdopendir(dfd);
    if (!dir) {
        int err = errno;
        ::close(dfd);
        raise(os_error(err));
    }
    std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
    for (;;) {
        errno = 0;
        dirent* ent = ::readdir(dir);
        if (!ent) {
            if (errno != 0) raise(os_error(errno));
            break;
        }
        std::string_view name = ent->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = ent->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dfd, ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) raise(os_error(errno));
            type = S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG) out.push_back("_assets/" + utf8_lossy(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace docs
