#include "commands.h"

namespace docs {

void register_core_commands(Dispatcher& d, CoreServices& s) {
    (void)d;
    (void)s;
}

}  // namespace docs
