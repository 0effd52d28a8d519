/*
 * Turns the menu model of docs::menu into a GMenu bar for the GtkApplication and carries out what
 * its items ask for. Building an item also sets up its GAction and collects its accelerator, which
 * is registered in a separate step. An activated item arrives in on_activate, which sends
 * application items and recent projects to handle and standard items to run_standard. Ids stored
 * as menu attributes let Open Recent be replaced in place and let tests read and activate the live
 * menu. install has to run before the other operations, since it creates the bar they work on.
 */
#include "shell/menu.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/provision/cli.h"
#include "core/base/errors.h"
#include "core/app/menu_model.h"
#include "core/app/recent.h"
#include "shell/app.h"

namespace shell {

namespace {

namespace menu = docs::menu;
using docs::Json;

// Our own attributes on GMenu items: the item's id, or the standard item it is.
constexpr const char* kIdAttr = "tolvarine-id";
// The same string is used in two places: as a menu attribute it holds the item's name, as data on
// the GAction it holds the enum's number.
constexpr const char* kStandardAttr = "tolvarine-standard";
// One action for all recent projects, with the path as its target.
constexpr const char* kRecentAction = "menu-recent";

// GTK reads "_" in menu labels as a mnemonic marker; a project called my_docs must stay so.
std::string escape_label(const std::string& text) {
    // "my_docs" becomes "my__docs", which GTK draws with a single underscore.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '_') out += '_';
    }
    return out;
}

// Reverses escape_label in one pass: each pair gives one underscore, so "a____b" returns to
// "a__b". A lone underscore is kept.
std::string unescape_label(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '_') ++i;
    }
    return out;
}

// "menu:open-folder" -> "menu-open-folder": GAction names allow no colon.
std::string action_name(std::string_view id) {
    // Ids must still differ after the replacement: "a:b" and "a-b" would share one action, and the
    // id stored last would win.
    std::string s(id);
    for (char& c : s)
        if (c == ':') c = '-';
    return s;
}

// A null result means the item is not a text editing command. build_item and run_standard both use
// this to tell the two groups apart.
const char* editing_command(menu::Standard s) {
    switch (s) {
    case menu::Standard::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case menu::Standard::Redo: return WEBKIT_EDITING_COMMAND_REDO;
    case menu::Standard::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case menu::Standard::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case menu::Standard::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case menu::Standard::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
    }
}

// The accelerators of Undo and Redo reach the window before the page sees the
// key. The focused element is offered the command first as the "beforeinput"
// a browser sends for it, so an editor with a history of its own (a canvas,
// say) can take it; when nothing takes it, the web view's own command runs.
constexpr const char* kOfferHistoryScript = R"js(((inputType) => {
  let el = document.activeElement;
  while (el && el.shadowRoot && el.shadowRoot.activeElement) el = el.shadowRoot.activeElement;
  if (!el || el === document.body) return false;
  const e = new InputEvent('beforeinput', { inputType: inputType, bubbles: true, cancelable: true, composed: true });
  return !el.dispatchEvent(e);
}))js";

void offer_history_command(WebKitWebView* view, bool undo) {
    // The constant is a function in parentheses, so appending "('historyUndo')" turns it into a
    // call.
    const std::string script = std::string(kOfferHistoryScript) + (undo ? "('historyUndo')" : "('historyRedo')");
    // Lives until the script's answer arrives. The view is referenced because its window may close
    // meanwhile; the command is a string literal and needs no copy.
    struct Pending {
        WebKitWebView* view;
        const char* command;
    };
    auto* pending = new Pending{WEBKIT_WEB_VIEW(g_object_ref(view)), undo ? WEBKIT_EDITING_COMMAND_UNDO : WEBKIT_EDITING_COMMAND_REDO};
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // The script returns true when a listener cancelled the event, meaning the page did
            // the work itself. An error, a false or a value of another type counts as not taken,
            // so the web view's own command still runs.
            const bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            if (!taken) webkit_web_view_execute_editing_command(p->view, p->command);
            g_object_unref(p->view);
            delete p;
        },
        pending);
}

// Gives nothing when the attribute is missing or is not a string. The "s" format hands out a copy,
// hence the g_free.
std::optional<std::string> string_attr(GMenuModel* m, int i, const char* attr) {
    char* v = nullptr;
    if (!g_menu_model_get_item_attribute(m, i, attr, "s", &v)) return std::nullopt;
    std::string out = v;
    g_free(v);
    return out;
}

