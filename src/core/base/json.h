#pragma once
// Records sent to the UI keep their keys in insertion order.
#include <nlohmann/json.hpp>

namespace docs {
using Json = nlohmann::ordered_json;
}
