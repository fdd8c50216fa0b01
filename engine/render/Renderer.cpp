/*
 * Computes world bounds from the drawn mesh and lists the active renderers.
 */
#include "engine/render/Renderer.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SceneComponents.h"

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
  // Bits 0, 1 and 2 of i pick max or min for x, y and z: i = 5 gives (max.x, min.y, max.z). A
  // rotation can make any corner the extreme, so all eight are transformed.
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
  return ActiveComponentsInLoadedScenes<Renderer>();
}

}  // namespace engine
