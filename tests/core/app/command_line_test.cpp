/*
 * Feeds argument lists to read_command_line and checks the action, the exit code and the start of
 * the text for each. The folder test is passed in as a function, so no real folder is needed.
 */
#include "core/app/command_line.h"

#include <gtest/gtest.h>

namespace docs {
namespace {

using Action = CommandLineRequest::Action;

TEST(CommandLine, HelpVersionRunOrRefuseBeforeAnyWindow) {
    // Only these two paths count as folders, so the outcome does not depend on the disk or the
    // working directory.
    const auto is_folder = [](const std::string& p) { return p == "/home/me/site" || p == "site"; };
    struct Case {
        std::vector<std::string> args;
        Action action;
        int exit_code;
        const char* starts;  // of the printed or refused text
    } cases[] = {
        {{}, Action::Run, 0, ""},
        {{"/home/me/site"}, Action::Run, 0, ""},
        {{"site", "--automation"}, Action::Run, 0, ""},
        {{"tolvarine://open?repo=acme/handbook"}, Action::Run, 0, ""},
        {{"TOLVARINE:open?path=/nowhere"}, Action::Run, 0, ""},  // a link is opened, not checked as a folder
        {{"--help"}, Action::Print, 0, "Usage: tolvarine-docs [FOLDER"},
        {{"-h"}, Action::Print, 0, "Usage: tolvarine-docs"},
        {{"--bogus", "--help"}, Action::Print, 0, "Usage: "},  // help wins wherever it stands
        {{"--version"}, Action::Print, 0, "tolvarine-docs " TOLVARINE_VERSION "\n"},
        {{"--bogus"}, Action::Refuse, 2, "tolvarine-docs: unknown option '--bogus' (try 'tolvarine-docs --help')\n"},
        {{"-"}, Action::Refuse, 2, "tolvarine-docs: unknown option '-'"},
        {{"/nowhere"}, Action::Refuse, 2, "tolvarine-docs: no such folder: '/nowhere'"},
        {{""}, Action::Refuse, 2, "tolvarine-docs: no such folder: ''"},
        {{"site", "/home/me/site"}, Action::Refuse, 2, "tolvarine-docs: more than one folder given: '/home/me/site'"},
    };
    for (const auto& c : cases) {
        // The program name takes the first place, as in a real argv, and the row's arguments
        // follow it.
        std::vector<std::string> argv{"tolvarine-docs"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLineRequest r = read_command_line(argv, is_folder);
        std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(r.action, c.action) << label;
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        // rfind with position 0 can match only at the start, so this is a prefix test. An empty
        // prefix matches anything, so the Run rows do not constrain the text.
        EXPECT_EQ(r.text.rfind(c.starts, 0), 0u) << label << ": " << r.text;
    }
}

}  // namespace
}  // namespace docs
