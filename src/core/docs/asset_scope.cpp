/*
 * Keeps a mutex-guarded set of canonical docs folders and lets a requested path through only when
 * its canonical form is a regular file within one of them.
 */
#include "core/docs/asset_scope.h"

#include "core/base/constants.h"
#include "core/base/paths.h"

namespace docs {

void AssetScope::allow_project(const std::filesystem::path& canonical_project_root) {
    auto docs_root = canonical_opt(canonical_project_root / kDocsDir);
    if (!docs_root) return;
    std::lock_guard lock(mu_);
    roots_.insert(*docs_root);
}

std::optional<std::filesystem::path> AssetScope::resolve(const std::string& requested) const {
    // A NUL would cut the path short in system calls, so it is refused first.
    if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos) return std::nullopt;
    auto real = canonical_opt(requested);
    if (!real || !std::filesystem::is_regular_file(*real)) return std::nullopt;
    std::lock_guard lock(mu_);
    for (const auto& root : roots_)
        if (is_within(*real, root)) return real;
    return std::nullopt;
}

}  // namespace docs
