#pragma once
// The types of the command contract, written in a small subset of TypeScript's type
// syntax so one text serves both sides: the UI's type file is generated from it, and
// in checking mode the dispatcher holds every result and event payload against it.
//
// Grammar: primitives `string`, `number`, `boolean`, `null`, `unknown`; string
// literals ('a' or "a"); object types `{ key: T; other?: T }` (a key with `?` may be
// absent); arrays `T[]`; unions `A | B`; parentheses; and names of declared types.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"

namespace docs {

struct TsType {
    enum class Kind { String, Number, Boolean, Null, Unknown, Literal, Object, Array, Union, Named };
    struct Field {
        std::string key;
        bool optional = false;
        std::shared_ptr<TsType> type;
    };
    Kind kind = Kind::Unknown;
    std::string text;           // Literal: the string; Named: the type's name
    std::vector<Field> fields;  // Object
    std::vector<std::shared_ptr<TsType>> items;  // Array: one element type; Union: the members
};

// Parses `text`; the error names the offset and what was expected.
Result<std::shared_ptr<TsType>> parse_ts_type(const std::string& text);

// The type as TypeScript text, on one line ("{ a: string; b?: number[] }").
std::string to_typescript(const TsType& type);
// An object key as TypeScript writes it: quoted unless it is an identifier.
std::string ts_key(const std::string& key);

// The names a type refers to, each once, in order of appearance.
std::vector<std::string> referenced_names(const TsType& type);

using TsTypeTable = std::map<std::string, std::shared_ptr<TsType>>;

// Whether `value` has type `type`; the error says where it does not, as in
// "at .entries[2].date: expected string, got null". Unknown names fail.
Status check_json(const Json& value, const TsType& type, const TsTypeTable& named);

}  // namespace docs
