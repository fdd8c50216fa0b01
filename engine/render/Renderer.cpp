#include "engine/render/Renderer.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Bounds Renderer::WorldBounds() const {
  const Transform& t = GetTransform();
  const Mesh* mesh = DrawnMesh();
  if (!mesh) {
    glm::vec3 p = t.Position();
    return {p, p};
  }
  const Bounds& local = mesh->GetBounds();
  const glm::mat4& m = t.LocalToWorldMatrix();
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    glm::vec3 c((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                (i & 4) ? local.max.z : local.min.z);
    glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
    if (i == 0) {
      out.min = out.max = w;
    } else {
      out.min = glm::min(out.min, w);
      out.max = glm::max(out.max, w);
    }
  }
  return out;
}

std::vector<Renderer*> Renderer::AllRenderers() {
  std::vector<Renderer*> out;
  if (!Engine::HasCurrent()) return out;
  SceneManager& scenes = Engine::Current().Scenes();
  std::vector<Scene*> list = scenes.LoadedScenes();
  if (Scene* s = scenes.FindDontDestroyOnLoadScene()) list.push_back(s);
  for (Scene* s : list)
    for (GameObject* root : s->RootGameObjects())
      for (Renderer* r : root->GetComponentsInChildren<Renderer>())
        if (r->IsActiveAndEnabled()) out.push_back(r);
  return out;
}

}  // namespace engine
