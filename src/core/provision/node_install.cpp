/*
 * Sets up a private Node.js under the home directory, installs the CLI with npm, and tells other
 * code where both are. install_node streams the release archive to disk, unpacks it on a separate
 * thread, deletes it and then checks that the unpacked npm runs. install_cli uses that npm if
 * present and otherwise the one on PATH. The release name determines the archive name, the URL and
 * the folder searched for npm, so the archive's top folder must carry that name. Progress is
 * reported through events, and the closing "installed" event is sent only after success.
 */
#include "core/provision/node_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/ipc/dispatch.h"
#include "core/base/events.h"
#include "core/base/http_get.h"
#include "core/base/paths.h"
#include "core/base/text.h"

namespace docs {

namespace {

Json status_only(const char* status) {
    Json j = Json::object();
    j["status"] = status;
    return j;
}

// mkdir -p with the process's umask; failure text is "{prefix}{path}: {error}".
Status create_folder(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The errno value travels with the text, so a caller can still test the cause. A folder that
    // already exists is not an error.
    if (ec) return Error{prefix + path_text(dir) + ": " + os_error(ec.value()), ec.value()};
    return {};
}

// --- download ---

// The archive being downloaded; closed by the destructor when the download fails.
class ArchiveFile {
public:
    ArchiveFile() = default;
    ~ArchiveFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    Status open(const fs::path& p) {
        // O_TRUNC discards what an earlier interrupted download may have left under the same name.
        fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) return fail_errno("create archive file");
        return {};
    }
    Status write(const char* data, size_t n) {
        while (n > 0) {
            // write may accept only part of the buffer, so the loop moves on by what was taken; a
            // signal that interrupts it before any byte just means trying again.
            ssize_t w = ::write(fd_, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return fail_errno("write archive");
            data += w;
            n -= size_t(w);
        }
        return {};
    }
    Status close() {
        // fd_ is cleared before the call so that the destructor cannot close the same number
        // again, which might by then belong to another file. Linux releases the descriptor even on
        // EINTR, so that is not treated as a failure.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return fail_errno("write archive");
        return {};
    }

private:
    int fd_ = -1;
};

// Streams the response body into `target` piece by piece; the archive is never held whole.
Status download(const std::string& url, const fs::path& target, Emitter& emitter) {
    ArchiveFile file;
    std::uint64_t total = 0, downloaded = 0;
    HttpGetHandlers handlers;
    handlers.on_start = [&](std::optional<std::uint64_t> length) {
        // A total of 0 in the progress events means that the server gave no length.
        total = length.value_or(0);
        return file.open(target);  // only once the server has said yes
    };
    handlers.on_data = [&](std::string_view piece) -> Status {
        // Written before it is counted, so `downloaded` never includes a piece that failed to
        // reach the file.
        TRY(file.write(piece.data(), piece.size()));
        downloaded += piece.size();
        Json progress = Json::object();
        progress["downloaded"] = downloaded;
        progress["total"] = total;
        emitter.emit("node-install:progress", progress);
        return {};
    };
    TRY(http_get(url, handlers));
    // Closed explicitly because some write errors surface only at close, and the destructor would
    // swallow them.
    return file.close();
}

// --- extraction ---

struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};
struct DiskWriter {
    // The destructor ignores what the free call returns, so extract_here closes the writer itself
    // first to see late errors.
    archive* a = archive_write_disk_new();
    ~DiskWriter() { archive_write_free(a); }
};

std::string archive_text(archive* a) {
    const char* s = archive_error_string(a);
    return s ? s : "unknown archive error";
}

Error untar_fail(const std::string& why) { return fail("untar: " + why); }

// Splits a relative path into its components without "" and "."; nullopt when it is
// absolute or has a ".." component.
std::optional<std::vector<std::string_view>> clean_components(std::string_view p) {
    // "./a//b" gives a and b, and "./" gives an empty list, which is the root itself and not an
    // error. "a/../b" is refused although it would stay inside.
    if (p.starts_with('/')) return std::nullopt;
    std::vector<std::string_view> parts;
    while (!p.empty()) {
        const size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    return parts;
}

// Whether a symbolic link at `entry` (already clean) with `target` stays below the root
// when read as text. Links through other links are caught once they exist on disk.
bool link_text_stays_inside(const std::vector<std::string_view>& entry, std::string_view target) {
    if (target.empty() || target.starts_with('/')) return false;
    // Starts from the folder that holds the link, so `entry` must not be empty. For node/bin/npm
    // with target "../lib/x", `at` goes from node, bin to node and then node, lib, x, and the link
    // is accepted; "../../../x" finds `at` empty at the third ".." and is refused.
    std::vector<std::string_view> at(entry.begin(), entry.end() - 1);
    while (!target.empty()) {
        const size_t slash = target.find('/');
        std::string_view part = target.substr(0, slash);
        if (part == "..") {
            if (at.empty()) return false;
            at.pop_back();
        } else if (!part.empty() && part != ".") {
            at.push_back(part);
        }
        if (slash == std::string_view::npos) break;
        target.remove_prefix(slash + 1);
    }
    return true;
}

// Checks one entry before anything of it is written; true for the root folder itself
// ("./"), which is left as it is.
Result<bool> check_entry(archive_entry* entry, std::vector<std::string>& links) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw) return untar_fail("entry without a readable path");
    const std::string path = raw;
    auto parts = clean_components(path);
    if (!parts) return untar_fail(path + ": absolute or '..' path refused");

