/*
 * Keeps the recent-projects list in a JSON file and offers it as four dispatcher commands. Reading
 * goes from read_store through parse_recent_list to decode_recent_entry; writing goes through
 * format_recent_list to an atomic file replacement. A RecentStore holds just locations and a
 * clock, no list: push, remove and set_pinned load the file again, edit the copy in memory and
 * save the whole of it. That cycle takes no lock of its own, so the commands rely on sharing one
 * queued lane.
 */
#include "core/app/recent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "core/base/atomic_file.h"
#include "core/base/events.h"
#include "core/ipc/dispatch.h"
#include "core/base/paths.h"
#include "core/app/bookmarks.h"

namespace docs {

namespace fs = std::filesystem;

namespace {

// The position in this array is the field number that field_index, set_field and the `seen` flags
// share, and also the place of the value in an entry's array form. `pinned` has to stay last,
// because the checks for required fields cover numbers 0 to 2 only.
constexpr std::array<const char*, 4> kFields = {"path", "display_name", "last_opened_at", "pinned"};
constexpr const char* kStruct = "struct RecentEntry";

// Twenty entries take a few kilobytes; a store file far beyond that is not ours.
constexpr std::size_t kMaxStoreBytes = 16u << 20;
// Deeper than anything the store holds, shallow enough for any stack.
constexpr std::size_t kMaxDepth = 128;

int field_index(const std::string& key) {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (key == kFields[i]) return static_cast<int>(i);
    return -1;
}

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        // The default dump throws on invalid UTF-8; replacing the bad bytes lets the error message
        // be built anyway.
        case Json::value_t::string: return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

Error invalid_type(const Json& v, const char* expected) {
    return fail("invalid type: " + describe(v) + ", expected " + expected);
}

Error invalid_length(std::size_t n, const char* expected) {
    return fail("invalid length " + std::to_string(n) + ", expected " + expected);
}

// Stores field `index` of `e` from `v`. Fails with why `v` does not fit it.
Status set_field(RecentEntry& e, int index, const Json& v) {
    if (index == 3) {
        if (!v.is_boolean()) return invalid_type(v, "a boolean");
        e.pinned = v.get<bool>();
        return {};
    }
    if (!v.is_string()) return invalid_type(v, "a string");
    std::string& target = index == 0 ? e.path : index == 1 ? e.display_name : e.last_opened_at;
    target = v.get<std::string>();
    return {};
}

// The file's text, nullopt when it is missing, not a regular file, unreadable or oversized.
std::optional<std::string> read_store(const fs::path& file) {
    // O_NONBLOCK: a FIFO planted in place of the file must not hang the open.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxStoreBytes) {
        std::string text;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // The limit is tested again because the file can grow after fstat. A negative n is
            // caught first, as its cast to an unsigned type would give a huge number.
            if (n < 0 || text.size() + static_cast<std::size_t>(n) > kMaxStoreBytes) {
                text.clear();
                n = -1;
            }
            if (n <= 0) {
                // Only the end of the file hands the text over; -1 from either case above leaves
                // `out` empty. An empty regular file thus gives an empty string, not nullopt.
                if (n == 0) out = std::move(text);
                break;
            }
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

Json to_json(const RecentEntry& e) {
    Json j = Json::object();
    j["path"] = e.path;
    j["display_name"] = e.display_name;
    j["last_opened_at"] = e.last_opened_at;
    j["pinned"] = e.pinned;
    return j;
}

Json to_json(const RecentList& list) {
    Json j = Json::array();
    for (const auto& e : list) j.push_back(to_json(e));
    return j;
}

Result<RecentEntry> decode_recent_entry(const Json& v) {
    RecentEntry e;
    if (v.is_object()) {
        std::array<bool, 4> seen{};
        for (const auto& [key, value] : v.items()) {
            int index = field_index(key);
            if (index < 0) continue;  // unknown keys are ignored
            TRY(set_field(e, index, value));
            seen[static_cast<std::size_t>(index)] = true;
        }
        // `pinned` is not checked, so leaving it out keeps the default false. An object with just
        // `path` and `display_name` passes i = 0 and 1 and fails at 2 with "missing field
        // `last_opened_at`".
        for (std::size_t i = 0; i < 3; ++i)
            if (!seen[i]) return fail(std::string("missing field `") + kFields[i] + "`");
        return e;
    }
    if (v.is_array()) {
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < 4; ++i) {
            if (i >= n) {
                if (i < 3) return invalid_length(i, "struct RecentEntry with 4 elements");
                break;  // `pinned` may be left out
            }
            TRY(set_field(e, static_cast<int>(i), v[i]));
        }
        // Tested after the first four values are decoded: five values with a number in first place
        // fail for the type, not for the length.
        if (n > 4) return invalid_length(n, "fewer elements in array");
        return e;
    }
    return invalid_type(v, kStruct);
}

Result<RecentList> parse_recent_list(std::string_view text) {
    if (text.size() > kMaxStoreBytes) return fail("store file too large");
    // Repeated keys have to be noted while parsing, since the finished object holds one value per
    // key and no longer shows them.
    ParsedJson parsed = TRY(parse_json_noting_repeats(text, kMaxDepth));
    if (!parsed.value.is_array()) return invalid_type(parsed.value, "a sequence");
    // Entries are the objects directly inside the list; other keys may repeat unnoticed.
    for (const auto& r : parsed.repeated)
        if (r.at.size() == 1 && field_index(r.key) >= 0) return fail("duplicate field `" + r.key + "`");
    RecentList list;
    // One entry that does not decode fails the whole list; load then returns the empty list
    // instead of the entries before it.
    for (const auto& item : parsed.value) list.push_back(TRY(decode_recent_entry(item)));
    return list;
}

std::string format_recent_list(const RecentList& list) {
    return to_json(list).dump(2, ' ', false, Json::error_handler_t::replace);
}

RecentLocations RecentLocations::from_environment() {
    RecentLocations where;
    where.home = home_dir();
    // With home /home/u, a value of /data gives /data, while `data` or no value gives
    // /home/u/.local/share. With neither an absolute value nor a home, data_home stays empty.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base-directory rules make relative values invalid; treat them as unset.
    if (xdg != nullptr && *xdg == '/')
        where.data_home = fs::path(xdg);
    else if (where.home)
        where.data_home = *where.home / ".local" / "share";
    return where;
}

RecentStore::RecentStore(RecentLocations where, Clock clock) : where_(std::move(where)), clock_(std::move(clock)) {}

std::optional<fs::path> RecentStore::store_file() const {
    if (!where_.home) return std::nullopt;
    fs::path dir = *where_.home / ".tolvarine" / "docs-app";
    std::error_code ec;
    // The error_code overload reports OS errors without throwing, and a folder that is missing
    // afterwards surfaces as the failed write in save.
    fs::create_directories(dir, ec);
    return dir / "recent.json";
}

std::optional<fs::path> RecentStore::recently_used_file() const {
    if (!where_.data_home) return std::nullopt;
    return *where_.data_home / "recently-used.xbel";
}

RecentList RecentStore::load() const {
    auto file = store_file();
    if (!file) return {};
    auto text = read_store(*file);
    if (!text) return {};
    auto parsed = parse_recent_list(*text);
    if (!parsed) return {};
    return std::move(parsed).value();
}

Status RecentStore::save(const RecentList& list) const {
    auto file = store_file();
    if (!file) return fail("no home dir");
    return write_file_atomically(*file, format_recent_list(list));
}

RecentList pushed(RecentList list, RecentEntry entry) {
    // `same` reads entry.path through a reference, so `entry` may be moved from only after the
    // last use of `same`.
    auto same = [&](const RecentEntry& e) { return e.path == entry.path; };
    auto first = std::find_if(list.begin(), list.end(), same);
    // Opening a pinned project again keeps it pinned.
    entry.pinned = entry.pinned || (first != list.end() && first->pinned);
    // Must follow the pin lookup, because erasing invalidates `first`. It removes every entry with
    // this path, so duplicates read from the file collapse into the one inserted next.
    std::erase_if(list, same);
    list.insert(list.begin(), std::move(entry));
    if (list.size() <= kRecentCap) return list;

    const auto pinned = static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const RecentEntry& e) {
        return e.pinned;
    }));
    // With 21 entries, 3 of them pinned, 17 places remain for 18 unpinned ones and the last of
    // those is dropped. From 20 pinned on, the result is 0 rather than a wrapped-around
    // subtraction, and an unpinned entry just pushed is dropped too.
    std::size_t unpinned_left = pinned >= kRecentCap ? 0 : kRecentCap - pinned;
    RecentList kept;
    // Walking from the front keeps the order and gives the places to the entries pushed most
    // recently.
    for (auto& e : list) {
        if (e.pinned) {
            kept.push_back(std::move(e));
        } else if (unpinned_left > 0) {
            --unpinned_left;
            kept.push_back(std::move(e));
        }
    }
    return kept;
}

