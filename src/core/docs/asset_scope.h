#pragma once
// Which local files the web views may load: only files below the docs roots of
// projects this process has validated or opened.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace docs {

class AssetScope {
public:
    // Adds the canonical docs root of a project (ignored when it does not exist).
    void allow_project(const std::filesystem::path& canonical_project_root);
    // The canonical file for a requested absolute path, when it is a regular file inside an
    // allowed docs root after resolving links and "..". nullopt otherwise.
    std::optional<std::filesystem::path> resolve(const std::string& requested) const;

private:
    mutable std::mutex mu_;
    std::set<std::filesystem::path> roots_;
};

}  // namespace docs
