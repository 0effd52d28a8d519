#include "core/docs/watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/base/constants.h"
#include "core/base/paths.h"
#include "core/base/result.h"

namespace docs {

namespace {

// Creations, content and metadata changes, renames and removals; never opens or reads.
constexpr std::uint32_t kChangeMask =
    IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kWatchMask = kChangeMask | IN_EXCL_UNLINK;
// On the nearest existing folder above a lost docs root: whatever could bring it back.
constexpr std::uint32_t kAnchorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool is_under(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

class ProjectWatcher {
public:
    ProjectWatcher(Emitter& emitter, std::string key, std::string docs_root)
        : emitter_(emitter), key_(std::move(key)), root_(std::move(docs_root)) {}

    // Watches the whole tree and starts the thread. Error: the OS error text.
    Status start() {
        ifd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (ifd_ < 0) return fail_os(errno);
        stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stop_fd_ < 0) return fail_os(errno);
        std::set<int> seen;
        // The root may be a link (it is followed); everything below is not.
        if (int err = add_tree(root_, true, seen); err != 0) return fail_os(err);
        armed_ = true;
        running_ = true;
        thread_ = std::thread([this] {
            run();
            running_ = false;
        });
        return {};
    }

    // Watching the docs root itself (not waiting for it to come back) on a live thread.
    bool armed() const { return armed_ && running_; }

    ~ProjectWatcher() {
        if (thread_.joinable()) {
            std::uint64_t one = 1;
            (void)!write(stop_fd_, &one, sizeof one);
            thread_.join();
        }
        if (ifd_ >= 0) close(ifd_);
        if (stop_fd_ >= 0) close(stop_fd_);
    }

private:
    Emitter& emitter_;
    const std::string key_;
    const std::string root_;
    int ifd_ = -1;
    int stop_fd_ = -1;
    std::unordered_map<int, std::string> dirs_;  // watch descriptor -> folder path
    int root_wd_ = -1;    // the docs root's watch, -1 while it is gone
    int anchor_wd_ = -1;  // the folder above it watched meanwhile, or -1
    std::atomic<bool> armed_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;

    // Watches `path` and every folder below it (links not followed). Re-adding a folder that
    // is already watched returns its descriptor again, which updates its path after a rename.
    // Returns an errno for the folder `path` itself; failures below it are skipped.
    int add_tree(const std::string& path, bool is_root, std::set<int>& seen) {
        std::uint32_t mask = kWatchMask | IN_ONLYDIR | (is_root ? 0 : IN_DONT_FOLLOW);
        int wd = inotify_add_watch(ifd_, path.c_str(), mask);
        if (wd < 0) return errno;
        dirs_[wd] = path;
        seen.insert(wd);
        if (is_root) root_wd_ = wd;
        DIR* dir = opendir(path.c_str());
        if (!dir) return 0;
        std::vector<std::string> subdirs;
        while (dirent* ent = readdir(dir)) {
            std::string_view name = ent->d_name;
            if (name == "." || name == "..") continue;
            if (entry_type(dirfd(dir), *ent).value_or(DT_UNKNOWN) == DT_DIR) subdirs.push_back(path + "/" + std::string(name));
        }
        closedir(dir);
        for (const auto& sub : subdirs) {
            int e = add_tree(sub, false, seen);
            // Running out of watches must fail the start; a folder that vanished meanwhile need not.
            if (e == ENOSPC) return e;
        }
        return 0;
    }

    void drop_under(const std::string& folder) {
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            if (is_under(it->second, folder)) {
                inotify_rm_watch(ifd_, it->first);
                it = dirs_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // After lost events nothing is known: watch the whole tree again and forget folders gone.
    void rescan() {
        std::set<int> seen;
        add_tree(root_, true, seen);
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            if (!seen.count(it->first)) {
                inotify_rm_watch(ifd_, it->first);
                it = dirs_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The docs root was deleted or moved away (a checkout does both): forget its tree and
    // wait for it to come back.
    void lose_root() {
        root_wd_ = -1;
        armed_ = false;
        drop_under(root_);
        seek_root();
    }

    // Watches the docs root again when it exists; else watches the nearest folder above it
    // that exists, whose creations may bring it back.
    void seek_root() {
        // Bounded: a root that exists but cannot be watched must not spin the thread.
        for (int tries = 0; tries < 64; ++tries) {
            std::set<int> seen;
            if (add_tree(root_, true, seen) == 0) {
                if (anchor_wd_ >= 0) inotify_rm_watch(ifd_, anchor_wd_);
                anchor_wd_ = -1;
                armed_ = true;
                changed();  // what is there now is new to the UI
                return;
            }
            std::filesystem::path anchor = std::filesystem::path(root_).parent_path();
            std::error_code ec;
            while (anchor.has_relative_path() && !std::filesystem::is_directory(anchor, ec)) anchor = anchor.parent_path();
            int wd = inotify_add_watch(ifd_, anchor.c_str(), kAnchorMask);
            if (anchor_wd_ >= 0 && anchor_wd_ != wd) inotify_rm_watch(ifd_, anchor_wd_);
            anchor_wd_ = wd;
            // A folder made between the look and the watch sends no event: look once more.
            std::filesystem::path next = std::filesystem::path(root_).lexically_relative(anchor);
            if (wd < 0 || next.empty() || !std::filesystem::is_directory(anchor / *next.begin(), ec)) return;
        }
    }

    void changed() {
        try {
            emitter_.emit("docs:changed", Json{{"projectRoot", key_}});
        } catch (...) {
            // A window that cannot take the event must not stop the watcher.
        }
    }

    void run() {
        alignas(inotify_event) char buf[64 * 1024];
        pollfd fds[2] = {{ifd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            ssize_t n = read(ifd_, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return;
            }
            std::vector<std::string> moved_out;  // folders renamed away, unless they reappear in the tree
            for (ssize_t off = 0; off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                if (ev->mask & IN_Q_OVERFLOW) {
                    changed();
                    rescan();
                    continue;
                }
                if (ev->wd == anchor_wd_) {
                    if (ev->mask & IN_IGNORED) anchor_wd_ = -1;
                    seek_root();
                    continue;
                }
                if (ev->mask & IN_IGNORED) {
                    dirs_.erase(ev->wd);
                    if (ev->wd == root_wd_) lose_root();
                    continue;
                }
                if (ev->wd == root_wd_ && (ev->mask & IN_MOVE_SELF)) {
                    // Its watch would follow it wherever it went; the root is a path, not a folder.
                    changed();
                    lose_root();
                    continue;
                }
                auto dir = dirs_.find(ev->wd);
                if (dir != dirs_.end() && ev->len > 0 && (ev->mask & IN_ISDIR)) {
                    std::string path = dir->second + "/" + ev->name;
                    if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
                        // Watch it before reporting, so what happens inside next is not missed.
                        std::set<int> seen;
                        add_tree(path, false, seen);
                    } else if (ev->mask & IN_MOVED_FROM) {
                        moved_out.push_back(std::move(path));
                    }
                }
                if (ev->mask & kChangeMask) changed();
            }
            // A folder moved within the tree was re-added under its new path above; what is
            // still listed under an old path has left the tree.
            for (const auto& folder : moved_out) drop_under(folder);
        }
    }
};

WatcherRegistry::WatcherRegistry(Emitter& emitter) : emitter_(emitter) {}

WatcherRegistry::~WatcherRegistry() {
    std::lock_guard lock(mu_);
    watchers_.clear();
}

Status WatcherRegistry::watch(const std::string& project_root) {
    std::lock_guard lock(mu_);
    auto it = watchers_.find(project_root);
    if (it != watchers_.end() && it->second->armed()) return {};
    std::string docs_root = project_root + "/" + kDocsDir;
    struct stat st;
    if (project_root.find('\0') != std::string::npos || stat(docs_root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (it != watchers_.end()) return {};  // it watches for the folder to come back
        return fail("no .project/docs/ to watch");
    }
    // New, or replacing one that lost its folder or its thread.
    auto watcher = std::make_unique<ProjectWatcher>(emitter_, project_root, docs_root);
    TRY(watcher->start());
    watchers_[project_root] = std::move(watcher);
    return {};
}

void WatcherRegistry::unwatch(const std::string& project_root) {
    std::unique_ptr<ProjectWatcher> stopped;
    std::lock_guard lock(mu_);
    auto it = watchers_.find(project_root);
    if (it == watchers_.end()) return;
    stopped = std::move(it->second);
    watchers_.erase(it);
    stopped.reset();
}

bool WatcherRegistry::watching(const std::string& project_root) const {
    std::lock_guard lock(mu_);
    return watchers_.count(project_root) != 0;
}

size_t WatcherRegistry::size() const {
    std::lock_guard lock(mu_);
    return watchers_.size();
}

}  // namespace docs
