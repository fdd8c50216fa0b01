#include "engine/core/Json.h"

#include "engine/core/Exceptions.h"

namespace engine {

Json ParseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // nlohmann's own message quotes the text it last read; give the position only.
    throw JsonException("JSON parse error at byte " + std::to_string(e.byte));
  } catch (const nlohmann::json::exception&) {
    // A number too large for a double ("1e309") is nlohmann's out_of_range, whose message quotes
    // the number: it is a parse error like any other.
    throw JsonException("JSON parse error: a number out of range");
  }
}

std::string DumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "object";
    case Json::value_t::array:
      return "array";
    case Json::value_t::string:
      return "string";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::null:
      return "null";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    default:
      return "value";
  }
}

}  // namespace engine
