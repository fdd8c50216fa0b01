/*
 * Builds and throws the two JsonException messages for rejected field values, wrong type and
 * number out of range, so every codec template reports them in the same words.
 */
#include "engine/core/FieldCodecs.h"
#include "engine/core/Exceptions.h"

namespace engine::internal {

void ThrowFieldType(const std::string& path, std::string_view expected, const Json& got) {
  throw JsonException("field '" + path + "': expected " + std::string(expected) + ", got " +
                      std::string(JsonTypeName(got)));
}

void ThrowFieldRange(const std::string& path, std::string_view type) {
  throw JsonException("field '" + path + "': the number does not fit " + std::string(type));
}

}  // namespace engine::internal
