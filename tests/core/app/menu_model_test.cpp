/*
 * Checks the menu as plain data, without GTK. The bar is built from a recent list and flattened
 * into indented text, so that one string comparison covers order, ids, labels and accelerators.
 * Other tests follow what happens to an item afterwards: whether it is enabled for a window label,
 * what choosing it leads to and which window receives the event. The conversions to GTK
 * accelerator form and from a URL to a host name are covered by small tables.
 */
#include "core/app/menu_model.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/provision/cli.h"

namespace docs::menu {
namespace {

// One line per item: "id|text|accelerator|enabled", submenus indented by two spaces.
void flatten(const std::vector<Item>& items, int depth, std::ostringstream& out) {
    // An item's children are written right after it and one level deeper. Items without children
    // end the recursion, since their list is empty.
    for (const Item& i : items) {
        out << std::string(depth * 2, ' ');
        switch (i.kind) {
        // This continue belongs to the for loop, not the switch: a separator has no text or
        // accelerator, so the rest of the line is skipped.
        case Item::Kind::Separator: out << "---\n"; continue;
        case Item::Kind::Standard: out << "std:" << standard_name(i.standard); break;
        case Item::Kind::Action:
        case Item::Kind::Submenu: out << i.id; break;
        }
        out << "|" << i.text << "|" << i.accelerator << (i.enabled ? "" : "|disabled") << "\n";
        flatten(i.items, depth + 1, out);
    }
}

// Items start at depth 1, which puts them two spaces in from their "[Title]" line.
std::string flatten(const MenuBar& bar) {
    std::ostringstream out;
    for (const Submenu& s : bar) {
        out << "[" << s.title << "]\n";
        flatten(s.items, 1, out);
    }
    return out.str();
}

// Gives "/work/p1" to "/work/pn", all unpinned, with numbering from 1 so that an entry's number
// equals its position in the menu.
RecentList entries(int n) {
    RecentList list;
    for (int i = 1; i <= n; ++i)
        list.push_back({"/work/p" + std::to_string(i), "p" + std::to_string(i), "2024-06-15T12:00:00.000Z", false});
    return list;
}

TEST(MenuModel, MenuBarLayoutTextsAndAccelerators) {
    // The second entry is pinned, which adds the pin sign to its text but does not move it or
    // change its accelerator: position alone gives CmdOrCtrl+2.
    RecentList recents = {{"/home/me/site", "site", "t", false}, {"/home/me/My Docs", "My Docs", "t", true}};
    EXPECT_EQ(flatten(build_menu_bar(recents, kVendorWebsite)),
              "[File]\n"
              "  menu:new-window|New Window|CmdOrCtrl+N\n"
              "  ---\n"
              "  menu:open-folder|Open Folder\u2026|CmdOrCtrl+O\n"
              "  menu:open-folder-new-window|Open Folder in New Window\u2026|CmdOrCtrl+Shift+O\n"
              "  menu:open-cloud|Open from Cloud\u2026|\n"
              "  ---\n"
              "  file.open_recent|Open Recent|\n"
              "    menu:recent:/home/me/site|site|CmdOrCtrl+1\n"
              "    menu:recent:/home/me/My Docs|\U0001F4CC My Docs|CmdOrCtrl+2\n"
              "    ---\n"
              "    menu:recent-clear|Clear Recents|\n"
              "  ---\n"
              "  std:close-window|Close Window|CmdOrCtrl+W\n"
              "[Edit]\n"
              "  std:undo|Undo|CmdOrCtrl+Z\n"
              "  std:redo|Redo|CmdOrCtrl+Shift+Z\n"
              "  ---\n"
              "  std:cut|Cut|CmdOrCtrl+X\n"
              "  std:copy|Copy|CmdOrCtrl+C\n"
              "  std:paste|Paste|CmdOrCtrl+V\n"
              "  std:select-all|Select All|CmdOrCtrl+A\n"
              "[View]\n"
              "  menu:toggle-edit|Toggle Edit Mode|CmdOrCtrl+E\n"
              "  menu:toggle-sidebar|Toggle Sidebar|CmdOrCtrl+B\n"
              "  menu:toggle-toc|Toggle On-this-Page|CmdOrCtrl+J\n"
              "  ---\n"
              "  menu:toggle-theme|Toggle Theme|CmdOrCtrl+Shift+L\n"
              "  ---\n"
              "  std:full-screen|Full Screen|F11\n"
              "[Project]\n"
              "  menu:save|Save|CmdOrCtrl+S\n"
              "  menu:publish|Publish\u2026|CmdOrCtrl+Shift+P\n"
              "  menu:sync|Sync|\n"
              "  ---\n"
              "  menu:reveal-in-finder|Show Docs in Files|\n"
              "[Window]\n"
              "  std:minimize|Minimize|\n"
              "  std:maximize|Maximize|\n"
              "  ---\n"
              "  std:close-window|Close|CmdOrCtrl+W\n"
              "[Help]\n"
              "  menu:help|Tolvarine Docs Help|\n"
              "  menu:visit-website|Visit tolvarine.example|\n"
              "  menu:report-issue|Report Issue|\n"
              "  ---\n"
              "  menu:check-updates|Check for Updates\u2026|\n");
}

TEST(MenuModel, OpenRecentKeepsListOrderAndCapsAtTwenty) {
    RecentList list = entries(25);
    // Index 21 is the 22nd entry, outside the twenty shown, while index 4 is p5 and appears with
    // its pin sign.
    list[21].pinned = true;  // past the cap: not shown even though pinned
    list[4].pinned = true;
    Item sub = open_recent_submenu(list);
    EXPECT_EQ(sub.id, kOpenRecentId);
    // Twenty entries, one separator and the clear item make 22.
    ASSERT_EQ(sub.items.size(), 22u);
    for (int i = 0; i < 20; ++i) {
        const Item& it = sub.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(it.kind, Item::Kind::Action);
        EXPECT_EQ(it.id, "menu:recent:/work/p" + std::to_string(i + 1));
        EXPECT_EQ(it.text, (i == 4 ? "\U0001F4CC p" : "p") + std::to_string(i + 1));
        // Only the digits 1 to 9 serve as accelerators: index 8 gets CmdOrCtrl+9, and from index 9
        // on the text is empty.
        EXPECT_EQ(it.accelerator, i < 9 ? "CmdOrCtrl+" + std::to_string(i + 1) : "");
        EXPECT_TRUE(it.enabled);
    }
    EXPECT_EQ(sub.items[20].kind, Item::Kind::Separator);
    EXPECT_EQ(sub.items[21].id, kRecentClearId);
    EXPECT_EQ(sub.items[21].text, "Clear Recents");
}

TEST(MenuModel, EmptyRecentListIsOneDisabledItem) {
    std::ostringstream out;
    // With nothing to list there is also no separator and no clear item, only the disabled
    // placeholder.
    flatten({open_recent_submenu({})}, 0, out);
    EXPECT_EQ(out.str(),
              "file.open_recent|Open Recent|\n"
              "  menu:recent-empty|(no recent projects)||disabled\n");
}

TEST(MenuModel, ProjectOnlyItemsAreTheSevenThatNeedAProjectWindow) {
    // Each project-only id is an item of the bar, and nothing else is.
    std::vector<std::string> found;
    // Walks the items directly under each menu and not those inside Open Recent. The ids are
    // collected in bar order, so the comparison below depends on that order as well.
    for (const Submenu& s : build_menu_bar(entries(3), kVendorWebsite))
        for (const Item& i : s.items)
            if (is_project_only(i.id)) found.push_back(i.id);
    EXPECT_EQ(found, (std::vector<std::string>{"menu:toggle-edit", "menu:toggle-sidebar", "menu:toggle-toc",
                                               "menu:save", "menu:publish", "menu:sync", "menu:reveal-in-finder"}));
    // Seven ids were found in the bar. The same size here means that the set holds no further id
    // that the bar lacks.
    EXPECT_EQ(project_only_ids().size(), 7u);
    EXPECT_FALSE(is_project_only("menu:toggle-theme"));
    // This is the id of a recent entry whose path happens to be "menu:save". The whole id has to
    // match, not its ending.
    EXPECT_FALSE(is_project_only("menu:recent:menu:save"));

    struct Case {
        const char* label;
        bool enabled;
    } cases[] = {{"project-6952c8e6", true}, {"project-", true},      {"picker", false},
                 {"updater", false},         {"automation-1", false}, {"projects", false},
                 {"", false},                {"Project-6952c8e6", false}};
    // The label must begin with exactly "project-". That alone is enough, while "projects" lacks
    // the hyphen and "Project-6952c8e6" differs in case.
    for (const auto& c : cases) EXPECT_EQ(project_items_enabled(c.label), c.enabled) << c.label;
}

TEST(MenuModel, ChoosingAnItemDecidesWhereItGoes) {
    using K = Decision::Kind;
    // The second colon decides: "menu:recent:" introduces a path, even an empty one, while
    // "menu:recent-clear" and "menu:recent-empty" are ordinary ids. Ids without a rule of their
    // own go to the focused window.
    struct Case {
        const char* id;
        Decision expected;
    } cases[] = {
        {"menu:new-window", {K::OpenPicker, "menu:new-window"}},
        {"menu:recent-clear", {K::EmitToAll, "menu:recent-clear"}},
        {"menu:recent:/home/me/site", {K::OpenRecent, "/home/me/site"}},
        // The rest of the id is the path, whatever it holds.
        {"menu:recent:/tmp/R&D docs #2/menu:recent:x", {K::OpenRecent, "/tmp/R&D docs #2/menu:recent:x"}},
        {"menu:recent:", {K::OpenRecent, ""}},
        {"menu:recent-empty", {K::EmitToFocused, "menu:recent-empty"}},
        {"menu:publish", {K::EmitToFocused, "menu:publish"}},
        {"menu:open-cloud", {K::EmitToFocused, "menu:open-cloud"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decide(c.id), c.expected) << c.id;

    using L = std::vector<std::string>;
    // The focused window comes first, then the first label in the list, and with no windows there
    // is no target.
    EXPECT_EQ(event_target("project-1", L{"picker", "project-1"}), "project-1");
    EXPECT_EQ(event_target(std::nullopt, L{"picker", "project-1"}), "picker");
    EXPECT_EQ(event_target(std::nullopt, L{}), std::nullopt);
}

TEST(MenuModel, AcceleratorsInGtkForm) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"CmdOrCtrl+N", "<Primary>n"},       {"CmdOrCtrl+Shift+O", "<Primary><Shift>o"},
        {"CmdOrCtrl+1", "<Primary>1"},       {"F11", "F11"},
        {"Alt+F4", "<Alt>F4"},               {"CmdOrCtrl++", "<Primary>plus"},
        {"", ""},
    };
    // Letters become lower case even with Shift, because Shift is written as a modifier of its
    // own. In "CmdOrCtrl++" the last plus is the key itself and is spelled "plus", while function
    // keys stay as they are.
    for (const auto& c : cases) EXPECT_EQ(gtk_accelerator(c.in), c.out) << c.in;
}

TEST(MenuModel, HostNameOfTheWebSite) {
    struct Case {
        const char* url;
        const char* host;
    } cases[] = {
        {"https://tolvarine.example", "tolvarine.example"},
        {"https://www.tolvarine.example/docs?x=1", "www.tolvarine.example"},
        {"http://user@tolvarine.example:8443/", "tolvarine.example"},
        {"tolvarine.example", "tolvarine.example"},
    };
    for (const auto& c : cases) EXPECT_EQ(host_name(c.url), c.host) << c.url;
}

}  // namespace
}  // namespace docs::menu
