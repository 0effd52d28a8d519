#pragma once
#include <optional>
#include <string>

#include "core/base/json.h"

namespace docs {

// Where backend events go. The shell delivers them to web views (from any thread);
// the invoke tool prints them as JSON lines on standard error.
class Emitter {
public:
    virtual ~Emitter() = default;
    // target: a window label, or nullopt for every window.
    virtual void emit(const std::string& event, const Json& payload,
                      const std::optional<std::string>& target = std::nullopt) = 0;
};

}  // namespace docs
