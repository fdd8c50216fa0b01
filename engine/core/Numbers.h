// Number parsing with the managed platform's integer style: optional white space around, an
// optional sign, decimal digits, within range. Anything else is nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace engine
