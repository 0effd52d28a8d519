/*
 * Decides whether a folder counts as a project, describes it, and gives it a first docs page.
 * Validation and setup both resolve the path first, then require a git working tree around it;
 * validation answers a refusal with nullopt, setup with an error text. Setup writes to disk only
 * after its checks pass.
 */
#include "core/docs/project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/docs/asset_scope.h"
#include "core/base/constants.h"
#include "core/docs/files.h"

namespace docs {

namespace {

std::string first_page(const std::string& name) {
    return "---\n"
           "title: " + name + "\n"
           "icon: book-open\n"
           "---\n"
           "\n"
           "# " + name + "\n"
           "\n"
           "Welcome to your project documentation. Anything you write in this folder shows up in the "
           "sidebar — start with this page or add new `.md` files alongside it.\n";
}

// Creates or truncates the file; never follows a link planted in its place.
Status write_new_file(const fs::path& file, const std::string& text, const std::string& prefix) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail_os(prefix, errno);
    if (auto w = write_all(fd, text); !w) {
        ::close(fd);
        // The error comes from the failed write's own result, because close may change errno.
        return fail_os(prefix, w.error().errnum);
    }
    // On Linux an interrupted close has already released the descriptor, so EINTR is no failure
    // and close must not be repeated.
    if (::close(fd) != 0 && errno != EINTR) return fail_os(prefix, errno);
    return {};
}

}  // namespace

Json to_json(const ProjectInfo& info) {
    return Json{{"root", info.root}, {"display_name", info.display_name}, {"has_docs", info.has_docs}};
}

// has_docs tests only the folder: with .project/docs present but no index.md it is true, and
// init_docs still goes ahead.
ProjectInfo project_info(const fs::path& canonical_root) {
    return {path_text(canonical_root), display_name(canonical_root),
            is_dir(canonical_root / kDocsDir)};
}

std::optional<ProjectInfo> validate_project(const std::string& path) {
    if (path.empty() || !is_dir(path)) return std::nullopt;
    auto root = canonical_opt(path);
    // The project is the chosen folder, not the top of its repository.
    if (!root || !git_worktree_root(*root)) return std::nullopt;
    return project_info(*root);
}

Result<ProjectInfo> init_docs(const std::string& project_root) {
    fs::path root = TRY(canonical_project_root(project_root));
    if (!git_worktree_root(root)) return fail("Not inside a git working tree");

    fs::path docs = root / kDocsDir;
    fs::path index = docs / "index.md";
    struct stat st;
    // lstat does not follow links, so even a dangling index.md link counts as initialized.
    if (::lstat(index.c_str(), &st) == 0)
        return fail("Docs already initialized — .project/docs/index.md exists");
    TRY(create_dirs(docs, "create docs dir"));
    std::string name = display_name(root);
    TRY(write_new_file(index, first_page(name), "write index.md"));
    return ProjectInfo{path_text(root), name, true};
}

}  // namespace docs
