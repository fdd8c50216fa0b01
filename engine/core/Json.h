// JSON for the engine and the system: nlohmann's ordered_json (member order is kept, which the
// version configuration's bundle table needs), with a parser whose errors name the position only:
// inputs can hold secrets, so no message ever quotes them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

// Throws JsonException ("JSON parse error at byte N" plus what was expected) on malformed text.
Json ParseJson(std::string_view text);
// Compact text (indent < 0) or indented text.
std::string DumpJson(const Json& value, int indent = -1);
// "object", "array", "string", "number", "boolean", "null".
std::string_view JsonTypeName(const Json& value);

}  // namespace engine
