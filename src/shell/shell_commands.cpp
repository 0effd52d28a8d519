#include "shell/shell_commands.h"

#include <cstdio>
#include <memory>

#include "core/errors.h"
#include "core/updater.h"
#include "shell/app.h"
#include "shell/restart.h"
#include "shell/appearance.h"

namespace shell {

namespace {

using docs::Args;
using docs::ArgType;
using docs::CallContext;
using docs::CommandError;
using docs::Exec;
using docs::Json;

GtkWindow* calling_window(App& app, const CallContext& ctx) {
    GtkWindow* w = app.windows.window(ctx.window_label);
    if (!w) throw CommandError("no webview window with label " + ctx.window_label);
    return w;
}

// Keeps a deferred reply alive for the life of a signal connection.
struct Pending {
    docs::Reply reply;
};

void free_pending(gpointer data, GClosure*) { delete static_cast<Pending*>(data); }

std::uint64_t component(const Args& a, const char* key) {
    std::uint64_t v = a.u64(key);
    if (v > 255)
        throw CommandError(std::string("invalid args `") + key +
                           "` for command `shell.set_background`: expected a value from 0 to 255");
    return v;
}

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* p = static_cast<Pending*>(data);
    Json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            result = path;
            g_free(path);
        }
    }
    p->reply({true, std::move(result)});
    // Disconnecting frees `p`; the dialog goes once GTK is done with the signal.
    g_signal_handlers_disconnect_by_data(dialog, p);
    g_idle_add(
        [](gpointer d) -> gboolean {
            g_object_unref(d);
            return G_SOURCE_REMOVE;
        },
        dialog);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* p = static_cast<Pending*>(data);
    p->reply({true, response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES});
    g_signal_handlers_disconnect_by_data(dialog, p);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* err = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &err)) {
        p->reply({true, nullptr});
    } else {
        p->reply({false, std::string("open failed: ") + err->message});
        g_error_free(err);
    }
}

void add(docs::Dispatcher& d, const char* name, std::vector<docs::ArgSpec> args, docs::Handler h) {
    d.add(docs::Command{name, std::move(args), Exec::Main, std::move(h)});
}

}  // namespace

