// Shared helpers of the render pipeline for passes: the pipeline's full-screen mesh, one per
// process, which passes draw with identity matrices to cover their whole target.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

class RenderingUtils {
 public:
  // A quad from (-1, -1) to (1, 1) in the xy plane with UV 0-1 ("FullscreenMesh"), made on first
  // use and shared by every pass; its channels are never changed.
  static const Mesh& FullscreenMesh();
};

}  // namespace engine
