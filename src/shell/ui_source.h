#pragma once
// Where the windows load the UI from: the build embedded in the program, or, in a
// development build started with TOLVARINE_UI_DEV_SERVER=1, the UI's development server
// on this machine (hot reload). Decided once, at start-up.
#include <string>

namespace shell {

struct UiSource {
    std::string prefix;  // window URLs are this + "index.html…"
    std::string origin;  // the only origin the bridge and the file scheme answer
    bool dev_server = false;
};

const UiSource& ui_source();

// The development server's address: loopback, the port the UI's Vite config fixes.
inline constexpr const char* kDevServerOrigin = "http://127.0.0.1:5173";

}  // namespace shell
