// The CPU device's triangle pipeline: vertex programs, clipping against the near and far planes,
// perspective-correct varyings, back-face culling (with inverted winding), depth and stencil tests,
// fragment programs and blending. A batch of draws is rasterised in order, in horizontal bands on
// the worker pool, so each pixel sees the draws in submission order.
#pragma once

#include <glm/mat4x4.hpp>

#include <vector>

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"

namespace engine {
class Mesh;
class RenderTexture;
}  // namespace engine

namespace engine::internal {

struct RasterState {
  const ShaderPass* pass = nullptr;
  BlendState blend;
  CullMode cull = CullMode::Back;
  DepthState depth;
  StencilState stencil;
  int stencilReference = 0;
  bool colorWrite = true;
};

struct DrawCall {
  RasterState state;
  ShaderContext context;
  const Mesh* mesh = nullptr;  // null: procedural, vertexCount vertices of `topology`
  int subMesh = 0;
  MeshTopology topology = MeshTopology::Triangles;
  int vertexCount = 0;
};

struct RasterTarget {
  RenderTexture* color = nullptr;
  RenderTexture* depth = nullptr;  // with stencil when it has a stencil plane
  RectInt viewport;
  bool invertCulling = false;
};

class Rasterizer {
 public:
  explicit Rasterizer(const GpuCapabilities& caps) : m_Caps(caps) {}
  void Draw(const RasterTarget& target, const std::vector<DrawCall>& draws);

 private:
  struct ScreenVertex {
    float x, y, z, invW;
    std::array<float, kMaxVaryings> v;  // divided by w
  };
  struct Triangle {
    ScreenVertex p[3];
    int draw;
    bool frontFacing;
  };
  void Assemble(const RasterTarget& target, const DrawCall& draw, int drawIndex,
                std::vector<Triangle>& out) const;
  void RasterBand(const RasterTarget& target, const std::vector<DrawCall>& draws,
                  const std::vector<const Triangle*>& tris, int y0, int y1) const;
  bool DepthIsZeroToOne() const { return m_Caps.uvStartsAtTop || m_Caps.reversedZ; }

  GpuCapabilities m_Caps;
};

}  // namespace engine::internal
