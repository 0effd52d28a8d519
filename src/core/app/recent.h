#pragma once
// The recent-projects list: one JSON file in the home folder, capped in length,
// plus the registration of opened folders in the desktop's recently-used list.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"

namespace docs {

class Dispatcher;
class Emitter;

struct RecentEntry {
    std::string path;  // identity of the entry, compared as exact text
    std::string display_name;
    std::string last_opened_at;  // opaque: stored and returned as the UI sent it
    bool pinned = false;

    bool operator==(const RecentEntry&) const = default;
};

using RecentList = std::vector<RecentEntry>;

// Unpinned entries beyond this many are dropped; pinned ones never are.
inline constexpr std::size_t kRecentCap = 20;

Json to_json(const RecentEntry& e);
Json to_json(const RecentList& list);

// Decodes an object (or a 3- or 4-value array) into an entry. Fails with the reason it
// does not decode: "missing field `path`", "invalid type: {what}, expected {what}",
// "invalid length {n}, expected {what}".
Result<RecentEntry> decode_recent_entry(const Json& value);

// Decodes the store file's text. Nesting is bounded and repeated fields are detected, so
// hostile text fails with a reason instead of exhausting the stack: an entry's reason,
// "duplicate field `{name}`", "recursion limit exceeded", "store file too large",
// "invalid type: {what}, expected a sequence" or the JSON parser's message.
Result<RecentList> parse_recent_list(std::string_view text);

// The store file's text: two-space indentation, no line feed at the end.
std::string format_recent_list(const RecentList& list);

// Where the store and the recently-used file live. `home` nullopt: no home folder
// (saving fails); `data_home` nullopt: the desktop registration is skipped.
struct RecentLocations {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> data_home;

    // From HOME and XDG_DATA_HOME. A relative XDG_DATA_HOME is ignored like an unset one.
    static RecentLocations from_environment();
};

class RecentStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit RecentStore(RecentLocations where, Clock clock = std::chrono::system_clock::now);

    // {home}/.tolvarine/docs-app/recent.json; creates its folder (failure ignored).
    std::optional<std::filesystem::path> store_file() const;
    std::optional<std::filesystem::path> recently_used_file() const;

    // Never fails: anything unreadable or undecodable is the empty list.
    RecentList load() const;
    // The changed list. These fail with "no home dir" or the OS error text of the save;
    // the file then keeps its old content.
    Result<RecentList> push(RecentEntry entry) const;
    Result<RecentList> remove(const std::string& path) const;
    Result<RecentList> set_pinned(const std::string& path, bool pinned) const;

private:
    Status save(const RecentList& list) const;

    RecentLocations where_;
    Clock clock_;
};

// The list operation of a push, without load and save: move to front, keep the pin, cap.
RecentList pushed(RecentList list, RecentEntry entry);

void register_recent_commands(Dispatcher& d, Emitter& emitter);

}  // namespace docs
