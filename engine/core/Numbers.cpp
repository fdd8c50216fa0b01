/*
 * Parses decimal integers from trimmed text with std::from_chars, which ignores the locale. The
 * 32-bit version narrows the 64-bit result after a range check.
 */
#include "engine/core/Numbers.h"

#include <charconv>
#include <limits>

namespace engine {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  std::string_view s = Trim(text);
  // from_chars does not accept a leading plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || (s.size() > 1 && s[0] == '-' && s[1] == '+')) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Overflow sets ec; trailing text such as the "x" in "12x" leaves end short of the text's end.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  auto v = ParseInt64(text);
  // 2147483648 parses as 64-bit but is rejected here.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
      *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

}  // namespace engine
