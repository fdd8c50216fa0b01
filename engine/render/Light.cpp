#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SceneComponents.h"

namespace engine {

glm::vec4 Light::FinalColor() const {
  return {m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a};
}

std::vector<Light*> Light::AllLights() { return ActiveComponentsInLoadedScenes<Light>(); }

void Light::DescribeFields(FieldTable<Light>& f) {
  f.Field("m_Type", &Light::m_Type);
  f.Field("m_Color", &Light::m_Color);
  f.Field("m_Intensity", &Light::m_Intensity);
  f.Field("m_Range", &Light::m_Range);
  f.Field("m_RenderingLayerMask", &Light::m_LightLayerMask);
}

}  // namespace engine
