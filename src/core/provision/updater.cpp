/*
 * Asks a JSON feed for a newer release and replaces an executable with it once its minisign
 * signature verifies. check_for_update only reads the feed and compares versions;
 * download_and_install fetches the feed again, so the two calls share no state beyond the settings
 * passed in. An install settles all it can before the download (version order, key id, signed file
 * name and version), then streams the package into a temporary file, verifies that file and
 * commits it last. Failures travel back as Status or Result through TRY, so an early return leaves
 * the target as it was.
 */
#include "core/provision/updater.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/constants.h"
#include "core/base/http_get.h"
#include "core/base/paths.h"
#include "core/base/text.h"

namespace docs {

namespace {

// 1 << 20 is 1,048,576 bytes; the message in fetch_feed spells this limit out as 1 MiB, so change
// both together.
constexpr std::size_t kMaxFeedBytes = 1 << 20;
constexpr unsigned kFeedTimeoutS = 15;
constexpr unsigned kPackageTimeoutS = 60;

// The trailing space belongs to both prefixes. The trusted one is cut off by its length, and what
// remains must be exactly the text the global signature covers.
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init returns 1 when the library is already initialised, so only a negative result is a
// failure and each entry point may call this again.
Status init_sodium() {
    if (sodium_init() < 0) return fail("update verification unavailable: libsodium failed to start");
    return {};
}

// A variable that is set but empty counts as unset, so the result is empty only if the fallback
// is.
std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// --- versions ---

struct Version {
    // Exactly three numbers once parse_version has succeeded, which lets compare_versions compare
    // the vectors directly.
    std::vector<std::uint64_t> core;
    // Views into the string given to parse_version, which must outlive this object. Empty for a
    // release.
    std::vector<std::string_view> pre;
};

std::optional<std::uint64_t> parse_number(std::string_view s) {
    // Nineteen digits give at most 9,999,999,999,999,999,999, which fits in 64 bits (about
    // 1.8e19), so the loop cannot overflow. A twentieth digit could.
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + std::uint64_t(c - '0');
    }
    return v;
}

// Returns views into `s`, and at least one even for empty input. Empty pieces are kept: "1..2"
// gives "1", "" and "2", which lets callers reject them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto at = s.find(sep);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

std::optional<Version> parse_version(std::string_view s) {
    if (s.starts_with('v') || s.starts_with('V')) s.remove_prefix(1);
    // Build metadata goes first because it may contain "-": in "1.2.0+a-b" the dash must not start
    // a pre-release. Without a "+", find gives npos and substr keeps the whole text.
    s = s.substr(0, s.find('+'));
    Version v;
    const auto dash = s.find('-');
    for (std::string_view part : split(s.substr(0, dash), '.')) {
        auto n = parse_number(part);
        if (!n) return std::nullopt;
        v.core.push_back(*n);
    }
    if (v.core.size() > 3) return std::nullopt;
    // Missing numbers count as zero, so "1.2" and "1.2.0" compare equal. The size check before
    // this keeps resize from silently dropping a fourth number.
    v.core.resize(3, 0);
    if (dash != std::string_view::npos) {
        v.pre = split(s.substr(dash + 1), '.');
        // Refuses "1.0.0-" and "1.0.0-rc..1", where splitting leaves an empty identifier.
        for (std::string_view id : v.pre)
            if (id.empty()) return std::nullopt;
    }
    return v;
}

// Two numbers compare by value, so "2" sorts before "10" although the text order is the reverse. A
// run of more than 19 digits is no number to parse_number and is compared as text.
int compare_identifiers(std::string_view a, std::string_view b) {
    auto na = parse_number(a), nb = parse_number(b);
    if (na && nb) return *na < *nb ? -1 : *na > *nb ? 1 : 0;
    if (na) return -1;  // numeric identifiers sort before alphanumeric ones
    if (nb) return 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- feed download ---

Result<std::string> fetch_feed(const std::string& url) {
    std::string text;
    HttpGetHandlers h;
    h.on_data = [&](std::string_view piece) -> Status {
        // Checked before appending, so `text` never grows past the limit, whatever size the pieces
        // have.
        if (text.size() + piece.size() > kMaxFeedBytes) return fail("invalid update feed: larger than 1 MiB");
        text.append(piece);
        return {};
    };
    TRY(http_get(url, h, kFeedTimeoutS));
    return text;
}

// --- minisign helpers ---

// Decodes standard base64 into exactly `want` bytes; false on anything else.
bool base64_exact(std::string_view text, std::uint8_t* out, std::size_t want) {
    std::size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_base642bin reports success even when it stops at a foreign
    // character. The check of `end` below is what rejects trailing text, and the check of `len`
    // rejects input that is too short. No ignore set is passed, so white space inside the text
    // fails as well.
    if (sodium_base642bin(out, want, text.data(), text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) !=
        0)
        return false;
    return len == want && end == text.data() + text.size();
}

std::optional<std::string> base64_text(std::string_view text) {
    // Decoded base64 is never longer than its text, so a buffer of the same size is enough; it is
    // cut to the real length at the end. Line breaks and blanks are skipped, so wrapped base64 is
    // accepted.
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          " \t\r\n", &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}


// Lines without their "\r\n" or "\n"; a final empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The lines are views into `text`. Only one final empty piece is dropped: "a\nb\n" gives two
    // lines, "a\nb\n\n" gives three, which matters to callers that require an exact count.
    std::vector<std::string_view> out = split(text, '\n');
    if (!out.empty() && out.back().empty()) out.pop_back();
    for (auto& l : out)
        if (l.ends_with('\r')) l.remove_suffix(1);
    return out;
}

Error malformed_signature(const std::string& why) {
    return fail("update not installed: the package signature is malformed (" + why + ")");
}

Error malformed_key(const std::string& why) { return fail("update key is malformed: " + why); }

// Tells a package signed with a different key apart from an altered one. The id is only a label
// for the key; the proof is left to verify_message.
Status check_key_id(const MinisignSignature& sig, const MinisignKey& key) {
    if (sig.key_id != key.key_id)
        return fail("update not installed: the package was signed with key " + key_id_text(sig.key_id) +
                    ", not with the update key " + key_id_text(key.key_id));
    return {};
}

// `msg` is the file's content or its 64-byte digest, and the caller must choose by sig.prehashed.
// Passing the wrong one fails just like an altered package.
Status verify_message(const unsigned char* msg, std::size_t len, const MinisignSignature& sig,
                      const MinisignKey& key) {
    if (crypto_sign_verify_detached(sig.signature.data(), msg, len, key.key.data()) != 0)
        return fail(
            "update not installed: the signature does not match the package (the package was altered or signed "
            "with another key)");
    // The global signature covers the 64 signature bytes followed by the trusted comment. This
    // ties the comment to this very signature, so a comment taken from another release does not
    // verify here.
    std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
    global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
        return fail("update not installed: the signature's trusted comment does not verify");
    return {};
}

// The value of `key:` among the trusted comment's tab-separated fields.
std::optional<std::string_view> comment_field(std::string_view comment, std::string_view key) {
    // The first matching field wins. With key "file", "file:tolvarine-docs" yields
    // "tolvarine-docs", while "filename:x" is passed over because its character after the key is
    // not ":". The size test comes first so that the index stays in range.
    for (std::string_view field : split(comment, '\t'))
        if (field.size() > key.size() && field.starts_with(key) && field[key.size()] == ':')
            return field.substr(key.size() + 1);
    return std::nullopt;
}

// The signature must be for this application's package at the version offered; the
// comment itself is verified with the package.
Status check_signed_release(const MinisignSignature& sig, const std::string& offered) {
    const auto file = comment_field(sig.trusted_comment, "file");
    const auto version = comment_field(sig.trusted_comment, "version");
    // An absent field is an empty optional and never equals a value, so it is refused. The version
    // is compared as text: "v0.4.0" in the feed does not match a signed "0.4.0", even though
    // compare_versions treats them as equal.
    if (file == std::string_view(kPackageFile) && version == std::string_view(offered)) return {};
    return fail("update not installed: the signature is for " + std::string(file.value_or("nothing")) + " " +
                std::string(version.value_or("nothing")) + ", not for " + kPackageFile + " " + offered);
}

Error too_large(std::uint64_t max) {
    return fail("update not installed: the package is larger than " + std::to_string(max) + " bytes");
}

bool starts_with_elf_magic(int fd) {
    char magic[4];
    // pread takes its own offset, so the start is read wherever writing left the descriptor. The
    // literal is in two parts because "E" is a hexadecimal digit and would otherwise be taken into
    // the \x7f escape.
    return ::pread(fd, magic, sizeof magic, 0) == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

}  // namespace

UpdaterSettings updater_settings() {
    // The values follow the field order of UpdaterSettings; max_package_bytes is not listed and
    // keeps its default.
    return {env_or("TOLVARINE_UPDATE_FEED", kDefaultUpdateFeed), env_or("TOLVARINE_UPDATE_PUBKEY", kDefaultUpdatePubkey),
            TOLVARINE_VERSION};
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
    auto va = parse_version(a), vb = parse_version(b);
    if (!va || !vb) return std::nullopt;
    // Vectors compare element by element as numbers, so 0.10.0 is newer than 0.9.3.
    if (va->core != vb->core) return va->core < vb->core ? -1 : 1;
    // A pre-release sorts before its release.
    if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
    // The first differing identifier decides: rc.2 sorts before rc.10, and both sort after beta.9.
    for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
        if (int c = compare_identifiers(va->pre[i], vb->pre[i])) return c;
    if (va->pre.size() == vb->pre.size()) return 0;
    // With all shared identifiers equal, the longer list is newer: 1.0.0-rc sorts before
    // 1.0.0-rc.1.
    return va->pre.size() < vb->pre.size() ? -1 : 1;
}

Result<UpdateFeed> parse_update_feed(std::string_view text) {
    // The last argument turns exceptions off; bad input comes back as a discarded value instead.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return fail("invalid update feed: not JSON");
    if (!j.is_object()) return fail("invalid update feed: expected a JSON object");
    using Field = std::optional<std::string>;
    // A null member is treated like a missing one, but any other type than a string is an error
    // even for optional fields.
    auto field = [&](const char* key, bool required) -> Result<Field> {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) {
            if (required) return fail(std::string("invalid update feed: missing `") + key + "`");
            return Field{};
        }
        if (!it->is_string()) return fail(std::string("invalid update feed: `") + key + "` is not a string");
        return Field{it->get<std::string>()};
    };
    UpdateFeed f;
    // Dereferencing is fine because a required field either holds a string or has already returned
    // a failure through TRY.
    f.version = *TRY(field("version", true));
    // Callers rely on this check: once a feed has parsed, a nullopt from compare_versions can only
    // come from the current version.
    if (!parse_version(f.version)) return fail("invalid update feed: `version` " + f.version + " is not a version");
    f.url = *TRY(field("url", true));
    if (f.url.empty()) return fail("invalid update feed: `url` is empty");
    f.notes = TRY(field("notes", false)).value_or("");
    f.pub_date = TRY(field("pub_date", false));
    // A missing signature is no feed error, so check_for_update can still report the release.
    // download_and_install refuses it when it parses the empty text.
    f.signature = TRY(field("signature", false)).value_or("");
    return f;
}

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    TRY(init_sodium());
    std::string_view line = trim_ascii(text);
    // Owns the decoded key file. `line` may end up pointing into it, so it has to live until the
    // function returns.
    std::optional<std::string> file;
    // The base64 of a whole public key file: its last line is the key line.
    if (line.size() != 56) {
        file = base64_text(line);
        if (!file) return malformed_key("neither a key line nor a base64 key file");
        auto lines = lines_of(*file);
        if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
            return malformed_key("the key file does not have an untrusted comment and a key line");
        line = trim_ascii(lines[1]);
    }
    std::array<std::uint8_t, 42> raw;
    if (!base64_exact(line, raw.data(), raw.size())) return malformed_key("the key line is not 42 bytes of base64");
    if (raw[0] != 'E' || raw[1] != 'd') return malformed_key("unsupported key algorithm");
    MinisignKey k;
    // Layout of the 42 bytes: 0-1 algorithm, 2-9 key id, 10-41 Ed25519 key.
    std::memcpy(k.key_id.data(), raw.data() + 2, 8);
    std::memcpy(k.key.data(), raw.data() + 10, 32);
    return k;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    TRY(init_sodium());
    std::string_view body = trim_ascii(text);
    if (body.empty()) return fail("update not installed: the package has no signature");
    // Keeps the decoded text alive, since `body` and the lines cut from it are views into it.
    std::optional<std::string> decoded;
    if (!body.starts_with(kUntrustedPrefix)) {
        decoded = base64_text(body);
        if (!decoded) return malformed_signature("neither signature text nor its base64");
        body = *decoded;
    }
    auto lines = lines_of(body);
    if (lines.size() != 4) return malformed_signature("expected 4 lines, found " + std::to_string(lines.size()));
    if (!lines[0].starts_with(kUntrustedPrefix)) return malformed_signature("no untrusted comment");
    if (!lines[2].starts_with(kTrustedPrefix)) return malformed_signature("no trusted comment");

    // Two bytes of algorithm, eight of key id and 64 of signature.
    std::array<std::uint8_t, 74> raw;
    if (!base64_exact(trim_ascii(lines[1]), raw.data(), raw.size()))
        return malformed_signature("the signature line is not 74 bytes of base64");
    MinisignSignature s;
    // Only the case of the second letter differs: "Ed" signs the file itself, "ED" its BLAKE2b
    // digest. Mixing them up makes verification fail.
    if (raw[0] == 'E' && raw[1] == 'd') s.prehashed = false;
    else if (raw[0] == 'E' && raw[1] == 'D') s.prehashed = true;
    else return malformed_signature("unsupported signature algorithm");
    std::memcpy(s.key_id.data(), raw.data() + 2, 8);
    std::memcpy(s.signature.data(), raw.data() + 10, 64);
    // Kept without trimming, unlike the base64 lines, because the global signature is computed
    // over these exact bytes.
    s.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    if (!base64_exact(trim_ascii(lines[3]), s.global_signature.data(), s.global_signature.size()))
        return malformed_signature("the global signature is not 64 bytes of base64");
    return s;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // minisign prints the id as a little-endian 64-bit number.
    for (int i = 7; i >= 0; --i) {
        // High half of the byte first, then the low half. Bytes 01 02 03 04 05 06 07 08 print as
        // 0807060504030201.
        out += hex[id[std::size_t(i)] >> 4];
        out += hex[id[std::size_t(i)] & 15];
    }
    return out;
}

