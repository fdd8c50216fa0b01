// What tests observe of a frame: per camera, the commands the device ran, in order (profiling
// scopes by name, target bindings with their load and store actions, clears, globals and keywords
// with values, draws with renderer, pass tag and material, blits). Recording can be switched off
// (benchmarks); the recorder keeps the last few frames.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine {

struct RecordedCommand {
  // "BeginSample", "EndSample", "SetRenderTarget", "Clear", "SetGlobalFloat", "SetGlobalVector",
  // "SetGlobalMatrix", "SetGlobalTexture", "EnableKeyword", "DisableKeyword",
  // "SetViewProjection", "SetViewport", "GetTemporaryRT", "ReleaseTemporaryRT", "Blit",
  // "DrawMesh", "DrawProcedural", "Draw" (one renderer of a DrawRenderers call), "DrawSkybox",
  // "SetInvertCulling".
  std::string kind;
  std::string name;      // scope, property, colour target, renderer, blit source
  std::string detail;    // depth target, pass tag, blit destination, keyword
  std::string material;  // draws and blits
  float value = 0.0f;    // floats; a blit's material pass
  glm::vec4 vector{0.0f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store;
  RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store;
  std::string ToString() const;
};

struct CameraRecord {
  std::string camera;
  std::vector<RecordedCommand> commands;

  // Commands of a kind, optionally with a name, in order.
  std::vector<const RecordedCommand*> Find(std::string_view kind, std::string_view name = {}) const;
  // Position of the first command of the kind (and name), or -1.
  int IndexOf(std::string_view kind, std::string_view name = {}, int from = 0) const;
  std::string ToString() const;
};

struct FrameRecord {
  int frame = 0;
  std::vector<CameraRecord> cameras;
  const CameraRecord* Camera(std::string_view name) const;
};

class FrameRecorder {
 public:
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }

  void BeginFrame(int frame);
  void BeginCamera(std::string camera);
  void EndCamera() { m_InCamera = false; }
  void Add(RecordedCommand command);
  bool Recording() const { return m_Enabled && m_InCamera; }

  // The most recent frame that ran (empty before the first).
  const FrameRecord& LastFrame() const;
  const std::deque<FrameRecord>& Frames() const { return m_Frames; }

 private:
  static constexpr size_t kKeptFrames = 4;
  bool m_Enabled = true;
  bool m_InCamera = false;
  std::deque<FrameRecord> m_Frames;
};

}  // namespace engine