    const char* hardlink = archive_entry_hardlink(entry);
    if (hardlink) {
        // A hard link's target is read from the extraction root, not from the entry's folder, so
        // the plain path check is enough and nothing has to be joined.
        if (!clean_components(hardlink))
            return untar_fail(path + ": hard link to " + hardlink + " leads outside the Node root");
        // A hard link to a symbolic link is a copy of it that reads its target from a
        // new place; it is checked like one once it exists.
        links.push_back(path);
    }

    switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            if (parts->empty()) return true;
            break;
        case AE_IFREG:
            if (parts->empty()) return untar_fail(path + ": file without a name");
            break;
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            // The empty test must come first, as link_text_stays_inside drops the entry's last
            // component.
            if (parts->empty() || !target || !link_text_stays_inside(*parts, target))
                return untar_fail(path + ": symbolic link to " + (target ? target : "nothing") +
                                  " leads outside the Node root");
            links.push_back(path);
            break;
        }
        default:
            // Devices, pipes and the like are refused, while a hard link may arrive without one of
            // the types above and is let through.
            if (!hardlink) return untar_fail(path + ": unsupported entry type");
    }
    return false;
}

// A link whose text looked harmless can still lead out through another link (a -> ".",
// b -> "a/.."); resolve it for real and take it away if it does.
Status check_link_on_disk(const std::string& link, const fs::path& root) {
    std::error_code ec;
    // Also the normal result for a hard link to an ordinary file, which needs no further check.
    if (!fs::is_symlink(fs::symlink_status(link, ec))) return {};  // replaced by a later entry
    const fs::path target = fs::read_symlink(link, ec);
    fs::path parent = fs::path(link).parent_path();
    // `link` is relative, so this works only on the extraction thread after its chdir. A link that
    // could not be read leaves `base` empty and is treated like one that leads outside.
    auto base = ec ? std::nullopt : canonical_opt(parent.empty() ? fs::path(".") : parent);
    // The weak form accepts a target that does not exist yet, since a link may come before its
    // file in the archive. With a -> "." and b -> "a/..", b resolves through a to the root and
    // then to the root's parent, so it is refused.
    fs::path resolved = base ? fs::weakly_canonical(*base / target, ec) : fs::path();
    if (!base || ec || !is_within(resolved, root)) {
        ::unlink(link.c_str());
        return untar_fail(link + ": symbolic link leads outside the Node root");
    }
    return {};
}

