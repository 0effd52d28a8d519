/*
 * Turns the contract's type text into a tree of TsType nodes, holds JSON values against such a
 * tree, and writes a tree back as TypeScript text. A recursive-descent parser builds the tree,
 * with one method per level of binding strength. Checking and printing are separate recursive
 * walks over the same nodes. A name is kept as plain text while parsing and looked up in the
 * caller's table only when a value is checked, so types may be parsed in any order and may refer
 * to each other.
 */
#include "core/ipc/ts_type.h"

#include <cctype>
#include <set>

namespace docs {

namespace {

// Keeps one cursor into the text; there is no separate token list. From loosest to tightest the
// levels are union_type, postfix and primary, and primary calls back into union_type for
// parentheses and field types.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    Result<std::shared_ptr<TsType>> parse() {
        // One type must use up the whole text. For `string number` the first word parses, then the
        // leftover `number` is refused with offset 7.
        auto t = TRY(union_type());
        skip();
        if (pos_ != s_.size()) return expected("end of type");
        return t;
    }

private:
    using Ptr = std::shared_ptr<TsType>;

    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Skips whitespace even when the character does not match, so a following expected() reports
    // the offset of the next token rather than of the gap before it.
    bool eat(char c) {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    Error expected(const std::string& what) const {
        return fail("type `" + s_ + "`: expected " + what + " at offset " + std::to_string(pos_));
    }
    // Returns an empty string, without moving past the character, when no word starts here.
    // Callers test for that to report what they wanted.
    std::string word() {
        skip();
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                    s_[pos_] == '$'))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // There are no escapes: the string ends at the next quote of the kind that opened it, so
    // "it's" in double quotes is one string. Without a closing quote the cursor stays on the
    // opening one, and the caller's error points there.
    std::optional<std::string> quoted() {
        skip();
        if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '"')) return std::nullopt;
        char q = s_[pos_];
        size_t end = s_.find(q, pos_ + 1);
        if (end == std::string::npos) return std::nullopt;
        std::string out = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return out;
    }

    Result<Ptr> union_type() {
        eat('|');  // a leading bar, as in multi-line unions
        auto first = TRY(postfix());
        // A single member is returned as it is, so a Union node from the parser has at least two
        // items.
        if (skip(), pos_ >= s_.size() || s_[pos_] != '|') return first;
        auto u = std::make_shared<TsType>();
        u->kind = TsType::Kind::Union;
        u->items.push_back(first);
        while (eat('|')) u->items.push_back(TRY(postfix()));
        return u;
    }

    // Array brackets bind tighter than the bar: `A | B[]` is A or an array of B, and `(A | B)[]`
    // is needed for an array of either. Each further pair wraps the type so far, so `string[][]`
    // is an array of arrays of strings.
    Result<Ptr> postfix() {
        auto t = TRY(primary());
        for (;;) {
            skip();
            // The two brackets must be adjacent. At the end of the text pos_ equals the size,
            // which compare accepts as an empty range.
            if (s_.compare(pos_, 2, "[]") != 0) return t;
            pos_ += 2;
            auto a = std::make_shared<TsType>();
            a->kind = TsType::Kind::Array;
            a->items.push_back(t);
            t = a;
        }
    }

    Result<Ptr> primary() {
        auto t = std::make_shared<TsType>();
        if (eat('(')) {
            auto inner = TRY(union_type());
            if (!eat(')')) return expected("`)`");
            // Parentheses leave no node of their own; render puts them back where the meaning
            // depends on them.
            return inner;
        }
        if (eat('{')) {
            t->kind = TsType::Kind::Object;
            // Testing for the closing brace first admits both `{}` and a separator after the last
            // field, as in `{ a: string; }`.
            while (!eat('}')) {
                std::string key;
                if (auto q = quoted()) key = *q;
                else key = word();
                if (key.empty()) return expected("a field name or `}`");
                // Braced initialisers are evaluated left to right, and eat('?') moves the cursor,
                // so the optional mark is consumed here before the colon is looked for.
                TsType::Field f{key, eat('?'), nullptr};
                if (!eat(':')) return expected("`:`");
                f.type = TRY(union_type());
                t->fields.push_back(std::move(f));
                // Only the last field may go without a separator, so the closing brace is the one
                // other thing allowed here.
                if (!eat(';') && !eat(',')) {
                    if (!eat('}')) return expected("`;` or `}`");
                    break;
                }
            }
            return t;
        }
        if (auto q = quoted()) {
            t->kind = TsType::Kind::Literal;
            t->text = *q;
            return t;
        }
        std::string w = word();
        if (w.empty()) return expected("a type");
        if (w == "string") t->kind = TsType::Kind::String;
        else if (w == "number") t->kind = TsType::Kind::Number;
        else if (w == "boolean") t->kind = TsType::Kind::Boolean;
        else if (w == "null") t->kind = TsType::Kind::Null;
        else if (w == "unknown") t->kind = TsType::Kind::Unknown;
        else {
            // Any other word is taken as a reference without checking that it is declared. An
            // undeclared name shows up in check_at, or to a caller that goes through
            // referenced_names.
            t->kind = TsType::Kind::Named;
            t->text = w;
        }
        return t;
    }

    // A reference, not a copy: the text must outlive the parser. The finished tree copies the
    // strings it needs and does not depend on it.
    const std::string& s_;
    size_t pos_ = 0;
};

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        case Json::value_t::discarded: return "nothing";
        // The JSON library tells signed, unsigned and floating numbers apart; the contract has
        // just `number`, so they share one word.
        default: return "number";
    }
}