// A held reference to a GMenuModel link; released on scope exit.
struct Link {
    // Null when the item has no link of this kind, so users test it first.
    GMenuModel* model;
    Link(GMenuModel* m, int i, const char* link) : model(g_menu_model_get_item_link(m, i, link)) {}
    ~Link() {
        if (model) g_object_unref(model);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
};

// Its address is handed to the action signals as a raw pointer, so the object must stay in place
// and outlive the actions' use; copying is disabled.
class Menu {
public:
    explicit Menu(App& app) : app_(app) {}
    ~Menu() {
        if (bar_) g_object_unref(bar_);
    }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void install();
    void rebuild_open_recent();
    void update_project_items(const std::string& label);
    Json snapshot() const;
    void activate(const std::string& id);

private:
    using Accels = std::vector<std::pair<std::string, std::string>>;  // detailed action, accelerator

    GMenu* build_submenu(const std::vector<menu::Item>& items, Accels& accels);
    GMenuItem* build_item(const menu::Item& item, Accels& accels);
    GSimpleAction* ensure_action(const std::string& name, const GVariantType* param = nullptr);
    void apply(const Accels& accels);
    void handle(const std::string& id);
    void run_standard(menu::Standard s);
    std::optional<std::string> current_label() const;
    Json items_json(GMenuModel* m) const;
    Json item_json(GMenuModel* m, int i) const;
    // The first item whose id (or standard name) is `id`, with the section that holds it.
    bool find(GMenuModel* m, const std::string& id, GMenuModel*& section, int& index) const;

    // The shared handler of the actions that ensure_action creates; it tells them apart by
    // parameter and attached data.
    static void on_activate(GSimpleAction* action, GVariant* param, gpointer self);

