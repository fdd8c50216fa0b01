// JSON for the engine and the system: nlohmann's ordered_json (member order is kept, which the
// version configuration's bundle table needs), with a parser whose errors name the position only:
// inputs can hold secrets, so no message ever quotes them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

using Json = nlohmann::ordered_json;

// Throws JsonException ("JSON parse error at byte N" plus what was expected) on malformed text.
Json ParseJson(std::string_view text);
// Compact text (indent < 0) or indented text.
std::string DumpJson(const Json& value, int indent = -1);
// "object", "array", "string", "number", "boolean", "null".
std::string_view JsonTypeName(const Json& value);

// A JSON integer as V when V holds it; nullopt for a number past V's range (which a plain
// conversion would cut to its low bits), a fraction, or another type.
template <class V>
requires(std::is_integral_v<V> &&
         !std::is_same_v<V, bool>) std::optional<V> IntegerValue(const Json& j) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) return std::nullopt;
    return static_cast<V>(v);
  }
  if (!j.is_number_integer()) return std::nullopt;
  const auto v = j.get<std::int64_t>();
  if constexpr (std::is_unsigned_v<V>) {
    if (v < 0 ||
        static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
      return std::nullopt;
  } else {
    if (v < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
      return std::nullopt;
  }
  return static_cast<V>(v);
}

}  // namespace engine
