#pragma once
// Light and dark. WebKitGTK derives the pages' prefers-color-scheme from GTK's
// process-wide gtk-application-prefer-dark-theme, so that setting always mirrors
// the desktop's preference; the theme a window's UI picks restyles only that
// window's own GTK parts (decorations and menu bar).
#include <gtk/gtk.h>

namespace shell {

// The desktop's colour scheme, followed for the whole process; the application object owns it.
class Appearance {
public:
    Appearance() = default;
    ~Appearance();
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    // Reads the desktop's colour scheme (the settings portal's org.freedesktop.appearance
    // color-scheme, else GNOME's interface setting, else GTK's initial value) and keeps
    // following it. Call once at start-up, before the first web view.
    void follow_desktop_color_scheme();

private:
    struct PortalCall;
    void apply_scheme(guint32 scheme);
    void apply_gnome_scheme();
    void follow_gnome_settings();
    void read_portal(GDBusConnection* bus, const char* method);
    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* params, gpointer self);
    static void on_portal_reply(GObject* source, GAsyncResult* res, gpointer data);

    bool initial_dark_ = false;     // GTK's own value at start: what "no preference" means
    bool portal_answered_ = false;  // the portal knows the setting; GNOME's is then ignored
    GSettings* gnome_ = nullptr;
};

// Gives `window` the dark or light variant of the GTK theme.
void set_window_theme(GtkWindow* window, bool dark);

}  // namespace shell
