/*
 * Stores uploaded files in a project's assets folder and lists what is there. An upload is decoded
 * from strict base64, given a name of plain ASCII characters, written to an AtomicFile and then
 * committed under a name that starts with a time stamp. Both the write and the listing give paths
 * relative to the docs folder, and failures travel back as Result errors.
 */
#include "core/docs/assets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/base/atomic_file.h"
#include "core/base/constants.h"
#include "core/base/paths.h"
#include "core/base/process.h"
#include "core/docs/doc_tree.h"
#include "core/docs/files.h"

namespace docs {

Result<std::string> decode_base64(std::string_view text) {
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
            return fail("Invalid symbol " + std::to_string(static_cast<unsigned char>(text[i])) + ", offset " +
                    std::to_string(i) + ".");
        }
    }
    // A single leftover symbol carries six bits, too few for a byte.
    if (data_len % 4 == 1) {
        return fail("Invalid input length: " + std::to_string(text.size()));
    }
    // Canonical padding: exactly what rounds the text up to a multiple of four.
    const size_t want_pad = (4 - data_len % 4) % 4;
    if (pad != want_pad) {
        return fail("Invalid padding");
    }
    std::string out;
    out.reserve(data_len / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < data_len; ++i) {
        // For "TQ==", T is 19 and Q is 16, so acc becomes 1232 with 12 bits; shifting out 4 gives
        // 77, the letter M. Older bits may run off the top of acc, as only the low ones are read.
        acc = (acc << 6) | static_cast<std::uint32_t>(value(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // The bits left over must be zero, so each byte string has just one accepted spelling: "TR=="
    // leaves 0001 and fails at offset 1.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
        const size_t last = data_len - 1;
        return fail("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[last])) + ", offset " +
                std::to_string(last) + ".");
    }
    return out;
}

// Each code point outside the kept set becomes one underscore, however many bytes it had, so
// "a/é.png" turns into "a__.png" and no path separator remains.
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

Result<std::string> write_asset(const std::string& project_root, const std::string& filename,
                                const std::string& base64) {
    // Decoding comes before any work on disk, so a malformed upload creates no folder.
    auto bytes = decode_base64(base64);
    if (!bytes) return fail("invalid base64: " + bytes.error().message);
    Roots r = TRY(resolve_roots(project_root));
    const fs::path assets = r.docs / kAssetsDir;
    TRY(create_dirs(assets, "mkdir failed"));
    const fs::path canon = TRY(canonical(assets, "assets dir resolve failed"));
    // The assets folder may itself be a link, so its resolved location is what gets compared with
    // the docs root.
    if (!is_within(canon, r.docs)) return fail("assets path escapes docs root");
    const std::string safe = safe_asset_name(filename);
    auto file = AtomicFile::create(canon / safe);
    if (!file) return fail_os("write failed", file.error().errnum);
    if (auto w = file->write(*bytes); !w) return fail_os("write failed", w.error().errnum);
    // A stored file is never replaced: a name taken by an earlier upload in the same
    // millisecond moves this one to the next free millisecond.
    std::uint64_t ms = now_since_epoch(false);
    for (int attempt = 0;; ++attempt, ++ms) {
        const std::string name = std::to_string(ms) + "-" + safe;
        const fs::path target = canon / name;
        if (!is_within(target.parent_path(), canon)) return fail("target escapes assets dir");
        auto stored = file->commit_new(target);
        if (stored) return std::string(kAssetsDir) + "/" + name;
        // Only a taken name is retried, up to 1001 names in total; another error ends the upload
        // at once. If 1700000000000-a.png exists, the next try is 1700000000001-a.png.
        if (stored.error().errnum != EEXIST || attempt >= 1000) return fail_os("write failed", stored.error().errnum);
    }
}

Result<std::vector<std::string>> list_assets(const std::string& project_root) {
    const fs::path assets = TRY(canonical_project_root(project_root)) / kDocsDir / kAssetsDir;
    std::vector<std::string> out;
    // A project without an assets folder has an empty list, not an error.
    if (!is_dir(assets)) return out;
    int dfd = ::open(assets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail_os(errno);
    DIR* dir = ::fdopendir(dfd);
    if (!dir) {
        int err = errno;
        ::close(dfd);
        return fail_os(err);
    }
    // After fdopendir succeeds the stream owns dfd, so closedir closes both on every return below,
    // including the early one inside TRY.
    std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // it is cleared before each call.
        errno = 0;
        dirent* ent = ::readdir(dir);
        if (!ent) {
            if (errno != 0) return fail_os(errno);
            break;
        }
        std::string_view name = ent->d_name;
        if (name == "." || name == "..") continue;
        if (TRY(entry_type(dfd, *ent)) == DT_REG) out.push_back("_assets/" + utf8_lossy(name));
    }
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace docs
