// A stand-in for the desktop's settings portal on the test session bus: it
// answers org.freedesktop.appearance color-scheme and, for each number read from
// standard input, changes the value and emits SettingChanged.
//
//   fake-settings-portal INITIAL_VALUE      (0 no preference, 1 dark, 2 light)
//
// Prints "ready" once it owns the portal's bus name.
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

// The interface description GLib checks incoming calls against. Calls with other argument types
// are refused before on_call runs, which is why it can unpack two strings without checking.
static const char *kXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "<property name='version' type='u' access='read'/>"
    "</interface></node>";

// The current value: set from the command line, replaced by on_stdin and read by on_call. The
// callbacks all run from the one main loop, so it needs no lock.
static guint32 scheme;
static GDBusConnection *bus;

static void on_call(GDBusConnection *c, const char *sender, const char *path, const char *iface, const char *method,
                    GVariant *params, GDBusMethodInvocation *inv, gpointer data) {
    (void)c, (void)sender, (void)path, (void)iface, (void)data;
    const char *ns = NULL, *key = NULL;
    // The & form borrows the strings from params, so they are not freed here.
    g_variant_get(params, "(&s&s)", &ns, &key);
    if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
        g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
    }
    GVariant *value = g_variant_new_uint32(scheme);
    // Version 1 of the interface wraps the value once more.
    if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
    // With scheme 1, ReadOne returns a variant holding the number 1, while Read returns a variant
    // holding a variant holding 1.
    g_dbus_method_invocation_return_value(inv, g_variant_new("(v)", value));
}

static GVariant *on_get(GDBusConnection *c, const char *sender, const char *path, const char *iface,
                        const char *prop, GError **err, gpointer data) {
    (void)c, (void)sender, (void)path, (void)iface, (void)prop, (void)err, (void)data;
    return g_variant_new_uint32(2);
}

static gboolean on_stdin(GIOChannel *ch, GIOCondition cond, gpointer data) {
    (void)cond, (void)data;
    char *line = NULL;
    // End of input or a read error ends the program with success, so a test stops it by closing
    // its standard input.
    if (g_io_channel_read_line(ch, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) exit(0);
    // Stored before the signal goes out, so a client that reads the setting again on
    // SettingChanged gets the new value. Parsing stops at the newline, and a line without a number
    // counts as 0.
    scheme = (guint32)strtoul(line, NULL, 10);
    g_free(line);
    g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(scheme)),
                                  NULL);
    // Sends the queued signal before "changed" is printed, so whoever waits for that line knows
    // the signal has left this process.
    g_dbus_connection_flush_sync(bus, NULL, NULL);
    printf("changed %u\n", scheme);
    fflush(stdout);
    // Keeps the watch installed for the next line.
    return TRUE;
}

static void on_name(GDBusConnection *c, const char *name, gpointer data) {
    (void)c, (void)name, (void)data;
    printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting test would not see the line.
    fflush(stdout);
}

// Runs when the name cannot be obtained, for example because another process holds it, and also
// when it is lost later.
static void on_lost(GDBusConnection *c, const char *name, gpointer data) {
    (void)c, (void)data;
    fprintf(stderr, "cannot own %s\n", name);
    exit(1);
}

int main(int argc, char **argv) {
    scheme = argc > 1 ? (guint32)strtoul(argv[1], NULL, 10) : 0;
    GError *err = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &err);
    if (!bus) {
        fprintf(stderr, "%s\n", err->message);
        return 1;
    }
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kXml, NULL);
    static const GDBusInterfaceVTable vtable = {on_call, on_get, NULL, {0}};
    if (!g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, NULL,
                                           NULL, &err)) {
        fprintf(stderr, "%s\n", err->message);
        return 1;
    }
    // Requested only after the object is registered, so calls can be answered by the time "ready"
    // is printed.
    g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_lost,
                                 NULL, NULL);
    GIOChannel *in = g_io_channel_unix_new(0);
    // G_IO_HUP also wakes the callback when the writing end is closed, which leads to the exit
    // there.
    g_io_add_watch(in, G_IO_IN | G_IO_HUP, on_stdin, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
