#pragma once
// The git commands the UI calls: queries (status, history, sync and merge state)
// and changes (stage, commit, push, pull, reset, stash). All of them run on the
// dispatcher's workers, in call order per project.
#include "core/ipc/dispatch.h"

namespace docs {

void register_git_commands(Dispatcher& d);

}  // namespace docs
