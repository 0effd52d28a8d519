#include "core/ipc/contract.h"

#include <cctype>

namespace docs {

namespace {

bool is_identifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
    return true;
}

std::string key_text(const std::string& key) { return is_identifier(key) ? key : "'" + key + "'"; }

std::string render(const TsType& t, bool nested_in_array = false) {
    switch (t.kind) {
        case TsType::Kind::String: return "string";
        case TsType::Kind::Number: return "number";
        case TsType::Kind::Boolean: return "boolean";
        case TsType::Kind::Null: return "null";
        case TsType::Kind::Unknown: return "unknown";
        case TsType::Kind::Literal: return "'" + t.text + "'";
        case TsType::Kind::Named: return t.text;
        case TsType::Kind::Array: return render(*t.items[0], true) + "[]";
        case TsType::Kind::Object: {
            if (t.fields.empty()) return "Record<string, never>";
            std::string out = "{ ";
            for (size_t i = 0; i < t.fields.size(); ++i) {
                const auto& f = t.fields[i];
                out += key_text(f.key) + (f.optional ? "?: " : ": ") + render(*f.type) + (i + 1 < t.fields.size() ? "; " : " ");
            }
            return out + "}";
        }
        case TsType::Kind::Union: {
            std::string out;
            for (size_t i = 0; i < t.items.size(); ++i) out += (i ? " | " : "") + render(*t.items[i]);
            return nested_in_array ? "(" + out + ")" : out;
        }
    }
    return "unknown";
}

// A record as an interface, one field per line; other types as an alias.
std::string declaration(const std::string& name, const TsType& t) {
    if (t.kind == TsType::Kind::Union) {
        std::string out = "export type " + name + " =";
        for (const auto& member : t.items) out += "\n  | " + render(*member);
        return out + ";\n";
    }
    if (t.kind != TsType::Kind::Object) return "export type " + name + " = " + render(t) + ";\n";
    std::string out = "export interface " + name + " {\n";
    for (const auto& f : t.fields) out += "  " + key_text(f.key) + (f.optional ? "?: " : ": ") + render(*f.type) + ";\n";
    return out + "}\n";
}

std::string parsed(const std::string& ts) { return render(**parse_ts_type(ts)); }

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
            args += (args.empty() ? "" : "; ") + key_text(a.key) + (optional ? "?: " : ": ") + parsed(a.ts);
        }
        out += "  " + key_text(c.spec.name) + ": { args: " + (args.empty() ? "Record<string, never>" : "{ " + args + " }") +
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
