/*
 * Turns the service's answer into a MainVersionConfig by parsing JSON in three layers: the answer,
 * its "data", and the "app_info" inside that. Each value passes through Require and TextOf, and a
 * std::exception anywhere on the way ends in one log line and nullopt, never in a half-filled
 * result.
 */
#include "content/DeserializeStr.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

using namespace engine;

namespace {

// The result refers into the object passed in, which must outlive it.
const Json& Require(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw KeyNotFoundException(std::string("the answer has no \"") + key + "\"");
  const Json& value = object[key];
  if (value.is_null())
    throw ArgumentNullException(std::string("the answer's \"") + key + "\" is null");
  return value;
}

}  // namespace

std::string DeserializeStr::TextOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case Json::value_t::null:
      return "";
    default:
      return DumpJson(value);
  }
}

std::optional<MainVersionConfig> DeserializeStr::GetMainVerisonConfig(const std::string& text) {
  try {
    Json root = ParseJson(text);
    // Going through TextOf accepts both forms of a nested part: a JSON object is written out and
    // parsed again, a string holding JSON is parsed directly.
    Json data = ParseJson(TextOf(Require(root, "data")));
    Json appInfo = ParseJson(TextOf(Require(data, "app_info")));
    MainVersionConfig config;
    std::optional<int> code = ParseInt32(TextOf(Require(root, "resultCode")));
    if (!code) throw FormatException("the answer's \"resultCode\" is not an integer");
    config.resultCode = *code;
    config.message = TextOf(Require(root, "message"));
    config.data.intranet = TextOf(Require(data, "intranet"));
    config.data.extranet = TextOf(Require(data, "extranet"));
    config.data.patch_link = TextOf(Require(data, "patch_link"));
    // A JSON true and the string "True" both qualify; the string "true" does not.
    config.data.is_allow = TextOf(Require(data, "is_allow")) == "True";
    config.data.app_info.config = TextOf(Require(appInfo, "config"));
    return config;
  } catch (const std::exception& e) {
    Log::Info(FullText(e));
    return std::nullopt;
  }
}
