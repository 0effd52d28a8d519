// The smallest GTK 3 + WebKitGTK 4.1 program staged like the application: the baseline
// of bench/shell_startup.sh. No application object, no menu, no commands: one hidden
// window whose view waits in an offscreen stage until its page, served from a custom
// scheme, asks to be shown two animation frames after its first render.
//
//   bare_page [--round-trips FILE [--settle-ms N]]
//
// With --round-trips, N ms (default 1500) after it is shown it runs the async function
// body in FILE in the page, prints what it returns on standard output and quits.
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

#define SCHEME "bare-page"

static const char kPage[] =
    "<!doctype html><html><head><meta charset=\"UTF-8\"><title>Bare page</title>"
    "<style>html,body{margin:0;height:100%;background:#09090b;color:#e4e4e7;font:14px sans-serif}"
    "main{padding:48px}</style></head><body><main><h1>Bare page</h1><p>First paint.</p></main>"
    "<script>requestAnimationFrame(()=>requestAnimationFrame(()=>"
    "window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({cmd:'show_current_window',args:{}}))));"
    "</script></body></html>";

static GtkWidget* g_window;
static GtkWidget* g_stage;
static WebKitWebView* g_view;
static char* g_round_trip_body;
static guint g_settle_ms = 1500;

// The application's TOLVARINE_TRACE lines, at the same stages, so the script can set them side by side.
static void trace(const char* what) {
    static int on = -1;
    if (on < 0) on = getenv("TOLVARINE_TRACE") != NULL;
    if (on) fprintf(stderr, "TRACE %lld %s\n", (long long)(g_get_real_time() / 1000), what);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent ev, gpointer data) {
    (void)view;
    (void)data;
    static const char* names[] = {"load-started", "load-redirected", "load-committed", "load-finished"};
    trace(names[ev]);
}

static void on_request(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (strcmp(path, "/") != 0 && strcmp(path, "/index.html") != 0) {
        GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
        return;
    }
    // A heap copy, as the application hands over each decompressed asset.
    gsize len = sizeof kPage - 1;
    GInputStream* body = g_memory_input_stream_new_from_data(g_memdup2(kPage, len), (gssize)len, g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, (gint64)len);
    webkit_uri_scheme_response_set_status(response, 200, NULL);
    webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(body);
}

static void on_round_trips(GObject* source, GAsyncResult* res, gpointer data) {
    (void)data;
    GError* err = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
    if (value) {
        char* text = jsc_value_to_string(value);
        printf("%s\n", text);
        g_free(text);
        g_object_unref(value);
    } else {
        fprintf(stderr, "bare_page: round trips failed: %s\n", err->message);
        g_error_free(err);
    }
    fflush(stdout);
    gtk_main_quit();
}

static gboolean run_round_trips(gpointer data) {
    (void)data;
    webkit_web_view_call_async_javascript_function(g_view, g_round_trip_body, -1, NULL, NULL, NULL, NULL,
                                                   on_round_trips, NULL);
    return G_SOURCE_REMOVE;
}

static void reveal(void) {
    if (!g_stage) return;
    g_object_ref(g_view);
    gtk_container_remove(GTK_CONTAINER(g_stage), GTK_WIDGET(g_view));
    gtk_container_add(GTK_CONTAINER(g_window), GTK_WIDGET(g_view));
    g_object_unref(g_view);
    gtk_widget_destroy(g_stage);
    g_stage = NULL;
    trace("revealed");
    gtk_widget_show(g_window);
    gtk_window_present(GTK_WINDOW(g_window));
    if (g_round_trip_body) g_timeout_add(g_settle_ms, run_round_trips, NULL);
}

// Answers every command at once with an empty list; "show_current_window" also shows the window.
static gboolean on_message(WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    (void)ucm;
    (void)data;
    char* text = jsc_value_to_string(value);
    gboolean show = strstr(text, "\"show_current_window\"") != NULL;
    g_free(text);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), show ? "{\"ok\":true,\"value\":null}"
                                                                               : "{\"ok\":true,\"value\":[]}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    if (show) reveal();
    return TRUE;
}

static WebKitWebContext* make_context(void) {
    char* data = g_build_filename(g_get_user_data_dir(), "bare-page", "webkit", NULL);
    char* cache = g_build_filename(g_get_user_cache_dir(), "bare-page", "webkit", NULL);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
    g_free(data);
    g_free(cache);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_spell_checking_enabled(context, FALSE);
    webkit_web_context_register_uri_scheme(context, SCHEME, on_request, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    return context;
}

int main(int argc, char** argv) {
    trace("main");
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--settle-ms") == 0) g_settle_ms = (guint)atoi(argv[i + 1]);
        if (strcmp(argv[i], "--round-trips") == 0 &&
            !g_file_get_contents(argv[i + 1], &g_round_trip_body, NULL, NULL)) {
            fprintf(stderr, "bare_page: cannot read %s\n", argv[i + 1]);
            return 1;
        }
    }
    g_set_prgname("bare-page");
    gtk_init(&argc, &argv);

    WebKitWebContext* context = make_context();
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", NULL);
    g_signal_connect(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(on_message), NULL);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm,
                                          "settings", settings, NULL));
    g_object_unref(ucm);
    g_object_unref(settings);
    const GdkRGBA background = {9 / 255.0, 9 / 255.0, 11 / 255.0, 1.0};
    webkit_web_view_set_background_color(g_view, &background);
    g_signal_connect(g_view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    trace("view-created");
    // As the application: the load starts before the window exists.
    webkit_web_view_load_uri(g_view, SCHEME "://app/index.html");

    g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(g_window), "Bare page");
    gtk_window_set_default_size(GTK_WINDOW(g_window), 1100, 720);
    g_signal_connect(g_window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    // A hidden window's page gets no animation frames: the view waits in an offscreen stage.
    g_stage = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(g_stage), 1100, 720);
    gtk_container_add(GTK_CONTAINER(g_stage), GTK_WIDGET(g_view));
    gtk_widget_show_all(g_stage);

    gtk_main();
    g_free(g_round_trip_body);
    return 0;
}
