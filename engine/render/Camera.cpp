/*
 * Works out a camera's target size, pixel rectangle and matrices from its fields, and lists those
 * fields by name. Each value builds on the one before: target size, pixel rectangle, aspect, then
 * projection. Nothing is cached, so a changed field, transform or target size shows in the next
 * call, and each call does the work again.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Display.h"
#include "engine/render/SceneComponents.h"
#include "engine/render/Texture.h"

namespace engine {

std::vector<Camera*> Camera::Stack() const {
  std::vector<Camera*> out;
  for (auto& c : m_Stack)
    if (Camera* cam = c.Get()) out.push_back(cam);
  return out;
}

void Camera::SetStack(const std::vector<Camera*>& overlays) {
  m_Stack.clear();
  for (Camera* c : overlays) m_Stack.emplace_back(c);
}

int Camera::TargetWidth() const {
  // The display stands in when there is no texture to get.
  if (RenderTexture* t = m_TargetTexture.Get()) return t->Width();
  return Display::Main().Width();
}

int Camera::TargetHeight() const {
  if (RenderTexture* t = m_TargetTexture.Get()) return t->Height();
  return Display::Main().Height();
}

// Edges are clamped and rounded, not sizes, so neighbouring viewports share an edge. On a target
// 101 wide, the left half runs from 0 to 51 (50.5 rounded up) and the right half from 51 to 101,
// with no gap or overlap. A rectangle wholly outside the target gets an empty size.
RectInt Camera::PixelRect() const {
  float w = static_cast<float>(TargetWidth());
  float h = static_cast<float>(TargetHeight());
  float x0 = std::clamp(m_Rect.x, 0.0f, 1.0f);
  float y0 = std::clamp(m_Rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(m_Rect.x + m_Rect.z, 0.0f, 1.0f);
  float y1 = std::clamp(m_Rect.y + m_Rect.w, 0.0f, 1.0f);
  int px = static_cast<int>(std::round(x0 * w));
  int py = static_cast<int>(std::round(y0 * h));
  return {px, py, std::max(0, static_cast<int>(std::round(x1 * w)) - px),
          std::max(0, static_cast<int>(std::round(y1 * h)) - py)};
}

float Camera::Aspect() const {
  RectInt r = PixelRect();
  return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
  glm::mat4 flip(1.0f);
  // Negates view-space z after the inverse: a point 5 units ahead along the transform's +z ends up
  // at z = -5.
  flip[2][2] = -1.0f;
  const Transform& t = GetTransform();
  // Unit scale is used on purpose in place of the transform's own, so a scaled object does not
  // scale the view.
  glm::mat4 cameraToWorld = RenderMath::TRS(t.Position(), t.Rotation(), glm::vec3(1.0f));
  return flip * RenderMath::Inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
  // The override is returned as it is, so aspect, clip planes and field of view have no effect on
  // it.
  if (m_ProjectionOverride) return *m_ProjectionOverride;
  if (m_Orthographic) {
    // The orthographic size is half the height: size 5 with aspect 2 spans -10 to 10 across and -5
    // to 5 up.
    float a = Aspect();
    return RenderMath::Ortho(-m_OrthographicSize * a, m_OrthographicSize * a, -m_OrthographicSize,
                             m_OrthographicSize, m_Near, m_Far);
  }
  return RenderMath::Perspective(m_FieldOfView, Aspect(), m_Near, m_Far);
}

std::vector<Camera*> Camera::AllCameras() { return ActiveComponentsInLoadedScenes<Camera>(); }

// The strings are separate from the member names (m_NormalizedViewPortRect is m_Rect), so renaming
// a member leaves its field name alone. The target texture and the projection override are not
// listed.
void Camera::DescribeFields(FieldTable<Camera>& f) {
  f.Field("m_RenderType", &Camera::m_RenderType);
  f.Field("m_CameraType", &Camera::m_CameraType);
  f.Field("m_Stack", &Camera::m_Stack).FormerName("m_Cameras");
  f.Field("m_NormalizedViewPortRect", &Camera::m_Rect);
  f.Field("m_FieldOfView", &Camera::m_FieldOfView);
  f.Field("m_NearClipPlane", &Camera::m_Near);
  f.Field("m_FarClipPlane", &Camera::m_Far);
  f.Field("m_Orthographic", &Camera::m_Orthographic);
  f.Field("m_OrthographicSize", &Camera::m_OrthographicSize);
  f.Field("m_CullingMask", &Camera::m_CullingMask);
  f.Field("m_ClearFlags", &Camera::m_ClearFlags);
  f.Field("m_BackGroundColor", &Camera::m_BackgroundColor);
  f.Field("m_Depth", &Camera::m_Depth);
  f.Field("m_RequiresOpaqueTexture", &Camera::m_RequiresOpaqueTexture);
  f.Field("m_RequiresDepthTexture", &Camera::m_RequiresDepthTexture);
  f.Field("m_RenderPostProcessing", &Camera::m_RenderPostProcessing);
  f.Field("m_ClearDepth", &Camera::m_ClearDepth);
  f.Field("m_RendererIndex", &Camera::m_RendererIndex);
}

}  // namespace engine
