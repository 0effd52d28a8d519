#include "shell/restart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/app.h"

namespace shell {

namespace {

// The name is given up explicitly so that the new process becomes the primary instance
// instead of handing its arguments to this one.
void on_shutdown(GApplication* application, gpointer) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    const char* id = g_application_get_application_id(application);
    if (!bus || !id) return;
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", id),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (r) g_variant_unref(r);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

gboolean close_all(gpointer data) {
    auto* app = static_cast<App*>(data);
    // Destroying the windows ends their web processes; the application ends with the last one.
    for (const auto& label : app->windows.labels())
        if (GtkWindow* w = app->windows.window(label)) gtk_widget_destroy(GTK_WIDGET(w));
    g_application_quit(G_APPLICATION(app->gtk));
    return G_SOURCE_REMOVE;
}

// Nothing of this process (sockets of the bus or of the web processes) may leak into the next.
void mark_descriptors_close_on_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd < 1024; ++fd) {
        int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

void request_restart(App& app) {
    if (app.restart.requested) return;
    app.restart.requested = true;
    g_signal_connect(app.gtk, "shutdown", G_CALLBACK(on_shutdown), nullptr);
    g_idle_add(close_all, &app);
}

void run_pending_restart(const Restart& restart, char** argv) {
    if (!restart.requested) return;
    const std::string exe = restart.executable.string();
    if (exe.empty()) {
        std::fprintf(stderr, "tolvarine-docs: cannot restart: the executable's location is unknown\n");
        return;
    }
    mark_descriptors_close_on_exec();
    argv[0] = const_cast<char*>(exe.c_str());
    ::execv(exe.c_str(), argv);
    std::fprintf(stderr, "tolvarine-docs: cannot restart %s: %s\n", exe.c_str(), std::strerror(errno));
}

}  // namespace shell