void register_shell_commands(App& app, docs::Dispatcher& d) {
    // Windows.
    add(d, "open_project_window", {{"path", ArgType::String}},
        [&app](const Args& a, const CallContext&) { return app.windows.open_project(a.str("path")); });
    add(d, "open_picker_window", {}, [&app](const Args&, const CallContext&) { return app.windows.open_picker(); });
    add(d, "open_updater_window", {}, [&app](const Args&, const CallContext&) {
        app.windows.open_updater();
        return Json(nullptr);
    });
    add(d, "show_current_window", {}, [&app](const Args&, const CallContext& ctx) {
        app.windows.show_current(ctx.window_label);
        return Json(nullptr);
    });
    add(d, "list_open_windows", {}, [&app](const Args&, const CallContext&) { return app.windows.list_open(); });

    // Shell facilities, acting on the calling window.
    add(d, "shell.app_info", {}, [](const Args&, const CallContext&) {
        return Json{{"name", kProductName}, {"version", TOLVARINE_VERSION}};
    });
    add(d, "shell.set_title", {{"title", ArgType::String}}, [&app](const Args& a, const CallContext& ctx) {
        gtk_window_set_title(calling_window(app, ctx), a.str("title").c_str());
        return Json(nullptr);
    });
    add(d, "shell.set_background",
        {{"red", ArgType::UInt}, {"green", ArgType::UInt}, {"blue", ArgType::UInt}, {"alpha", ArgType::UInt}},
        [&app](const Args& a, const CallContext& ctx) {
            GtkWindow* w = calling_window(app, ctx);
            auto r = component(a, "red"), g = component(a, "green"), b = component(a, "blue"), al = component(a, "alpha");
            char css[96];
            std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.4f); }", unsigned(r),
                          unsigned(g), unsigned(b), double(al) / 255.0);
            if (auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(w), "tolvarine-css")))
                gtk_css_provider_load_from_data(provider, css, -1, nullptr);
            GdkRGBA rgba = {double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(al) / 255.0};
            webkit_web_view_set_background_color(app.windows.view(ctx.window_label), &rgba);
            return Json(nullptr);
        });
    add(d, "shell.set_theme", {{"theme", ArgType::String}}, [&app](const Args& a, const CallContext& ctx) {
        GtkWindow* w = calling_window(app, ctx);
        const std::string& theme = a.str("theme");
        if (theme != "light" && theme != "dark") throw CommandError("unknown theme `" + theme + "`");
        set_window_theme(w, theme == "dark");
        return Json(nullptr);
    });
    add(d, "shell.close", {}, [&app](const Args&, const CallContext& ctx) {
        GtkWindow* w = calling_window(app, ctx);
        // Close after the reply has gone out to the page.
        auto* ref = g_new0(GWeakRef, 1);
        g_weak_ref_init(ref, w);
        g_idle_add(
            [](gpointer data) -> gboolean {
                auto* r = static_cast<GWeakRef*>(data);
                if (auto* win = static_cast<GtkWindow*>(g_weak_ref_get(r))) {
                    gtk_window_close(win);
                    g_object_unref(win);
                }
                g_weak_ref_clear(r);
                g_free(r);
                return G_SOURCE_REMOVE;
            },
            ref);
        return Json(nullptr);
    });
    add(d, "shell.open_folder_dialog", {{"title", ArgType::OptString}}, [&app](const Args& a, const CallContext& ctx) {
        GtkWindow* parent = calling_window(app, ctx);
        // WebDriver cannot reach a native dialog, so a test run names the chosen folder up front.
        if (const char* chosen = g_getenv("TOLVARINE_TEST_FOLDER_DIALOG"); app.automation && chosen && *chosen)
            return Json(chosen);
        std::string title = a.opt_str("title").value_or("Open Folder");
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
        // Start in the home folder: the default "Recent" view cannot select a folder.
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
        auto* p = new Pending{shell::defer_reply()};
        g_signal_connect_data(dialog, "response", G_CALLBACK(on_folder_response), p, free_pending, GConnectFlags(0));
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        return Json(nullptr);
    });
    add(d, "shell.message_dialog",
        {{"title", ArgType::String}, {"message", ArgType::String}, {"kind", ArgType::String},
         {"buttons", ArgType::OptString}},
        [&app](const Args& a, const CallContext& ctx) {
            GtkWindow* parent = calling_window(app, ctx);
            const std::string& kind = a.str("kind");
            GtkMessageType type;
            if (kind == "info") type = GTK_MESSAGE_INFO;
            else if (kind == "warning") type = GTK_MESSAGE_WARNING;
            else if (kind == "error") type = GTK_MESSAGE_ERROR;
            else throw CommandError("unknown dialog kind `" + kind + "`");
            std::string buttons = a.opt_str("buttons").value_or("ok");
            GtkButtonsType bt;
            if (buttons == "ok") bt = GTK_BUTTONS_OK;
            else if (buttons == "ok_cancel") bt = GTK_BUTTONS_OK_CANCEL;
            else if (buttons == "yes_no") bt = GTK_BUTTONS_YES_NO;
            else throw CommandError("unknown dialog buttons `" + buttons + "`");
            GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                                       bt, "%s", a.str("message").c_str());
            gtk_window_set_title(GTK_WINDOW(dialog), a.str("title").c_str());
            auto* p = new Pending{shell::defer_reply()};
            g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), p, free_pending,
                                  GConnectFlags(0));
            gtk_widget_show(dialog);
            return Json(nullptr);
        });
    add(d, "shell.open_external", {{"target", ArgType::String}}, [&app](const Args& a, const CallContext& ctx) {
        const std::string& target = a.str("target");
        std::string uri;
        std::string_view t = target;
        if (t.starts_with("http://") || t.starts_with("https://") || t.starts_with("mailto:")) {
            uri = target;
        } else if (!target.empty() && target.front() == '/' && g_file_test(target.c_str(), G_FILE_TEST_EXISTS)) {
            char* u = g_filename_to_uri(target.c_str(), nullptr, nullptr);
            if (!u) throw CommandError("cannot open " + target);
            uri = u;
            g_free(u);
        } else {
            throw CommandError("cannot open " + target + ": not a web address or an existing absolute path");
        }
        GdkAppLaunchContext* launch = nullptr;
        if (GtkWindow* w = app.windows.window(ctx.window_label))
            launch = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(w)));
        auto* p = new Pending{shell::defer_reply()};
        g_app_info_launch_default_for_uri_async(uri.c_str(), launch ? G_APP_LAUNCH_CONTEXT(launch) : nullptr, nullptr,
                                                on_launched, p);
        if (launch) g_object_unref(launch);
        return Json(nullptr);
    });
    add(d, "shell.notify", {{"title", ArgType::String}, {"body", ArgType::String}},
        [&app](const Args& a, const CallContext&) {
            GNotification* n = g_notification_new(a.str("title").c_str());
            g_notification_set_body(n, a.str("body").c_str());
            g_application_send_notification(G_APPLICATION(app.gtk), nullptr, n);
            g_object_unref(n);
            return Json(nullptr);
        });
    // Updater: the network and the install run off the main thread; progress goes to the calling window.
    remember_executable(docs::installed_executable());
    d.add(docs::Command{"shell.updater_check", {}, Exec::Background, [](const Args&, const CallContext&) {
                            return docs::check_for_update(docs::updater_settings());
                        }});
    d.add(docs::Command{"shell.updater_install", {{"version", ArgType::OptString}}, Exec::Background,
                        [&app](const Args& a, const CallContext& ctx) {
                            std::optional<std::string> window;
                            if (!ctx.window_label.empty()) window = ctx.window_label;
                            docs::download_and_install(docs::updater_settings(), a.opt_str("version"), app.emitter,
                                                       window, docs::installed_executable());
                            return Json(nullptr);
                        }});
    add(d, "shell.restart", {}, [&app](const Args&, const CallContext&) {
        request_restart(app);
        return Json(nullptr);
    });
    add(d, "shell.emit", {{"event", ArgType::String}, {"payload", ArgType::Object}, {"target", ArgType::OptString}},
        [&app](const Args& a, const CallContext&) {
            app.emitter.emit(a.str("event"), a.raw("payload"), a.opt_str("target"));
            return Json(nullptr);
        });
}

}  // namespace shell
