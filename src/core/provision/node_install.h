#pragma once
// The private Node.js release and the CLI package, both installed under the home
// folder so that a system-wide Node.js is never touched.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/process.h"
#include "core/base/result.h"

namespace docs {

class Dispatcher;
class Emitter;

// The release the installation provisions.
inline constexpr const char* kNodeVersion = "v22.13.0";
inline constexpr const char* kNodePlatform = "linux-x64";
// Named in the message shown when there is no npm at all.
inline constexpr const char* kNodeWebsite = "https://nodejs.org";
inline constexpr const char* kDefaultNodeDistBase = "https://nodejs.org";

// node-v22.13.0-linux-x64
std::string node_release_name();
// node-v22.13.0-linux-x64.tar.gz
std::string node_archive_name();
// The distribution base address, without a trailing "/".
std::string node_dist_base();
// {base}/dist/{version}/{archive}
std::string node_download_url();

// --- locations (nullopt without a home folder) ---

// {home}/.tolvarine/cli
std::optional<std::filesystem::path> cli_prefix();
// {home}/.tolvarine/node
std::optional<std::filesystem::path> node_root();
// The unpacked release's bin folder, when it is a folder.
std::optional<std::filesystem::path> node_bin_dir();
// The private npm, when it is a regular file (links followed).
std::optional<std::filesystem::path> private_npm();

// Puts the private Node.js bin folder, when it exists, first on the PATH `spec` gives its
// child (our own PATH after it), so `#!/usr/bin/env node` scripts and what they start
// find it. A folder whose path holds ":" cannot be a PATH entry and is left out.
void put_private_node_first_on_path(ProcessSpec& spec);

// npm with `args`: the private npm with its bin folder put first on the child's PATH,
// else "npm" from the PATH with the environment unchanged.
ProcessSpec npm_command(std::vector<std::string> args);

// --- commands (each failure is the UI's message) ---

// {"status":"available","version":…}, {"status":"not_installed"} or {"status":"error","message":…}.
Json npm_status();

// npm installs the CLI package into the CLI prefix; every output line goes out as
// "cli-install:line" before this returns. Returns the prefix path. Fails with
// "no home directory", "create install dir {prefix}: {error}", "npm not found. Install
// Node.js from https://nodejs.org first.", "npm spawn failed: {error}", "npm wait: {error}"
// or "npm install exited with status {code}" (-1 for a signal).
Result<std::string> install_cli(Emitter& emitter);

// Downloads the release archive into the Node root, unpacks it there and checks that
// its npm runs. The archive is removed whatever happens, a download cut short included. Returns the Node root path. Fails with "no home directory",
// "create {root}: {error}", a download failure of http_get, "create archive file: {error}",
// "write archive: {error}", a failure of extract_node_archive, or "Node downloaded and
// extracted, but couldn't run `npm --version`. Try the manual install."
Result<std::string> install_node(Emitter& emitter);

// Unpacks a gzip-compressed tar file below `dest` (created when missing). Entries with an
// absolute path, a ".." component, a link that leads outside `dest` or a type other than
// file, folder or link are refused, as is writing through any symbolic link on disk.
// Fails with "open archive: {error}", "extract join: {error}" or "untar: {error}";
// entries before the failing one stay.
Status extract_node_archive(const std::filesystem::path& archive, const std::filesystem::path& dest);

void register_node_install_commands(Dispatcher& d, Emitter& emitter);

}  // namespace docs
