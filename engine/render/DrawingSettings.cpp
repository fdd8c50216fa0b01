#include "engine/render/DrawingSettings.h"

#include "engine/core/Exceptions.h"

namespace engine {

DrawingSettings::DrawingSettings(const std::vector<ShaderTagId>& passes, SortingSettings sorting)
    : DrawingSettings(passes.empty() ? ShaderTagId() : passes[0], sorting) {
  for (size_t i = 1; i < passes.size(); ++i) SetShaderPassName(static_cast<int>(i), passes[i]);
}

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
