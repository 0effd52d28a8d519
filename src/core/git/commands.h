#pragma once
// The git commands the UI calls: queries (status, history, sync and merge state)
// and changes (stage, commit, push, pull, reset, stash, and resolving the conflicts a
// pull or a return of set-aside changes stopped on). All of them run on the
// dispatcher's workers, in call order per project. A failed query answers the plain
// runner's text ("git {args}: {stderr}"); a failed change answers a serialized GitError
// record (see runner.h), which the UI parses to react to its kind.
#include "core/ipc/dispatch.h"

namespace docs {

void register_git_commands(Dispatcher& d);

}  // namespace docs
