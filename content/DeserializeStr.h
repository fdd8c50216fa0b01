// Reads the version service's answer. Every value is taken in its text form (a string's
// characters, a number's digits, a boolean as "True" or "False", an object or array as its JSON
// text); every key must be present and not null. Shared by the version check and the intro video.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "content/MainVersionConfig.h"
#include "engine/core/Json.h"

class DeserializeStr {
 public:
  // The most of the answer either request holds: far more than any answer the service sends, and
  // an answer without end fails there instead of taking the device's memory.
  static constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;

  // nullopt (after an info log line with the error's full text) when the answer is unreadable.
  static std::optional<MainVersionConfig> GetMainVerisonConfig(const std::string& text);
  // The text form of a JSON value, as the reader takes it.
  static std::string TextOf(const engine::Json& value);
};
