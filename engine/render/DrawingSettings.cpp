#include "engine/render/DrawingSettings.h"

#include "engine/core/Exceptions.h"

namespace engine {

void DrawingSettings::SetShaderPassName(int index, ShaderTagId tag) {
  if (index < 0 || index >= kMaxShaderPasses)
    throw IndexOutOfRangeException("shader pass index " + std::to_string(index) + " outside 0-15");
  if (index >= static_cast<int>(m_Passes.size())) m_Passes.resize(static_cast<size_t>(index) + 1);
  m_Passes[static_cast<size_t>(index)] = std::move(tag);
}

const ShaderTagId* DrawingSettings::GetShaderPassName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Passes.size())) return nullptr;
  return &m_Passes[static_cast<size_t>(index)];
}

}  // namespace engine
