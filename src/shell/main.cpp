// tolvarine-docs: start-up, single instance, argument and deep-link routing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/app/command_line.h"
#include "core/app/routing.h"
#include "shell/app.h"
#include "shell/appearance.h"
#include "shell/automation.h"
#include "shell/restart.h"
#include "shell/menu.h"
#include "shell/scheme.h"
#include "shell/shell_commands.h"

namespace shell {

namespace {

// std::exit does not unwind the stack, so the App in main is not destroyed and its shutdown steps
// do not run.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "tolvarine-docs: %s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

// Joins base, the executable's name and sub, as in <base>/<executable>/webkit. It only builds the
// path and creates no directory.
std::string user_dir(const char* base, const char* sub) {
    char* p = g_build_filename(base, docs::kExecutableName, sub, nullptr);
    std::string out = p;
    g_free(p);
    return out;
}

WebKitWebContext* make_web_context(App& app) {
    std::string data = user_dir(g_get_user_data_dir(), "webkit");
    std::string cache = user_dir(g_get_user_cache_dir(), "webkit");
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // WebKit accepts this setting only before the context has started a web process, so it belongs
    // here, ahead of the first view.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_spell_checking_enabled(context, FALSE);
    register_scheme(app, context);
    return context;
}

// GApplication runs this once, in the primary instance. The order matters: the colour scheme comes
// before any web view, automation needs the web context, and both the commands and the menu need
// the dispatcher.
void on_startup(GApplication*, gpointer data) {
    auto* app = static_cast<App*>(data);
    try {
        gtk_window_set_default_icon_name(docs::kExecutableName);
        app->appearance.follow_desktop_color_scheme();
        app->web_context = make_web_context(*app);
        if (app->automation) enable_automation(*app);
        app->dispatcher = std::make_unique<docs::Dispatcher>();
        // A test run holds every answer to the contract, so a drifting record fails loudly.
        app->dispatcher->set_checking(app->automation);
        register_all_commands(*app);
        install_menu(*app);
    } catch (const std::exception& e) {
        // Caught here because an exception must not unwind through GLib's C frames.
        die(std::string("start-up failed: ") + e.what());
    }
}

// Ignores ASCII case. The colon is part of the comparison, so an argument that merely starts with
// the scheme's letters does not match.
bool is_deep_link(const std::string& arg) {
    const std::string prefix = std::string(docs::kDeepLinkScheme) + ":";
    return g_ascii_strncasecmp(arg.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Errors of the window operations are dropped here: the user sees nothing.
void open_deep_link(App& app, const std::string& url) {
    // A path takes precedence over a repository; a link with neither opens the picker.
    docs::DeepLink link = docs::parse_deep_link(url);
    try {
        if (link.path) {
            app.windows.open_project(*link.path);
        } else if (link.repo) {
            app.windows.open_picker();
            if (app.windows.view("picker")) app.emitter.emit("deep-link:open-repo", *link.repo, "picker");
        } else {
            app.windows.open_picker();
        }
    } catch (const std::exception&) {
    }
}

// Starts at 1 to skip the program's name. Deep links are handled first, then the routed path, or
// the picker when there is none.
void route_arguments(App& app, const std::vector<std::string>& args, const std::string& cwd) {
    for (size_t i = 1; i < args.size(); ++i)
        if (is_deep_link(args[i])) open_deep_link(app, args[i]);
    try {
        if (auto path = docs::routed_path(args)) {
            // A second launch's relative path means its own working folder, not ours.
            std::string target = *path;
            // With cwd /home/u/work, "notes" becomes /home/u/work/notes. An absolute or empty
            // path, or an unknown cwd, leaves the target as it is.
            if (!target.empty() && !g_path_is_absolute(target.c_str()) && !cwd.empty()) {
                char* joined = g_build_filename(cwd.c_str(), target.c_str(), nullptr);
                target = joined;
                g_free(joined);
            }
            app.windows.open_project(target);
        } else {
            app.windows.open_picker();
        }
    } catch (const std::exception&) {
    }
}

// Runs in the primary instance, also for later launches, whose arguments GApplication forwards.
// The return value becomes the exit status of the launch that sent them.
int on_command_line(GApplication*, GApplicationCommandLine* cl, gpointer data) {
    auto* app = static_cast<App*>(data);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cl, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    // This string belongs to the command line object and must not be freed; it is null when the
    // folder is unknown.
    const gchar* cwd = g_application_command_line_get_cwd(cl);
    route_arguments(*app, args, cwd ? cwd : "");
    return 0;
}

// D-Bus activation (a clicked notification, the desktop's launcher) brings a window forward.
void on_activate(GApplication*, gpointer data) {
    auto* app = static_cast<App*>(data);
    auto labels = app->windows.labels();
    try {
        // Without windows the picker opens; otherwise the focused window comes forward, or the
        // first label when none has the focus.
        if (labels.empty()) app->windows.open_picker();
        else app->windows.present(app->windows.focused_label().value_or(labels.front()));
    } catch (const std::exception&) {
    }
}

void on_shutdown(GApplication*, gpointer data) { static_cast<App*>(data)->windows.save_state(); }

}  // namespace

}  // namespace shell

int main(int argc, char** argv) {
    // The clock counts microseconds, so dividing by 1000 prints milliseconds. Setting the variable
    // is enough; its value is not read.
    if (std::getenv("TOLVARINE_TRACE")) std::fprintf(stderr, "TRACE %lld main\n", (long long)(g_get_real_time() / 1000));
    // Help, version and mistakes are answered here: no display is needed, no window opens.
    const std::vector<std::string> args(argv, argv + argc);
    const docs::CommandLineRequest request =
        docs::read_command_line(args, [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_DIR); });
    if (request.action != docs::CommandLineRequest::Action::Run) {
        std::fputs(request.text.c_str(), request.action == docs::CommandLineRequest::Action::Print ? stdout : stderr);
        return request.exit_code;
    }
    // Must be known before the application object is created, because it selects the application
    // id.
    bool automation = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--automation") == 0) automation = true;

    g_set_prgname(docs::kExecutableName);
    g_set_application_name(shell::kProductName);

    // The signal handlers below receive its address, so it has to outlive g_application_run.
    shell::App app;
    app.automation = automation;
    // A test instance gets its own identity so it never hands over to a user's running instance.
    app.gtk = gtk_application_new(automation ? shell::kAutomationAppId : shell::kAppId,
                                  G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(app.gtk, "startup", G_CALLBACK(shell::on_startup), &app);
    g_signal_connect(app.gtk, "command-line", G_CALLBACK(shell::on_command_line), &app);
    g_signal_connect(app.gtk, "activate", G_CALLBACK(shell::on_activate), &app);
    g_signal_connect(app.gtk, "shutdown", G_CALLBACK(shell::on_shutdown), &app);
    int status = g_application_run(G_APPLICATION(app.gtk), argc, argv);
    // Must precede the unref: the test commands capture the Menu, which is freed together with the
    // application object.
    app.dispatcher.reset();  // waits for running background work
    g_object_unref(app.gtk);
    // Comes last, because a program launched while this one still held its application id would
    // just hand its arguments over.
    shell::run_pending_restart(app.restart, argv);
    return status;
}
