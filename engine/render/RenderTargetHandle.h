// A named render target for passes: a shader property id made from a name, read as a target
// identifier (the named temporary or global texture of that name).
#pragma once

#include <string>
#include <string_view>

#include "engine/render/RenderTargetIdentifier.h"

namespace engine {

class RenderTargetHandle {
 public:
  RenderTargetHandle() = default;
  explicit RenderTargetHandle(std::string_view name) { Init(name); }

  void Init(std::string_view name) { m_Id = ShaderProperty::ToID(name); }
  int id() const { return m_Id; }
  const std::string& Name() const { return ShaderProperty::Name(m_Id); }
  RenderTargetIdentifier Identifier() const { return RenderTargetIdentifier(m_Id); }
  bool operator==(const RenderTargetHandle&) const = default;

 private:
  int m_Id = -1;
};

}  // namespace engine
