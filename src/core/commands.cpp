/*
 * Adds each command group to one dispatcher, passing the docs, recent-project and Node install
 * groups the shared services they work with.
 */
#include "core/commands.h"

#include "core/app/recent.h"
#include "core/docs/commands.h"
#include "core/git/commands.h"
#include "core/provision/cli.h"
#include "core/provision/node_install.h"

namespace docs {

void register_core_commands(Dispatcher& d, CoreServices& s) {
    register_docs_commands(d, s.asset_scope, s.watchers);
    register_recent_commands(d, s.emitter);
    register_git_commands(d);
    register_cli_commands(d);
    register_node_install_commands(d, s.emitter);
}

}  // namespace docs
