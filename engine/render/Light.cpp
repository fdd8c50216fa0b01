#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

glm::vec4 Light::FinalColor() const {
  return {m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a};
}

std::vector<Light*> Light::AllLights() {
  std::vector<Light*> out;
  if (!Engine::HasCurrent()) return out;
  SceneManager& scenes = Engine::Current().Scenes();
  std::vector<Scene*> list = scenes.LoadedScenes();
  if (Scene* s = scenes.FindDontDestroyOnLoadScene()) list.push_back(s);
  for (Scene* s : list)
    for (GameObject* root : s->RootGameObjects())
      for (Light* l : root->GetComponentsInChildren<Light>())
        if (l->IsActiveAndEnabled()) out.push_back(l);
  return out;
}

void Light::DescribeFields(FieldTable<Light>& f) {
  f.Field("m_Type", &Light::m_Type);
  f.Field("m_Color", &Light::m_Color);
  f.Field("m_Intensity", &Light::m_Intensity);
  f.Field("m_Range", &Light::m_Range);
  f.Field("m_RenderingLayerMask", &Light::m_LightLayerMask);
}

}  // namespace engine
