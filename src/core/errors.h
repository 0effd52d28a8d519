#pragma once
#include <stdexcept>
#include <string>

namespace docs {

// A command failure: the message is the exact string the UI receives.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

// "No such file or directory (os error 2)": the form every OS failure takes in messages.
std::string os_error(int errnum);

}  // namespace docs
