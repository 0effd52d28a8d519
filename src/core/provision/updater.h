#pragma once
// The application's own updater: a JSON feed, a minisign-signed package (the new
// `tolvarine-docs` executable itself) and an atomic replacement of the installed one.
//
// Feed document (at the feed address):
//   {"version": "0.4.0", "notes": "Markdown", "pub_date": "RFC 3339",
//    "url": "https://…/tolvarine-docs", "signature": "…"}
// `signature` is the text of the minisign signature file for the package (four
// lines: untrusted comment, signature, trusted comment, global signature), or the
// base64 of that text. `notes` and `pub_date` may be missing or null.
//
// The signed trusted comment names what was signed, among tab-separated `key:value`
// fields: "file:tolvarine-docs" and "version:{version}" (for example
// "timestamp:1700000000\tfile:tolvarine-docs\tversion:0.4.0\thashed"). The version must
// be the one the feed offers, so an older signed release cannot be offered as an update.
//
// Public key: the base64 text of a minisign public key file (152 characters), or
// just its key line (56 characters: "Ed", 8-byte key id, 32-byte Ed25519 key).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/events.h"
#include "core/base/json.h"
#include "core/base/result.h"

namespace docs {

inline constexpr const char* kDefaultUpdateFeed =
    "https://downloads.tolvarine.example/downloads/tolvarine-docs/latest.json";
// The vendor key, minisign key id 60955377B4714B51.
inline constexpr const char* kDefaultUpdatePubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjA5NTUzNzdCNDcxNEI1MQpSV1JSUzNHMGQxT1ZZTmZqN0Zs"
    "ZDBOTE40c3Y4M1VDQ1VscDM4cGhHRldjUFJnbTYwb09vR0Z3ago=";

// The file name every signed package is signed under.
inline constexpr const char* kPackageFile = "tolvarine-docs";
// Larger than any build of the application; verification reads the whole package.
inline constexpr std::uint64_t kMaxPackageBytes = 256ull << 20;

struct UpdaterSettings {
    std::string feed_url;
    std::string public_key;
    std::string current_version;
    std::uint64_t max_package_bytes = kMaxPackageBytes;
};

// Built-in values, overridden by TOLVARINE_UPDATE_FEED and TOLVARINE_UPDATE_PUBKEY when set
// and not empty.
UpdaterSettings updater_settings();

// --- versions ---

// Semantic-version precedence: -1, 0 or 1. A leading "v" is allowed and build metadata
// ("+…") is ignored. nullopt when either is not a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// --- feed ---

struct UpdateFeed {
    std::string version;
    std::string notes;                    // empty when none
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;                // empty when none
};

// Fails with "invalid update feed: {reason}".
Result<UpdateFeed> parse_update_feed(std::string_view text);

// --- minisign ---

struct MinisignKey {
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 32> key;
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 of the file
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 64> signature;
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature;
};

// Fails with "update key is malformed: {reason}" (or "update verification unavailable:
// libsodium failed to start", as every minisign function may).
Result<MinisignKey> parse_minisign_key(std::string_view text);
// Fails with "update not installed: the package has no signature" or "update not installed:
// the package signature is malformed ({reason})".
Result<MinisignSignature> parse_minisign_signature(std::string_view text);
// The key id as minisign prints it (16 upper-case hexadecimal digits).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

// Checks the key id, the signature over the file and the global signature over
// (signature || trusted comment). Fails with "update not installed: …" saying which
// failed: "the package was signed with key {id}, not with the update key {id}", "the
// signature does not match the package (…)", "the signature's trusted comment does not
// verify" or "read package: {error}".
Status verify_minisign_file(const std::filesystem::path& file, const MinisignSignature& sig, const MinisignKey& key);
// The same for data in memory, after parsing the signature and the key (their failures as above).
Status verify_minisign(std::string_view data, std::string_view signature_text, std::string_view key_text);

// --- commands ---

// The installed executable, resolved once (later calls give the first answer, so it stays
// right after the file has been replaced).
std::filesystem::path installed_executable();

// Why the running program cannot replace itself, or nothing when it can: a package
// manager owns `exe` (listed in `dpkg_info`/tolvarine-docs.list), or the user may not write
// it or its folder (a file without any write bit counts as not writable, for root too).
// The text says how to update instead.
std::optional<std::string> system_managed_reason(const std::filesystem::path& exe,
                                                 const std::filesystem::path& dpkg_info = "/var/lib/dpkg/info");

// Fetches the feed: null when it offers nothing newer than the current version, else
// {version, currentVersion, date, body}. Fails with a download failure of http_get,
// "invalid update feed: {reason}" or "invalid current version {version}".
Result<Json> check_for_update(const UpdaterSettings& settings);

// Fetches the feed again, downloads the package next to `target`, verifies it and renames
// it over `target` keeping its mode bits. Emits to `window`: "updater:started" {total}
// (null when unknown), "updater:progress" {chunk} per piece, "updater:finished" null.
// `expected_version`, when given, must still be the version the feed offers.
// Nothing is replaced unless every check passed; the temporary file never stays.
// Fails with the key, feed and signature failures above, "no update to install: the feed
// offers {version} and this is {current}", "the update feed now offers {version} instead
// of {expected}; check for updates again", "update not installed: the signature is for
// {file} {version}, not for tolvarine-docs {offered}" (either may read "nothing"), a
// download failure of http_get, "update not installed: the package is larger than {max}
// bytes", or "update not installed: {reason}" (target missing or not a file, the package
// cannot be written or does not verify, is not a Linux executable, or cannot replace the
// target).
Status download_and_install(const UpdaterSettings& settings, const std::optional<std::string>& expected_version,
                            Emitter& emitter, const std::optional<std::string>& window,
                            const std::filesystem::path& target);

}  // namespace docs
