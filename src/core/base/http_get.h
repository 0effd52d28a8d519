#pragma once
// One streamed HTTP GET on the calling thread (libsoup's synchronous API, so no
// main loop is needed). The body is handed over piece by piece and never held whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace docs {

struct HttpGetHandlers {
    // Once the status is known to be 2xx; the length when the server announced one.
    // An error ends the transfer and is what http_get answers.
    std::function<Status(std::optional<std::uint64_t> total)> on_start;
    // Each piece of the body as it arrives; an error likewise ends the transfer.
    std::function<Status(std::string_view piece)> on_data;
};

// Whether `url` may be fetched: HTTPS anywhere, plain HTTP only on the loopback host.
bool is_allowed_download_address(const std::string& url);

// Fetches `url` (redirects followed, each hop held to the same address rule).
// `io_timeout_s` bounds each wait on the network, not the whole transfer.
// Failures:
//   "download request failed: {error}"
//   "download failed: HTTP {status} {reason} for {url}"
//   "download stream: {error}" (also for a body shorter than its announced length)
//   "refusing to download over an insecure address: {url}"
Status http_get(const std::string& url, const HttpGetHandlers& handlers, unsigned io_timeout_s = 60);

}  // namespace docs
