// Draws a fog material over the whole screen at its event, on a quad whose vertex normals carry the
// world-space vectors from the camera to the four corners of its far plane, so the fog shader can
// rebuild world positions from depth. The quad ("Fullscreen Quad") is built once and shared by all
// height-fog passes; its normals are replaced at every execution and follow the camera drawing.
// Nothing is enqueued without a shader.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRendererFeature.h"

namespace extra {

struct HeightFogSettings {
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRendering;
  std::shared_ptr<engine::Shader> shader;
  static void DescribeFields(engine::FieldTable<HeightFogSettings>& f) {
    f.Field("renderPassEvent", &HeightFogSettings::renderPassEvent);
    f.Field("shader", &HeightFogSettings::shader);
  }
};

class HeightFogPass : public engine::ScriptableRenderPass {
 public:
  explicit HeightFogPass(const HeightFogSettings& settings);
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // The shared quad: vertices (-1,-1), (-1,1), (1,-1), (1,1) with UV 0-1, triangles (0,1,2) and
  // (2,1,3), uploaded once with its CPU copy given up. Lives for the process.
  static engine::Mesh& fullscreenMesh();

  const std::string m_ProfilerTag = "DrawHeightFogPass";
  std::shared_ptr<engine::Shader> shader;
  std::shared_ptr<engine::Material> material;

 private:
  static inline std::shared_ptr<engine::Mesh> s_FullscreenMesh;
};

class HeightFog : public engine::ScriptableRendererFeature {
 public:
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  HeightFogSettings m_Settings;
  std::unique_ptr<HeightFogPass> m_RenderHeightFogPass;

  static void DescribeFields(engine::FieldTable<HeightFog>& f) {
    f.Field("m_Settings", &HeightFog::m_Settings);
  }
};

}  // namespace extra
