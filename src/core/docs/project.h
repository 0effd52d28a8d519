#pragma once
// What a project is: a folder inside a git working tree, with its docs under .project/docs.
#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/base/paths.h"

namespace docs {

struct ProjectInfo {
    std::string root;  // canonical path text
    std::string display_name;
    bool has_docs = false;
};

Json to_json(const ProjectInfo& info);

// The record for an already canonical project folder.
ProjectInfo project_info(const fs::path& canonical_root);

// Never fails: nullopt for a file, a missing path or a folder outside any git working tree.
std::optional<ProjectInfo> validate_project(const std::string& path);

// Creates .project/docs/index.md with a first page. Fails with "invalid project_root: …",
// "Not inside a git working tree", "Docs already initialized — .project/docs/index.md exists",
// "create docs dir: …" or "write index.md: …".
Result<ProjectInfo> init_docs(const std::string& project_root);

}  // namespace docs
