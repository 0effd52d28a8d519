/*
 * Creates the program's web view windows, tracks each in an Entry until it is destroyed, and
 * remembers where the persistent ones stood. A window starts hidden: create loads the page in an
 * offscreen stage, and reveal moves the view into the real window when the UI asks through
 * show_current or a timer runs out. Scripts sent earlier wait in the entry until the page has
 * loaded. GTK signals feed geometry, focus and closing back into the entry, through bare pointers
 * that forget must disconnect before it frees the entry.
 */
#include "shell/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/app/routing.h"
#include "shell/app.h"
#include "shell/ui_source.h"

namespace shell {

namespace {

constexpr int kFallbackShowMs = 3000;
constexpr int kStateSaveDelayMs = 500;
// The same colour as #09090b in the window's CSS (hex 09 is 9, 0b is 11); change both together.
const GdkRGBA kBackground = {9 / 255.0, 9 / 255.0, 11 / 255.0, 1.0};

// Unset, empty and "0" mean off; anything else means on, even "false".
bool env_flag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

WebKitSettings* new_settings() {
    WebKitSettings* s = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(s, env_flag("TOLVARINE_DEVTOOLS"));
    webkit_settings_set_enable_write_console_messages_to_stdout(s, env_flag("TOLVARINE_CONSOLE"));
    webkit_settings_set_javascript_can_access_clipboard(s, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    // Compositing costs a lot of memory in the web process for pages that never need it.
    webkit_settings_set_hardware_acceleration_policy(
        s, env_flag("TOLVARINE_GPU") ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                     : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return s;
}

// One settings object for all views; under automation each view has its own, since it
// switches to compositing once shown (see reveal). Returns a new reference.
WebKitSettings* view_settings(bool automation) {
    // The static keeps its own reference, so a caller that unrefs what it got, as create does,
    // cannot free the shared object.
    static WebKitSettings* shared = new_settings();
    return automation ? new_settings() : WEBKIT_SETTINGS(g_object_ref(shared));
}

bool stays_in_view(const char* uri) {
    std::string_view u = uri ? uri : "";
    return u.starts_with(ui_source().prefix) || u == "about:blank" || u == "about:srcdoc";
}

bool opens_outside(const char* uri) {
    std::string_view u = uri ? uri : "";
    return u.starts_with("http://") || u.starts_with("https://") || u.starts_with("mailto:");
}

// The views show only the embedded UI; web links go to the user's browser.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // FALSE leaves responses to WebKit's default handling. This comes first because the cast below
    // fits only navigation and new-window decisions.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // New-window requests skip this branch even for the UI's own pages, so no second view ever
    // opens from here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && stays_in_view(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Only what the user asked for goes to the browser, not every embedded frame that loads.
    bool asked = webkit_navigation_action_is_user_gesture(action) ||
                 webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (asked && opens_outside(uri)) {
        GError* err = nullptr;
        if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
            g_warning("open %s: %s", uri, err->message);
            g_error_free(err);
        }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void trace(const char* what) {
    static bool on = env_flag("TOLVARINE_TRACE");
    if (on) std::fprintf(stderr, "TRACE %lld %s\n", (long long)(g_get_real_time() / 1000), what);
}

// Stricter than stays_in_view: about:blank does not count, so scripts meant for the UI do not run
// in an empty page.
bool shows_app(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri && std::string_view(uri).starts_with(ui_source().prefix);
}

void evaluate(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

// Returning null refuses window.open, so a page cannot make a view that has no Entry.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

std::filesystem::path state_file() {
    return std::filesystem::path(g_get_user_data_dir()) / docs::kExecutableName / "window-state.json";
}

// Right and bottom edges are exclusive. With one monitor at 0,0 of 1920 by 1080, x = 1919 is on it
// and x = 1920 is not, unless a second monitor starts there.
bool on_some_monitor(int x, int y) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle r;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
    }
    return false;
}

}  // namespace

// Owned by Windows through a unique_ptr, so an Entry keeps its address while the list grows or
// shrinks, which the signal handlers depend on. The window and view pointers hold no reference of
// their own; GTK keeps those widgets alive until the window is destroyed.
struct Windows::Entry {
    Windows* owner;
    std::string label;
    GtkWindow* window;
    WebKitWebView* view;
    // Until the window is shown, the view lives in an offscreen window: a hidden window's page
    // gets no animation frames, and the UI waits for two before it asks to be shown.
    GtkWidget* stage = nullptr;
    // Scripts (events) for a page that has not finished loading yet; run once it has.
    bool loaded = false;
    std::vector<std::string> pending;
    bool persist;
    bool maximized = false;
    std::optional<std::string> project;  // canonical root, for a project window
    // Last size and position known outside the maximized state, so there is a normal size to
    // return to.
    docs::WindowGeometry geometry;
    bool close_guard = false;
};

Windows::Windows(App& app) : app_(app) {}

Windows::~Windows() {
    if (save_source_) g_source_remove(save_source_);
}

Windows::Entry* Windows::find(const std::string& label) const {
    for (const auto& e : entries_)
        if (e->label == label) return e.get();
    return nullptr;
}

GtkWindow* Windows::window(const std::string& label) const {
    Entry* e = find(label);
    return e ? e->window : nullptr;
}

WebKitWebView* Windows::view(const std::string& label) const {
    Entry* e = find(label);
    return e ? e->view : nullptr;
}

void Windows::run_script(const std::string& label, const std::string& script) {
    Entry* e = find(label);
    if (!e) return;
    if (!e->loaded) {
        e->pending.push_back(script);
        return;
    }
    if (shows_app(e->view)) evaluate(e->view, script);
}

void Windows::on_load_changed(WebKitWebView* view, WebKitLoadEvent ev, gpointer data) {
    // Indexed by the value of WebKitLoadEvent, from 0 (started) to 3 (finished); keep this order.
    static const char* names[] = {"load-started", "load-redirected", "load-committed", "load-finished"};
    trace(names[ev]);
    auto* e = static_cast<Entry*>(data);
    // A reload or new navigation makes the page unready again, so scripts go back to the queue
    // until it finishes.
    if (ev == WEBKIT_LOAD_STARTED) e->loaded = false;
    if (ev != WEBKIT_LOAD_FINISHED) return;
    e->loaded = true;
    auto scripts = std::move(e->pending);
    e->pending.clear();
    // The queue is already empty here, so scripts that waited for a page that is not the UI are
    // discarded, not kept for a later one.
    if (!shows_app(view)) return;
    for (const auto& s : scripts) evaluate(view, s);
}

std::vector<std::string> Windows::labels() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e->label);
    return out;
}

