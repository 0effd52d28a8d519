#pragma once
// What the command line asks for, decided before any window work: a run, the
// help or version text, or a refusal with a one-line message.
#include <functional>
#include <string>
#include <vector>

namespace docs {

struct CommandLineRequest {
    enum class Action { Run, Print, Refuse } action = Action::Run;
    // Print: the text for standard output. Refuse: the message for standard error.
    std::string text;
    int exit_code = 0;
};

// `is_folder` answers for a path argument as given (relative to the working folder).
// Deep links ("tolvarine:…") are not paths and are not checked.
CommandLineRequest read_command_line(const std::vector<std::string>& argv,
                                     const std::function<bool(const std::string&)>& is_folder);

// The help text, also the basis of the manual page.
std::string usage_text();

}  // namespace docs
