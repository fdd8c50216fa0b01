// Names a render target in a command: the camera's target, a named temporary (by property id), or
// a render texture. Camera targets are resolved by the device when the command runs.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class RenderTexture;

enum class BuiltinRenderTextureType {
  None = 0,
  CurrentActive = 1,
  CameraTarget = 2,
  PropertyName = 3,
  Texture = 4
};

class RenderTargetIdentifier {
 public:
  RenderTargetIdentifier() = default;
  RenderTargetIdentifier(BuiltinRenderTextureType type) : m_Type(type) {}
  // A named temporary or a global texture of that name.
  explicit RenderTargetIdentifier(int nameId)
      : m_Type(BuiltinRenderTextureType::PropertyName), m_NameId(nameId) {}
  explicit RenderTargetIdentifier(std::string_view name)
      : RenderTargetIdentifier(ShaderProperty::ToID(name)) {}
  RenderTargetIdentifier(RenderTexture* texture);

  static RenderTargetIdentifier CameraTarget() { return {BuiltinRenderTextureType::CameraTarget}; }

  BuiltinRenderTextureType Type() const { return m_Type; }
  int NameId() const { return m_NameId; }
  RenderTexture* TexturePtr() const { return m_Texture.Get(); }
  bool IsNone() const { return m_Type == BuiltinRenderTextureType::None; }
  // For records: the texture's or property's name, "CameraTarget" or "None".
  std::string DisplayName() const;

  bool operator==(const RenderTargetIdentifier& o) const {
    return m_Type == o.m_Type && m_NameId == o.m_NameId && m_Texture.Get() == o.m_Texture.Get();
  }

 private:
  BuiltinRenderTextureType m_Type = BuiltinRenderTextureType::None;
  int m_NameId = 0;
  Ref<RenderTexture> m_Texture;
};

}  // namespace engine
