// The render context a pipeline and its passes work through: culling (a camera's frustum, or a
// replaced culling matrix, and its culling mask; OnWillRenderObject runs on each visible object),
// drawing the culled renderers with drawing, filtering and render-state settings, and running
// command buffers on the device at once.
#pragma once

#include <glm/mat4x4.hpp>

#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/Light.h"

namespace engine {

class Camera;
class CommandBuffer;
class CpuDevice;
class Renderer;

struct ScriptableCullingParameters {
  glm::mat4 cullingMatrix{1.0f};  // projection · view
  std::int32_t cullingMask = -1;
  glm::vec3 origin{0.0f};
  Camera* camera = nullptr;
};

struct CullingResults {
  std::vector<Renderer*> visibleRenderers;
  std::vector<VisibleLight> visibleLights;
  int mainLightIndex = -1;
};

class ScriptableRenderContext {
 public:
  explicit ScriptableRenderContext(CpuDevice& device) : m_Device(device) {}

  CpuDevice& Device() { return m_Device; }

  CullingResults Cull(const ScriptableCullingParameters& parameters);
  void DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
                     const FilteringSettings& filtering, const RenderStateBlock* state = nullptr);
  void ExecuteCommandBuffer(CommandBuffer& cmd);
  // Work is done as commands run; kept for the pipeline's shape.
  void Submit() {}

  static bool TryGetCullingParameters(const Camera& camera, ScriptableCullingParameters& out);
  // The main light of a set of visible lights: the sun, else the brightest directional, else -1.
  static int FindMainLight(const std::vector<VisibleLight>& lights);

 private:
  CpuDevice& m_Device;
};

}  // namespace engine
