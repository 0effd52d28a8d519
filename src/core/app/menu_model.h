#pragma once
// The native application menu without any toolkit: its layout, ids, texts and
// accelerators, the "Open Recent" submenu built from the recent list, which items
// need a project window, and what choosing an item does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/recent.h"

namespace docs::menu {

inline constexpr std::string_view kOpenRecentId = "file.open_recent";
inline constexpr std::string_view kRecentPrefix = "menu:recent:";
inline constexpr std::string_view kRecentClearId = "menu:recent-clear";
inline constexpr std::string_view kRecentEmptyId = "menu:recent-empty";
inline constexpr std::size_t kRecentMenuLimit = 20;

// Items the toolkit and the web view carry out themselves; they send no event.
enum class Standard { None, Undo, Redo, Cut, Copy, Paste, SelectAll, FullScreen, Minimize, Maximize, CloseWindow };

struct Item {
    enum class Kind { Action, Standard, Separator, Submenu };
    Kind kind = Kind::Action;
    std::string id;           // "menu:…" for actions, kOpenRecentId for that submenu, empty otherwise
    std::string text;         // as shown; standard items carry the label we give them
    std::string accelerator;  // "CmdOrCtrl+Shift+O" form, empty for none
    bool enabled = true;
    Standard standard = Standard::None;
    std::vector<Item> items;  // a submenu's items
};

struct Submenu {
    std::string title;
    std::vector<Item> items;
};

using MenuBar = std::vector<Submenu>;

// The whole menu bar, top to bottom. `website` is the vendor's web address; its host
// name goes into "Visit {host}".
MenuBar build_menu_bar(const RecentList& recents, std::string_view website);

// The "Open Recent" submenu item (id kOpenRecentId) for the list, in list order.
Item open_recent_submenu(const RecentList& recents);

// "https://tolvarine.example/x" -> "tolvarine.example".
std::string host_name(std::string_view url);

// A short name for a standard item ("undo", "select-all", "close-window"), empty for None.
std::string_view standard_name(Standard s);

// The seven items that only make sense while a project window has the focus.
const std::vector<std::string_view>& project_only_ids();
bool is_project_only(std::string_view id);
// Whether those items are enabled while the window `label` has the focus.
bool project_items_enabled(std::string_view label);

// "CmdOrCtrl+Shift+O" -> "<Primary><Shift>o", "F11" -> "F11"; empty for empty.
std::string gtk_accelerator(std::string_view accelerator);

// What choosing the item `id` does.
struct Decision {
    enum class Kind { OpenPicker, EmitToAll, OpenRecent, EmitToFocused };
    Kind kind;
    std::string value;  // the event name, or the project path for OpenRecent

    bool operator==(const Decision&) const = default;
};
Decision decide(std::string_view id);

// The names of the events the menu can send ("menu:…"), each once, in menu order.
std::vector<std::string> event_ids();

// The window an item's event goes to: the focused one, else the first open one, else none.
std::optional<std::string> event_target(const std::optional<std::string>& focused,
                                        const std::vector<std::string>& open_labels);

}  // namespace docs::menu
