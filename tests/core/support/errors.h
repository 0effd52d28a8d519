#pragma once
// The failure text of a call, whether it answers a Result or throws at the command edge.
#include <string>

#include "core/base/errors.h"

namespace docs::test {

// "" when `f` neither fails nor throws.
template <typename F>
std::string error_of(F&& f) {
    try {
        if constexpr (requires { f().error(); }) {
            auto r = f();
            return r ? std::string() : r.error().message;
        } else {
            f();
        }
    } catch (const CommandError& e) {
        return e.what();
    }
    return "";
}

inline constexpr const char* kENOENT = "No such file or directory (os error 2)";

}  // namespace docs::test
