#pragma once
// Restarting the application after an update: every window closes, the application
// shuts down and gives up its single-instance name, then the process replaces itself
// with the installed executable, started with the same arguments.
#include <filesystem>

namespace shell {

struct App;

struct Restart {
    std::filesystem::path executable;  // remembered at start-up, before an update can replace it
    bool requested = false;
};

// Closes every window once the current call has replied; the application then ends.
void request_restart(App& app);

// Called by main() after the application has ended: does nothing unless a restart was
// requested, otherwise does not return (a failed exec is reported on standard error).
void run_pending_restart(const Restart& restart, char** argv);

}  // namespace shell