// Runs on a thread of its own whose working folder (and umask, which libarchive toggles)
// is private to it, so the entries keep their relative paths and the secure-extraction
// flags apply as intended.
Status extract_here(int archive_fd, const fs::path& dest) {
    // Must come before chdir: threads of a process share one working folder, and without this the
    // whole application would move to `dest`.
    if (::unshare(CLONE_FS) != 0) return untar_fail("unshare: " + os_error(errno));
    std::error_code ec;
    fs::create_directories(dest, ec);
    if (ec) return untar_fail("create " + path_text(dest) + ": " + os_error(ec.value()));
    if (::chdir(dest.c_str()) != 0) return untar_fail("enter " + path_text(dest) + ": " + os_error(errno));
    // is_within gets fully resolved targets, so the root it compares them with has to be resolved
    // as well.
    auto root = canonical_opt(".");
    if (!root) return untar_fail("resolve " + path_text(dest) + ": " + os_error(errno));

    ReadArchive in;
    archive_read_support_filter_gzip(in.a);
    archive_read_support_format_tar(in.a);
    if (archive_read_open_fd(in.a, archive_fd, 1 << 16) != ARCHIVE_OK) return untar_fail(archive_text(in.a));

    DiskWriter out;
    archive_write_disk_set_options(out.a, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                              ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                              ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);

    std::vector<std::string> links;
    for (;;) {
        archive_entry* entry = nullptr;
        int r = archive_read_next_header(in.a, &entry);
        if (r == ARCHIVE_EOF) break;
        // libarchive's codes fall with severity, so below ARCHIVE_WARN means a real failure, while
        // plain warnings let the extraction go on.
        if (r < ARCHIVE_WARN) return untar_fail(archive_text(in.a));
        // Remembers where this entry's links begin, so that only those are checked once it is
        // written.
        const size_t links_before = links.size();
        if (TRY(check_entry(entry, links))) {
            // The root folder is not written, so its existing mode and times stay as they are.
            archive_read_data_skip(in.a);
            continue;
        }

        if (archive_write_header(out.a, entry) < ARCHIVE_WARN) return untar_fail(archive_text(out.a));
        if (archive_entry_size(entry) > 0) {
            const void* block;
            size_t size;
            la_int64_t offset;
            while ((r = archive_read_data_block(in.a, &block, &size, &offset)) != ARCHIVE_EOF) {
                if (r < ARCHIVE_WARN) return untar_fail(archive_text(in.a));
                if (archive_write_data_block(out.a, block, size, offset) < ARCHIVE_WARN)
                    return untar_fail(archive_text(out.a));
            }
        }
        if (archive_write_finish_entry(out.a) < ARCHIVE_WARN) return untar_fail(archive_text(out.a));
        // Checked at once, so that a link leading outside is gone before a later entry could be
        // written through it.
        for (size_t i = links_before; i < links.size(); ++i) TRY(check_link_on_disk(links[i], *root));
    }
    // Folder times and modes are put off until this call, as writing files into a folder would
    // change its time again; a failure there is seen only here.
    if (archive_write_close(out.a) < ARCHIVE_WARN) return untar_fail(archive_text(out.a));
    // A later entry may have turned a folder into a link under an earlier one.
    for (const auto& link : links) TRY(check_link_on_disk(link, *root));
    return {};
}

// --- npm ---

std::string npm_missing_message() {
    return std::string("npm not found. Install Node.js from ") + kNodeWebsite + " first.";
}

Result<std::string> run_npm_install(const fs::path& prefix, Emitter& emitter) {
    // --foreground-scripts lets the output of install scripts through, so it reaches the line
    // events as well.
    ProcessSpec spec = npm_command({"install", "--prefix", prefix.string(), "@tolvarine-labs/cli",
                                    "--foreground-scripts", "--no-progress"});
    spec.inherit_stdin = true;
    auto forward = [&emitter](const std::string& line) { emitter.emit("cli-install:line", line); };
    spec.on_stdout_line = forward;
    spec.on_stderr_line = forward;
    auto run = run_process(spec);
    if (!run) {
        // npm_command falls back to the bare name "npm", so ENOENT usually means that there is
        // neither a private npm nor one on PATH.
        if (run.error().errnum == ENOENT) return fail(npm_missing_message());
        return fail("npm spawn failed: " + os_error(run.error().errnum));
    }
    const ProcessResult& r = *run;
    if (r.wait_errno) return fail("npm wait: " + os_error(r.wait_errno));
    if (!r.exited || r.code != 0)
        return fail("npm install exited with status " + std::to_string(r.exited ? r.code : -1));
    return path_text(prefix);
}

