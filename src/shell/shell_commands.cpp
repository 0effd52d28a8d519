/*
 * Registers the commands through which a page acts on its window, the desktop and the updater,
 * together with the types and events they use. The window label in a call's CallContext tells a
 * handler which window is calling. Simple commands reply by returning, while those that wait for a
 * dialog or a launched program take a Responder, store it in a heap-allocated Pending and reply
 * from a GTK or GIO callback. Registration also records the executable that a later restart runs.
 * register_all_commands is the entry point and needs app.dispatcher to exist already.
 */
#include "shell/shell_commands.h"

#include <cstdio>
#include <memory>

#include "core/base/errors.h"
#include "core/app/menu_model.h"
#include "core/provision/updater.h"
#include "shell/app.h"
#include "shell/restart.h"
#include "shell/appearance.h"

namespace shell {

namespace {

using docs::Arg;
using docs::CallContext;
using docs::CommandError;
using docs::Exec;
using docs::Json;
using docs::params;
using docs::Responder;

// Never returns null: a label without a window throws, so handlers can use the result unchecked.
// Call it first in a handler, before anything is created that the exception would leave behind.
GtkWindow* calling_window(App& app, const CallContext& ctx) {
    GtkWindow* w = app.windows.window(ctx.window_label);
    if (!w) throw CommandError("no webview window with label " + ctx.window_label);
    return w;
}

// Keeps a call's responder alive for the life of a signal connection.
struct Pending {
    docs::Responder respond;
};

// Runs when GLib drops the signal's closure, either because the handler was disconnected or
// because the dialog itself went away. A Pending attached to a signal must therefore not be
// deleted elsewhere.
void free_pending(gpointer data, GClosure*) { delete static_cast<Pending*>(data); }

// Returns `v` unchanged if it fits in one colour byte: 255 passes, 256 throws. The type is
// unsigned, so there is no lower bound to test. The message names shell.set_background, so another
// command cannot share this as it stands.
std::uint64_t component(std::uint64_t v, const char* key) {
    if (v > 255)
        throw CommandError(std::string("invalid args `") + key +
                           "` for command `shell.set_background`: expected a value from 0 to 255");
    return v;
}

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* p = static_cast<Pending*>(data);
    // Stays null unless a folder was accepted and has a local path, so cancelling and closing the
    // dialog both reply null.
    Json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            result = path;
            g_free(path);
        }
    }
    p->respond.ok(std::move(result));
    // Disconnecting frees `p`; the dialog goes once GTK is done with the signal.
    g_signal_handlers_disconnect_by_data(dialog, p);
    // Drops the reference that gtk_file_chooser_native_new gave out. It waits for an idle callback
    // because the dialog is still emitting its signal here.
    g_idle_add(
        [](gpointer d) -> gboolean {
            g_object_unref(d);
            return G_SOURCE_REMOVE;
        },
        dialog);
}

// Replies true for OK or Yes. Cancel, No and closing the dialog by its window frame arrive as
// other response codes and reply false.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* p = static_cast<Pending*>(data);
    p->respond.ok(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
    // The reply has to come before this line, since disconnecting releases `p`. Matching by data
    // finds just this handler, because each dialog has its own Pending.
    g_signal_handlers_disconnect_by_data(dialog, p);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// GIO calls this once per launch and no signal closure owns the Pending, so the unique_ptr frees
// it here on both the success and the failure path.
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* err = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &err)) {
        p->respond.ok(nullptr);
    } else {
        p->respond.fail(std::string("open failed: ") + err->message);
        g_error_free(err);
    }
}

// GTK may be called from its main thread only, so commands that touch windows or dialogs are built
// with this. Slow work belongs in Exec::Background, as with the updater commands below.
docs::CommandSpec main_thread(const char* name, const char* result) { return {name, Exec::Main, result}; }

}  // namespace