std::optional<std::string> Windows::focused_label() const {
    for (const auto& e : entries_)
        if (gtk_window_is_active(e->window)) return e->label;
    return std::nullopt;
}

// Leaves the window hidden, with its view in the stage; the caller must reveal it or start the
// fallback timer, or it may never appear. The saved state is read on the first call only. The
// returned reference is good until the window is destroyed.
Windows::Entry& Windows::create(const Spec& spec) {
    if (!state_) {
        state_ = std::make_unique<docs::WindowStateStore>(state_file());
        state_->load();
    }

    auto entry = std::make_unique<Entry>();
    Entry& e = *entry;
    e.owner = this;
    e.label = spec.label;
    e.persist = spec.persist;

    WebKitUserContentManager* ucm = make_content_manager(app_, spec.label);
    WebKitSettings* settings = view_settings(app_.automation);
    e.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context,
                                          "user-content-manager", ucm, "settings", settings,
                                          "is-controlled-by-automation", app_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(ucm);
    g_object_unref(settings);
    webkit_web_view_set_background_color(e.view, &kBackground);
    g_signal_connect(e.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(e.view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(e.view, "load-changed", G_CALLBACK(on_load_changed), &e);
    trace("view-created");
    g_signal_connect(e.view, "close", G_CALLBACK(on_view_close), &e);
    // Start the web process before the window is sized: loading dominates start-up.
    webkit_web_view_load_uri(e.view, (ui_source().prefix + spec.url).c_str());

    e.window = GTK_WINDOW(gtk_application_window_new(app_.gtk));
    gtk_window_set_title(e.window, spec.title.c_str());
    // The minimum is set on the view, not the window, so it goes along when reveal moves the view.
    gtk_widget_set_size_request(GTK_WIDGET(e.view), spec.min_width, spec.min_height);
    int width = spec.width, height = spec.height;
    if (auto saved = spec.persist ? state_->get(spec.label) : std::nullopt) {
        // A saved size below the minimum is raised to it: 600 saved with a minimum of 720 opens at
        // 720.
        width = std::max(saved->width, spec.min_width);
        height = std::max(saved->height, spec.min_height);
        // If the saved top-left corner is on no connected monitor, as after unplugging a screen,
        // the window manager chooses the place.
        if (saved->x && saved->y && on_some_monitor(*saved->x, *saved->y)) gtk_window_move(e.window, *saved->x, *saved->y);
        if (saved->maximized) gtk_window_maximize(e.window);
        // Needed even when opening maximized: remember_geometry records nothing in that state, so
        // the next save writes this copy back.
        e.geometry = *saved;
    } else {
        e.geometry.width = width;
        e.geometry.height = height;
    }
    gtk_window_set_default_size(e.window, width, height);

    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(e.window));
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background-color: #09090b; }", -1, nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(e.window), "tolvarine-css", css, g_object_unref);

    e.stage = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(e.stage), width, height);
    gtk_container_add(GTK_CONTAINER(e.stage), GTK_WIDGET(e.view));
    gtk_widget_show_all(e.stage);

    g_signal_connect(e.window, "configure-event", G_CALLBACK(on_configure), &e);
    g_signal_connect(e.window, "window-state-event", G_CALLBACK(on_window_state), &e);
    g_signal_connect(e.window, "focus-in-event", G_CALLBACK(on_focus_in), &e);
    g_signal_connect(e.window, "delete-event", G_CALLBACK(on_delete), &e);
    g_signal_connect(e.window, "destroy", G_CALLBACK(on_destroy), &e);

    // Moving the unique_ptr does not move the Entry, so e and the signals' pointers stay valid.
    entries_.push_back(std::move(entry));
    return e;
}