bool npm_runs() {
    // Without this test npm_command would fall back to an npm on PATH, and a broken private
    // install could pass as working.
    if (!private_npm()) return false;
    auto r = run_process(npm_command({"--version"}));
    return r && r->exited && r->code == 0;
}

}  // namespace

std::string node_release_name() { return std::string("node-") + kNodeVersion + "-" + kNodePlatform; }

std::string node_archive_name() { return node_release_name() + ".tar.gz"; }

std::string node_dist_base() {
    // TOLVARINE_NODE_DIST_BASE replaces the Node.js download site, e.g. with a server on
    // loopback for tests and offline runs; releases ship with the HTTPS default.
    std::string base = kDefaultNodeDistBase;
    // A variable that is set but empty counts as unset. Trailing slashes are removed below because
    // node_download_url adds its own.
    if (const char* v = std::getenv("TOLVARINE_NODE_DIST_BASE"); v && *v) base = v;
    while (base.ends_with('/')) base.pop_back();
    return base;
}

std::string node_download_url() {
    return node_dist_base() + "/dist/" + kNodeVersion + "/" + node_archive_name();
}

std::optional<fs::path> cli_prefix() {
    auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / ".tolvarine" / "cli";
}

std::optional<fs::path> node_root() {
    auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / ".tolvarine" / "node";
}

std::optional<fs::path> node_bin_dir() {
    auto root = node_root();
    if (!root) return std::nullopt;
    // The folder name includes the version, so once kNodeVersion changes an older release still on
    // disk is no longer found and has to be installed anew.
    fs::path bin = *root / node_release_name() / "bin";
    if (!is_dir_followed(bin)) return std::nullopt;
    return bin;
}

std::optional<fs::path> private_npm() {
    auto bin = node_bin_dir();
    if (!bin || !is_file_followed(*bin / "npm")) return std::nullopt;
    return *bin / "npm";
}

void put_private_node_first_on_path(ProcessSpec& spec) {
    auto bin = node_bin_dir();
    // PATH has no way to escape a colon, so a folder with one in its name would be split in two;
    // the variable is then left alone.
    if (!bin || bin->string().find(':') != std::string::npos) return;
    const char* path = std::getenv("PATH");
    spec.env["PATH"] = path ? bin->string() + ":" + path : bin->string();
}

ProcessSpec npm_command(std::vector<std::string> args) {
    ProcessSpec spec;
    spec.args = std::move(args);
    auto npm = private_npm();
    if (!npm) {
        // An npm from PATH is started with the environment unchanged, so it keeps using the
        // Node.js it belongs to.
        spec.program = "npm";
        return spec;
    }
    spec.program = npm->string();
    put_private_node_first_on_path(spec);
    return spec;
}

// Reports on the npm that install_cli would use, private or from PATH, so "available" does not
// mean that the private Node.js is installed.
Json npm_status() {
    auto run = run_process(npm_command({"--version"}));
    if (!run) {
        if (run.error().errnum == ENOENT) return status_only("not_installed");
        Json j = status_only("error");
        j["message"] = "npm spawn failed: " + os_error(run.error().errnum);
        return j;
    }
    const ProcessResult& r = *run;
    if (!r.exited || r.code != 0) {
        Json j = status_only("error");
        j["message"] = std::string(trim_ascii(r.err));
        return j;
    }
    Json j = status_only("available");
    j["version"] = std::string(trim_ascii(r.out));
    return j;
}

