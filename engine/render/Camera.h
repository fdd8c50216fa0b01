// A camera: what it renders (base camera or overlay in a base camera's stack; game, scene-view,
// preview, reflection or VR kind), where (a target texture or the display, a normalised viewport
// rectangle), how (field of view, clip planes, culling mask, clear, the opaque- and depth-texture
// and post-processing switches) and its matrices. The view matrix looks down -z of view space
// (the transform's forward is +z); the projection is the OpenGL form, its GPU form comes from
// the device. Cameras are found by walking the loaded scenes (AllCameras).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderMath.h"

namespace engine {

class RenderTexture;

enum class CameraRenderType : std::int32_t { Base = 0, Overlay = 1 };
// Bit values as the engine reports them.
enum class CameraType : std::int32_t {
  Game = 1,
  SceneView = 2,
  Preview = 4,
  VR = 256,
  Reflection = 16
};
enum class CameraClearFlags : std::int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
 public:
  CameraRenderType RenderType() const { return m_RenderType; }
  void SetRenderType(CameraRenderType t) { m_RenderType = t; }
  CameraType Type() const { return m_CameraType; }
  void SetType(CameraType t) { m_CameraType = t; }
  // The overlay cameras drawn after this base camera, in order (destroyed ones are skipped).
  std::vector<Camera*> Stack() const;
  void SetStack(const std::vector<Camera*>& overlays);

  RenderTexture* TargetTexture() const { return m_TargetTexture.Get(); }
  void SetTargetTexture(RenderTexture* t) { m_TargetTexture = t; }
  // x, y, width, height in fractions of the target.
  const glm::vec4& Rect() const { return m_Rect; }
  void SetRect(const glm::vec4& r) { m_Rect = r; }
  RectInt PixelRect() const;
  int PixelWidth() const { return PixelRect().width; }
  int PixelHeight() const { return PixelRect().height; }
  // Target width / height of the pixel rectangle (1 when empty).
  float Aspect() const;
  int TargetWidth() const;
  int TargetHeight() const;

  float FieldOfView() const { return m_FieldOfView; }
  void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
  float NearClipPlane() const { return m_Near; }
  void SetNearClipPlane(float v) { m_Near = v; }
  float FarClipPlane() const { return m_Far; }
  void SetFarClipPlane(float v) { m_Far = v; }
  bool Orthographic() const { return m_Orthographic; }
  void SetOrthographic(bool v) { m_Orthographic = v; }
  float OrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float v) { m_OrthographicSize = v; }
  std::int32_t CullingMask() const { return m_CullingMask; }
  void SetCullingMask(std::int32_t mask) { m_CullingMask = mask; }
  CameraClearFlags ClearFlags() const { return m_ClearFlags; }
  void SetClearFlags(CameraClearFlags f) { m_ClearFlags = f; }
  const glm::vec4& BackgroundColor() const { return m_BackgroundColor; }
  void SetBackgroundColor(const glm::vec4& c) { m_BackgroundColor = c; }
  float Depth() const { return m_Depth; }
  void SetDepth(float d) { m_Depth = d; }
  bool RequiresOpaqueTexture() const { return m_RequiresOpaqueTexture; }
  void SetRequiresOpaqueTexture(bool v) { m_RequiresOpaqueTexture = v; }
  bool RequiresDepthTexture() const { return m_RequiresDepthTexture; }
  void SetRequiresDepthTexture(bool v) { m_RequiresDepthTexture = v; }
  bool RenderPostProcessing() const { return m_RenderPostProcessing; }
  void SetRenderPostProcessing(bool v) { m_RenderPostProcessing = v; }
  // Overlay cameras: clear depth before drawing.
  bool ClearDepth() const { return m_ClearDepth; }
  void SetClearDepth(bool v) { m_ClearDepth = v; }
  // Index of the pipeline asset's renderer; -1 for the default one.
  int RendererIndex() const { return m_RendererIndex; }
  void SetRendererIndex(int i) { m_RendererIndex = i; }

  glm::mat4 WorldToCameraMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // A projection set by code wins until reset.
  void SetProjectionMatrix(const glm::mat4& p) { m_ProjectionOverride = p; }
  void ResetProjectionMatrix() { m_ProjectionOverride.reset(); }

  // Enabled cameras of the loaded scenes, in hierarchy order.
  static std::vector<Camera*> AllCameras();
  // The first of them whose object is tagged "MainCamera", or null.
  static Camera* Main();
  // The camera being culled or rendered (null outside rendering); OnWillRenderObject reads it.
  static Camera* Current() { return s_Current.Get(); }
  static void SetCurrent(Camera* c) { s_Current = c; }

  static void DescribeFields(FieldTable<Camera>& f);

 private:
  CameraRenderType m_RenderType = CameraRenderType::Base;
  CameraType m_CameraType = CameraType::Game;
  std::vector<Ref<Camera>> m_Stack;
  Ref<RenderTexture> m_TargetTexture;
  glm::vec4 m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
  float m_FieldOfView = 60.0f;
  float m_Near = 0.3f;
  float m_Far = 1000.0f;
  bool m_Orthographic = false;
  float m_OrthographicSize = 5.0f;
  std::int32_t m_CullingMask = -1;
  CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
  glm::vec4 m_BackgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  float m_Depth = 0.0f;
  bool m_RequiresOpaqueTexture = false;
  bool m_RequiresDepthTexture = false;
  bool m_RenderPostProcessing = false;
  bool m_ClearDepth = true;
  int m_RendererIndex = -1;
  std::optional<glm::mat4> m_ProjectionOverride;
  static inline Ref<Camera> s_Current;
};

}  // namespace engine