    App& app_;
    GMenu* bar_ = nullptr;
    std::vector<std::string> recent_accel_actions_;  // the items that hold Ctrl+1..9 now
};

// An existing action is returned as it is and `param` is then ignored, so rebuilding a menu
// neither connects the handler twice nor resets the enabled state. The pointer is borrowed from
// the map.
GSimpleAction* Menu::ensure_action(const std::string& name, const GVariantType* param) {
    GActionMap* map = G_ACTION_MAP(app_.gtk);
    if (GAction* a = g_action_map_lookup_action(map, name.c_str())) return G_SIMPLE_ACTION(a);
    GSimpleAction* a = g_simple_action_new(name.c_str(), param);
    g_signal_connect(a, "activate", G_CALLBACK(on_activate), this);
    g_action_map_add_action(map, G_ACTION(a));
    g_object_unref(a);  // the map holds it
    return a;
}

// Returns a new reference the caller must release, or null for a separator. Accelerators are only
// collected in `accels`, which lets a rebuild clear the old ones before it registers these.
GMenuItem* Menu::build_item(const menu::Item& item, Accels& accels) {
    std::string label = escape_label(item.text);
    GMenuItem* mi = nullptr;
    switch (item.kind) {
    case menu::Item::Kind::Submenu: {
        GMenu* sub = build_submenu(item.items, accels);
        mi = g_menu_item_new_submenu(label.c_str(), G_MENU_MODEL(sub));
        g_object_unref(sub);
        break;
    }
    case menu::Item::Kind::Standard: {
        std::string name(menu::standard_name(item.standard));
        GSimpleAction* a = ensure_action(name);
        g_object_set_data(G_OBJECT(a), "tolvarine-standard", GINT_TO_POINTER(int(item.standard)));
        mi = g_menu_item_new(label.c_str(), ("app." + name).c_str());
        g_menu_item_set_attribute(mi, kStandardAttr, "s", name.c_str());
        std::string accel = menu::gtk_accelerator(item.accelerator);
        // Editing keys stay with the web view, where the page's own editors see them;
        // the menu only shows them.
        if (editing_command(item.standard)) g_menu_item_set_attribute(mi, "accel", "s", accel.c_str());
        else if (!accel.empty()) accels.emplace_back("app." + name, accel);
        break;
    }
    case menu::Item::Kind::Action: {
        mi = g_menu_item_new(label.c_str(), nullptr);
        std::string detailed;
        // An id made of the prefix and /home/u/docs becomes the target "/home/u/docs". The
        // detailed name is then app.menu-recent('/home/u/docs'), which gives each path an
        // accelerator of its own although they share one action.
        if (item.id.starts_with(menu::kRecentPrefix)) {
            GVariant* target = g_variant_new_string(item.id.substr(menu::kRecentPrefix.size()).c_str());
            // A new GVariant is floating. Taking ownership first keeps it valid for both uses
            // below, whichever of them would otherwise claim it.
            g_variant_ref_sink(target);
            g_menu_item_set_action_and_target_value(mi, (std::string("app.") + kRecentAction).c_str(), target);
            char* d = g_action_print_detailed_name((std::string("app.") + kRecentAction).c_str(), target);
            detailed = d;
            g_free(d);
            g_variant_unref(target);
        } else {
            std::string name = action_name(item.id);
            GSimpleAction* a = ensure_action(name);
            // The id is kept on the action because action_name cannot be reversed: a "-" may have
            // been a ":".
            g_object_set_data_full(G_OBJECT(a), "tolvarine-id", g_strdup(item.id.c_str()), g_free);
            // The focus decides for the project-only items; the model for the rest.
            if (!menu::is_project_only(item.id)) g_simple_action_set_enabled(a, item.enabled);
            detailed = "app." + name;
            g_menu_item_set_detailed_action(mi, detailed.c_str());
        }
        if (!item.accelerator.empty()) accels.emplace_back(detailed, menu::gtk_accelerator(item.accelerator));
        break;
    }
    case menu::Item::Kind::Separator: break;
    }
    // Lets find and item_json recognise the item later.
    if (mi && !item.id.empty()) g_menu_item_set_attribute(mi, kIdAttr, "s", item.id.c_str());
    return mi;
}

// Separators become section boundaries, the toolkit's way of drawing them.
GMenu* Menu::build_submenu(const std::vector<menu::Item>& items, Accels& accels) {
    GMenu* menu = g_menu_new();
    GMenu* section = g_menu_new();
    // Closes the current section and starts a new one. An empty section is not appended, so A,
    // separator, separator, B gives two sections, and separators at either end leave no trace.
    auto flush = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
    };
    for (const auto& item : items) {
        if (item.kind == menu::Item::Kind::Separator) {
            flush();
            continue;
        }
        GMenuItem* mi = build_item(item, accels);
        g_menu_append_item(section, mi);
        // The menu copies the item's attributes and links, so the item itself can go.
        g_object_unref(mi);
    }
    flush();
    // flush leaves a fresh, empty section behind; this releases the last one.
    g_object_unref(section);
    return menu;
}