Result<std::string> install_cli(Emitter& emitter) {
    auto prefix = cli_prefix();
    if (!prefix) return fail("no home directory");
    // The folder has to exist before npm gets it as its prefix. It is made by this process, so a
    // failure here is told apart from an npm failure.
    TRY(create_folder(*prefix, "create install dir "));
    std::string done;
    try {
        done = TRY(run_npm_install(*prefix, emitter));
    } catch (const std::exception& e) {
        // What a line callback threw, passed on by run_process once npm has ended.
        return fail(std::string("install task join: ") + e.what());
    }
    // Reached only when npm exited with 0; the failures above return without this event.
    emitter.emit("cli-installed", done);
    return done;
}

// The archive is opened here, before the worker changes its folder, so a relative archive path
// still means what the caller meant.
Status extract_node_archive(const fs::path& archive_path, const fs::path& dest) {
    struct Fd {
        int fd;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    } archive{::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (archive.fd < 0) return fail_errno("open archive");
    Status extracted;
    std::exception_ptr foreign;  // not a std::exception: nothing to word, passed on as it is
    try {
        std::thread worker([&] {
            // An exception that leaves a thread function ends the whole process, so each kind is
            // caught here and carried across. The join below comes before either variable is read,
            // so neither needs a lock.
            try {
                extracted = extract_here(archive.fd, dest);
            } catch (const std::exception& e) {
                extracted = fail(std::string("extract join: ") + e.what());
            } catch (...) {
                foreign = std::current_exception();
            }
        });
        worker.join();
    } catch (const std::system_error& e) {
        // Covers a thread that could not be created, in which case nothing was extracted.
        return fail(std::string("extract join: ") + e.what());
    }
    if (foreign) std::rethrow_exception(foreign);
    return extracted;
}

Result<std::string> install_node(Emitter& emitter) {
    auto root = node_root();
    if (!root) return fail("no home directory");
    TRY(create_folder(*root, "create "));
    const fs::path archive_path = *root / node_archive_name();
    {
        // Gone whatever happens, a download cut short included: a partial archive is of no use.
        struct Remove {
            const fs::path& path;
            ~Remove() { ::unlink(path.c_str()); }
        } cleanup{archive_path};
        // TRY returns from the function on failure, which runs `cleanup` on the way out; the block
        // also makes sure that the archive is gone before npm is tried.
        TRY(download(node_download_url(), archive_path, emitter));
        emitter.emit("node-install:line", "Extracting archive…");
        TRY(extract_node_archive(archive_path, *root));
    }

    // Unpacking alone does not prove that the binaries run on this machine. On failure the
    // extracted files stay, and a repeated install unpacks over them.
    if (!npm_runs())
        return fail("Node downloaded and extracted, but couldn't run `npm --version`. Try the manual install.");
    const std::string done = path_text(*root);
    emitter.emit("node-installed", done);
    return done;
}

// The install handlers keep a reference to `emitter`, so it must outlive the dispatcher's use of
// them. Event names and shapes are plain strings here and have to match those used in the emit
// calls and in npm_status.
void register_node_install_commands(Dispatcher& d, Emitter& emitter) {
    d.declare_type("NpmStatus",
                   "{ status: 'available'; version: string } | { status: 'not_installed' }"
                   " | { status: 'error'; message: string }");
    d.declare_type("InstallProgress", "{ downloaded: number; total: number }");
    d.declare_event("node-install:progress", "InstallProgress");
    d.declare_event("node-install:line", "string");
    d.declare_event("node-installed", "string");
    d.declare_event("cli-install:line", "string");
    d.declare_event("cli-installed", "string");

    d.add({"cli_npm_status", Exec::Queued, "NpmStatus"}, npm_status);
    d.add({"cli_install", Exec::Background, "string"}, [&emitter] { return install_cli(emitter); });
    d.add({"cli_install_node", Exec::Background, "string"}, [&emitter] { return install_node(emitter); });
}

}  // namespace docs
