#pragma once
// Lets WebKitWebDriver drive the application when it is started with --automation.

namespace shell {

struct App;

void enable_automation(App& app);

}  // namespace shell