// Sets a one-element list, replacing whatever accelerators the action had before.
void Menu::apply(const Accels& accels) {
    for (const auto& [detailed, accel] : accels) {
        const char* list[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(app_.gtk, detailed.c_str(), list);
    }
}

void Menu::install() {
    // Recent items refer to this action by name and build_item does not create it. Without it they
    // would have nothing to activate and stay greyed out.
    ensure_action(kRecentAction, G_VARIANT_TYPE_STRING);
    auto recents = docs::RecentStore(docs::RecentLocations::from_environment()).load();
    Accels accels;
    bar_ = g_menu_new();
    for (const auto& sub : menu::build_menu_bar(recents, docs::kVendorWebsite)) {
        GMenu* m = build_submenu(sub.items, accels);
        g_menu_append_submenu(bar_, escape_label(sub.title).c_str(), G_MENU_MODEL(m));
        g_object_unref(m);
    }
    apply(accels);
    // Remembers which accelerators belong to recent projects, so that a rebuild can drop them
    // without touching the other items.
    for (const auto& [detailed, accel] : accels)
        if (detailed.starts_with(std::string("app.") + kRecentAction)) recent_accel_actions_.push_back(detailed);
    // GTK accepts a menu bar only in the registered primary instance, which is why this belongs to
    // start-up.
    gtk_application_set_menubar(app_.gtk, G_MENU_MODEL(bar_));
}

// Searches depth first through sections and submenus. `section` and `index` are written only when
// the result is true.
bool Menu::find(GMenuModel* m, const std::string& id, GMenuModel*& section, int& index) const {
    for (int i = 0, n = g_menu_model_get_n_items(m); i < n; ++i) {
        if (string_attr(m, i, kIdAttr) == id || string_attr(m, i, kStandardAttr) == id) {
            // The pointer is borrowed. The Link that led here drops its reference on return, and
            // the section then stays alive through the bar that contains it.
            section = m;
            index = i;
            return true;
        }
        for (const char* kind : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
            Link link(m, i, kind);
            if (link.model && find(link.model, id, section, index)) return true;
        }
    }
    return false;
}

void Menu::rebuild_open_recent() {
    auto recents = docs::RecentStore(docs::RecentLocations::from_environment()).load();
    GMenuModel* section = nullptr;
    int index = -1;
    std::string id(menu::kOpenRecentId);
    // Only the top-level submenus hold it; search them, not the bar's own items.
    for (int i = 0, n = g_menu_model_get_n_items(G_MENU_MODEL(bar_)); i < n && !section; ++i) {
        Link sub(G_MENU_MODEL(bar_), i, G_MENU_LINK_SUBMENU);
        if (sub.model) find(sub.model, id, section, index);
    }
    // Both checks come before the old item and its accelerators are touched, so a failure leaves
    // the present submenu working.
    if (!section) throw std::runtime_error("no item \"" + id + "\" in the menu");
    if (!G_IS_MENU(section)) throw std::runtime_error("the menu section holding \"" + id + "\" cannot be changed");

    Accels accels;
    GMenuItem* item = build_item(menu::open_recent_submenu(recents), accels);
    // Clear before apply: a project on both the old and the new list has the same detailed name,
    // and clearing afterwards would remove its new accelerator. Dropped projects would otherwise
    // keep their keys.
    for (const auto& detailed : recent_accel_actions_) {
        const char* none[] = {nullptr};
        gtk_application_set_accels_for_action(app_.gtk, detailed.c_str(), none);
    }
    recent_accel_actions_.clear();
    // Removing and inserting at the same index keeps the submenu's place among its neighbours.
    g_menu_remove(G_MENU(section), index);
    g_menu_insert_item(G_MENU(section), index, item);
    g_object_unref(item);
    apply(accels);
    // No prefix test is needed here as in install, because these accelerators all come from the
    // Open Recent submenu.
    for (const auto& [detailed, accel] : accels) recent_accel_actions_.push_back(detailed);
}

void Menu::update_project_items(const std::string& label) {
    // build_item leaves these items' enabled state alone, so it is decided here from the focused
    // window's label. Ids without an action are skipped.
    bool enabled = menu::project_items_enabled(label);
    for (std::string_view id : menu::project_only_ids())
        if (GAction* a = g_action_map_lookup_action(G_ACTION_MAP(app_.gtk), action_name(id).c_str()))
            g_simple_action_set_enabled(G_SIMPLE_ACTION(a), enabled);
}

// Gives nothing when no labelled window is focused or active; run_standard then does nothing.
std::optional<std::string> Menu::current_label() const {
    if (auto focused = app_.windows.focused_label()) return focused;
    // The window that had the focus last, when no window has it right now.
    if (GtkWindow* active = gtk_application_get_active_window(app_.gtk))
        for (const auto& label : app_.windows.labels())
            if (app_.windows.window(label) == active) return label;
    return std::nullopt;
}

void Menu::on_activate(GSimpleAction* action, GVariant* param, gpointer data) {
    auto* self = static_cast<Menu*>(data);
    // Tested first because a string parameter marks the shared recent action, which carries
    // neither of the data entries below.
    if (param && g_variant_is_of_type(param, G_VARIANT_TYPE_STRING)) {
        // Puts back the prefix that build_item cut off, so handle receives the full id.
        self->handle(std::string(menu::kRecentPrefix) + g_variant_get_string(param, nullptr));
    } else if (auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "tolvarine-id"))) {
        self->handle(id);
    } else if (gpointer s = g_object_get_data(G_OBJECT(action), "tolvarine-standard")) {
        self->run_standard(menu::Standard(GPOINTER_TO_INT(s)));
    }
}

