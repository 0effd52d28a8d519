#pragma once
// The UI's view of the command table: a TypeScript module with the declared record
// types, a `Commands` map (arguments and result of each command), an `Events` map and
// the list of command names. It is committed as ui/src/platform/contract.ts; a test
// compares it with this output, so the UI cannot drift from the backend.
#include <string>

#include "core/ipc/dispatch.h"

namespace docs {

std::string typescript_contract(const Dispatcher& d);

}  // namespace docs
