/*
 * Checks the application's self-update from the bottom up: minisign signatures, version order,
 * feed parsing, then the whole path of check, download, verification and replacement against a
 * loopback server. TestKey produces signatures in minisign's layout, so a test can alter one part
 * and expect one particular error. The server fixture answers from a feed and a package guarded by
 * one mutex; a test changes these or the settings, calls the updater, and compares the message,
 * the events and the folder around the target. The closing tests cover installations that are not
 * replaced and settings taken from the environment.
 */
#include "core/provision/updater.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "support/emitters.h"
#include "support/env_guard.h"
#include "support/errors.h"
#include "support/node_release.h"
#include "support/temp_tree.h"
#include "support/temp_tree.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

// The length libsodium reports includes a terminating NUL: 42 bytes need 56 characters, so 57 are
// reserved. The final resize drops the NUL, which would otherwise end up inside the signature
// text.
std::string b64(const void* data, std::size_t n) {
    std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(data), n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A minisign key pair made on the spot, and a signer writing minisign's signature file.
struct TestKey {
    // Random and unrelated to the key bytes, as the id is a mere label. That is what lets another
    // key claim it through claimed_id.
    unsigned char id[8];
    unsigned char pk[32];
    unsigned char sk[64];

    // sodium_init has to come before the other calls. It returns 1 when the library is already
    // initialised, so only a negative result counts as failure.
    TestKey() {
        if (sodium_init() < 0) throw std::runtime_error("sodium_init");
        crypto_sign_keypair(pk, sk);
        randombytes_buf(id, sizeof id);
    }
    // The 42 bytes are the tag "Ed", 8 bytes of id and 32 of public key. The tag stays "Ed"
    // whichever signature form sign() uses.
    std::string key_line() const {
        unsigned char raw[42] = {'E', 'd'};
        std::memcpy(raw + 2, id, 8);
        std::memcpy(raw + 10, pk, 32);
        return b64(raw, sizeof raw);
    }
    // The form of the built-in setting: base64 of the whole public key file.
    std::string key_file_b64() const {
        std::string file = "untrusted comment: minisign public key " + key_id_text(std::to_array(id)) + "\n" +
                           key_line() + "\n";
        return b64(file.data(), file.size());
    }

    struct SignOptions {
        // Selects between the two minisign forms: tag "ED" over a BLAKE2b digest of the data, or
        // tag "Ed" over the data itself.
        bool prehashed = true;
        // Tab-separated fields. The installer compares `file` and `version` in here with what the
        // feed offers, so a test that installs successfully has to keep them in step with
        // set_feed().
        std::string trusted_comment = "timestamp:1700000000\tfile:tolvarine-docs\tversion:0.4.0\thashed";
        const unsigned char* claimed_id = nullptr;  // a key id other than this key's
    };
    // Makes two signatures. The first covers the package or its digest; the second covers the
    // first signature plus the trusted comment, so neither can be exchanged alone. The result has
    // four lines, which the tests address from 0: untrusted comment, signature, trusted comment,
    // global signature.
    std::string sign(std::string_view data, const SignOptions& o) const {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        const unsigned char* msg = reinterpret_cast<const unsigned char*>(data.data());
        std::size_t len = data.size();
        if (o.prehashed) {
            // Unkeyed, with the longest output of 64 bytes, as minisign's pre-hashed form
            // requires; a shorter digest would not verify.
            crypto_generichash(digest, sizeof digest, msg, len, nullptr, 0);
            msg = digest;
            len = sizeof digest;
        }
        // 74 bytes: 2 of tag, 8 of key id and 64 of signature.
        unsigned char raw[74] = {'E', static_cast<unsigned char>(o.prehashed ? 'D' : 'd')};
        std::memcpy(raw + 2, o.claimed_id ? o.claimed_id : id, 8);
        crypto_sign_detached(raw + 10, nullptr, msg, len, sk);
        // The explicit length is needed because a signature may contain zero bytes. The signed
        // text is the comment without its "trusted comment: " label.
        std::string global(reinterpret_cast<char*>(raw + 10), 64);
        global += o.trusted_comment;
        unsigned char gsig[64];
        crypto_sign_detached(gsig, nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(), sk);
        return "untrusted comment: signature from minisign secret key\n" + b64(raw, sizeof raw) + "\n" +
               "trusted comment: " + o.trusted_comment + "\n" + b64(gsig, sizeof gsig) + "\n";
    }
    std::string sign(std::string_view data) const { return sign(data, SignOptions{}); }
};

using test::error_of;

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Lines count from 0 and an index past the end throws. Text after the last line feed is dropped,
// so the input has to end with one, as sign() output does.
std::string replace_line(const std::string& text, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.at(index) = line;
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// --- minisign verification ---

TEST(Minisign, VerificationTable) {
    const TestKey key, other;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "E"
    // of "ELF" is one.
    const std::string package = "\x7f" "ELF new build of the application";
    const std::string good = key.sign(package);
    const std::string plain = key.sign(package, {.prehashed = false, .trusted_comment = "timestamp:1\tfile:x"});
    std::string tampered_comment = replace_line(good, 2, "trusted comment: timestamp:1700000000\tfile:evil");
    std::string bad_algorithm = good;
    {
        // "Ex" in place of "ED": re-encode the signature line with another algorithm tag.
        std::string line = good.substr(good.find('\n') + 1);
        line = line.substr(0, line.find('\n'));
        unsigned char raw[74];
        std::size_t len = 0;
        // Decodes the line to its 74 bytes so that the tag can be changed alone. The id and both
        // signatures keep their values, which leaves the tag as the sole reason for refusal.
        sodium_base642bin(raw, sizeof raw, line.data(), line.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
        raw[1] = 'x';
        bad_algorithm = replace_line(good, 1, b64(raw, sizeof raw));
    }

    struct Case {
        const char* name;
        std::string data, signature, key;
        // A part of the message is enough; the exact wording for a key id mismatch has its own
        // test.
        const char* error;  // nullptr: verifies
    };
    // "another key claiming our key id" gets past the comparison of ids and has to fail on the
    // signature, while "key id mismatch" stops earlier and names the keys. For "three lines", the
    // search starts before the final line feed, finds the one that ends the third line and cuts
    // after it.
    const Case cases[] = {
        {"pre-hashed ED, key file form", package, good, key.key_file_b64(), nullptr},
        {"pre-hashed ED, key line form", package, good, key.key_line(), nullptr},
        {"plain Ed", package, plain, key.key_file_b64(), nullptr},
        {"signature given as base64 of its text", package, b64(good.data(), good.size()), key.key_line(), nullptr},
        {"CRLF line ends", package, crlf(good), key.key_line(), nullptr},
        {"tampered package", package + "!", good, key.key_line(), "does not match the package"},
        {"tampered plain package", "\x7f" "ELF other", plain, key.key_line(), "does not match the package"},
        {"another key claiming our key id", package,
         other.sign(package, {.claimed_id = key.id}), key.key_line(), "does not match the package"},
        {"key id mismatch", package, other.sign(package), key.key_line(),
         "signed with key"},
        {"tampered trusted comment", package, tampered_comment, key.key_line(), "trusted comment does not verify"},
        {"missing", package, "", key.key_line(), "has no signature"},
        {"blank", package, " \n", key.key_line(), "has no signature"},
        {"three lines", package, good.substr(0, good.rfind('\n', good.size() - 2) + 1), key.key_line(),
         "malformed (expected 4 lines, found 3)"},
        {"no trusted comment", package, replace_line(good, 2, "comment: x"), key.key_line(), "malformed (no trusted comment)"},
        {"signature line not base64", package, replace_line(good, 1, "RW!!"), key.key_line(),
         "malformed (the signature line is not 74 bytes of base64)"},
        {"unknown algorithm", package, bad_algorithm, key.key_line(), "malformed (unsupported signature algorithm)"},
        {"short global signature", package, replace_line(good, 3, "AAAA"), key.key_line(),
         "malformed (the global signature is not 64 bytes of base64)"},
        {"garbage", package, "not a signature", key.key_line(), "malformed (neither signature text nor its base64)"},
        {"malformed key", package, good, "RWQ=", "update key is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = error_of([&] { return verify_minisign(c.data, c.signature, c.key); });
        // Success has to give an empty message; otherwise the expected text may stand anywhere in
        // the error.
        if (!c.error) EXPECT_EQ(err, "");
        else EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

TEST(Minisign, KeyIdMessageNamesBothKeysAsMinisignPrintsThem) {
    const TestKey key, other;
    const std::string err = error_of([&] { return verify_minisign("x", other.sign("x"), key.key_line()); });
    EXPECT_EQ(err, "update not installed: the package was signed with key " + key_id_text(std::to_array(other.id)) +
                       ", not with the update key " + key_id_text(std::to_array(key.id)));
    // The id is stored with its lowest byte first and printed as one number, so the text runs
    // backwards: 0x60 from the end comes first and 0x51 comes last.
    const std::array<std::uint8_t, 8> id{0x51, 0x4B, 0x71, 0xB4, 0x77, 0x53, 0x95, 0x60};
    EXPECT_EQ(key_id_text(id), "60955377B4714B51");
}

TEST(Minisign, BuiltInKeyParses) {
    // value() fails the test if the built-in setting does not parse, so a damaged constant shows
    // up here and not at a user's first update.
    const MinisignKey k = parse_minisign_key(kDefaultUpdatePubkey).value();
    EXPECT_EQ(key_id_text(k.key_id), "60955377B4714B51");
    EXPECT_EQ(std::string(kDefaultUpdatePubkey).size(), 152u);
}

// --- versions and feed ---

TEST(Versions, Precedence) {
    struct Case {
        const char* a;
        const char* b;
        // The exact result and not just its sign: 1 when a is newer, 0 when equal, -1 when older.
        int expected;
    };
    // Parts compare as numbers, so 0.3.10 is above 0.3.9 and 2.0.0 below 10.0.0. An absent part
    // counts as zero, a pre-release ranks below its release, a numeric pre-release part below a
    // word, and build data after "+" has no effect.
    const Case cases[] = {
        {"0.4.0", "0.3.8", 1},     {"0.3.8", "0.3.8", 0},          {"0.3.10", "0.3.9", 1},
        {"v0.3.9", "0.3.8", 1},    {"1.0", "1.0.0", 0},            {"0.3.8-beta.1", "0.3.8", -1},
        {"0.3.9-beta.1", "0.3.8", 1}, {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-alpha.2", "1.0.0-alpha.10", -1},
        {"1.0.0-2", "1.0.0-alpha", -1}, {"1.0.0+build.7", "1.0.0", 0}, {"2.0.0", "10.0.0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments has to flip the sign, which catches a rule applied to one side
        // only.
        EXPECT_EQ(compare_versions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    // Text that is not a version gives nullopt instead of some order, so a caller has to handle it
    // and cannot mistake it for "older".
    for (const char* bad : {"", "latest", "1.2.3.4", "1..2", "1.2.x", "1.0.0-", "-1.0"})
        EXPECT_EQ(compare_versions(bad, "0.3.8"), std::nullopt) << bad;
}

TEST(UpdateFeed, Parsing) {
    const UpdateFeed full = parse_update_feed(
        R"({"version":"0.4.0","notes":"# New\n- faster","pub_date":"2025-01-02T03:04:05Z","url":"https://x/p","signature":"sig"})")
                                .value();
    EXPECT_EQ(full.version, "0.4.0");
    EXPECT_EQ(full.notes, "# New\n- faster");
    EXPECT_EQ(full.pub_date, "2025-01-02T03:04:05Z");
    EXPECT_EQ(full.url, "https://x/p");
    EXPECT_EQ(full.signature, "sig");

    // A null `notes` is treated like an absent one. An absent signature parses as empty; refusing
    // it is left to the install step, which reports that the package has no signature.
    const UpdateFeed bare = parse_update_feed(R"({"version":"0.4.0","notes":null,"url":"https://x/p"})").value();
    EXPECT_EQ(bare.notes, "");
    EXPECT_EQ(bare.pub_date, std::nullopt);
    EXPECT_EQ(bare.signature, "");

    // `version` and `url` are required, and `version` also has to parse as one. Optional members
    // may be absent but not of the wrong type.
    const std::pair<const char*, const char*> bad[] = {
        {"<html>", "invalid update feed: not JSON"},
        {"[]", "invalid update feed: expected a JSON object"},
        {R"({"url":"https://x"})", "invalid update feed: missing `version`"},
        {R"({"version":4,"url":"https://x"})", "invalid update feed: `version` is not a string"},
        {R"({"version":"soon","url":"https://x"})", "invalid update feed: `version` soon is not a version"},
        {R"({"version":"0.4.0"})", "invalid update feed: missing `url`"},
        {R"({"version":"0.4.0","url":""})", "invalid update feed: `url` is empty"},
        {R"({"version":"0.4.0","url":"https://x","notes":["a"]})", "invalid update feed: `notes` is not a string"},
    };
    for (const auto& [text, message] : bad) EXPECT_EQ(error_of([&] { return parse_update_feed(text); }), message) << text;
}

// --- check, download, verify and install against a loopback server ---

using test::RecordingEmitter;

class UpdaterServer : public ::testing::Test {
protected:
    // Prepares the case that succeeds: version 0.4.0, correctly signed, offered to 0.3.8. A test
    // then spoils one thing. The server member is already running when this body starts, so its
    // address can go into the settings.
    UpdaterServer() {
        package_ = "\x7f" "ELF";
        package_ += std::string(300000, '\0');
        // Fills everything after the 4 ELF bytes with a repeating pattern of 251 values, starting
        // with 4 * 131 % 251 = 22. Lost or misplaced pieces would then change the content, and the
        // package has 300004 bytes in total.
        for (std::size_t i = 4; i < package_.size(); ++i) package_[i] = char(i * 131 % 251);
        target_ = tmp_.write("app/tolvarine-docs", "old build");
        // An unusual mode, so the install test can tell a preserved mode from a default one.
        fs::permissions(target_, fs::perms(0751));
        settings_ = {server_.base() + "/downloads/tolvarine-docs/latest.json", key_.key_file_b64(), "0.3.8"};
        set_feed("0.4.0", key_.sign(package_));
    }

    // Takes the signature as given, even empty or malformed, so tests can offer bad feeds. The
    // lock covers just the assignment that the handler could read at the same time.
    void set_feed(const std::string& version, const std::string& signature) {
        Json feed = {{"version", version},
                     {"notes", "## Fixes\n- the updater"},
                     {"pub_date", "2025-03-01T10:00:00Z"},
                     {"url", server_.base() + "/files/tolvarine-docs"},
                     {"signature", signature}};
        std::lock_guard lock(mu_);
        feed_ = feed.dump();
    }
    void set_package(test::HttpReply reply) {
        std::lock_guard lock(mu_);
        package_reply_ = std::move(reply);
    }

    // Runs for each request and holds the lock while it builds the reply. "/moved.json" redirects
    // to the feed by a relative address, "/insecure.json" to plain HTTP on another host, and
    // unknown paths get 404.
    test::HttpReply answer(const std::string& path) {
        std::lock_guard lock(mu_);
        test::HttpReply r;
        if (path == "/downloads/tolvarine-docs/latest.json") {
            r.body = feed_;
        } else if (path == "/moved.json" || path == "/insecure.json") {
            r.status = 302;
            r.reason = "Found";
            r.location = path == "/moved.json" ? "/downloads/tolvarine-docs/latest.json"
                                               : "http://downloads.tolvarine.example/latest.json";
        } else if (path == "/files/tolvarine-docs") {
            // A reply set by a test replaces the whole answer, status and length header included.
            if (package_reply_) return *package_reply_;
            r.body = package_;
        } else {
            r.status = 404;
            r.reason = "Not Found";
        }
        return r;
    }

    // Returns "" when the install succeeds. Without an expected version the installer takes
    // whatever the feed offers; "updater" is the target that the events have to carry.
    std::string install_error(std::optional<std::string> expected = std::nullopt) {
        return error_of([&] { return download_and_install(settings_, expected, emitter_, "updater", target_); });
    }
    // Looks through the server's log of the whole test, so it suits tests with a single install.
    // The table test has to skip earlier requests itself.
    bool package_requested() const {
        for (const auto& p : server_.paths())
            if (p == "/files/tolvarine-docs") return true;
        return false;
    }
    // The target is the old build and nothing else lies beside it.
    void expect_untouched() const {
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both contents on failure, up
        // to 300 kB of binary data.
        EXPECT_TRUE(test::read_file(target_) == "old build") << "the installed executable was replaced";
        std::vector<std::string> names;
        // A temporary file left behind by a refused install would appear here as a second name.
        for (const auto& e : fs::directory_iterator(target_.parent_path())) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"tolvarine-docs"});
    }

    test::TempTree tmp_;
    TestKey key_;
    std::string package_;
    fs::path target_;
    UpdaterSettings settings_;
    RecordingEmitter emitter_;
    std::mutex mu_;
    std::string feed_;
    std::optional<test::HttpReply> package_reply_;
    // Declared last, so it is created after the fields its handler reads and destroyed before
    // them.
    test::LoopbackHttp server_{[this](const std::string& p) { return answer(p); }};
};

TEST_F(UpdaterServer, CheckOffersOnlyANewerVersion) {
    Json update = check_for_update(settings_).value();
    // The feed's `pub_date` and `notes` come back as `date` and `body`, and the address and
    // signature are left out. Comparing the dumped text pins the order of the members too.
    EXPECT_EQ(update.dump(),
              R"({"version":"0.4.0","currentVersion":"0.3.8","date":"2025-03-01T10:00:00Z","body":"## Fixes\n- the updater"})");
    // The same version, an older one and a pre-release of the current one; none is newer than
    // 0.3.8, so the result is null and not an error.
    for (const char* version : {"0.3.8", "0.3.7", "0.3.8-rc.1"}) {
        set_feed(version, "");
        EXPECT_TRUE(check_for_update(settings_).value().is_null()) << version;
    }
}

TEST_F(UpdaterServer, CheckFailures) {
    settings_.feed_url = server_.base() + "/missing.json";
    EXPECT_EQ(error_of([&] { return check_for_update(settings_); }),
              "download failed: HTTP 404 Not Found for " + settings_.feed_url);
    // Plain HTTP is for loopback only; nothing is sent to such an address.
    settings_.feed_url = "http://downloads.tolvarine.example/latest.json";
    EXPECT_EQ(error_of([&] { return check_for_update(settings_); }),
              "refusing to download over an insecure address: http://downloads.tolvarine.example/latest.json");
}

TEST_F(UpdaterServer, RedirectsAreFollowedOnlyToAllowedAddresses) {
    settings_.feed_url = server_.base() + "/moved.json";
    EXPECT_EQ(check_for_update(settings_).value().at("version"), "0.4.0");
    // The rule for plain HTTP has to apply to the target of a redirect as well as to the
    // configured address, which here is an allowed one.
    settings_.feed_url = server_.base() + "/insecure.json";
    EXPECT_EQ(error_of([&] { return check_for_update(settings_); }),
              "refusing to download over an insecure address: http://downloads.tolvarine.example/latest.json");
}

TEST_F(UpdaterServer, DownloadsVerifiesAndReplacesTheExecutable) {
    EXPECT_EQ(install_error("0.4.0"), "");
    EXPECT_TRUE(test::read_file(target_) == package_) << "the package was not installed";
    // The replacement has to take over the mode of the old file; without the execute bits the
    // application would no longer start.
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0751));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target_.parent_path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"tolvarine-docs"});

    const auto ev = emitter_.events();
    // At least a start, one progress event and an end, which the checks on front() and back() also
    // depend on.
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev.front().name, "updater:started");
    EXPECT_EQ(ev.front().payload, (Json{{"total", package_.size()}}));
    EXPECT_EQ(ev.back().name, "updater:finished");
    EXPECT_TRUE(ev.back().payload.is_null());
    std::uint64_t sum = 0;
    // Skips the first and last events. Writing i + 1 < size() avoids subtracting from an unsigned
    // size. Each `chunk` is the size of one piece, not a running total as in the Node download, so
    // the sum has to equal the package size.
    for (std::size_t i = 1; i + 1 < ev.size(); ++i) {
        EXPECT_EQ(ev[i].name, "updater:progress");
        sum += ev[i].payload.at("chunk").get<std::uint64_t>();
    }
    EXPECT_EQ(sum, package_.size());
    for (const auto& e : ev) EXPECT_EQ(e.target, "updater");
}

TEST_F(UpdaterServer, UnknownLengthAndPlainSignature) {
    set_feed("0.4.0", key_.sign(package_, {.prehashed = false}));
    test::HttpReply r;
    r.body = package_;
    // Without a length header the total is unknown and has to be reported as null, not as 0.
    r.content_length = false;
    set_package(r);
    EXPECT_EQ(install_error(), "");
    EXPECT_TRUE(test::read_file(target_) == package_) << "the package was not installed";
    EXPECT_EQ(emitter_.events().front().payload, (Json{{"total", nullptr}}));
}

TEST_F(UpdaterServer, NothingUnverifiedIsInstalled) {
    const TestKey other;
    std::string not_elf = "#!/bin/sh\necho hi\n";
    struct Case {
        const char* name;
        // Spoils one thing after the loop has restored the good state, so a case need not care
        // about those before it.
        std::function<void()> arrange;
        std::string error;
        // Whether the package has to be requested at all. What the feed alone can settle, such as
        // the version, the key id and the signed file name, has to be refused before the download;
        // the content and its size can be judged only with the server's answer.
        bool downloads;
    };
    const Case cases[] = {
        {"tampered package",
         [&] {
             std::string evil = package_;
             // Flips one bit well behind the ELF start. Length and file type stay right, so the
             // signature check is the one that has to refuse.
             evil[1000] ^= 1;
             test::HttpReply r;
             r.body = evil;
             set_package(r);
         },
         "the signature does not match the package", true},
        {"another key with our key id",
         [&] { set_feed("0.4.0", other.sign(package_, {.claimed_id = key_.id})); },
         "the signature does not match the package", true},
        {"tampered trusted comment",
         [&] {
             set_feed("0.4.0", replace_line(key_.sign(package_), 2,
                                            "trusted comment: timestamp:1800000000\tfile:tolvarine-docs\tversion:0.4.0"));
         },
         "trusted comment does not verify", true},
        {"an older signed release offered as the new version",
         [&] { set_feed("0.4.0", key_.sign(package_, {.trusted_comment = "timestamp:1\tfile:tolvarine-docs\tversion:0.3.9"})); },
         "the signature is for tolvarine-docs 0.3.9, not for tolvarine-docs 0.4.0", false},
        {"a signature that names no version",
         [&] { set_feed("0.4.0", key_.sign(package_, {.trusted_comment = "timestamp:1\tfile:tolvarine-docs\thashed"})); },
         "the signature is for tolvarine-docs nothing, not for tolvarine-docs 0.4.0", false},
        {"a signature for another file",
         [&] { set_feed("0.4.0", key_.sign(package_, {.trusted_comment = "file:other-tool\tversion:0.4.0"})); },
         "the signature is for other-tool 0.4.0, not for tolvarine-docs 0.4.0", false},
        {"a package announced larger than the cap",
         [&] { settings_.max_package_bytes = 1000; },
         "update not installed: the package is larger than 1000 bytes", true},
        {"a package that grows past the cap unannounced",
         [&] {
             // No length is announced, so the cap has to be enforced while the bytes are counted;
             // a check of the header alone would let this package through.
             settings_.max_package_bytes = 1000;
             test::HttpReply r;
             r.body = package_;
             r.content_length = false;
             set_package(r);
         },
         "update not installed: the package is larger than 1000 bytes", true},
        {"key id mismatch", [&] { set_feed("0.4.0", other.sign(package_)); }, "was signed with key", false},
        {"missing signature", [&] { set_feed("0.4.0", ""); }, "the package has no signature", false},
        {"malformed signature", [&] { set_feed("0.4.0", "untrusted comment: x\nAAAA\n"); }, "malformed", false},
        {"signed file that is not an executable",
         [&] {
             // The signature is genuine for this script, so the refusal has to come from the check
             // of the file type.
             set_feed("0.4.0", key_.sign(not_elf));
             test::HttpReply r;
             r.body = not_elf;
             set_package(r);
         },
         "the package is not a Linux executable", true},
        {"truncated download",
         [&] {
             test::HttpReply r;
             r.body = package_;
             // The body stops at 100000 bytes although 300004 were announced; the download has to
             // notice this before the signature is looked at.
             r.cut_after = 100000;
             set_package(r);
         },
         "download stream: connection closed after 100000 of 300004 bytes", true},
        {"package not found",
         [&] {
             test::HttpReply r;
             r.status = 404;
             r.reason = "Not Found";
             set_package(r);
         },
         "download failed: HTTP 404 Not Found for ", true},
        {"same version", [&] { set_feed("0.3.8", key_.sign(package_)); },
         "no update to install: the feed offers 0.3.8 and this is 0.3.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case arranged. A leftover reply, cap or feed could make a later
        // case fail for the wrong reason and still match.
        package_reply_.reset();
        settings_.max_package_bytes = kMaxPackageBytes;
        set_feed("0.4.0", key_.sign(package_));
        c.arrange();
        // The server's log grows over the whole loop, so the search below starts at this case's
        // first request.
        const std::size_t before = server_.paths().size();
        const std::string err = install_error();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        expect_untouched();
        // Copied once, so that both iterators of the search belong to the same container.
        const auto paths = server_.paths();
        const bool fetched = std::find(paths.begin() + long(before), paths.end(), "/files/tolvarine-docs") != paths.end();
        EXPECT_EQ(fetched, c.downloads);
    }
}

TEST_F(UpdaterServer, FeedThatMovedOnIsNotInstalled) {
    // The caller agreed to 0.3.9 but the feed offers 0.4.0. The correct signature does not help:
    // an update other than the one agreed to is refused.
    EXPECT_EQ(install_error("0.3.9"), "the update feed now offers 0.4.0 instead of 0.3.9; check for updates again");
    EXPECT_FALSE(package_requested());
    expect_untouched();
}

TEST_F(UpdaterServer, WrongTrustedKeySettingFailsBeforeDownloading) {
    // The feed and the package signature are good here, so the key setting alone has to stop the
    // install, before a large download is spent on it.
    settings_.public_key = "not a key";
    EXPECT_EQ(install_error(), "update key is malformed: neither a key line nor a base64 key file");
    EXPECT_FALSE(package_requested());
}

TEST(Updater, ASystemInstallationIsNotReplacedButExplained) {
    test::TempTree t;
    const auto exe = t.write("bin/tolvarine-docs", "\x7f" "ELF");
    const auto other = t.write("opt/tolvarine-docs", "\x7f" "ELF");
    // Imitates the package manager's file list, one installed path per line. write() returns the
    // file, so parent_path() gives the folder that the lookup expects.
    const auto info = t.write("dpkg/tolvarine-docs.list", "/.\n/usr\n" + exe.string() + "\n").parent_path();
    const auto no_info = t.mkdir("nothing");
    ::chmod(other.c_str(), 0755);

    // Listed by the package manager: it says how to update there.
    auto reason = system_managed_reason(exe, info);
    // ASSERT is needed here, since the next line dereferences the optional.
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("sudo apt install --only-upgrade tolvarine-docs"), std::string::npos) << *reason;
    // A user's own copy updates itself.
    EXPECT_FALSE(system_managed_reason(other, info));
    // A read-only file is not replaced, even by root, who could.
    ::chmod(other.c_str(), 0555);
    // The folder without lists rules out the package manager, so this reason has to come from the
    // file's mode.
    reason = system_managed_reason(other, no_info);
    ASSERT_TRUE(reason);
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the advice open.
    EXPECT_EQ(reason->rfind("Tolvarine Docs cannot replace " + other.string() + ": it is not writable for you.", 0), 0u)
        << *reason;
}

TEST(UpdaterSettings, EnvironmentOverridesTheBuiltInValues) {
    test::EnvGuard env;
    // One variable is unset and the other empty; both have to fall back to the built-in value.
    env.set("TOLVARINE_UPDATE_FEED", std::nullopt);
    env.set("TOLVARINE_UPDATE_PUBKEY", "");
    UpdaterSettings s = updater_settings();
    EXPECT_EQ(s.feed_url, kDefaultUpdateFeed);
    EXPECT_EQ(s.public_key, kDefaultUpdatePubkey);
    EXPECT_EQ(s.current_version, TOLVARINE_VERSION);
    env.set("TOLVARINE_UPDATE_FEED", "http://127.0.0.1:9/latest.json");
    env.set("TOLVARINE_UPDATE_PUBKEY", "RWQ");
    // The environment is read on each call, so the new values show up without a restart. The short
    // key is passed on as it stands; a malformed one is reported when an update is installed.
    s = updater_settings();
    EXPECT_EQ(s.feed_url, "http://127.0.0.1:9/latest.json");
    EXPECT_EQ(s.public_key, "RWQ");
}

}  // namespace
}  // namespace docs
