/*
 * Builds the shared full-screen quad on the first call and returns that one afterwards.
 */
#include "engine/render/RenderingUtils.h"

namespace engine {

const Mesh& RenderingUtils::FullscreenMesh() {
  static const std::shared_ptr<Mesh> s_Mesh = [] {
    auto mesh = MeshPrimitives::FullscreenQuad();
    mesh->SetName("FullscreenMesh");
    return mesh;
  }();
  return *s_Mesh;
}

}  // namespace engine
