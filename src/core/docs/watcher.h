#pragma once
// One inotify watcher per watched project, each on its own thread, reporting
// every change below the docs root as "docs:changed" to all windows. When the docs root
// is deleted or moved away (a checkout does this), the watcher waits for it on the folder
// above and watches it again once it is back.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/events.h"
#include "core/base/result.h"

namespace docs {

class ProjectWatcher;

class WatcherRegistry {
public:
    explicit WatcherRegistry(Emitter& emitter);
    ~WatcherRegistry();  // stops and joins every watcher
    WatcherRegistry(const WatcherRegistry&) = delete;
    WatcherRegistry& operator=(const WatcherRegistry&) = delete;

    // Key: `projectRoot` exactly as given. A key already watched is left as it is, unless its
    // watcher lost the docs root (or its thread) and the root is there now: then it is replaced.
    // Fails with "no .project/docs/ to watch" or the OS error of inotify.
    Status watch(const std::string& project_root);
    // Stops and joins the key's watcher; an unknown key is no error.
    void unwatch(const std::string& project_root);

    bool watching(const std::string& project_root) const;
    size_t size() const;

private:
    Emitter& emitter_;
    mutable std::mutex mu_;
    std::map<std::string, std::unique_ptr<ProjectWatcher>> watchers_;
};

}  // namespace docs
