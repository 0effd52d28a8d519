// tolvarine-docs-contract [--check]
// Prints the UI's TypeScript contract (ui/src/platform/contract.ts) from the full
// command table, core and shell. With --check it verifies the declarations instead:
// every type a command, record or event names is declared.
#include <cstring>
#include <iostream>

#include "core/ipc/contract.h"
#include "shell/app.h"
#include "shell/shell_commands.h"

int main(int argc, char** argv) {
    // The table is built without starting GTK: registration only records handlers.
    shell::App app;
    app.dispatcher = std::make_unique<docs::Dispatcher>(0);
    shell::register_all_commands(app);
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
        auto checked = app.dispatcher->check_declarations();
        if (!checked) {
            std::cerr << "contract: " << checked.error().message << "\n";
            return 1;
        }
        return 0;
    }
    std::cout << docs::typescript_contract(*app.dispatcher);
    return 0;
}
