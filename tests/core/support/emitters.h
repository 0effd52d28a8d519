#pragma once
// The test doubles for the event edge, one copy each.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/events.h"
#include "core/ipc/dispatch.h"

namespace docs::test {

class NullEmitter : public Emitter {
public:
    void emit(const std::string&, const Json&, const std::optional<std::string>&) override {}
};

// Records events from any thread; tests wait for them with a deadline. Once given a
// dispatcher, every event must be one its contract declares, with a payload of its type.
class RecordingEmitter : public Emitter {
public:
    struct Event {
        std::string name;
        Json payload;
        std::optional<std::string> target;
    };

    void check_against(const Dispatcher* contract) { contract_ = contract; }

    void emit(const std::string& event, const Json& payload, const std::optional<std::string>& target) override {
        if (contract_)
            if (auto checked = contract_->check_event(event, payload); !checked) ADD_FAILURE() << checked.error().message;
        std::lock_guard lock(mu_);
        events_.push_back({event, payload, target});
        cv_.notify_all();
    }

    std::vector<Event> events() const {
        std::lock_guard lock(mu_);
        return events_;
    }
    // The events so far, leaving none.
    std::vector<Event> take() {
        std::lock_guard lock(mu_);
        return std::exchange(events_, {});
    }
    size_t count() const {
        std::lock_guard lock(mu_);
        return events_.size();
    }
    void clear() { take(); }
    // True once at least `n` events have arrived.
    bool wait_for(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [&] { return events_.size() >= n; });
    }

private:
    const Dispatcher* contract_ = nullptr;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

}  // namespace docs::test
