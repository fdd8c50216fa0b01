/*
 * Draws a full-screen quad whose normals carry the vectors from the camera to the four corners of
 * its far plane. Interpolated across the quad, they give the material a view vector at each pixel.
 * One quad serves all the passes, and each execution rewrites its normals for the current camera
 * before drawing.
 */
#include "render_features/extra/HeightFog.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

namespace extra {

namespace {

// Divided by its length, or the zero vector when that is 1e-5 or less.
glm::vec3 Normalized(const glm::vec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

}  // namespace

HeightFogPass::HeightFogPass(const HeightFogSettings& settings) : shader(settings.shader) {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName(m_ProfilerTag);
  if (shader) material = std::make_shared<Material>(shader, shader->Name());
}

// Builds the quad on first use and shares it from then on.
Mesh& HeightFogPass::fullscreenMesh() {
  if (!s_FullscreenMesh) {
    s_FullscreenMesh = std::make_shared<Mesh>("Fullscreen Quad");
    // The order is bottom left, top left, bottom right, top right; the normals set in Execute must
    // follow it.
    s_FullscreenMesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
    s_FullscreenMesh->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    s_FullscreenMesh->SetTriangles({0, 1, 2, 2, 1, 3});
    s_FullscreenMesh->UploadMeshData(true);
  }
  return *s_FullscreenMesh;
}

void HeightFogPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  // The pass took its shader at construction, so this can be empty even when the feature has since
  // been given one.
  if (!shader) return;
  if (!material || !material->IsAlive() || !material->GetShader())
    material = std::make_shared<Material>(shader, shader->Name());
  const CameraData& cam = renderingData.cameraData;
  const Camera* camera = cam.camera;
  if (!camera) return;
  const Transform& t = camera->GetTransform();
  const float n = camera->NearClipPlane();
  const float f = camera->FarClipPlane();
  const float a = camera->Aspect();
  // The field of view is vertical and in degrees; half of it, in radians, gives the near plane's
  // half height per unit of distance.
  const float h = std::tan(camera->FieldOfView() * 0.5f * 0.017453292f);
  const glm::vec3 right = t.Right(), up = t.Up(), forward = t.Forward();
  const glm::vec3 toRight = right * n * h * a;
  const glm::vec3 toTop = up * n * h;
  glm::vec3 topLeft = forward * n - toRight + toTop;
  glm::vec3 topRight = forward * n + toRight + toTop;
  glm::vec3 bottomRight = forward * n + toRight - toTop;
  glm::vec3 bottomLeft = forward * n - toRight - toTop;
  // One scale serves all corners because they are equally long. With a 90 degree view, aspect 1,
  // near 1 and far 100, h is 1 and topLeft is (-1, 1, 1) along right, up and forward. Its length
  // is 1.732, the scale 173.2 and the result (-100, 100, 100), which lies on the far plane.
  const float scale = f * glm::length(topLeft) / n;
  topLeft = Normalized(topLeft) * scale;
  topRight = Normalized(topRight) * scale;
  bottomRight = Normalized(bottomRight) * scale;
  bottomLeft = Normalized(bottomLeft) * scale;
  // In the quad's vertex order; the draw below reads them at once.
  Mesh& quad = fullscreenMesh();
  quad.SetNormals({bottomLeft, topLeft, bottomRight, topRight});

  CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
  cmd->SetViewProjectionMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
  cmd->DrawMesh(quad, glm::mat4(1.0f), *material, 0, -1);
  cmd->SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

void HeightFog::Create() { m_RenderHeightFogPass = std::make_unique<HeightFogPass>(m_Settings); }

void HeightFog::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
  if (m_Settings.shader) renderer.EnqueuePass(m_RenderHeightFogPass.get());
}

}  // namespace extra
