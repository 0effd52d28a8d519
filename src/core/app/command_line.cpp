/*
 * Turns the arguments into one request, which is a run, a text to print or a refusal, without
 * opening anything itself. read_command_line goes over the arguments twice, first for help and
 * version and then for errors, and leaves the folder test to the caller's is_folder. Deep links
 * are let through by their scheme alone. A run request carries no folder or link.
 */
#include "core/app/command_line.h"

#include <cctype>

#include "core/base/constants.h"

namespace docs {

namespace {

// Options of our own; GApplication adds none that users type.
bool is_known_option(const std::string& a) { return a == "--automation"; }

bool is_deep_link_arg(const std::string& a) {
    const std::string prefix = std::string(kDeepLinkScheme) + ":";
    if (a.size() < prefix.size()) return false;
    // Only the argument is lowercased, so the scheme constant has to be lowercase itself. What
    // follows the colon is not examined.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != prefix[i]) return false;
    return true;
}

CommandLineRequest refuse(std::string message) {
    return {CommandLineRequest::Action::Refuse,
            std::string(kExecutableName) + ": " + message + " (try '" + kExecutableName + " --help')\n", 2};
}

}  // namespace

std::string usage_text() {
    const std::string exe = kExecutableName;
    return "Usage: " + exe + " [FOLDER | " + kDeepLinkScheme + "://open?path=FOLDER | " + kDeepLinkScheme +
           "://open?repo=REPO]\n"
           "\n"
           "Edit the Markdown documentation kept in a project's .project/docs/ folder.\n"
           "\n"
           "  FOLDER                      open the project in that folder in its own window\n"
           "  " + kDeepLinkScheme + "://open?path=FOLDER   the same, from a link\n"
           "  " + kDeepLinkScheme + "://open?repo=REPO     offer to clone the cloud project REPO\n"
           "  --help                      print this help and exit\n"
           "  --version                   print the version and exit\n"
           "\n"
           "Without arguments the project picker opens. A second launch hands its\n"
           "arguments to the running instance.\n";
}

CommandLineRequest read_command_line(const std::vector<std::string>& argv,
                                     const std::function<bool(const std::string&)>& is_folder) {
    bool path_seen = false;
    // Starts after the program name. This pass comes first so that help wins wherever it stands:
    // --bogus --help prints the help instead of refusing --bogus.
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--help" || a == "-h") return {CommandLineRequest::Action::Print, usage_text(), 0};
        if (a == "--version") {
            return {CommandLineRequest::Action::Print, std::string(kExecutableName) + " " + TOLVARINE_VERSION + "\n", 0};
        }
    }
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (is_deep_link_arg(a)) continue;
        // An empty argument is not an option and goes on to the folder test; a lone dash is
        // refused as an unknown option.
        if (!a.empty() && a.front() == '-') {
            if (is_known_option(a)) continue;
            return refuse("unknown option '" + a + "'");
        }
        // Only the first path is opened; the others are not looked at, so they are refused.
        if (path_seen) return refuse("more than one folder given: '" + a + "'");
        path_seen = true;
        if (!is_folder(a)) return refuse("no such folder: '" + a + "'");
    }
    // The default request is a run with exit code 0, which also covers a call without arguments.
    return {};
}

}  // namespace docs
