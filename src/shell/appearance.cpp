#include "shell/appearance.h"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>
#include <string>

namespace shell {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

constexpr const char* kChosen = "tolvarine-theme";             // on a window: 1 light, 2 dark
constexpr const char* kProvider = "tolvarine-theme-provider";  // on a widget: the variant it was given
// GTK loads the theme itself at the settings priority; just above it, below the application's CSS.
constexpr guint kVariantPriority = GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1;

GtkSettings* settings() { return gtk_settings_get_default(); }

bool desktop_dark() {
    gboolean dark = FALSE;
    g_object_get(settings(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
}

// The theme variant a window shows: its own choice, else the desktop's.
GtkStyleProvider* variant_provider(bool dark) {
    gchar* name = nullptr;
    g_object_get(settings(), "gtk-theme-name", &name, nullptr);
    std::string theme = name ? name : "Adwaita";
    g_free(name);
    for (const char* suffix : {"-dark", "-Dark"})
        if (theme.size() > std::strlen(suffix) && theme.ends_with(suffix)) theme.resize(theme.size() - std::strlen(suffix));
    return GTK_STYLE_PROVIDER(gtk_css_provider_get_named(theme.c_str(), dark ? "dark" : nullptr));
}

// A style context's providers apply to its widget only, not to the widgets inside,
// so a window's variant is handed to each widget, its menus included.
void restyle(GtkWidget* w, GtkStyleProvider* provider) {
    if (WEBKIT_IS_WEB_VIEW(w)) return;  // the page follows its own theme
    auto* had = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(w), kProvider));
    if (had != provider) {
        GtkStyleContext* ctx = gtk_widget_get_style_context(w);
        if (had) gtk_style_context_remove_provider(ctx, had);
        if (provider) gtk_style_context_add_provider(ctx, provider, kVariantPriority);
        g_object_set_data(G_OBJECT(w), kProvider, provider);
    }
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer p) { restyle(c, GTK_STYLE_PROVIDER(p)); },
                             provider);
    if (GTK_IS_MENU_ITEM(w))
        if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) restyle(gtk_widget_get_toplevel(sub), provider);
}

// The application window a widget belongs to, following menus to the item they hang from.
GtkWindow* owner_window(GtkWidget* w) {
    for (int depth = 0; w && depth < 16; ++depth) {
        GtkWidget* top = gtk_widget_get_toplevel(w);
        if (!GTK_IS_WINDOW(top)) return nullptr;
        if (g_object_get_data(G_OBJECT(top), kChosen)) return GTK_WINDOW(top);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        w = GTK_IS_MENU(child) ? gtk_menu_get_attach_widget(GTK_MENU(child)) : nullptr;
    }
    return nullptr;
}

// nullptr when the window shows the desktop's variant, which GTK gives every widget anyway.
GtkStyleProvider* provider_for(GtkWindow* window) {
    int chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), kChosen));
    if (chosen == 0) return nullptr;
    bool dark = chosen == 2;
    return dark == desktop_dark() ? nullptr : variant_provider(dark);
}

void apply_to_window(GtkWindow* window) {
    int chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), kChosen));
    if (chosen == 0) return;
    // Decorations drawn by an X11 window manager read the variant from the window.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk && GDK_IS_X11_WINDOW(gdk)) gdk_x11_window_set_theme_variant(gdk, chosen == 2 ? (char*)"dark" : nullptr);
    restyle(GTK_WIDGET(window), provider_for(window));
}

// GTK resets the X11 variant from the process-wide setting whenever it realizes a window.
void on_realize(GtkWidget* w, gpointer) { apply_to_window(GTK_WINDOW(w)); }

// Widgets added later (menu items rebuilt from the menu model) get their window's variant.
gboolean on_hierarchy_changed(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
    if (n == 0) return TRUE;
    auto* w = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (GtkWindow* owner = owner_window(w)) restyle(w, provider_for(owner));
    return TRUE;
}