void Windows::reveal(Entry& e) {
    if (e.stage) {
        WebKitWebView* view = e.view;
        // Leaving the stage drops the container's reference, which may be the last; this one keeps
        // the view alive until the window takes it.
        g_object_ref(view);
        gtk_container_remove(GTK_CONTAINER(e.stage), GTK_WIDGET(view));
        gtk_container_add(GTK_CONTAINER(e.window), GTK_WIDGET(view));
        g_object_unref(view);
        gtk_widget_destroy(e.stage);
        e.stage = nullptr;
        // WebDriver's screenshot command never answers without compositing. Not before
        // now: in the offscreen stage a compositing view gets almost no animation frames,
        // and the UI waits for two before it asks to be shown.
        if (app_.automation)
            webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                             WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
        trace("revealed");
    }
    gtk_widget_show(GTK_WIDGET(e.window));
}

void Windows::present_existing(Entry& e) {
    // A window still waiting for its UI's first paint keeps waiting (show_current or the
    // fallback shows it); showing it now would show an empty frame.
    if (!gtk_widget_get_visible(GTK_WIDGET(e.window))) return;
    gtk_window_deiconify(e.window);
    gtk_window_present(e.window);
}

// True means the window exists, not that it was raised: one still waiting for its first paint
// stays hidden.
bool Windows::present(const std::string& label) {
    Entry* e = find(label);
    if (!e) return false;
    present_existing(*e);
    return true;
}

namespace {

struct FallbackShow {
    Windows* owner;
    GWeakRef window;
};

}  // namespace

// Fires once for a new window. If the UI has not called show_current by then, the window is
// revealed as it is; if already visible or gone, nothing happens.
void Windows::start_fallback_show(Entry& e) {
    auto* f = new FallbackShow{this, {}};
    g_weak_ref_init(&f->window, e.window);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kFallbackShowMs,
        [](gpointer data) -> gboolean {
            auto* f = static_cast<FallbackShow*>(data);
            // Null if the window has been finalized, otherwise a new strong reference, dropped
            // below. The entry is looked up again because it may have been forgotten while
            // something else still held the window.
            if (auto* w = static_cast<GtkWindow*>(g_weak_ref_get(&f->window))) {
                for (const auto& e : f->owner->entries_)
                    if (e->window == w && !gtk_widget_get_visible(GTK_WIDGET(w))) {
                        f->owner->reveal(*e);
                        gtk_window_present(w);
                    }
                g_object_unref(w);
            }
            return G_SOURCE_REMOVE;
        },
        f,
        [](gpointer data) {
            auto* f = static_cast<FallbackShow*>(data);
            g_weak_ref_clear(&f->window);
            delete f;
        });
}

// The label is derived from the canonical path, so spellings that canonicalize alike find the same
// window. Throws if the path does not resolve or the window cannot be made.
docs::Json Windows::open_project(const std::string& path) {
    auto canonical = docs::value_or_throw(docs::canonical(path, "invalid project path " + path));
    std::string root = docs::path_text(canonical);
    std::string label = docs::project_window_label(root);
    std::string name = docs::display_name(canonical);
    // Done before create, which already starts loading the page, so the project is allowed by the
    // time its UI asks for files.
    app_.services.asset_scope.allow_project(canonical);
    auto info = [&](bool existing) {
        return docs::Json{{"label", label}, {"project_path", root}, {"display_name", name}, {"was_existing", existing}};
    };
    if (Entry* e = find(label)) {
        present_existing(*e);
        return info(true);
    }
    Entry* e = nullptr;
    try {
        e = &create({label, "index.html?path=" + docs::encode_window_path(root), name, 1100, 720, 720, 480});
    } catch (const std::exception& ex) {
        throw docs::CommandError(std::string("create project window: ") + ex.what());
    }
    e->project = root;
    start_fallback_show(*e);
    // The new window is still hidden and has had no focus-in event, so the callback is told about
    // it here.
    if (on_focus) on_focus(label);
    return info(false);
}

