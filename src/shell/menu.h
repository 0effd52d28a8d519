#pragma once
// The native application menu: the menu bar of every window, its actions and
// accelerators, "Open Recent" kept in step with the recent list, and the items
// that need a project window enabled only while one has the focus.

namespace shell {

struct App;

// Builds the menu from the current recent list and installs it as the application's
// menu bar; registers the "recents-changed" listener and the windows' focus hook.
// Under --automation also adds shell.menu_snapshot and shell.menu_activate.
// Call once, from the application's start-up, after the dispatcher exists. Throws on failure.
void install_menu(App& app);

}  // namespace shell
