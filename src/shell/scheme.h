#pragma once
// The application's URL scheme: tolvarine-docs://app/<path> serves the embedded UI (its
// documents with the Content-Security-Policy the UI build wrote),
// tolvarine-docs://file/<absolute path> serves a local file inside an allowed docs root.
#include <webkit2/webkit2.h>

namespace shell {

struct App;

void register_scheme(App& app, WebKitWebContext* context);

}  // namespace shell