// The handlers keep references to `app`, and one also to `d`, so both must live as long as a
// command can still be called.
void register_shell_commands(App& app, docs::Dispatcher& d) {
    d.declare_type("WindowInfo",
                   "{ label: string; project_path: string | null; display_name: string | null; was_existing: boolean }");
    d.declare_type("AppInfo", "{ name: string; version: string }");
    // `managed`: why this installation cannot update itself, and how to update it instead.
    d.declare_type("AvailableUpdate",
                   "{ version: string; currentVersion: string; date?: string; body: string; managed: string | null }");
    d.declare_event("project-window:ready", "{ label: string; path: string | null }", true);
    d.declare_event("updater:started", "{ total: number | null }");
    d.declare_event("updater:progress", "{ chunk: number }");
    d.declare_event("updater:finished", "null");
    d.declare_event("window:close-requested", "null");
    // The menu supplies its own event ids, so a new menu entry is declared here without further
    // changes. Among them, menu:recent-clear alone gets the true flag, as project-window:ready
    // does above.
    for (const auto& id : docs::menu::event_ids()) d.declare_event(id, "null", id == "menu:recent-clear");

    // Windows.
    d.add(main_thread("open_project_window", "WindowInfo"), params(Arg<std::string>{"path"}),
          [&app](const std::string& path) { return app.windows.open_project(path); });
    d.add(main_thread("open_picker_window", "WindowInfo"), [&app] { return app.windows.open_picker(); });
    d.add(main_thread("open_updater_window", "null"), [&app] { app.windows.open_updater(); });
    d.add(main_thread("show_current_window", "null"),
          [&app](const CallContext& ctx) { app.windows.show_current(ctx.window_label); });
    d.add(main_thread("list_open_windows", "WindowInfo[]"), [&app] { return app.windows.list_open(); });

    // Shell facilities, acting on the calling window.
    d.add(main_thread("shell.app_info", "AppInfo"),
          [] { return Json{{"name", kProductName}, {"version", TOLVARINE_VERSION}}; });
    d.add(main_thread("shell.set_title", "null"), params(Arg<std::string>{"title"}),
          [&app](const std::string& title, const CallContext& ctx) {
              gtk_window_set_title(calling_window(app, ctx), title.c_str());
          });
    d.add(main_thread("shell.set_background", "null"),
          params(Arg<std::uint64_t>{"red"}, Arg<std::uint64_t>{"green"}, Arg<std::uint64_t>{"blue"},
                 Arg<std::uint64_t>{"alpha"}),
          [&app](std::uint64_t red, std::uint64_t green, std::uint64_t blue, std::uint64_t alpha,
                 const CallContext& ctx) {
              GtkWindow* w = calling_window(app, ctx);
              // All four values are checked before anything is changed, so one bad component
              // leaves the window as it was.
              auto r = component(red, "red"), g = component(green, "green"), b = component(blue, "blue"),
                   al = component(alpha, "alpha");
              // With three-digit colours the rule is 54 characters long, plus the terminating
              // zero, so 96 bytes leave room to spare.
              char css[96];
              std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.4f); }", unsigned(r),
                            unsigned(g), unsigned(b), double(al) / 255.0);
              // The provider is looked up on the window under this key; a window without one skips
              // the CSS step and still gets the web view's colour below.
              if (auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(w), "tolvarine-css")))
                  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
              // GdkRGBA channels run from 0 to 1, hence the division: an alpha of 51 becomes 0.2.
              // The colour is set on the web view as well because it lies over the window's own
              // background.
              GdkRGBA rgba = {double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(al) / 255.0};
              webkit_web_view_set_background_color(app.windows.view(ctx.window_label), &rgba);
          });
    d.add(main_thread("shell.set_theme", "null"), params(Arg<std::string>{"theme", "'light' | 'dark'"}),
          [&app](const std::string& theme, const CallContext& ctx) {
              GtkWindow* w = calling_window(app, ctx);
              // The declared type is a description for callers; this check is what rejects another
              // string here, before the theme is reduced to a bool.
              if (theme != "light" && theme != "dark") throw CommandError("unknown theme `" + theme + "`");
              set_window_theme(w, theme == "dark");
          });
    d.add(main_thread("shell.close", "null"), [&app](const CallContext& ctx) {
        // Close after the reply has gone out to the page. The app outlives every window.
        struct Closing {
            App* app;
            // A copy, because the call's context need not exist any more when the idle callback
            // runs. The window is likewise found again by label, not kept as a pointer that could
            // have gone stale.
            std::string label;
        };
        g_idle_add(
            [](gpointer data) -> gboolean {
                // Takes ownership of the request, so it is freed on return; G_SOURCE_REMOVE keeps
                // the callback from running a second time with the same pointer.
                std::unique_ptr<Closing> c(static_cast<Closing*>(data));
                c->app->windows.close(c->label);
                return G_SOURCE_REMOVE;
            },
            new Closing{&app, ctx.window_label});
    });
    d.add(main_thread("shell.set_close_guard", "null"), params(Arg<bool>{"guard"}),
          [&app](bool guard, const CallContext& ctx) { app.windows.set_close_guard(ctx.window_label, guard); });
    d.add(main_thread("shell.open_folder_dialog", "string | null"), params(Arg<std::optional<std::string>>{"title"}),
          [&app](const std::optional<std::string>& title, const CallContext& ctx, Responder respond) {
              GtkWindow* parent = calling_window(app, ctx);
              // WebDriver cannot reach a native dialog, so a test run names the chosen folder up front.
              if (const char* chosen = g_getenv("TOLVARINE_TEST_FOLDER_DIALOG"); app.automation && chosen && *chosen)
                  return respond.ok(chosen);
              // This handler returns while the dialog is still open. The dialog's reference and
              // the copied responder are both released through on_folder_response, which also
              // sends the reply.
              GtkFileChooserNative* dialog =
                  gtk_file_chooser_native_new(title.value_or("Open Folder").c_str(), parent,
                                              GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
              gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
              gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
              // Start in the home folder: the default "Recent" view cannot select a folder.
              gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
              g_signal_connect_data(dialog, "response", G_CALLBACK(on_folder_response), new Pending{respond},
                                    free_pending, GConnectFlags(0));
              gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
          });
    d.add(main_thread("shell.message_dialog", "boolean"),
          params(Arg<std::string>{"title"}, Arg<std::string>{"message"},
                 Arg<std::string>{"kind", "'info' | 'warning' | 'error'"},
                 Arg<std::optional<std::string>>{"buttons", "'ok' | 'ok_cancel' | 'yes_no' | null"}),
          [&app](const std::string& title, const std::string& message, const std::string& kind,
                 const std::optional<std::string>& buttons, const CallContext& ctx, Responder respond) {
              GtkWindow* parent = calling_window(app, ctx);
              // Kind and buttons are both translated before the dialog is created, so an unknown
              // value throws without leaving a dialog behind.
              GtkMessageType type;
              if (kind == "info") type = GTK_MESSAGE_INFO;
              else if (kind == "warning") type = GTK_MESSAGE_WARNING;
              else if (kind == "error") type = GTK_MESSAGE_ERROR;
              else throw CommandError("unknown dialog kind `" + kind + "`");
              // The buttons are optional: null means a single OK button, and the reply is then
              // true for OK and false if the dialog is closed another way.
              const std::string chosen = buttons.value_or("ok");
              GtkButtonsType bt;
              if (chosen == "ok") bt = GTK_BUTTONS_OK;
              else if (chosen == "ok_cancel") bt = GTK_BUTTONS_OK_CANCEL;
              else if (chosen == "yes_no") bt = GTK_BUTTONS_YES_NO;
              else throw CommandError("unknown dialog buttons `" + chosen + "`");
              // The message is passed as an argument to "%s", so a percent sign in it is shown as
              // text and not read as a format. If the parent is destroyed the dialog goes with it,
              // and free_pending then releases the responder.
              GtkWidget* dialog = gtk_message_dialog_new(
                  parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, bt, "%s",
                  message.c_str());
              gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
              g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), new Pending{respond},
                                    free_pending, GConnectFlags(0));
              gtk_widget_show(dialog);
          });
    d.add(main_thread("shell.open_external", "null"), params(Arg<std::string>{"target"}),
          [&app](const std::string& target, const CallContext& ctx, Responder respond) {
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
              // The launch context ties the started program to the caller's display. Unlike
              // calling_window, a missing window is no error here; the launch goes ahead without a
              // context.
              GdkAppLaunchContext* launch = nullptr;
              if (GtkWindow* w = app.windows.window(ctx.window_label))
                  launch = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(w)));
              // The reply comes from on_launched once the launch has succeeded or failed. Errors
              // found above are thrown before the Pending is allocated, so they leave nothing to
              // free.
              g_app_info_launch_default_for_uri_async(uri.c_str(), launch ? G_APP_LAUNCH_CONTEXT(launch) : nullptr,
                                                      nullptr, on_launched, new Pending{respond});
              if (launch) g_object_unref(launch);
          });
    // GApplication hands notifications to the desktop over the session bus: without a
    // registered application there is no one to show them.
    d.add(main_thread("shell.notifications_granted", "boolean"), [&app] {
        GApplication* g = G_APPLICATION(app.gtk);
        return g_application_get_is_registered(g) && g_application_get_dbus_connection(g) != nullptr;
    });
    d.add(main_thread("shell.notify", "null"), params(Arg<std::string>{"title"}, Arg<std::string>{"body"}),
          [&app](const std::string& title, const std::string& body) {
              GNotification* n = g_notification_new(title.c_str());
              g_notification_set_body(n, body.c_str());
              // Sent without an id, so a new notification does not replace an earlier one and
              // cannot be withdrawn later.
              g_application_send_notification(G_APPLICATION(app.gtk), nullptr, n);
              g_object_unref(n);
          });
    // Updater: the network and the install run off the main thread; progress goes to the calling window.
    app.restart.executable = docs::installed_executable();
    d.add({"shell.updater_check", Exec::Background, "AvailableUpdate | null"},
          []() -> docs::Result<Json> {
              // TRY passes a failed check on to the caller as an error. A null result is
              // different: the check worked and there is nothing to install, so it is returned
              // before `managed` is added.
              Json update = TRY(docs::check_for_update(docs::updater_settings()));
              if (update.is_null()) return update;
              auto managed = docs::system_managed_reason(docs::installed_executable());
              // The reason is sent along with the update instead of hiding it, so the page can
              // still show the new version and explain how to get it. Null means
              // shell.updater_install will not refuse on this ground.
              update["managed"] = managed ? Json(*managed) : Json(nullptr);
              return update;
          });
    d.add({"shell.updater_install", Exec::Background, "null"}, params(Arg<std::optional<std::string>>{"version"}),
          [&app](const std::optional<std::string>& version, const CallContext& ctx) {
              // A package manager's file is not ours to replace, whatever the page asks.
              if (auto managed = docs::system_managed_reason(docs::installed_executable()))
                  return docs::Status{docs::fail(*managed)};
              // An empty label means the call came without a window; it is passed on as no target
              // rather than as a window with an empty name.
              std::optional<std::string> window;
              if (!ctx.window_label.empty()) window = ctx.window_label;
              return docs::download_and_install(docs::updater_settings(), version, app.emitter, window,
                                                docs::installed_executable());
          });
    // request_restart sets a flag and queues the closing of the windows on the main loop, so this
    // handler returns before a window is destroyed. A second call finds the flag set and does
    // nothing.
    d.add(main_thread("shell.restart", "null"), [&app] { request_restart(app); });
    // A page may tell its own window anything; only the broadcasts the contract declares may
    // reach other windows.
    d.add(main_thread("shell.emit", "null"),
          params(Arg<std::string>{"event"}, Arg<Json>{"payload"}, Arg<std::optional<std::string>>{"target"}),
          [&app, &d](const std::string& event, const Json& payload, const std::optional<std::string>& target,
                     const CallContext& ctx) {
              // A declared broadcast keeps the target it was given, which may be none. For another
              // event sent from window `a`, no target or target `a` delivers to `a`, and target
              // `b` throws.
              if (d.is_broadcast(event)) return app.emitter.emit(event, payload, target);
              if (target && *target != ctx.window_label)
                  throw CommandError("`shell.emit` refused: \"" + event + "\" may only go to the calling window");
              app.emitter.emit(event, payload, ctx.window_label);
          });
}

// Dereferences app.dispatcher, so it must be called after the dispatcher has been created. Both
// sets of commands end up in that one dispatcher, the core ones first.
void register_all_commands(App& app) {
    docs::register_core_commands(*app.dispatcher, app.services);
    register_shell_commands(app, *app.dispatcher);
}

}  // namespace shell
