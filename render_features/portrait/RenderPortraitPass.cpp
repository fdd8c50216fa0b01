#include "render_features/portrait/RenderPortraitPass.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/PassRecording.h"

using namespace engine;

namespace {
constexpr const char* kSampler = "RenderPortraitPass";
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
}  // namespace

const int RenderPortraitPass::shaderWorldSpaceCameraPos =
    Shader::PropertyToID("_WorldSpaceCameraPos");
const int RenderPortraitPass::_PortraitTexID = Shader::PropertyToID("_PortraitTex");
const int RenderPortraitPass::_CustomLightDirection = Shader::PropertyToID("_CustomLightDirection");

RenderPortraitPass::RenderPortraitPass() { SetProfilingName(kSampler); }

void RenderPortraitPass::Setup(std::shared_ptr<CustomCameraData> data,
                               const glm::vec3& lightDirectionAngle, const glm::vec4& rect,
                               bool editor) {
  m_Datas = std::move(data);
  m_LightDirectionAngle = lightDirectionAngle;
  m_Rect = rect;
  isEditor = editor;
}

void RenderPortraitPass::OnCameraCleanup(CommandBuffer*) {}

void RenderPortraitPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  if (!m_Datas) return;
  const CameraData& cam = renderingData.cameraData;
  const ShaderPropertyBlock& globals = context.Device().Globals();
  const glm::vec4 keptLight = globals.GetVector(_CustomLightDirection).value_or(glm::vec4(0.0f));
  const glm::vec4 keptCameraPos =
      globals.GetVector(shaderWorldSpaceCameraPos).value_or(glm::vec4(0.0f));
  RecordInProfilingScope(
      context, kSampler, [&](CommandBuffer& cmd) { DrawPortrait(context, *m_Datas, cmd, cam); },
      [&](CommandBuffer& cmd) {
        cmd.SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
        cmd.SetGlobalVector(_CustomLightDirection, keptLight);
        cmd.SetGlobalVector(shaderWorldSpaceCameraPos, keptCameraPos);
        // The whole of the camera's target, which a render scale makes smaller than its pixels.
        cmd.SetViewport(
            {0, 0, cam.cameraTargetDescriptor.width, cam.cameraTargetDescriptor.height});
      });
}

void RenderPortraitPass::DrawPortrait(ScriptableRenderContext& context,
                                      const CustomCameraData& data, CommandBuffer& cmd,
                                      const CameraData& cameraData) {
  // 1-3. The portrait camera.
  const glm::quat rotation = RenderMath::LookRotation(data.LookDir, glm::vec3(0, 1, 0));
  const glm::mat4 view = RenderMath::Inverse(
      RenderMath::TRS(data.LocalToWordPosition, rotation, glm::vec3(1.0f, 1.0f, -1.0f)));
  glm::mat4 projection = RenderMath::Perspective(data.FieldOfView, cameraData.aspectRatio,
                                                 data.NearClipPlane, data.FarClipPlane);
  // 4-6. Placement on the reference screen (rows and columns of the projection as written; glm
  // indexes column first).
  const float w = static_cast<float>(cameraData.camera ? cameraData.camera->PixelWidth()
                                                       : cameraData.pixelWidth);
  const float h = static_cast<float>(cameraData.camera ? cameraData.camera->PixelHeight()
                                                       : cameraData.pixelHeight);
  const float k = std::min(w / kReferenceWidth, h / kReferenceHeight);
  float px = data.Position.x, py = data.Position.y, sx = data.Scale, sy = data.Scale;
  if (isEditor) {
    px = m_Rect.x;
    py = m_Rect.y;
    sx = m_Rect.z;
    sy = m_Rect.w;
  }
  const float s = px < 0.0f ? -1.0f : 1.0f;
  projection[0][0] *= sx;
  projection[1][1] *= sy;
  projection[2][0] += s - 2.0f * k * px / w;
  projection[2][1] += 1.0f - 2.0f * k * py / h;
  // 7. The device's form; the reversed-depth flag stands for "renders into a texture".
  const glm::mat4 gpuProjection =
      RenderMath::GpuProjection(projection, cameraData.caps.reversedZ, cameraData.caps);
  // 8-10. Camera position, matrices and the light.
  cmd.SetGlobalVector(shaderWorldSpaceCameraPos, glm::vec4(data.LocalToWordPosition, 0.0f));
  cmd.SetViewProjectionMatrices(view, gpuProjection);
  const glm::vec3 light = Transform::Euler(m_LightDirectionAngle) * (-data.LookDir);
  cmd.SetGlobalVector(_CustomLightDirection, glm::vec4(light, 1.0f));
  // 11-12. Depth only; the colour stays.
  cmd.ClearRenderTarget(true, false, glm::vec4(0, 0, 0, 1));
  context.ExecuteCommandBuffer(cmd);
  cmd.Clear();
  // 13. The background.
  if (data.Material)
    cmd.DrawProcedural(glm::mat4(1.0f), *data.Material, -1, MeshTopology::Quads, 4, 1);
  // 14. Depth, forward and outline sweeps; a renderer takes part only where its shader has the
  // pass. A missing renderer, material or shader is skipped.
  for (int pass : {k_DepthPrepassPassID, k_ForwardLitPassID, k_OutlinePassID})
    for (const Ref<Renderer>& ref : data.Renderers) {
      Renderer* renderer = ref.Get();
      Material* material = renderer ? renderer->SharedMaterial() : nullptr;
      if (!material || !material->GetShader()) continue;
      if (material->GetShader()->PassCount() > pass)
        cmd.DrawRenderer(*renderer, *material, 0, pass);
    }
}