docs::Json Windows::open_picker() {
    auto info = [](bool existing) {
        return docs::Json{{"label", "picker"}, {"project_path", nullptr}, {"display_name", nullptr},
                          {"was_existing", existing}};
    };
    if (Entry* e = find("picker")) {
        present_existing(*e);
        return info(true);
    }
    Entry* e = nullptr;
    try {
        e = &create({"picker", "index.html", kProductName, 1100, 720, 720, 480});
    } catch (const std::exception& ex) {
        throw docs::CommandError(std::string("create picker window: ") + ex.what());
    }
    start_fallback_show(*e);
    if (on_focus) on_focus("picker");
    return info(false);
}

void Windows::open_updater() {
    if (Entry* e = find("updater")) {
        present_existing(*e);
        return;
    }
    Entry* e = nullptr;
    try {
        e = &create({"updater", "index.html?route=updater", "Tolvarine Docs \u2014 Updater", 620, 620, 460, 420});
    } catch (const std::exception& ex) {
        throw docs::CommandError(std::string("create updater window: ") + ex.what());
    }
    start_fallback_show(*e);
}

// Gives each call a view not handed out before, using a mark set on the view. The first call gets
// the picker if it is open and unmarked; later ones get new windows labelled automation-1,
// automation-2 and so on.
WebKitWebView* Windows::open_for_automation() {
    // The first browsing context a client asks for is the picker the app already opened.
    Entry* picker = find("picker");
    if (picker && !g_object_get_data(G_OBJECT(picker->view), "tolvarine-automation")) {
        g_object_set_data(G_OBJECT(picker->view), "tolvarine-automation", GINT_TO_POINTER(1));
        return picker->view;
    }
    Spec spec{"automation-" + std::to_string(++automation_count_), "index.html", kProductName, 1100, 720, 720, 480};
    // Keeps these windows' geometry out of the state file.
    spec.persist = false;
    Entry& e = create(spec);
    g_object_set_data(G_OBJECT(e.view), "tolvarine-automation", GINT_TO_POINTER(1));
    reveal(e);
    return e.view;
}

// Shows the window first and announces it after. The path in the event comes from the page's
// address and is null if that names none; an unknown label throws.
void Windows::show_current(const std::string& label) {
    Entry* e = find(label);
    if (!e) throw docs::CommandError("no webview window with label " + label);
    reveal(*e);
    gtk_window_present(e->window);
    const char* uri = webkit_web_view_get_uri(e->view);
    auto path = docs::query_path(uri ? uri : "");
    app_.emitter.emit("project-window:ready",
                      docs::Json{{"label", label}, {"path", path ? docs::Json(*path) : docs::Json(nullptr)}});
}

// A window opened by open_project answers from its stored root, whatever address its page has now.
// Others give nothing if the address names no path or one that cannot be made canonical.
std::optional<std::string> Windows::project_of(const std::string& label) const {
    const Entry* e = find(label);
    if (!e) return std::nullopt;
    if (e->project) return e->project;
    // A window opened otherwise (a test's) shows what its address names; the picker and the
    // updater name no project.
    const char* uri = webkit_web_view_get_uri(e->view);
    auto path = uri ? docs::query_path(uri) : std::nullopt;
    auto canonical = path ? docs::canonical_opt(*path) : std::nullopt;
    return canonical ? std::optional<std::string>(docs::path_text(*canonical)) : std::nullopt;
}

docs::Json Windows::list_open() const {
    docs::Json out = docs::Json::array();
    for (const auto& e : entries_) {
        if (e->label == "picker") {
            out.push_back({{"label", "picker"}, {"project_path", nullptr}, {"display_name", "Welcome"},
                           {"was_existing", true}});
            continue;
        }
        const char* uri = webkit_web_view_get_uri(e->view);
        // Leaves out windows whose address has no query, such as an automation window on plain
        // index.html; the updater has one and is listed with a null project.
        if (!uri || !docs::has_query(uri)) continue;
        docs::Json rec = {{"label", e->label}, {"project_path", nullptr}, {"display_name", nullptr},
                          {"was_existing", true}};
        if (auto path = docs::query_path(uri)) {
            rec["project_path"] = *path;
            rec["display_name"] = docs::display_name(*path);
        }
        out.push_back(std::move(rec));
    }
    return out;
}

