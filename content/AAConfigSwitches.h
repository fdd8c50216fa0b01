// The extra switches of the version service's answer ("app_info"."config"): a JSON object whose
// values are read, when asked for, in their text form as 32-bit integers ("minVersion": "3" and
// "minVersion": 3 are the same switch).
#pragma once

#include <string>

#include "engine/core/Json.h"

class AAConfigSwitches {
 public:
  // Throws JsonException when the text is not a JSON object.
  explicit AAConfigSwitches(const std::string& text);

  bool Has(const char* key) const { return m_Object.contains(key); }
  // Throws FormatException naming the switch when its value is not an integer.
  int Integer(const char* key) const;
  const engine::Json& Object() const { return m_Object; }

 private:
  engine::Json m_Object;
};
