#include "core/ipc/contract.h"


namespace docs {

namespace {



// A record as an interface, one field per line; other types as an alias.
std::string declaration(const std::string& name, const TsType& t) {
    if (t.kind == TsType::Kind::Union) {
        std::string out = "export type " + name + " =";
        for (const auto& member : t.items) out += "\n  | " + to_typescript(*member);
        return out + ";\n";
    }
    if (t.kind != TsType::Kind::Object) return "export type " + name + " = " + to_typescript(t) + ";\n";
    std::string out = "export interface " + name + " {\n";
    for (const auto& f : t.fields) out += "  " + ts_key(f.key) + (f.optional ? "?: " : ": ") + to_typescript(*f.type) + ";\n";
    return out + "}\n";
}

std::string parsed(const std::string& ts) { return to_typescript(**parse_ts_type(ts)); }

}  // namespace

std::string typescript_contract(const Dispatcher& d) {
    std::string out =
        "// Generated from the backend's command table by `build/tolvarine-docs-contract`; do not edit.\n"
        "// Regenerate with `npm --prefix ui run contract` after changing a command, record or event.\n\n";
    for (const auto& [name, text] : d.type_texts()) out += declaration(name, **parse_ts_type(text)) + "\n";

    out += "export interface Commands {\n";
    for (const auto& c : d.commands()) {
        std::string args;
        for (const auto& a : c.args) {
            const bool optional = a.type == ArgType::OptString || a.type == ArgType::OptUInt;
            args += (args.empty() ? "" : "; ") + ts_key(a.key) + (optional ? "?: " : ": ") + parsed(a.ts);
        }
        out += "  " + ts_key(c.spec.name) + ": { args: " + (args.empty() ? "Record<string, never>" : "{ " + args + " }") +
               "; result: " + parsed(c.spec.result) + " };\n";
    }
    out += "}\n\nexport interface Events {\n";
    for (const auto& [name, text] : d.event_texts()) out += "  '" + name + "': " + parsed(text) + ";\n";
    out += "}\n\nexport const COMMAND_NAMES: readonly (keyof Commands)[] = [\n";
    for (const auto& c : d.commands()) out += "  '" + c.spec.name + "',\n";
    out += "];\n";
    return out;
}

}  // namespace docs
