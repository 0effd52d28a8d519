#pragma once
// A temporary project with .project/docs, and helpers to look at the tree on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/events.h"
#include "support/emitters.h"
#include "support/errors.h"
#include "support/temp_tree.h"

namespace docs::test {


// Project folder "proj" with its docs root; no git needed by the file commands.
class DocsProject {
public:
    DocsProject() { t.mkdir("proj/.project/docs"); }

    std::string root() const { return (t / "proj").string(); }
    std::filesystem::path docs() const { return t / "proj/.project/docs"; }
    std::filesystem::path page(const std::string& rel, const std::string& text = "") const {
        return t.write("proj/.project/docs/" + rel, text);
    }
    std::filesystem::path folder(const std::string& rel) const { return t.mkdir("proj/.project/docs/" + rel); }
    std::string text(const std::string& rel) const { return read_file(docs() / rel); }
    bool exists(const std::string& rel) const {
        struct stat st;
        return ::lstat((docs() / rel).c_str(), &st) == 0;
    }

    // Every path below the docs root ("dir/" for folders), sorted.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(docs()); it != std::filesystem::end(it); ++it) {
            std::string rel = it->path().lexically_relative(docs()).string();
            out.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
        }
        return out;
    }

    // Rel path -> text of every page, to show that nothing was lost or swapped.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> out;
        for (const auto& rel : tree())
            if (rel.back() != '/') out[rel] = text(rel);
        return out;
    }

    TempTree t;
};

// The entries of a tree that are temporary names of a move, renumbering or save.
inline std::set<std::string> with_temp_names(const std::set<std::string>& tree) {
    std::set<std::string> out;
    for (const auto& rel : tree)
        if (rel.find("__mv_") != std::string::npos || rel.find("__re_") != std::string::npos ||
            rel.find("__rn_") != std::string::npos || rel.find(".tmp-") != std::string::npos)
            out.insert(rel);
    return out;
}

}  // namespace docs::test
