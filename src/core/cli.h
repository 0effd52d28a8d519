#pragma once
// The vendor CLI: where it is, the account commands and the cloud repository
// commands. The application only ever runs it and reads what it prints.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch.h"
#include "json.h"
#include "process.h"

namespace docs {

struct CoreServices;

// Shown when the CLI cannot be found for sign-in.
inline constexpr const char* kVendorWebsite = "https://tolvarine.example";

// The private Node.js release that the CLI installation provisions.
inline constexpr const char* kNodeVersion = "v22.13.0";
inline constexpr const char* kNodePlatform = "linux-x64";

// --- locations (nullopt without a home folder) ---

// {home}/.tolvarine/cli
std::optional<std::filesystem::path> cli_prefix();
// {home}/.tolvarine/node
std::optional<std::filesystem::path> node_root();
// The unpacked release's bin folder, when it is a folder.
std::optional<std::filesystem::path> node_bin_dir();
// The private npm, when it is a regular file (links followed).
std::optional<std::filesystem::path> private_npm();

// The privately installed CLI's full path when it is a regular file, else "tolvarine" (PATH lookup).
std::string cli_executable();

// npm with `args`: the private npm with its bin folder put first on the child's PATH,
// else "npm" from the PATH with the environment unchanged.
ProcessSpec npm_command(std::vector<std::string> args);

// --- reading the CLI's output ---

// The first white-space separated word made of three or more non-empty, all-digit,
// dot-separated parts.
std::optional<std::string> parse_version_word(std::string_view output);

// The account status record of a `whoami` run that started: "logged_out" on a
// non-zero exit or a logged-out phrase, else "logged_in" with the fields printed.
Json parse_whoami(const std::string& out, const std::string& err, bool succeeded);

// The cloud repository records from `repo list --json` output; throws CommandError
// ("no JSON in CLI output", "failed to parse repo list: …").
Json parse_repo_list(std::string_view output);

// The folder a clone of `repo_id` creates in `parent_dir`: the id's last "/" segment
// (the parent itself when that segment is empty).
std::filesystem::path clone_folder(const std::filesystem::path& parent_dir, std::string_view repo_id);

void register_cli_commands(Dispatcher& d, CoreServices& services);

}  // namespace docs
