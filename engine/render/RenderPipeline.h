// The render pipeline: built from a pipeline asset (JSON) that lists renderer assets, it owns the
// device, the renderers (each with its features) and the frame loop of rendering. Per frame: the
// begin-of-frame callback, then per camera stack (base cameras by depth; each base camera followed
// by its overlay cameras; cameras with an empty pixel rectangle skipped) and per camera: cull
// (OnWillRenderObject hooks run), fill the rendering data (frame fields reset), let the features
// enqueue their passes, renderer set-up and execution, the end-of-camera release of named
// temporaries; after the stack its stack-long temporaries; after the frame the pool ages.
//
// Assets:
//   pipeline: {"renderers": [<renderer asset>...], "defaultRenderer": 0,
//              "supportsCameraOpaqueTexture": false, "supportsCameraDepthTexture": false,
//              "renderScale": 1.0, ...}   (further keys are the extension's)
//   renderer: {"type": "ForwardRenderer", "fields": {...}, "features": [{"type": "...",
//              "name": "...", "active": true, "fields": {...}}]}
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Json.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/RenderPipelineExtension.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

namespace engine {

class Engine;

struct RenderPipelineSettings {
  bool supportsCameraOpaqueTexture = false;
  bool supportsCameraDepthTexture = false;
  float renderScale = 1.0f;
  int defaultRenderer = 0;
};

// Renderer types by name: a factory from the features and the asset's "fields".
class RendererTypes {
 public:
  using Factory = std::function<std::unique_ptr<ScriptableRenderer>(
      std::vector<std::unique_ptr<ScriptableRendererFeature>>, const Json& fields)>;
  static RendererTypes& Global();
  void Register(std::string typeName, Factory factory);
  const Factory* Find(std::string_view typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> m_Factories;
};

class RenderPipeline {
 public:
  // Builds every renderer (features created in asset order). Errors in the assets are
  // JsonExceptions; nothing is left half-built.
  explicit RenderPipeline(const Json& pipelineAsset, GpuCapabilities caps = {});
  // Disposes the renderers (features first), then reports pooled textures still taken as leaks.
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  static RenderPipeline* Current() { return s_Current; }

  CpuDevice& Device() { return *m_Device; }
  const RenderPipelineSettings& Settings() const { return m_Settings; }
  // The game's additions made from this pipeline's asset, or null.
  RenderPipelineExtension* Extension() const { return m_Extension.get(); }
  // The render scale of the stack a base camera starts: the extension's choice, else the asset's.
  float StackRenderScale(Camera& baseCamera) const;
  int RendererCount() const { return static_cast<int>(m_Renderers.size()); }
  ScriptableRenderer& GetRenderer(int index);

  // Renders one frame of these cameras.
  void Render(const std::vector<Camera*>& cameras);
  // Renders the loaded scenes' cameras from the engine's render hook until detached.
  void Attach(Engine& engine);
  void Detach();

  // Once per frame, before any camera renders (context, cameras). The process-state reset leaves
  // the listeners alone: each belongs to an enabled component, which removes it when disabled or
  // destroyed, as every object is when its engine ends.
  static Event<ScriptableRenderContext&, const std::vector<Camera*>&>& BeginContextRendering();

 private:
  void RenderCameraStack(ScriptableRenderContext& context, Camera& baseCamera);
  void RenderSingleCamera(ScriptableRenderContext& context, Camera& camera, Camera& baseCamera,
                          bool resolveFinalTarget, float renderScale);
  RenderingData InitializeRenderingData(Camera& camera, Camera& baseCamera,
                                        const CullingResults& cull, bool resolveFinalTarget,
                                        ScriptableRenderer& renderer, float renderScale);

  static inline RenderPipeline* s_Current = nullptr;
  std::unique_ptr<CpuDevice> m_Device;
  RenderPipelineSettings m_Settings;
  std::vector<std::unique_ptr<ScriptableRenderer>> m_Renderers;
  std::unique_ptr<RenderPipelineExtension> m_Extension;
  Engine* m_Engine = nullptr;
  RenderPipeline* m_Previous = nullptr;
};

}  // namespace engine
