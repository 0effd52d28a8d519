#include "commands.h"

#include "cli.h"
#include "fs_commands.h"
#include "git_commands.h"
#include "node_install.h"
#include "project.h"
#include "recent.h"

namespace docs {

void register_core_commands(Dispatcher& d, CoreServices& s) {
    register_project_commands(d, s);
    register_docs_store_commands(d, s);
    register_recent_commands(d, s);
    register_git_commands(d);
    register_cli_commands(d, s);
    register_node_install_commands(d, s);
}

}  // namespace docs
