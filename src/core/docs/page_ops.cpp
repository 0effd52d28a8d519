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
#include "core/docs/files.h"
#include "core/base/constants.h"
#include "core/base/paths.h"
#include "core/base/process.h"

namespace docs {

namespace {

std::string strip_all_md(std::string_view s) {
    while (s.size() >= 3 && s.substr(s.size() - 3) == ".md") s.remove_suffix(3);
    return std::string(s);
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string two_digits(std::uint64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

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
    Status rename(const fs::path& from, const fs::path& to, const char* prefix) {
        // Never replace: a name already taken means a collision, not something to overwrite.
        if (rename_noreplace(from, to) != 0) return fail_os(prefix, errno);
        done_.push_back({from, to});
        return {};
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

// A page's name without its extension, from a path that ends in ".md".
std::string page_stem(const fs::path& page) {
    std::string name = page.filename().string();
    return name.substr(0, name.size() - 3);
}

// The folder holding a page's sub-pages: the entry of the page's own folder named by
// `stem`. A stem of "", "." or ".." names no entry of its own ("..md" would otherwise
// stand for the folder above), so such a page has none.
std::optional<fs::path> children_folder(const fs::path& folder, std::string_view stem) {
    if (stem.empty() || stem == "." || stem == "..") return std::nullopt;
    return folder / std::string(stem);
}

// The landing page keeps its name and the top place, as the tree shows it.
bool is_landing_page(const fs::path& page) { return strip_all_md(page.filename().string()) == "index"; }

// Sibling pages of a folder in the order the tree lists them ("index" first, number
// prefixes by value), so positions and new numbers follow what the user sees.
Result<std::vector<fs::path>> sibling_pages(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return fail_os("read_dir failed", errno);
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
        found.emplace_back(strip_all_md(utf8_lossy(name)), p);
    }
    ::closedir(dir);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const int c = compare_ids(a.first, b.first);
        return c != 0 ? c < 0 : a.second.filename() < b.second.filename();
    });
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

struct Renumbered {
    fs::path page;                 // temporary page path
    std::optional<fs::path> dir;   // temporary children folder
    std::string bare;
    bool moved = false;
    bool unnumbered = false;       // a landing page gets its bare name back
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
Result<std::optional<fs::path>> renumber(const fs::path& folder, std::vector<Renumbered>& items,
                                        RenameJournal& journal) {
    std::uint64_t n = 0;
    for (auto& it : items) {
        const std::string stem = it.unnumbered ? it.bare : two_digits(++n) + "-" + it.bare;
        fs::path final_page = folder / (stem + ".md");
        TRY(journal.rename(it.page, final_page, "final rename failed"));
        it.page = final_page;
        if (it.dir) {
            fs::path final_dir = folder / stem;
            TRY(journal.rename(*it.dir, final_dir, "final rename dir failed"));
            it.dir = final_dir;
        }
    }
    for (const auto& it : items)
        if (it.moved) return std::optional<fs::path>(it.page);
    return std::optional<fs::path>();
}

// Renames a page of `folder`, and its children folder if it has one, to a temporary name
// that keeps its bare name, ready for renumbering.
Result<Renumbered> to_temp_name(const fs::path& page, TempNames& names, RenameJournal& journal,
                                const char* page_error, const char* dir_error) {
    const fs::path folder = page.parent_path();
    const std::string stem = page_stem(page);
    Renumbered it;
    it.bare = bare_name(stem);
    const std::string tmp = names.stem(it.bare);
    it.page = folder / (tmp + ".md");
    auto children = children_folder(folder, stem);
    TRY(journal.rename(page, it.page, page_error));
    if (children && is_dir(*children)) {
        it.dir = folder / tmp;
        TRY(journal.rename(*children, *it.dir, dir_error));
    }
    return it;
}

Status compact(const fs::path& folder, RenameJournal& journal) {
    std::vector<fs::path> pages = TRY(sibling_pages(folder));
    if (!pages.empty() && is_landing_page(pages.front())) pages.erase(pages.begin());
    if (pages.empty()) return {};
    TempNames names("__rn", now_since_epoch(true));
    std::vector<Renumbered> items;
    for (const auto& page : pages)
        items.push_back(TRY(to_temp_name(page, names, journal, "temp rename failed", "temp rename dir failed")));
    TRY(renumber(folder, items, journal));
    return {};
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
    size_t digits = 0;
    while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
    // Any number, however long: "1-" and "100-" are order prefixes as much as "01-".
    if (digits > 0 && digits < stem.size() && stem[digits] == '-') return std::string(stem.substr(digits + 1));
    return std::string(stem);
}

// ---------------------------------------------------------------- page operations

Result<std::string> create_doc(const std::string& project_root, const std::string& parent_rel,
                               const std::string& title) {
    ParentDir pd = TRY(resolve_parent_dir(project_root, parent_rel));
    const std::string file = next_order_prefix(pd.dir) + "-" + slugify(title) + ".md";
    const fs::path path = pd.dir / file;
    if (exists_no_follow(path)) return fail("file already exists: " + file);
    const std::string t(trim_space(title));
    std::string escaped;
    for (char c : t) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    const std::string content = "---\ntitle: \"" + escaped + "\"\n---\n\n# " + t + "\n";
    // Never overwrite, not even through a link that appeared since the check.
    if (auto created = create_new_file(path, content, "write failed"); !created) {
        if (created.error().errnum == EEXIST) return fail("file already exists: " + file);
        return std::move(created).error();
    }
    return rel_output(path, pd.docs_root);
}

Result<std::string> create_subpage(const std::string& project_root, const std::string& parent_doc_rel,
                                   const std::string& title) {
    const std::string rel = strip_all_md(strip_slashes(trim_space(parent_doc_rel)));
    if (rel.empty()) return fail("parent_doc_rel is empty — use create_doc for top-level pages");
    Roots r = TRY(resolve_roots(project_root));
    auto folder = confined_target(r.docs, rel);
    if (!folder) return fail("parent escapes docs root");
    TRY(create_dirs(*folder, "mkdir children dir failed"));
    return create_doc(project_root, rel, title);
}

Result<std::string> create_folder(const std::string& project_root, const std::string& parent_rel,
                                  const std::string& name) {
    ParentDir pd = TRY(resolve_parent_dir(project_root, parent_rel));
    const std::string folder = next_order_prefix(pd.dir) + "-" + slugify(name);
    const fs::path path = pd.dir / folder;
    if (exists_no_follow(path)) return fail("folder already exists: " + folder);
    if (::mkdir(path.c_str(), 0777) != 0) return fail_os("mkdir failed", errno);
    return rel_output(path, pd.docs_root);
}

Result<std::string> move_doc(const std::string& project_root, const std::string& src_rel,
                             const std::string& dest_parent_rel, std::uint64_t dest_position) {
    Roots r = TRY(resolve_roots(project_root));
    const std::string src(strip_slashes(src_rel));
    if (src.size() < 3 || !ends_with(src, ".md")) return fail("src must be a .md file, got: " + src_rel);
    const fs::path src_path = r.docs / src;
    struct stat st;
    if (has_nul(src) || ::stat(src_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("src not found: " + src_rel);
    const fs::path src_canon = TRY(canonical(src_path, "src canonicalize failed"));
    if (!is_within(src_canon, r.docs)) return fail("src escapes docs root");

    const std::optional<fs::path> children = children_folder(src_path.parent_path(), page_stem(src_path));
    const bool has_children = children && is_dir(*children);
    // Where the children folder is for comparisons, whether or not it exists yet; a page
    // without one has no descendants to refuse.
    std::optional<fs::path> children_cmp;
    if (has_children) {
        children_cmp = canonical_opt(*children).value_or(*children);
    } else if (children) {
        if (auto parent = canonical_opt(children->parent_path())) children_cmp = *parent / children->filename();
    }
    auto inside_children = [&](const fs::path& p) { return children_cmp && is_within(p, *children_cmp); };

    const std::string dest_rel(strip_slashes(trim_space(dest_parent_rel)));
    fs::path dest = r.docs;
    if (!dest_rel.empty() && dest_rel != ".") {
        auto target = confined_target(r.docs, dest_rel);
        if (!target) return fail("dest parent escapes docs root");
        // Refuse before creating any folder, not only after.
        if (inside_children(*target)) return fail("cannot move a page inside one of its descendants");
        TRY(create_dirs(*target, "mkdir dest parent failed"));
        dest = TRY(canonical(*target, "dest parent canonicalize failed"));
    }
    if (!is_within(dest, r.docs)) return fail("dest parent escapes docs root");
    if (inside_children(dest)) return fail("cannot move a page inside one of its descendants");

    const std::string src_stem = page_stem(src_canon);
    if (!is_valid_utf8(src_stem)) return fail("src file_stem missing");
    const std::string src_bare = bare_name(src_stem);
    if (!src_canon.has_parent_path()) return fail("src has no parent");
    const fs::path src_folder = src_canon.parent_path();
    const bool same_folder = src_folder == dest;

    // Whatever way the move ends short of success, the renames made so far are put back.
    RenameJournal journal;
    struct UndoUnlessDone {
        RenameJournal& journal;
        bool done = false;
        ~UndoUnlessDone() {
            if (!done) journal.undo();
        }
    } undo{journal};
    {
        // One time stamp per move keeps its temporary names apart from other moves'.
        const std::uint64_t ns = now_since_epoch(true);
        TempNames names("__mv", ns);
        Renumbered moved;
        moved.moved = true;
        moved.bare = src_bare;
        const std::string mv_stem = names.stem(src_bare);
        moved.page = dest / (mv_stem + ".md");
        TRY(journal.rename(src_canon, moved.page, "rename src .md failed"));
        if (has_children) {
            moved.dir = dest / mv_stem;
            TRY(journal.rename(*children, *moved.dir, "rename src children failed"));
        }

        std::vector<fs::path> pages = TRY(sibling_pages(dest));
        pages.erase(std::remove(pages.begin(), pages.end(), moved.page), pages.end());
        // The landing page stays where it is; positions count it as the first entry.
        std::uint64_t position = dest_position;
        if (!pages.empty() && is_landing_page(pages.front())) {
            pages.erase(pages.begin());
            if (position > 0) --position;
        } else if (strip_all_md(src_stem) == "index") {
            moved.unnumbered = true;  // a landing page moved where there is none stays one
            position = 0;
        }
        const size_t at = static_cast<size_t>(std::min<std::uint64_t>(position, pages.size()));

        TempNames re("__re", ns);
        std::vector<Renumbered> items;
        for (size_t i = 0; i <= pages.size(); ++i) {
            if (i == at) items.push_back(moved);
            if (i == pages.size()) break;
            const fs::path& page = pages[i];
            if (!is_valid_utf8(page_stem(page))) return fail("sibling stem missing: " + quoted_path(page));
            items.push_back(
                TRY(to_temp_name(page, re, journal, "temp rename sibling failed", "temp rename sibling dir failed")));
        }
        std::optional<fs::path> final_page = TRY(renumber(dest, items, journal));
        if (!final_page) return fail("src not located in dest after move");

        if (!same_folder) {
            // Renumbering the destination may have renamed a folder above the source's
            // (moving a sub-page up a level), and compacting may rename one above the result.
            const fs::path src_now = journal.follow(src_folder);
            const size_t before = journal.size();
            TRY(compact(src_now, journal));
            final_page = journal.follow(*final_page, before);
        }
        std::string out = TRY(rel_output(*final_page, r.docs));
        undo.done = true;
        return out;
    }
}

Result<std::vector<std::string>> delete_doc(const std::string& project_root, const std::string& rel_path) {
    Roots r = TRY(resolve_roots(project_root));
    const std::string rel(strip_slashes(rel_path));
    if (rel.empty()) return fail("cannot delete docs root");
    if (has_nul(rel)) return fail(std::string("path not found: ") + kNulInPath);
    const fs::path p = TRY(canonical(r.docs / rel, "path not found"));
    if (!is_within(p, r.docs)) return fail("path escapes docs root");
    if (p == r.docs) return fail("cannot delete docs root");

    std::vector<std::string> removed;
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return fail_os("path not found", errno);
    if (S_ISREG(st.st_mode)) {
        // Check the children folder before removing anything: it may sit behind a link.
        std::optional<fs::path> children;
        std::string children_rel;
        bool children_is_link = false;
        const fs::path rel_path(rel);
        const auto c = children_folder(r.docs / rel_path.parent_path(), strip_all_md(rel_path.filename().string()));
        if (ends_with(rel, ".md") && c && is_dir(*c)) {
            struct stat lst;
            children_is_link = ::lstat(c->c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
            // A linked folder loses only its link; a real one is removed where it really is.
            auto where = children_is_link ? canonical_opt(c->parent_path()) : canonical_opt(*c);
            if (!where || !is_within(*where, r.docs) || (!children_is_link && *where == r.docs))
                return fail("path escapes docs root");
            children = children_is_link ? *where / c->filename() : *where;
            children_rel = (rel_path.parent_path() / c->filename()).string() + "/";
        }
        if (::unlink(p.c_str()) != 0) return fail_os("remove failed", errno);
        removed.push_back(rel);
        if (children) {
            std::error_code ec;
            if (children_is_link) {
                if (::unlink(children->c_str()) != 0) ec.assign(errno, std::generic_category());
            } else {
                fs::remove_all(*children, ec);
            }
            if (ec) return fail_os("remove children dir failed", ec.value());
            removed.push_back(children_rel);
        }
    } else if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        fs::remove_all(p, ec);
        if (ec) return fail_os("remove dir failed", ec.value());
        removed.push_back(rel + "/");
    } else {
        return fail("path is neither file nor directory");
    }
    return removed;
}

}  // namespace docs