Result<RecentList> RecentStore::push(RecentEntry entry) const {
    RecentList list = load();
    // The desktop's list is a courtesy: its failures never fail the push.
    if (auto xbel = recently_used_file()) (void)register_recent_folder(*xbel, entry.path, clock_());
    list = pushed(std::move(list), std::move(entry));
    TRY(save(list));
    return list;
}

Result<RecentList> RecentStore::remove(const std::string& path) const {
    RecentList list = load();
    // A path that is not in the list is no error: the unchanged list is saved and returned, and
    // the command still announces it.
    std::erase_if(list, [&](const RecentEntry& e) { return e.path == path; });
    TRY(save(list));
    return list;
}

Result<RecentList> RecentStore::set_pinned(const std::string& path, bool pinned) const {
    RecentList list = load();
    // Neither order nor length changes here. After unpinning, the list can hold more than 20
    // entries until the next push applies the cap.
    for (auto& e : list)
        if (e.path == path) e.pinned = pinned;
    TRY(save(list));
    return list;
}

// `changed` keeps a reference to the emitter, and the handlers hold copies of `changed`, so the
// emitter must outlive the handlers.
void register_recent_commands(Dispatcher& d, Emitter& emitter) {
    d.declare_type("RecentEntry", "{ path: string; display_name: string; last_opened_at: string; pinned: boolean }");
    d.declare_event("recents-changed", "null", true);

    // Locations are read per call: HOME and XDG_DATA_HOME decide where the list lives.
    auto store = [] { return RecentStore(RecentLocations::from_environment()); };
    // Only a change that was saved is announced.
    auto changed = [&emitter](Result<RecentList> list) -> Result<Json> {
        if (!list) return std::move(list).error();
        emitter.emit("recents-changed", nullptr);
        return to_json(*list);
    };
    // One lane: a push and the list that follows it keep their order, off the UI thread
    // (the desktop's bookmark file may be large).
    auto spec = [](const char* name) { return CommandSpec{name, Exec::Queued, "RecentEntry[]", Access::Any, "recent"}; };

    d.add(spec("list_recent"), [store] { return to_json(store().load()); });
    d.add(spec("push_recent"), params(Arg<Json>{"entry", "RecentEntry"}),
          [store, changed](const Json& entry) -> Result<Json> {
              auto decoded = decode_recent_entry(entry);
              if (!decoded) return fail("invalid args `entry` for command `push_recent`: " + decoded.error().message);
              return changed(store().push(std::move(decoded).value()));
          });
    d.add(spec("remove_recent"), params(Arg<std::string>{"path"}),
          [store, changed](const std::string& path) { return changed(store().remove(path)); });
    d.add(spec("set_pinned"), params(Arg<std::string>{"path"}, Arg<bool>{"pinned"}),
          [store, changed](const std::string& path, bool pinned) { return changed(store().set_pinned(path, pinned)); });
}

}  // namespace docs
