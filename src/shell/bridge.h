#pragma once
// IPC between the web views and the core: script messages with reply in, events out.
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ipc/dispatch.h"
#include "core/base/events.h"

namespace shell {

struct App;

// A content manager whose "ipc" handler dispatches calls on behalf of the window `label`.
WebKitUserContentManager* make_content_manager(App& app, const std::string& label);

// Delivers events to web views through window.__tolvarineEmit. Callable from any thread;
// delivery always happens on the main loop, in emission order.
class ShellEmitter : public docs::Emitter {
public:
    explicit ShellEmitter(App& app) : app_(app) {}
    void emit(const std::string& event, const docs::Json& payload,
              const std::optional<std::string>& target = std::nullopt) override;

    // In-process listeners (the native menu), called on the main loop after delivery to the views.
    void listen(const std::string& event, std::function<void(const docs::Json&)> listener);

private:
    struct Pending;
    static int deliver(void* data);
    App& app_;
    std::mutex mu_;
    std::map<std::string, std::vector<std::function<void(const docs::Json&)>>> listeners_;
};

}  // namespace shell
