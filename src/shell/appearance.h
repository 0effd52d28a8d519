#pragma once
// Light and dark. WebKitGTK derives the pages' prefers-color-scheme from GTK's
// process-wide gtk-application-prefer-dark-theme, so that setting always mirrors
// the desktop's preference; the theme a window's UI picks restyles only that
// window's own GTK parts (decorations and menu bar).
#include <gtk/gtk.h>

namespace shell {

// Reads the desktop's colour scheme (the settings portal's org.freedesktop.appearance
// color-scheme, else GNOME's interface setting, else GTK's initial value) and keeps
// following it. Call once at start-up, before the first web view.
void follow_desktop_color_scheme();

// Gives `window` the dark or light variant of the GTK theme.
void set_window_theme(GtkWindow* window, bool dark);

}  // namespace shell
