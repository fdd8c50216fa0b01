#include "engine/render/Material.h"

namespace engine {

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Object(name.empty() && shader ? shader->Name() : std::move(name)),
      m_Shader(std::move(shader)) {}

int Material::RenderQueueValue() const {
  if (m_RenderQueue >= 0) return m_RenderQueue;
  return m_Shader ? m_Shader->RenderQueueValue() : RenderQueue::kGeometry;
}

float Material::GetFloat(std::string_view name) const {
  return m_Properties.GetFloat(ShaderProperty::ToID(name)).value_or(0.0f);
}

glm::vec4 Material::GetColor(std::string_view name) const {
  return m_Properties.GetVector(ShaderProperty::ToID(name)).value_or(glm::vec4(0.0f));
}

}  // namespace engine