void set_desktop_dark(bool dark) {
    if (dark == desktop_dark()) return;
    g_object_set(settings(), "gtk-application-prefer-dark-theme", dark, nullptr);
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) apply_to_window(GTK_WINDOW(l->data));
    g_list_free(tops);
}

}  // namespace

// color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
void Appearance::apply_scheme(guint32 scheme) {
    set_desktop_dark(scheme == 1 ? true : scheme == 2 ? false : initial_dark_);
}

void Appearance::apply_gnome_scheme() {
    gchar* value = g_settings_get_string(gnome_, kColorScheme);
    std::string v = value ? value : "";
    g_free(value);
    apply_scheme(v == "prefer-dark" ? 1 : v == "prefer-light" ? 2 : 0);
}

// Without a portal that knows the setting: GNOME's own, when its schema has it.
void Appearance::follow_gnome_settings() {
    if (portal_answered_ || gnome_) return;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema) return;
    if (g_settings_schema_has_key(schema, kColorScheme)) {
        gnome_ = g_settings_new_full(schema, nullptr, nullptr);
        g_signal_connect(gnome_, "changed::color-scheme", G_CALLBACK(+[](GSettings*, gchar*, gpointer self) {
                             auto* a = static_cast<Appearance*>(self);
                             if (!a->portal_answered_) a->apply_gnome_scheme();
                         }),
                         this);
        apply_gnome_scheme();
    }
    g_settings_schema_unref(schema);
}

void Appearance::on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* params, gpointer self) {
    auto* a = static_cast<Appearance*>(self);
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (std::strcmp(ns, kAppearance) == 0 && std::strcmp(key, kColorScheme) == 0 &&
        g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        a->portal_answered_ = true;
        a->apply_scheme(g_variant_get_uint32(value));
    }
    g_variant_unref(value);
}

struct Appearance::PortalCall {
    Appearance* self;
    bool read_one;
};

void Appearance::on_portal_reply(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<PortalCall> call(static_cast<PortalCall*>(data));
    Appearance* a = call->self;
    auto* bus = G_DBUS_CONNECTION(source);
    bool read_one = call->read_one;
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(bus, res, &err);
    if (!reply) {
        // Portals before version 2 know only Read.
        bool old_portal = read_one && g_error_matches(err, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(err);
        if (old_portal) a->read_portal(bus, "Read");
        else a->follow_gnome_settings();
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        a->portal_answered_ = true;
        a->apply_scheme(g_variant_get_uint32(value));
    } else {
        a->follow_gnome_settings();
    }
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
}

void Appearance::read_portal(GDBusConnection* bus, const char* method) {
    bool read_one = std::strcmp(method, "ReadOne") == 0;
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kPortalSettings, method,
                           g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_portal_reply, new PortalCall{this, read_one});
}

Appearance::~Appearance() {
    if (gnome_) g_object_unref(gnome_);
}

void Appearance::follow_desktop_color_scheme() {
    initial_dark_ = desktop_dark();
    g_signal_add_emission_hook(g_signal_lookup("hierarchy-changed", GTK_TYPE_WIDGET), 0, on_hierarchy_changed,
                               nullptr, nullptr);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        follow_gnome_settings();
        return;
    }
    // Asynchronous: the answer normally arrives while the first web process starts.
    g_dbus_connection_signal_subscribe(bus, kPortalName, kPortalSettings, "SettingChanged", kPortalPath, kAppearance,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, this, nullptr);
    read_portal(bus, "ReadOne");
    // The reference stays: the subscription lives as long as the process.
}

void set_window_theme(GtkWindow* window, bool dark) {
    if (!g_object_get_data(G_OBJECT(window), kChosen))
        g_signal_connect(window, "realize", G_CALLBACK(on_realize), nullptr);
    g_object_set_data(G_OBJECT(window), kChosen, GINT_TO_POINTER(dark ? 2 : 1));
    apply_to_window(window);
}

}  // namespace shell