// What a check expected, in a message: compound types by their kind, the rest as written.
std::string name_of(const TsType& t) {
    switch (t.kind) {
        case TsType::Kind::Object: return "object";
        case TsType::Kind::Array: return "array";
        case TsType::Kind::Union: return "union";
        default: return to_typescript(t);
    }
}

// `where` is the path walked so far, empty at the root and shown as "." there. Fields add ".key"
// and elements "[i]", so the third entry's date reads ".entries[2].date". The walk stops at the
// first mismatch, except inside a union, where the next member is tried.
Status check_at(const Json& v, const TsType& t, const TsTypeTable& named, const std::string& where) {
    // A lambda, so the message is built only when a check fails.
    auto mismatch = [&] { return fail("at " + (where.empty() ? "." : where) + ": expected " + name_of(t) + ", got " + describe(v)); };
    switch (t.kind) {
        case TsType::Kind::Unknown: return {};
        case TsType::Kind::String: return v.is_string() ? Status{} : mismatch();
        case TsType::Kind::Number: return v.is_number() ? Status{} : mismatch();
        case TsType::Kind::Boolean: return v.is_boolean() ? Status{} : mismatch();
        case TsType::Kind::Null: return v.is_null() ? Status{} : mismatch();
        case TsType::Kind::Literal:
            if (v.is_string() && v.get_ref<const std::string&>() == t.text) return {};
            return fail("at " + (where.empty() ? "." : where) + ": expected '" + t.text + "', got " +
                        (v.is_string() ? v.dump() : describe(v)));
        case TsType::Kind::Named: {
            auto it = named.find(t.text);
            if (it == named.end()) return fail("unknown type " + t.text);
            // The path stays unchanged, because following a name goes no deeper into the value.
            return check_at(v, *it->second, named, where);
        }
        case TsType::Kind::Array:
            if (!v.is_array()) return mismatch();
            for (size_t i = 0; i < v.size(); ++i) TRY(check_at(v[i], *t.items[0], named, where + "[" + std::to_string(i) + "]"));
            return {};
        case TsType::Kind::Object: {
            if (!v.is_object()) return mismatch();
            std::set<std::string> known;
            for (const auto& f : t.fields) {
                known.insert(f.key);
                auto it = v.find(f.key);
                if (it == v.end()) {
                    // Optional means the key may be absent, not that it may be null: `b?: string`
                    // accepts `{}` but refuses `{"b": null}`, which needs `b?: string | null`.
                    if (f.optional) continue;
                    return fail("at " + where + "." + f.key + ": missing");
                }
                TRY(check_at(*it, *f.type, named, where + "." + f.key));
            }
            // Objects are closed: a key the type does not list fails, so a field added to a result
            // must be added to its declaration too.
            for (const auto& [key, _] : v.items())
                if (!known.count(key)) return fail("at " + where + "." + key + ": not declared");
            return {};
        }
        case TsType::Kind::Union: {
            // Holds the error of the first member, in declaration order. For `string[] | null` and
            // `["a", 3]` that gives "at [1]: expected string, got number", while the value `3`
            // gets the general "expected union, got number".
            Error first;
            for (const auto& member : t.items) {
                auto r = check_at(v, *member, named, where);
                if (r) return {};
                if (first.message.empty()) first = r.error();
            }
            // The member errors say most when the value is an object of the right shape but one bad field.
            return v.is_object() || v.is_array() ? first : mismatch();
        }
    }
    return {};
}

// Gathers the names written in this type alone; it does not follow them into their own
// declarations, so it needs no table and ends even for types that refer to each other.
void collect(const TsType& t, std::vector<std::string>& out) {
    if (t.kind == TsType::Kind::Named) {
        // A linear search of the list keeps the order of first appearance, which a set would lose.
        for (const auto& n : out)
            if (n == t.text) return;
        out.push_back(t.text);
    }
    for (const auto& f : t.fields) collect(*f.type, out);
    for (const auto& i : t.items) collect(*i, out);
}

bool is_identifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
    return true;
}

// `nested_in_array` matters only to a union: without parentheses `(A | B)[]` would come out as `A
// | B[]`, a different type. A union in a field or in another union needs none.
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
            // In TypeScript `{}` accepts nearly any value; this spelling says that no key is
            // allowed, which is what check_at enforces for an object without fields.
            if (t.fields.empty()) return "Record<string, never>";
            std::string out = "{ ";
            for (size_t i = 0; i < t.fields.size(); ++i) {
                const auto& f = t.fields[i];
                out += ts_key(f.key) + (f.optional ? "?: " : ": ") + render(*f.type) + (i + 1 < t.fields.size() ? "; " : " ");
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

}  // namespace

std::string to_typescript(const TsType& type) { return render(type, false); }

std::string ts_key(const std::string& key) { return is_identifier(key) ? key : "'" + key + "'"; }

// The temporary parser lives until the end of this statement, and the result owns its nodes, so
// nothing refers to `text` afterwards.
Result<std::shared_ptr<TsType>> parse_ts_type(const std::string& text) { return Parser(text).parse(); }

std::vector<std::string> referenced_names(const TsType& type) {
    std::vector<std::string> out;
    collect(type, out);
    return out;
}

Status check_json(const Json& value, const TsType& type, const TsTypeTable& named) {
    return check_at(value, type, named, "");
}

}  // namespace docs
