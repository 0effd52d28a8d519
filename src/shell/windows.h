#pragma once
// The application's top-level windows: one per label, created hidden on the
// embedded UI, shown when the UI asks or after a fallback delay.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/app/window_state.h"

namespace shell {

struct App;

class Windows {
public:
    explicit Windows(App& app);
    ~Windows();

    // The window commands; failures throw docs::CommandError with the user-facing text.
    docs::Json open_project(const std::string& path);
    docs::Json open_picker();
    void open_updater();
    void show_current(const std::string& label);
    docs::Json list_open() const;

    // A window for an automation client's new browsing context (already automation-controlled).
    WebKitWebView* open_for_automation();

    // Unminimises and focuses a window once it is shown (a hidden one keeps waiting for its
    // first paint); false when there is none with that label.
    bool present(const std::string& label);

    GtkWindow* window(const std::string& label) const;
    // The canonical project a window shows; nullopt for the picker, the updater and unknown labels.
    std::optional<std::string> project_of(const std::string& label) const;
    WebKitWebView* view(const std::string& label) const;
    // Runs a script in the window's page once it has loaded, if it shows the embedded UI.
    void run_script(const std::string& label, const std::string& script);
    // Labels in creation order.
    std::vector<std::string> labels() const;
    std::optional<std::string> focused_label() const;

    // While a window is guarded, a request to close it (its close button, Close Window) is
    // held back and its page gets "window:close-requested" to decide; `close` always closes.
    void set_close_guard(const std::string& label, bool guard);
    void close(const std::string& label);

    // Called with a window's label when it is created and whenever it gains the focus.
    std::function<void(const std::string&)> on_focus;

    void save_state();

private:
    struct Entry;
    struct Spec {
        std::string label;
        std::string url;  // relative to the UI origin
        std::string title;
        int width, height, min_width, min_height;
        bool persist = true;
    };
    Entry* find(const std::string& label) const;
    Entry& create(const Spec& spec);
    void reveal(Entry& e);
    void present_existing(Entry& e);
    void start_fallback_show(Entry& e);
    void remember_geometry(Entry& e);
    void schedule_state_save();
    void forget(GtkWindow* w);

    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
    static void on_destroy(GtkWidget*, gpointer);
    static void on_view_close(WebKitWebView*, gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);

    App& app_;
    std::vector<std::unique_ptr<Entry>> entries_;  // creation order
    std::unique_ptr<docs::WindowStateStore> state_;
    guint save_source_ = 0;
    int automation_count_ = 0;
};

}  // namespace shell
