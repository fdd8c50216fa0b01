/*
 * Parses the switches once on construction and converts a value at each request, so a malformed
 * value surfaces only when its switch is read.
 */
#include "content/AAConfigSwitches.h"

#include "content/DeserializeStr.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Numbers.h"

using namespace engine;

AAConfigSwitches::AAConfigSwitches(const std::string& text) : m_Object(ParseJson(text)) {
  if (!m_Object.is_object()) throw JsonException("the configuration text is not a JSON object");
}

int AAConfigSwitches::Integer(const char* key) const {
  const Json* value = m_Object.contains(key) ? &m_Object.at(key) : nullptr;
  // An absent key ends in the same exception as a non-integer value, so optional switches need Has
  // first.
  std::optional<int> number = value ? ParseInt32(DeserializeStr::TextOf(*value)) : std::nullopt;
  if (!number) throw FormatException(std::string("the switch \"") + key + "\" is not an integer");
  return *number;
}