Status verify_minisign_file(const fs::path& file, const MinisignSignature& sig, const MinisignKey& key) {
    TRY(init_sodium());
    TRY(check_key_id(sig, key));
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail_errno("update not installed: read package");
    std::vector<unsigned char> data;
    crypto_generichash_state hash;
    // No key and the full 64-byte output, which is the BLAKE2b-512 that prehashed signatures
    // cover. In that mode memory use stays at one 64 KiB buffer, whatever the file size.
    crypto_generichash_init(&hash, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        // A signal may interrupt the read before any data arrives; that is no error, so the read
        // is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The error is built before close, which may overwrite errno.
            Error e = fail_errno("update not installed: read package");
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        // The plain form signs the file itself, so it has to be held whole.
        if (sig.prehashed) crypto_generichash_update(&hash, buf.data(), std::size_t(n));
        else data.insert(data.end(), buf.begin(), buf.begin() + n);
    }
    ::close(fd);
    if (sig.prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&hash, digest, sizeof digest);
        return verify_message(digest, sizeof digest, sig, key);
    }
    return verify_message(data.data(), data.size(), sig, key);
}

// Checks cryptography only: the file name and version in the trusted comment are not compared with
// anything here, as check_signed_release does for an install.
Status verify_minisign(std::string_view data, std::string_view signature_text, std::string_view key_text) {
    const MinisignKey key = TRY(parse_minisign_key(key_text));
    const MinisignSignature sig = TRY(parse_minisign_signature(signature_text));
    TRY(check_key_id(sig, key));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (sig.prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, bytes, data.size(), nullptr, 0);
        return verify_message(digest, sizeof digest, sig, key);
    }
    return verify_message(bytes, data.size(), sig, key);
}

