/*
 * Answers requests for the application's own URL scheme inside its web views. register_scheme
 * installs on_request, which splits a URI into host and path and passes the path to serve_app for
 * assets built into the program or to serve_file for files on disk; another host gets the 404 from
 * not_found. Normal replies and 404s are put together in finish, while an asset that does not
 * unpack ends its request with an error instead. The asset index and the document policy are built
 * on first use and then kept for the life of the process.
 */
#include "shell/scheme.h"

#include <brotli/decode.h>
#include <libsoup/soup.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/app/routing.h"
#include "core/base/constants.h"
#include "shell/app.h"
#include "shell/embedded_assets.h"
#include "shell/ui_source.h"

namespace shell {

namespace {

// Chooses the type from the text after the last dot, lowercased first, so `a/Logo.PNG` is served
// as image/png. An extension missing from the table gets the generic byte-stream type.
const char* mime_type(std::string_view path) {
    static const std::unordered_map<std::string_view, const char*> types = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"txt", "text/plain; charset=utf-8"},
        {"md", "text/markdown; charset=utf-8"},
        {"pdf", "application/pdf"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
    };
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: in `v1.2/readme` the dot is at 2 and
    // the slash at 4, so the file has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext(path.substr(dot + 1));
    for (auto& c : ext) c = char(g_ascii_tolower(c));
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

const EmbeddedAsset* find_asset(std::string_view rel) {
    // The keys are views of the path strings in the embedded table, so the table must stay in
    // place as long as this index. If a path occurred twice, emplace would keep the first entry.
    static const std::unordered_map<std::string_view, const EmbeddedAsset*> index = [] {
        std::unordered_map<std::string_view, const EmbeddedAsset*> m;
        for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) m.emplace(kEmbeddedAssets[i].path, &kEmbeddedAssets[i]);
        return m;
    }();
    auto it = index.find(rel);
    return it == index.end() ? nullptr : it->second;
}

// `out` must have room for raw_size bytes. `size` goes in as that capacity and comes back as the
// number of bytes written, so data that unpacks to less than the recorded size counts as a failure
// too.
bool decompress(const EmbeddedAsset& asset, uint8_t* out) {
    size_t size = asset.raw_size;
    return BrotliDecoderDecompress(asset.size, asset.data, &size, out) == BROTLI_DECODER_RESULT_SUCCESS &&
           size == asset.raw_size;
}

// The policy the UI build wrote for its document (with the hashes of its inline
// scripts); without one, nothing may run.
const std::string& document_policy() {
    static const std::string policy = [] {
        const EmbeddedAsset* asset = find_asset("content-security-policy");
        // Sized to the unpacked length up front because decompress writes straight into the
        // string's buffer.
        std::string text(asset ? asset->raw_size : 0, '\0');
        if (!asset || !decompress(*asset, reinterpret_cast<uint8_t*>(text.data()))) return std::string("default-src 'none'");
        return text;
    }();
    return policy;
}

struct Headers {
    const char* allow_origin;
    bool no_cache = false;
    bool document = false;
};

// The response takes its own reference to `body`, so the caller still has to drop its reference
// afterwards. A `length` of -1 means the size is unknown.
void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status, const char* type,
            Headers extra) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", extra.allow_origin);
    // Pages and images on disk change under the app; the embedded UI never does.
    if (extra.no_cache) soup_message_headers_append(headers, "Cache-Control", "no-cache");
    if (extra.document) soup_message_headers_append(headers, "Content-Security-Policy", document_policy().c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void not_found(WebKitURISchemeRequest* request) {
    static const char text[] = "Not found";
    // The stream reads the array in place, without a copy or a free function, which works because
    // the array is static. `sizeof text - 1` leaves out the terminating zero, giving 9 bytes.
    GInputStream* body = g_memory_input_stream_new_from_data(text, sizeof text - 1, nullptr);
    finish(request, body, sizeof text - 1, 404, "text/plain; charset=utf-8", {ui_source().origin.c_str()});
    g_object_unref(body);
}

void serve_app(WebKitURISchemeRequest* request, std::string_view path) {
    // An empty path and `/` both mean the start page. Asset paths are stored without a leading
    // slash, so `/index.html` is looked up as `index.html`.
    std::string rel = docs::percent_decode(path.empty() || path == "/" ? "/index.html" : path).substr(1);
    const EmbeddedAsset* asset = find_asset(rel);
    if (!asset) return not_found(request);
    // g_malloc returns null for a size of 0, so an empty asset still gets a one-byte buffer to
    // unpack into.
    auto* raw = static_cast<uint8_t*>(g_malloc(asset->raw_size ? asset->raw_size : 1));
    if (!decompress(*asset, raw)) {
        g_free(raw);
        GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "corrupt embedded asset %s", asset->path);
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
        return;
    }
    // From here the stream owns `raw` and releases it with g_free; before this point a failure has
    // to free it by hand.
    GInputStream* body = g_memory_input_stream_new_from_data(raw, gssize(asset->raw_size), g_free);
    const char* type = mime_type(rel);
    // The last flag adds the Content-Security-Policy, and is set for HTML types alone; scripts,
    // styles and images go out without it.
    finish(request, body, gint64(asset->raw_size), 200, type, {"*", false, std::string_view(type).starts_with("text/html")});
    g_object_unref(body);
}

void serve_file(App& app, WebKitURISchemeRequest* request, std::string_view path) {
    // Files are for the application's own pages only.
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
    // Refusals and missing files get the same 404, so a page cannot tell from the status whether a
    // path outside the scope exists.
    if (!page || !std::string_view(page).starts_with(ui_source().prefix)) return not_found(request);
    auto real = app.services.asset_scope.resolve(docs::percent_decode(path));
    if (!real) return not_found(request);
    GFile* file = g_file_new_for_path(real->c_str());
    GError* err = nullptr;
    GFileInputStream* in = g_file_read(file, nullptr, &err);
    // Stays -1, meaning unknown, if the size cannot be read; the file is then still served from
    // the open stream.
    gint64 length = -1;
    if (in) {
        if (GFileInfo* info = g_file_input_stream_query_info(in, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr)) {
            length = g_file_info_get_size(info);
            g_object_unref(info);
        }
    }
    g_object_unref(file);
    if (!in) {
        g_error_free(err);
        return not_found(request);
    }
    // The type comes from the resolved path rather than the requested one. The allowed origin is
    // the UI's own, unlike the `*` sent for embedded assets.
    finish(request, G_INPUT_STREAM(in), length, 200, mime_type(real->native()), {ui_source().origin.c_str(), true});
    g_object_unref(in);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* app = static_cast<App*>(data);
    // The URI's host picks the store; the path is the rest, still percent-encoded.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return not_found(request);
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = g_uri_get_path(uri);
    g_uri_unref(uri);
    if (host == "app") return serve_app(request, path);
    if (host == "file") return serve_file(*app, request, path);
    not_found(request);
}

}  // namespace

void register_scheme(App& app, WebKitWebContext* context) {
    // The handler keeps a bare pointer to `app` with no destroy function, so `app` must outlive
    // the web context.
    webkit_web_context_register_uri_scheme(context, docs::kAssetScheme, on_request, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, docs::kAssetScheme);
    // Lets pages make cross-origin requests to this scheme, which are then judged by the
    // Access-Control-Allow-Origin header that finish adds.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, docs::kAssetScheme);
}

}  // namespace shell
