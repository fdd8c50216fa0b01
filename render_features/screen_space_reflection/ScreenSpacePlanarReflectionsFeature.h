// Screen-space planar reflection: a reflection about one plane computed from what the camera has
// drawn (its depth and opaque colour) by three compute kernels, into a half-size texture published
// as "_ScreenSpacePlanarReflectionTexture" for the camera's transparent and later passes.
//
// The game code asks for it by setting `enabled` each frame; the first camera that can run it
// (compute support, a graphics API other than OpenGL ES 3, post-processing on) consumes the
// request, asks for the opaque colour copy and enqueues the pass at 450. A camera that sees no
// request releases the kernels' buffer; the buffer is kept while the half size keeps its element
// count. `instance` is the feature created last, cleared by the disposal of any feature (by a
// destruction only when it is the destroyed one).
#pragma once

#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsSettings.h"

namespace engine {
class ScriptableRenderer;
struct RenderingData;
}  // namespace engine

class ScreenSpacePlanarReflectionsFeature : public engine::ScriptableRendererFeature {
 public:
  class ReflectionsRenderPass;

  ScreenSpacePlanarReflectionsFeature();
  ~ScreenSpacePlanarReflectionsFeature() override;

  static inline ScreenSpacePlanarReflectionsFeature* instance = nullptr;

  // The request for this frame; cleared when a camera enqueues the pass.
  bool enabled = false;
  ScreenSpacePlanarReflectionsSettings settings;

  using engine::ScriptableRendererFeature::Dispose;
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;
  // Compute shaders supported and the graphics API not OpenGL ES 3.
  static bool CanSupportSSPR(engine::ScriptableRenderer& renderer,
                             engine::RenderingData& renderingData);

  ReflectionsRenderPass* reflectionsPass() const { return m_ReflectionsPass.get(); }
  engine::ComputeBuffer* metalBuffer() const { return m_MetalBuffer.get(); }

  static void DescribeFields(engine::FieldTable<ScreenSpacePlanarReflectionsFeature>& f) {
    f.Field("settings", &ScreenSpacePlanarReflectionsFeature::settings);
  }

 protected:
  void Dispose(bool disposing) override;

 private:
  void ReleaseBuffer();

  std::unique_ptr<ReflectionsRenderPass> m_ReflectionsPass;
  std::unique_ptr<engine::ComputeBuffer> m_MetalBuffer;
};
