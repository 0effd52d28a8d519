#pragma once
// The command edge's failure. Inside the core a failure is a Result's Error; a handler
// may also throw CommandError (the shell's window code does), and the dispatcher turns
// either into the same error reply.
#include <stdexcept>
#include <string>

#include "core/base/result.h"

namespace docs {

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
    explicit CommandError(const Error& error) : std::runtime_error(error.message) {}
};

// For edge code that cannot return a Result (GTK callbacks, constructors): the value or a CommandError.
template <class T>
T value_or_throw(Result<T> r) {
    if (!r) throw CommandError(r.error());
    if constexpr (!std::is_void_v<T>) return std::move(r).value();
}

}  // namespace docs
