/*
 * Chooses once, on the first call to ui_source, where windows load their pages from, and hands
 * each caller that same answer.
 */
#include "shell/ui_source.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/base/constants.h"

namespace shell {

namespace {

UiSource decide() {
    const char* setting = std::getenv("TOLVARINE_UI_DEV_SERVER");
    // Exactly "1" turns it on; "true", "yes" or an empty value count as not asked.
    const bool asked = setting != nullptr && std::string_view(setting) == "1";
#ifdef TOLVARINE_DEV_UI
    if (asked) return {std::string(kDevServerOrigin) + "/", kDevServerOrigin, true};
#else
    // A release build runs only the UI it carries.
    if (asked) std::fprintf(stderr, "tolvarine-docs: TOLVARINE_UI_DEV_SERVER is ignored by a release build\n");
#endif
    return {docs::kAppPrefix, docs::kAppOrigin, false};
}

}  // namespace

const UiSource& ui_source() {
    static const UiSource source = decide();
    return source;
}

}  // namespace shell