// Window operations started from the menu report nothing: the user sees no window.
void Menu::handle(const std::string& id) {
    // Failures of the window calls are caught below, since this runs inside a GLib signal and an
    // exception must not unwind through its C frames.
    menu::Decision d = menu::decide(id);
    switch (d.kind) {
    case menu::Decision::Kind::OpenPicker:
        try {
            app_.windows.open_picker();
        } catch (const std::exception&) {
        }
        break;
    case menu::Decision::Kind::OpenRecent:
        try {
            app_.windows.open_project(d.value);
        } catch (const std::exception&) {
        }
        break;
    // The null pointer becomes a JSON null payload, and without a target the event goes to each
    // open window.
    case menu::Decision::Kind::EmitToAll: app_.emitter.emit(d.value, nullptr); break;
    case menu::Decision::Kind::EmitToFocused:
        // The model chooses the window from the focus and the open labels; when it names none, the
        // event is dropped.
        if (auto target = menu::event_target(app_.windows.focused_label(), app_.windows.labels()))
            app_.emitter.emit(d.value, nullptr, *target);
        break;
    }
}

void Menu::run_standard(menu::Standard s) {
    auto label = current_label();
    if (!label) return;
    GtkWindow* w = app_.windows.window(*label);
    if (!w) return;
    // Must come before the general editing branch, which also matches Undo and Redo and would run
    // the web view's command without asking the page.
    if (s == menu::Standard::Undo || s == menu::Standard::Redo) {
        if (WebKitWebView* view = app_.windows.view(*label)) offer_history_command(view, s == menu::Standard::Undo);
        return;
    }
    if (const char* command = editing_command(s)) {
        if (WebKitWebView* view = app_.windows.view(*label)) webkit_web_view_execute_editing_command(view, command);
        return;
    }
    switch (s) {
    case menu::Standard::FullScreen: {
        GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
        // A window that is not realized has no GdkWindow and counts as not full screen. The state
        // is read from GDK at each call, so changes made by the window manager are respected.
        if (gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(w);
        else gtk_window_fullscreen(w);
        break;
    }
    case menu::Standard::Minimize: gtk_window_iconify(w); break;
    case menu::Standard::Maximize:
        if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
        else gtk_window_maximize(w);
        break;
    // Acts like the window's close button: the close request goes through delete-event, where a
    // handler can still stop it.
    case menu::Standard::CloseWindow: gtk_window_close(w); break;
    default: break;
    }
}

Json Menu::item_json(GMenuModel* m, int i) const {
    Json j = Json::object();
    j["text"] = unescape_label(string_attr(m, i, G_MENU_ATTRIBUTE_LABEL).value_or(""));
    if (auto id = string_attr(m, i, kIdAttr)) j["id"] = *id;
    if (auto standard = string_attr(m, i, kStandardAttr)) j["standard"] = *standard;
    {
        Link sub(m, i, G_MENU_LINK_SUBMENU);
        if (sub.model) {
            j["items"] = items_json(sub.model);
            // A submenu ends here, without "accel" or "enabled", since it has no action of its
            // own.
            return j;
        }
    }
    auto action = string_attr(m, i, G_MENU_ATTRIBUTE_ACTION);
    if (!action) {
        j["enabled"] = false;
        return j;
    }
    GVariant* target = g_menu_model_get_item_attribute_value(m, i, G_MENU_ATTRIBUTE_TARGET, nullptr);
    // Accelerators are registered under action and target together, so the lookup needs the same
    // detailed form that build_item used.
    char* detailed = g_action_print_detailed_name(action->c_str(), target);
    if (target) g_variant_unref(target);
    Json accel = nullptr;
    if (gchar** accels = gtk_application_get_accels_for_action(app_.gtk, detailed)) {
        if (accels[0]) accel = accels[0];
        g_strfreev(accels);
    }
    g_free(detailed);
    // Editing items are not registered with GTK and carry their key only in the "accel" attribute;
    // this fallback makes the snapshot show it.
    if (accel.is_null())
        if (auto shown = string_attr(m, i, "accel")) accel = *shown;
    j["accel"] = accel;
    // The application's action group knows names without the scope: "app.menu-recent" is looked up
    // as "menu-recent".
    std::string name = action->starts_with("app.") ? action->substr(4) : *action;
    j["enabled"] = g_action_group_has_action(G_ACTION_GROUP(app_.gtk), name.c_str()) &&
                   g_action_group_get_action_enabled(G_ACTION_GROUP(app_.gtk), name.c_str());
    return j;
}

// A submenu's items with its section boundaries shown as separators.
Json Menu::items_json(GMenuModel* m) const {
    Json out = Json::array();
    // Sections [A, B], [] and [C] give A, B, separator, C. Empty sections are skipped before this
    // flag is looked at, so they add no separator.
    bool first = true;
    for (int i = 0, n = g_menu_model_get_n_items(m); i < n; ++i) {
        Link section(m, i, G_MENU_LINK_SECTION);
        if (!section.model) {
            out.push_back(item_json(m, i));
            continue;
        }
        int count = g_menu_model_get_n_items(section.model);
        if (count == 0) continue;
        if (!first) out.push_back({{"separator", true}});
        first = false;
        for (int k = 0; k < count; ++k) out.push_back(item_json(section.model, k));
    }
    return out;
}

Json Menu::snapshot() const {
    Json bar = Json::array();
    GMenuModel* m = G_MENU_MODEL(bar_);
    // Titles come back unescaped, as the model gave them. An entry without a submenu gets an empty
    // list.
    for (int i = 0, n = g_menu_model_get_n_items(m); i < n; ++i) {
        Link sub(m, i, G_MENU_LINK_SUBMENU);
        bar.push_back({{"title", unescape_label(string_attr(m, i, G_MENU_ATTRIBUTE_LABEL).value_or(""))},
                       {"items", sub.model ? items_json(sub.model) : Json::array()}});
    }
    return bar;
}

// As a click on the item does: through its action, refused while the item is disabled.
void Menu::activate(const std::string& id) {
    GMenuModel* section = nullptr;
    int index = -1;
    // A standard item can be named too: find also compares the standard name, as in the "standard"
    // field of the snapshot.
    if (!find(G_MENU_MODEL(bar_), id, section, index)) throw docs::CommandError("no menu item " + id);
    auto action = string_attr(section, index, G_MENU_ATTRIBUTE_ACTION);
    if (!action) throw docs::CommandError("menu item " + id + " has no action");
    std::string name = action->starts_with("app.") ? action->substr(4) : *action;
    GActionGroup* group = G_ACTION_GROUP(app_.gtk);
    // A disabled GSimpleAction ignores activation silently, so this check is what gives the caller
    // an error.
    if (!g_action_group_get_action_enabled(group, name.c_str())) throw docs::CommandError("menu item " + id + " is disabled");
    // Carries the path when the item is a recent project; null for items without a target.
    GVariant* target = g_menu_model_get_item_attribute_value(section, index, G_MENU_ATTRIBUTE_TARGET, nullptr);
    g_action_group_activate_action(group, name.c_str(), target);
    if (target) g_variant_unref(target);
}

}  // namespace

