#pragma once
// The vendor CLI: where it is, the account commands and the cloud repository
// commands. The application only ever runs it and reads what it prints.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ipc/dispatch.h"
#include "core/base/json.h"
#include "core/base/process.h"
#include "core/base/result.h"

namespace docs {

// Shown when the CLI cannot be found for sign-in.
inline constexpr const char* kVendorWebsite = "https://tolvarine.example";

// The privately installed CLI's full path when it is a regular file, else "tolvarine" (PATH lookup).
std::string cli_executable();

// --- reading the CLI's output ---

// The first white-space separated word made of three or more non-empty, all-digit,
// dot-separated parts.
std::optional<std::string> parse_version_word(std::string_view output);

// The account status record of a `whoami` run that started: "logged_out" on a
// non-zero exit or a logged-out phrase, else "logged_in" with the fields printed.
Json parse_whoami(const std::string& out, const std::string& err, bool succeeded);

// The cloud repository records from `repo list --json` output. Fails with
// "no JSON in CLI output" or "failed to parse repo list: {reason}".
Result<Json> parse_repo_list(std::string_view output);

// The folder a clone of `repo_id` creates in `parent_dir`: the id's last "/" segment
// (the parent itself when that segment is empty).
std::filesystem::path clone_folder(const std::filesystem::path& parent_dir, std::string_view repo_id);

void register_cli_commands(Dispatcher& d);

}  // namespace docs
