/*
 * Describes the menu bar as plain data and decides what a chosen item leads to. build_menu_bar
 * assembles the menus from small item builders and the recent list. The id of an action is the
 * link to the rest: decide turns it into a picker, a project to open or an event, and event_target
 * picks the window for an event. event_ids derives its list by walking a built menu through the
 * same decide, so the two stay in step. The ids in project_only_ids are a separate list and must
 * be kept equal to those in the layout.
 */
#include "core/app/menu_model.h"

#include <algorithm>
#include <cctype>

namespace docs::menu {

namespace {

Item action(std::string id, std::string text, std::string accelerator = {}) {
    Item i;
    i.kind = Item::Kind::Action;
    i.id = std::move(id);
    i.text = std::move(text);
    i.accelerator = std::move(accelerator);
    return i;
}

Item standard(Standard s, std::string text, std::string accelerator = {}) {
    Item i;
    i.kind = Item::Kind::Standard;
    i.standard = s;
    i.text = std::move(text);
    i.accelerator = std::move(accelerator);
    return i;
}

Item separator() {
    Item i;
    i.kind = Item::Kind::Separator;
    return i;
}

}  // namespace

std::string host_name(std::string_view url) {
    std::string_view rest = url;
    if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    // The path, query and fragment go before the search for an at sign, so one inside them is not
    // taken for the end of user details: docs.example:8080/a@b is first cut to docs.example:8080
    // and then to docs.example.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (auto colon = rest.find(':'); colon != std::string_view::npos) rest = rest.substr(0, colon);
    return std::string(rest);
}

Item open_recent_submenu(const RecentList& recents) {
    Item sub;
    sub.kind = Item::Kind::Submenu;
    sub.id = std::string(kOpenRecentId);
    sub.text = "Open Recent";
    // An empty list gives one disabled line and no clear item, so the submenu is never empty.
    if (recents.empty()) {
        Item empty = action(std::string(kRecentEmptyId), "(no recent projects)");
        empty.enabled = false;
        sub.items.push_back(std::move(empty));
        return sub;
    }
    std::size_t n = std::min(recents.size(), kRecentMenuLimit);
    for (std::size_t i = 0; i < n; ++i) {
        const RecentEntry& e = recents[i];
        std::string text = e.pinned ? "\U0001F4CC " + e.display_name : e.display_name;
        // The first nine entries get a digit: index 0 has CmdOrCtrl+1 and index 8 has CmdOrCtrl+9.
        // Later ones have no accelerator, as a tenth entry would need two digits.
        std::string accel = i < 9 ? "CmdOrCtrl+" + std::to_string(i + 1) : std::string();
        // The path travels inside the id, and decide cuts the prefix off again to get it back. A
        // change to this form has to be made in both places.
        sub.items.push_back(action(std::string(kRecentPrefix) + e.path, std::move(text), std::move(accel)));
    }
    sub.items.push_back(separator());
    sub.items.push_back(action(std::string(kRecentClearId), "Clear Recents"));
    return sub;
}

MenuBar build_menu_bar(const RecentList& recents, std::string_view website) {
    MenuBar bar;
    bar.push_back({"File",
                   {
                       action("menu:new-window", "New Window", "CmdOrCtrl+N"),
                       separator(),
                       action("menu:open-folder", "Open Folder\u2026", "CmdOrCtrl+O"),
                       action("menu:open-folder-new-window", "Open Folder in New Window\u2026", "CmdOrCtrl+Shift+O"),
                       action("menu:open-cloud", "Open from Cloud\u2026"),
                       separator(),
                       open_recent_submenu(recents),
                       separator(),
                       standard(Standard::CloseWindow, "Close Window", "CmdOrCtrl+W"),
                   }});
    bar.push_back({"Edit",
                   {
                       standard(Standard::Undo, "Undo", "CmdOrCtrl+Z"),
                       standard(Standard::Redo, "Redo", "CmdOrCtrl+Shift+Z"),
                       separator(),
                       standard(Standard::Cut, "Cut", "CmdOrCtrl+X"),
                       standard(Standard::Copy, "Copy", "CmdOrCtrl+C"),
                       standard(Standard::Paste, "Paste", "CmdOrCtrl+V"),
                       standard(Standard::SelectAll, "Select All", "CmdOrCtrl+A"),
                   }});
    bar.push_back({"View",
                   {
                       action("menu:toggle-edit", "Toggle Edit Mode", "CmdOrCtrl+E"),
                       action("menu:toggle-sidebar", "Toggle Sidebar", "CmdOrCtrl+B"),
                       action("menu:toggle-toc", "Toggle On-this-Page", "CmdOrCtrl+J"),
                       separator(),
                       action("menu:toggle-theme", "Toggle Theme", "CmdOrCtrl+Shift+L"),
                       separator(),
                       standard(Standard::FullScreen, "Full Screen", "F11"),
                   }});
    bar.push_back({"Project",
                   {
                       action("menu:save", "Save", "CmdOrCtrl+S"),
                       action("menu:publish", "Publish\u2026", "CmdOrCtrl+Shift+P"),
                       action("menu:sync", "Sync"),
                       separator(),
                       action("menu:reveal-in-finder", "Show Docs in Files"),
                   }});
    bar.push_back({"Window",
                   {
                       standard(Standard::Minimize, "Minimize"),
                       standard(Standard::Maximize, "Maximize"),
                       separator(),
                       standard(Standard::CloseWindow, "Close", "CmdOrCtrl+W"),
                   }});
    bar.push_back({"Help",
                   {
                       action("menu:help", "Tolvarine Docs Help"),
                       action("menu:visit-website", "Visit " + host_name(website)),
                       action("menu:report-issue", "Report Issue"),
                       separator(),
                       action("menu:check-updates", "Check for Updates\u2026"),
                   }});
    return bar;
}

std::string_view standard_name(Standard s) {
    switch (s) {
    case Standard::None: return "";
    case Standard::Undo: return "undo";
    case Standard::Redo: return "redo";
    case Standard::Cut: return "cut";
    case Standard::Copy: return "copy";
    case Standard::Paste: return "paste";
    case Standard::SelectAll: return "select-all";
    case Standard::FullScreen: return "full-screen";
    case Standard::Minimize: return "minimize";
    case Standard::Maximize: return "maximize";
    case Standard::CloseWindow: return "close-window";
    }
    return "";
}

const std::vector<std::string_view>& project_only_ids() {
    // Built once on the first call; the views point at string literals, so they and the returned
    // reference stay valid for the whole run. An id that matches no menu item raises no error.
    static const std::vector<std::string_view> ids = {
        "menu:save",          "menu:publish",       "menu:sync",       "menu:reveal-in-finder",
        "menu:toggle-edit",   "menu:toggle-sidebar", "menu:toggle-toc",
    };
    return ids;
}

bool is_project_only(std::string_view id) {
    const auto& ids = project_only_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The dash is part of the prefix, so a window labelled just project does not count.
bool project_items_enabled(std::string_view label) { return label.starts_with("project-"); }

std::string gtk_accelerator(std::string_view accelerator) {
    if (accelerator.empty()) return {};
    // The key is after the last "+", unless the key is "+" itself ("CmdOrCtrl++").
    std::size_t split = accelerator.ends_with("++") ? accelerator.size() - 2 : accelerator.rfind('+');
    // For CmdOrCtrl++, 11 characters long, the split is at 9: the key is the final plus and the
    // modifiers are CmdOrCtrl. F11 has no plus, so all of it is the key.
    std::string_view key = split == std::string_view::npos ? accelerator : accelerator.substr(split + 1);
    std::string_view mods = split == std::string_view::npos ? std::string_view() : accelerator.substr(0, split);
    std::string out;
    while (!mods.empty()) {
        auto plus = mods.find('+');
        std::string_view m = mods.substr(0, plus);
        mods = plus == std::string_view::npos ? std::string_view() : mods.substr(plus + 1);
        if (m == "CmdOrCtrl" || m == "CommandOrControl" || m == "Ctrl" || m == "Control") out += "<Primary>";
        else if (m == "Shift") out += "<Shift>";
        else if (m == "Alt" || m == "Option") out += "<Alt>";
        else if (m == "Super" || m == "Meta") out += "<Super>";
        else out += "<" + std::string(m) + ">";
    }
    // A plus sign is written by its key name, plus. A single letter is lowercased, since Shift is
    // given as a modifier of its own; longer names such as F11 keep their case.
    if (key == "+") out += "plus";
    else if (key.size() == 1) out += char(std::tolower(static_cast<unsigned char>(key[0])));
    else out += key;
    return out;
}

Decision decide(std::string_view id) {
    if (id == "menu:new-window") return {Decision::Kind::OpenPicker, std::string(id)};
    if (id == kRecentClearId) return {Decision::Kind::EmitToAll, std::string(id)};
    // The id menu:recent:/srv/a opens /srv/a. The clear id has a dash where the prefix has its
    // last colon, so it cannot match here.
    if (id.starts_with(kRecentPrefix)) return {Decision::Kind::OpenRecent, std::string(id.substr(kRecentPrefix.size()))};
    // Any id not named above, even an unknown one, ends up as an event for the focused window.
    return {Decision::Kind::EmitToFocused, std::string(id)};
}

std::optional<std::string> event_target(const std::optional<std::string>& focused,
                                        const std::vector<std::string>& open_labels) {
    if (focused) return focused;
    if (!open_labels.empty()) return open_labels.front();
    return std::nullopt;
}

std::vector<std::string> event_ids() {
    std::vector<std::string> out;
    // A lambda cannot call itself by name, so it gets itself as an argument. The written return
    // type is needed because the body calls it before a type could be deduced.
    auto walk = [&out](auto& self, const std::vector<Item>& items) -> void {
        for (const auto& item : items) {
            // Nested items are visited before the kind test, as a submenu is not an action and
            // would be skipped with its content.
            self(self, item.items);
            if (item.kind != Item::Kind::Action || !item.enabled) continue;
            auto kind = decide(item.id).kind;
            // Leaves out the items that open something directly: the picker and the sample
            // project, whose id is menu:recent:/.
            if (kind != Decision::Kind::EmitToAll && kind != Decision::Kind::EmitToFocused) continue;
            if (std::find(out.begin(), out.end(), decide(item.id).value) == out.end()) out.push_back(decide(item.id).value);
        }
    };
    // One recent project, so that the Open Recent submenu shows its "clear" item.
    RecentEntry sample;
    sample.path = "/";
    for (const auto& sub : build_menu_bar({sample}, "")) walk(walk, sub.items);
    return out;
}

}  // namespace docs::menu