fs::path installed_executable() {
    // Linux appends " (deleted)" to this link's text once the running file has been replaced,
    // hence the single read. A failure is remembered too, as an empty path, which
    // download_and_install refuses as a target.
    static const fs::path exe = [] {
        std::error_code ec;
        fs::path p = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : p;
    }();
    return exe;
}

std::optional<std::string> system_managed_reason(const fs::path& exe, const fs::path& dpkg_info) {
    // If the list cannot be opened, the loop reads no line and the decision falls to the
    // permission checks.
    std::ifstream list(dpkg_info / "tolvarine-docs.list");
    for (std::string line; std::getline(list, line);) {
        if (line == exe.string())
            return std::string(kProductName) +
                   " is installed by your system's package manager, so it is updated there: "
                   "sudo apt update && sudo apt install --only-upgrade tolvarine-docs";
    }
    struct stat st;
    // access grants root writing whatever the mode bits say, so a file without write bits has to
    // be recognised by its mode.
    const bool read_only = ::stat(exe.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    // The folder must be writable as well, because replacing the file means creating a temporary
    // one beside it and renaming. A missing `exe` ends here too, since access fails for it.
    if (read_only || ::access(exe.c_str(), W_OK) != 0 || ::access(exe.parent_path().c_str(), W_OK) != 0)
        return std::string(kProductName) + " cannot replace " + path_text(exe) +
               ": it is not writable for you. Update it the way it was installed, "
               "for example with your system's package manager.";
    return std::nullopt;
}

Result<Json> check_for_update(const UpdaterSettings& settings) {
    const UpdateFeed feed = TRY(parse_update_feed(TRY(fetch_feed(settings.feed_url))));
    auto newer = compare_versions(feed.version, settings.current_version);
    if (!newer) return fail("invalid current version " + settings.current_version);
    // Equal and older offers both give JSON null, so a feed that goes back to an earlier release
    // is not reported.
    if (*newer <= 0) return nullptr;
    Json j = Json::object();
    j["version"] = feed.version;
    j["currentVersion"] = settings.current_version;
    j["date"] = feed.pub_date ? Json(*feed.pub_date) : Json(nullptr);
    j["body"] = feed.notes;
    return j;
}

Status download_and_install(const UpdaterSettings& settings, const std::optional<std::string>& expected_version,
                            Emitter& emitter, const std::optional<std::string>& window, const fs::path& target) {
    const MinisignKey key = TRY(parse_minisign_key(settings.public_key));
    const UpdateFeed feed = TRY(parse_update_feed(TRY(fetch_feed(settings.feed_url))));
    // An unreadable current version becomes 0 and is refused here as nothing to install, whereas
    // check_for_update names it as invalid.
    if (compare_versions(feed.version, settings.current_version).value_or(0) <= 0)
        return fail("no update to install: the feed offers " + feed.version + " and this is " +
                    settings.current_version);
    // Guards against the feed changing between the user's check and the install. The texts must be
    // identical, not just equal in precedence.
    if (expected_version && *expected_version != feed.version)
        return fail("the update feed now offers " + feed.version + " instead of " + *expected_version +
                    "; check for updates again");
    // Signature and key are checked before the download: a package that cannot pass is not fetched.
    const MinisignSignature sig = TRY(parse_minisign_signature(feed.signature));
    TRY(check_key_id(sig, key));
    TRY(check_signed_release(sig, feed.version));

    if (target.empty()) return fail("update not installed: the installed executable cannot be located");
    struct stat st;
    // Done before the download so that a bad target costs no traffic. The mode read here is given
    // to the new file at commit.
    if (::stat(target.c_str(), &st) != 0) {
        const int e = errno;  // before path_text can touch it
        return Error{"update not installed: " + path_text(target) + ": " + os_error(e), e};
    }
    if (!S_ISREG(st.st_mode)) return fail("update not installed: " + path_text(target) + " is not a file");

    // The temporary file sits in the target's folder because a rename is atomic only within one
    // file system.
    auto created = AtomicFile::create(target);
    if (!created)
        return Error{"update not installed: cannot write next to " + path_text(target) + ": " +
                         created.error().message,
                     created.error().errnum};
    AtomicFile& package = *created;
    std::uint64_t received = 0;
    HttpGetHandlers h;
    h.on_start = [&](std::optional<std::uint64_t> total) -> Status {
        // Stops early when the announced size is already too big. The announcement may be absent,
        // so the data handler counts as well.
        if (total && *total > settings.max_package_bytes) return too_large(settings.max_package_bytes);
        emitter.emit("updater:started", Json{{"total", total ? Json(*total) : Json(nullptr)}}, window);
        return Status{};
    };
    h.on_data = [&](std::string_view piece) -> Status {
        // Counted before writing, so no byte beyond the limit reaches the disk. A package of
        // exactly max_package_bytes still passes.
        received += piece.size();
        if (received > settings.max_package_bytes) return too_large(settings.max_package_bytes);
        if (auto w = package.write(piece); !w) return fail("update not installed: write package: " + w.error().message);
        emitter.emit("updater:progress", Json{{"chunk", piece.size()}}, window);
        return {};
    };
    TRY(http_get(feed.url, h, kPackageTimeoutS));
    // Means the download is complete, not that the update is installed; verification and
    // replacement can still fail after it.
    emitter.emit("updater:finished", nullptr, window);

    // Must come before commit, and reads back the file on disk, so what is verified is what gets
    // renamed. It also proves the trusted comment that check_signed_release relied on earlier.
    TRY(verify_minisign_file(package.temp_path(), sig, key));
    if (!starts_with_elf_magic(package.fd())) return fail("update not installed: the package is not a Linux executable");
    // The mask keeps permission, set-id and sticky bits and drops the file type: 0100755 becomes
    // 0755.
    if (auto c = package.commit(st.st_mode & 07777); !c)
        return Error{"update not installed: " + c.error().message, c.error().errnum};
    return {};
}

}  // namespace docs
