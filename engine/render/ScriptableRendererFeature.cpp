/*
 * Turns one JSON entry of a renderer asset into a configured feature object. The entry's type
 * string selects a FeatureTypeInfo in the process-wide registry; its create function makes the
 * object and its readFields function fills it. The feature is returned with its own Create not yet
 * called.
 */
#include "engine/render/ScriptableRendererFeature.h"

#include "engine/core/Exceptions.h"

namespace engine {

RendererFeatureTypes& RendererFeatureTypes::Global() {
  static RendererFeatureTypes s_Types;
  return s_Types;
}

const FeatureTypeInfo* RendererFeatureTypes::Find(std::string_view typeName) const {
  auto it = m_Types.find(typeName);
  return it == m_Types.end() ? nullptr : &it->second;
}

std::unique_ptr<ScriptableRendererFeature> RendererFeatureTypes::CreateFromEntry(
    const Json& entry) const {
  if (!entry.is_object()) throw JsonException("a renderer feature entry must be an object");
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string())
    throw JsonException("a renderer feature entry needs a \"type\" string");
  const FeatureTypeInfo* info = Find(type->get<std::string>());
  if (!info)
    throw JsonException("unknown renderer feature type '" + type->get<std::string>() + "'");
  auto feature = info->create();
  // The type name serves as the object name first, so an entry without "name" still has one and
  // the field error below can quote it.
  feature->SetName(info->typeName);
  if (auto n = entry.find("name"); n != entry.end()) {
    if (!n->is_string()) throw JsonException("renderer feature \"name\" must be a string");
    feature->SetName(n->get<std::string>());
  }
  if (auto a = entry.find("active"); a != entry.end()) {
    if (!a->is_boolean()) throw JsonException("renderer feature \"active\" must be a boolean");
    feature->SetActive(a->get<bool>());
  }
  if (auto f = entry.find("fields"); f != entry.end()) {
    // A JsonException gets the feature's name put in front; other exceptions pass through
    // unchanged.
    try {
      info->readFields(*feature, *f);
    } catch (const JsonException& e) {
      throw JsonException("renderer feature '" + feature->name() + "': " + e.Message());
    }
  }
  return feature;
}

}  // namespace engine
