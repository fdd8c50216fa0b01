// A renderer feature: created once when its renderer is built from the renderer asset (Create),
// asked once per camera and frame to enqueue its passes (AddRenderPasses), and disposed with the
// renderer. An inactive feature is not asked. Feature types are registered by type name; the
// asset's entry gives the feature's object name, its active flag and its fields (read through the
// type's field table, former names included).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class ScriptableRenderer;
struct RenderingData;

class ScriptableRendererFeature {
 public:
  virtual ~ScriptableRendererFeature() = default;

  const std::string& name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  bool isActive() const { return m_Active; }
  void SetActive(bool active) { m_Active = active; }

  virtual void Create() = 0;
  virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
  void Dispose() { Dispose(true); }

 protected:
  virtual void Dispose(bool /*disposing*/) {}

 private:
  std::string m_Name;
  bool m_Active = true;
};

// Type-level metadata an editor would show (a tooltip, exclusion from presets).
struct FeatureTypeInfo {
  std::string typeName;
  std::string tooltip;
  bool excludeFromPreset = false;
  std::function<std::unique_ptr<ScriptableRendererFeature>()> create;
  std::function<void(ScriptableRendererFeature&, const Json&)> readFields;
  std::function<std::vector<const FieldInfo*>()> fieldInfos;

  FeatureTypeInfo& Tooltip(std::string text) {
    tooltip = std::move(text);
    return *this;
  }
  FeatureTypeInfo& ExcludeFromPreset() {
    excludeFromPreset = true;
    return *this;
  }
};

// Process-wide registry of feature types; main thread.
class RendererFeatureTypes {
 public:
  static RendererFeatureTypes& Global();

  template <class T>
  FeatureTypeInfo& Register(std::string typeName) {
    FeatureTypeInfo info;
    info.typeName = typeName;
    info.create = [] { return std::make_unique<T>(); };
    if constexpr (HasFields<T>) {
      info.readFields = [](ScriptableRendererFeature& f, const Json& fields) {
        FieldsOf<T>().Read(fields, static_cast<T&>(f));
      };
      info.fieldInfos = [] { return FieldsOf<T>().Infos(); };
    } else {
      info.readFields = [](ScriptableRendererFeature&, const Json&) {};
      info.fieldInfos = [] { return std::vector<const FieldInfo*>{}; };
    }
    return m_Types[std::move(typeName)] = std::move(info);
  }
  const FeatureTypeInfo* Find(std::string_view typeName) const;

  // A feature from a renderer asset entry {"type", "name", "active", "fields"}; an unknown type
  // or a bad field is a JsonException naming it.
  std::unique_ptr<ScriptableRendererFeature> CreateFromEntry(const Json& entry) const;

 private:
  std::map<std::string, FeatureTypeInfo, std::less<>> m_Types;
};

}  // namespace engine
