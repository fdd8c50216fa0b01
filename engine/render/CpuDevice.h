// The CPU render device: runs command buffers at once, in order, on the main thread (pixel loops
// on the worker pool). It holds what a GPU holds between commands: the bound targets with their
// store actions, viewport, view and projection, culling winding, global shader values and
// keywords, named temporaries (from the texture pool), and the pool of command buffers. A DontCare
// load, or a DontCare store in force when the target changes, fills the attachment with the marker
// colour and NaN depth, so a wrong load/store plan shows in the pixels. One device is current at a
// time (the last one made); the render pipeline makes and owns it.
#pragma once

#include <glm/mat4x4.hpp>

#include <deque>
#include <memory>
#include <vector>

#include "engine/render/AsyncGPUReadback.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Shader.h"

namespace engine {

class Material;
class Mesh;

namespace internal {
struct DrawCall;
}

// What a draw sees of a renderer's placement.
struct DrawItem {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  glm::mat4 objectToWorld{1.0f};
  const Material* material = nullptr;
  int pass = 0;
  const ShaderPropertyBlock* perDraw = nullptr;
  // Overrides of the pass's own render state (a render-state block).
  const DepthState* depth = nullptr;
  const StencilState* stencil = nullptr;
  int stencilReference = 0;
};

class CpuDevice {
 public:
  static constexpr glm::vec4 kMarkerColor{1.0f, 0.0f, 1.0f, 1.0f};

  explicit CpuDevice(GpuCapabilities caps = {});
  ~CpuDevice();
  CpuDevice(const CpuDevice&) = delete;
  CpuDevice& operator=(const CpuDevice&) = delete;

  // The current device; asserts that one exists.
  static CpuDevice& Current();
  static bool HasCurrent();

  GpuCapabilities& Capabilities() { return m_Caps; }
  ShaderPropertyBlock& Globals() { return m_Globals; }
  KeywordSet& GlobalKeywords() { return m_Keywords; }
  FrameRecorder& Recorder() { return m_Recorder; }
  RenderTexturePool& Pool() { return m_Pool; }
  CommandBufferPool& CommandBuffers() { return m_CommandBuffers; }
  ReadbackQueue& Readbacks() { return m_Readbacks; }

  // What CameraTarget means for the commands that follow (the camera's texture or the display).
  void SetCameraTarget(RenderTexture* colorAndDepth) { m_CameraTarget = colorAndDepth; }
  RenderTexture* CameraTarget() const { return m_CameraTarget; }

  void Execute(const CommandBuffer& cmd);
  // Whether Execute takes commands of type C: it has a Handle overload of its own.
  template <class C>
  static constexpr bool Handles();
  RenderTexture* Resolve(const RenderTargetIdentifier& id) const;

  void SetRenderTarget(const commands::SetRenderTarget& binding);
  void Clear(bool depth, bool color, const glm::vec4& colorValue, float depthValue, bool stencil);
  void SetViewProjection(const glm::mat4& view, const glm::mat4& projection);
  const glm::mat4& View() const { return m_View; }
  const glm::mat4& Projection() const { return m_Projection; }
  void SetViewport(const RectInt& rect) { m_Viewport = rect; }
  const RectInt& Viewport() const { return m_Viewport; }
  void SetInvertCulling(bool invert) { m_InvertCulling = invert; }
  bool InvertCulling() const { return m_InvertCulling; }
  RenderTexture* ActiveColor() const { return m_Colors.empty() ? nullptr : m_Colors[0]; }
  RenderTexture* ActiveDepth() const { return m_Depth; }
  RenderBufferStoreAction ActiveColorStore() const { return m_ColorStore; }
  RenderBufferStoreAction ActiveDepthStore() const { return m_DepthStore; }
  // Ends the current binding with its store actions (the end of a camera).
  void Unbind();

  // Draws into the bound targets, in order (one DrawRenderers call, one mesh draw).
  void Draw(const std::vector<DrawItem>& items);
  void Blit(RenderTexture* source, RenderTexture* dest, const Material* material, int pass);
  // A renderer's mesh with a material pass (-1: all), into the bound targets.
  void DrawRenderer(const commands::DrawRenderer& draw);

  // Compute (ComputeShader.h): parameters, dispatches and fences. A dispatch is refused
  // (InvalidOperationException) without compute support or with a needed binding missing or not
  // random-write; an unknown kernel index is an ArgumentException.
  void SetComputeValue(const commands::SetComputeValue& c);
  void SetComputeBinding(const commands::SetComputeBinding& c);
  void Dispatch(ComputeShader& shader, int kernel, int groupsX, int groupsY, int groupsZ);
  void PassFence(const GraphicsFence& fence);
  // InvalidOperationException for a fence this device has not passed.
  void WaitFence(const GraphicsFence& fence);

 private:
  // One handler per command type (CpuDeviceCommands.cpp): Execute does not compile for a command
  // type that has none.
  void Handle(const commands::SetGlobalFloat& c);
  void Handle(const commands::SetGlobalVector& c);
  void Handle(const commands::SetGlobalMatrix& c);
  void Handle(const commands::SetGlobalTexture& c);
  void Handle(const commands::SetKeyword& c);
  void Handle(const commands::SetViewProjection& c);
  void Handle(const commands::SetViewport& c);
  void Handle(const commands::SetRenderTarget& c);
  void Handle(const commands::ClearRenderTarget& c);
  void Handle(const commands::GetTemporaryRT& c);
  void Handle(const commands::ReleaseTemporaryRT& c);
  void Handle(const commands::Blit& c);
  void Handle(const commands::DrawMesh& c);
  void Handle(const commands::DrawProcedural& c);
  void Handle(const commands::SetInvertCulling& c);
  void Handle(const commands::Sample& c);
  void Handle(const commands::SetGlobalInteger& c);
  void Handle(const commands::SetComputeValue& c);
  void Handle(const commands::SetComputeBinding& c);
  void Handle(const commands::DispatchCompute& c);
  void Handle(const commands::GraphicsFenceOp& c);
  void Handle(const commands::DrawRenderer& c);

  void RecordBinding(const commands::SetRenderTarget& binding);
  void FullViewport();
  ShaderContext MakeContext(const glm::mat4& objectToWorld, const Material* material,
                            const ShaderPropertyBlock* perDraw) const;

  GpuCapabilities m_Caps;
  ShaderPropertyBlock m_Globals;
  KeywordSet m_Keywords;
  FrameRecorder m_Recorder;
  RenderTexturePool m_Pool;
  CommandBufferPool m_CommandBuffers;
  ReadbackQueue m_Readbacks;
  RenderTexture* m_CameraTarget = nullptr;
  std::vector<RenderTexture*> m_Colors;
  RenderTexture* m_Depth = nullptr;
  RenderBufferStoreAction m_ColorStore = RenderBufferStoreAction::Store;
  RenderBufferStoreAction m_DepthStore = RenderBufferStoreAction::Store;
  glm::mat4 m_View{1.0f};
  glm::mat4 m_Projection{1.0f};
  RectInt m_Viewport;
  bool m_InvertCulling = false;
  std::shared_ptr<Mesh> m_FullscreenQuad;
  std::deque<int> m_PassedFences;  // the most recent ones
  CpuDevice* m_Previous = nullptr;
};

template <class C>
constexpr bool CpuDevice::Handles() {
  // The overload of exactly this type: a call would also take a base class's handler and run a
  // command type derived from another as its base.
  return requires { static_cast<void (CpuDevice::*)(const C&)>(&CpuDevice::Handle); };
}

}  // namespace engine