void install_menu(App& app) {
    auto* m = new Menu(app);
    // The application object owns the Menu from here on, before install runs, so an exception
    // there does not leak it. The lambdas below hold the bare pointer and must not run once the
    // application is gone.
    g_object_set_data_full(G_OBJECT(app.gtk), "tolvarine-menu", m, [](gpointer p) { delete static_cast<Menu*>(p); });
    m->install();

    // The emitter calls this on the main loop. A failed rebuild is reported and swallowed, since
    // the caller is a GLib idle callback.
    app.emitter.listen("recents-changed", [m](const Json&) {
        try {
            m->rebuild_open_recent();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rebuild Open Recent failed: %s\n", e.what());
            std::fflush(stderr);
        }
    });
    // Replaces the handler that was there; `on_focus` is a single function, not a list.
    app.windows.on_focus = [m](const std::string& label) { m->update_project_items(label); };

    // The dispatcher must exist by now, which on_startup ensures by creating it before the menu.
    if (app.automation) {
        // Test-only views of the menu: GTK's menus cannot be read or clicked through WebDriver.
        app.dispatcher->add({"shell.menu_snapshot", docs::Exec::Main, "unknown"}, [m] { return m->snapshot(); });
        app.dispatcher->add({"shell.menu_activate", docs::Exec::Main, "null"}, docs::params(docs::Arg<std::string>{"id"}),
                            [m](const std::string& id) { m->activate(id); });
    }
}

}  // namespace shell
