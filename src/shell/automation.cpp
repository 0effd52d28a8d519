#include "shell/automation.h"

#include <cstdio>

#include "shell/app.h"

namespace shell {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<App*>(data)->windows.open_for_automation();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* app = static_cast<App*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    // WebDriver clients match their browserName against this.
    webkit_application_info_set_name(info, kProductName);
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(TOLVARINE_VERSION, "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, guint64(major), guint64(minor), guint64(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), app);
    // The driver closes every window at the end of a session; stay up until it has let go.
    g_application_hold(G_APPLICATION(app->gtk));
    g_object_weak_ref(
        G_OBJECT(session), [](gpointer gapp, GObject*) { g_application_release(G_APPLICATION(gapp)); }, app->gtk);
}

}  // namespace

void enable_automation(App& app) {
    webkit_web_context_set_automation_allowed(app.web_context, TRUE);
    g_signal_connect(app.web_context, "automation-started", G_CALLBACK(on_automation_started), &app);
}

}  // namespace shell
