/*
 * Downloads one address with a blocking GET and streams the body to the caller's handlers.
 * http_get puts the first address and each redirect target through is_allowed_download_address
 * before requesting it. Only a 2xx answer reaches the handlers, on_start first and then on_data
 * per piece, and the bytes received are compared with the announced length at the end. The small
 * owner types release the GLib objects on every early return.
 */
#include "core/base/http_get.h"

#include <libsoup/soup.h>

#include <memory>

#include "core/base/result.h"

namespace docs {

namespace {

template <typename T>
struct GUnref {
    void operator()(T* p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

struct GErrorPtr {
    GError* e = nullptr;
    ~GErrorPtr() {
        if (e) g_error_free(e);
    }
    std::string text() const { return e && e->message ? e->message : "unknown error"; }
};

struct UriPtr {
    GUri* u = nullptr;
    ~UriPtr() {
        if (u) g_uri_unref(u);
    }
};

bool is_loopback_host(const char* host) {
    if (!host) return false;
    if (g_ascii_strcasecmp(host, "localhost") == 0) return true;
    GInetAddress* addr = g_inet_address_new_from_string(host);
    if (!addr) return false;
    const bool loopback = g_inet_address_get_is_loopback(addr);
    g_object_unref(addr);
    return loopback;
}

constexpr int kMaxRedirects = 10;

}  // namespace

bool is_allowed_download_address(const std::string& url) {
    UriPtr uri{g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)};
    // Text without a scheme does not parse, so a relative address is refused here and the scheme
    // read below is not null.
    if (!uri.u) return false;
    const char* scheme = g_uri_get_scheme(uri.u);
    if (g_ascii_strcasecmp(scheme, "https") == 0) return true;
    return g_ascii_strcasecmp(scheme, "http") == 0 && is_loopback_host(g_uri_get_host(uri.u));
}

Status http_get(const std::string& url, const HttpGetHandlers& handlers, unsigned io_timeout_s) {
    GPtr<SoupSession> session(
        static_cast<SoupSession*>(g_object_new(SOUP_TYPE_SESSION, "timeout", guint(io_timeout_s), nullptr)));
    std::string current = url;
    GPtr<SoupMessage> msg;
    GPtr<GInputStream> body;
    GErrorPtr err;
    guint status = 0;
    // Redirects are followed here rather than by libsoup so that every hop meets the address rule.
    for (int hop = 0;; ++hop) {
        if (!is_allowed_download_address(current))
            return fail("refusing to download over an insecure address: " + current);
        msg.reset(soup_message_new("GET", current.c_str()));
        if (!msg) return fail("download request failed: invalid address " + current);
        // Without this flag libsoup would go on to the target itself, and the address test would
        // see only the first hop.
        soup_message_add_flags(msg.get(), SOUP_MESSAGE_NO_REDIRECT);
        body.reset(soup_session_send(session.get(), msg.get(), nullptr, &err.e));
        if (!body) return fail("download request failed: " + err.text());
        status = soup_message_get_status(msg.get());
        // hop counts from 0, so at most ten redirects are followed, by eleven requests. If the
        // eleventh also answers 3xx, the loop ends and the range test below reports that status,
        // as it does for a 3xx without a Location.
        if (!SOUP_STATUS_IS_REDIRECTION(status) || hop == kMaxRedirects) break;
        const char* location = soup_message_headers_get_one(soup_message_get_response_headers(msg.get()), "Location");
        if (!location) break;
        // A relative Location is resolved against the address that sent it: b.zip from /x/a.zip
        // becomes /x/b.zip on the same host.
        char* next = g_uri_resolve_relative(current.c_str(), location, G_URI_FLAGS_NONE, &err.e);
        if (!next) return fail("download request failed: " + err.text());
        current = next;
        g_free(next);
        g_input_stream_close(body.get(), nullptr, nullptr);
    }
    if (status < 200 || status > 299)
        return fail("download failed: HTTP " + std::to_string(status) + " " + soup_status_get_phrase(status) +
                           " for " + current);

    SoupMessageHeaders* headers = soup_message_get_response_headers(msg.get());
    // A body with a Content-Encoding is decoded on the way, so its announced length would not
    // match what arrives: it counts as unknown.
    std::optional<std::uint64_t> total;
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        !soup_message_headers_get_one(headers, "Content-Encoding"))
        total = std::uint64_t(soup_message_headers_get_content_length(headers));
    if (handlers.on_start) TRY(handlers.on_start(total));

    constexpr gsize kPiece = 1 << 16;
    std::unique_ptr<char[]> buf(new char[kPiece]);
    std::uint64_t got = 0;
    for (;;) {
        gssize n = g_input_stream_read(body.get(), buf.get(), kPiece, nullptr, &err.e);
        if (n < 0) return fail("download stream: " + err.text());
        if (n == 0) break;
        got += std::uint64_t(n);
        // The view points into buf, which the next read overwrites, so a handler that keeps the
        // bytes must copy them.
        if (handlers.on_data) TRY(handlers.on_data(std::string_view(buf.get(), std::size_t(n))));
    }
    g_input_stream_close(body.get(), nullptr, nullptr);
    // libsoup ends a body cut short as if it were complete; the announced length tells.
    if (total && got < *total)
        return fail("download stream: connection closed after " + std::to_string(got) + " of " +
                           std::to_string(*total) + " bytes");
    return {};
}

}  // namespace docs