// Skips maximized windows so that their screen-filling size does not replace the normal one.
void Windows::remember_geometry(Entry& e) {
    if (!e.persist || e.maximized) return;
    int w = 0, h = 0, x = 0, y = 0;
    gtk_window_get_size(e.window, &w, &h);
    gtk_window_get_position(e.window, &x, &y);
    if (w <= 0 || h <= 0) return;
    e.geometry.width = w;
    e.geometry.height = h;
    e.geometry.x = x;
    e.geometry.y = y;
}

// Gathers a burst of events into one write. The delay runs from the first event and is not
// extended: events at 0, 100 and 400 ms share the write at 500, and one at 600 is written at 1100.
void Windows::schedule_state_save() {
    if (save_source_) return;
    save_source_ = g_timeout_add(
        kStateSaveDelayMs,
        [](gpointer self) -> gboolean {
            auto* w = static_cast<Windows*>(self);
            // This source ends on return, so its id is cleared; otherwise later schedules would
            // see a save pending and the destructor would remove a dead id.
            w->save_source_ = 0;
            w->save_state();
            return G_SOURCE_REMOVE;
        },
        this);
}

// Copies the listed windows' geometry into the store, then writes the file. Closed windows keep
// the values forget stored; a failed write is only logged.
void Windows::save_state() {
    if (!state_) return;
    for (const auto& e : entries_) {
        if (!e->persist) continue;
        docs::WindowGeometry g = e->geometry;
        g.maximized = e->maximized;
        state_->set(e->label, g);
    }
    if (auto saved = state_->save(); !saved)
        g_warning("cannot write %s: %s", state_->file().c_str(), saved.error().message.c_str());
}

gboolean Windows::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    e->owner->remember_geometry(*e);
    if (e->persist) e->owner->schedule_state_save();
    return FALSE;
}

gboolean Windows::on_window_state(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    if (ev->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
        e->maximized = (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        if (e->persist) e->owner->schedule_state_save();
    }
    return FALSE;
}

gboolean Windows::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    if (e->owner->on_focus) e->owner->on_focus(e->label);
    return FALSE;
}

// TRUE stops GTK from destroying the window and leaves the choice to the UI, which gets an event
// under this window's label. FALSE lets GTK destroy it, which leads to on_destroy and forget.
gboolean Windows::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    if (e->close_guard) {
        e->owner->app_.emitter.emit("window:close-requested", nullptr, e->label);
        return TRUE;
    }
    e->owner->remember_geometry(*e);
    return FALSE;
}

void Windows::set_close_guard(const std::string& label, bool guard) {
    if (Entry* e = find(label)) e->close_guard = guard;
}

void Windows::close(const std::string& label) {
    Entry* e = find(label);
    if (!e) return;
    // gtk_window_close goes through on_delete; with the guard still set it would ask the UI again
    // and not close.
    e->close_guard = false;
    gtk_window_close(e->window);
}

// The page asked to close itself. Destroying the window directly sends no delete event, so the
// close guard is not consulted.
void Windows::on_view_close(WebKitWebView*, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    gtk_widget_destroy(GTK_WIDGET(e->window));
}

void Windows::on_destroy(GtkWidget* w, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    e->owner->forget(GTK_WINDOW(w));
}

// The geometry goes into the store first, because save_state visits only listed entries and this
// one is erased before the save. A stage still set means the window was never revealed, so it is
// destroyed here along with the view in it.
void Windows::forget(GtkWindow* w) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [w](const auto& e) { return e->window == w; });
    if (it == entries_.end()) return;
    bool persist = (*it)->persist;
    if (persist) {
        docs::WindowGeometry g = (*it)->geometry;
        g.maximized = (*it)->maximized;
        if (state_) state_->set((*it)->label, g);
    }
    // Signal handlers still point at the entry until the window finishes dying.
    g_signal_handlers_disconnect_by_data(w, it->get());
    g_signal_handlers_disconnect_by_data((*it)->view, it->get());
    if ((*it)->stage) gtk_widget_destroy((*it)->stage);
    entries_.erase(it);
    // Written now and not through the timer, since closing the last window can end the program
    // before that fires.
    if (persist) save_state();
}

}  // namespace shell
