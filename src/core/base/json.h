#pragma once
// Records sent to the UI keep their keys in insertion order.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/result.h"

namespace docs {
using Json = nlohmann::ordered_json;

// A key that appears more than once in one object: the object's place (its keys, and
// array indexes as decimal text, from the top) and the key.
struct RepeatedKey {
    std::vector<std::string> at;
    std::string key;
};

struct ParsedJson {
    Json value;  // a repeated key keeps its last value, as Json::parse does
    std::vector<RepeatedKey> repeated;
};

// Parses JSON text, noting every repeated key instead of silently dropping all but one,
// with nesting bounded by `max_depth` (freeing a deeper tree would recurse as deep).
// Fails with the parser's message or "recursion limit exceeded".
Result<ParsedJson> parse_json_noting_repeats(std::string_view text, std::size_t max_depth = 128);

}  // namespace docs
