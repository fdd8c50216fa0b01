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

// Seen from the request's position along its look direction; the z scale of -1 turns the look
// direction into view space's -z.
glm::mat4 PortraitView(const CustomCameraData& data, const glm::quat& rotation) {
  return RenderMath::Inverse(
      RenderMath::TRS(data.LocalToWordPosition, rotation, glm::vec3(1.0f, 1.0f, -1.0f)));
}

// Shifts the projection so that the view axis lands at (px, py) = placement.xy of the reference
// screen, turned into the camera's w x h pixels by the smaller of the two ratios: from the left
// edge (the right one for a negative px) and from the bottom edge. (sx, sy) = placement.zw magnify
// the image about that point. Rows and columns of the projection as written; glm indexes column
// first.
void PlaceOnReferenceScreen(glm::mat4& projection, const glm::vec4& placement, float w, float h) {
  const float k = std::min(w / kReferenceWidth, h / kReferenceHeight);
  const float px = placement.x, py = placement.y, sx = placement.z, sy = placement.w;
  const float s = px < 0.0f ? -1.0f : 1.0f;
  projection[0][0] *= sx;
  projection[1][1] *= sy;
  projection[2][0] += s - 2.0f * k * px / w;
  projection[2][1] += 1.0f - 2.0f * k * py / h;
}

// The depth, forward and outline sweeps, each over the renderers in their order; a renderer takes
// part only where its shader has the pass. A missing renderer, material or shader is skipped.
void DrawSweeps(CommandBuffer& cmd, const std::vector<Ref<Renderer>>& renderers) {
  for (int pass : {RenderPortraitPass::k_DepthPrepassPassID, RenderPortraitPass::k_ForwardLitPassID,
                   RenderPortraitPass::k_OutlinePassID})
    for (const Ref<Renderer>& ref : renderers) {
      Renderer* renderer = ref.Get();
      Material* material = renderer ? renderer->SharedMaterial() : nullptr;
      if (!material || !material->GetShader()) continue;
      if (material->GetShader()->PassCount() > pass)
        cmd.DrawRenderer(*renderer, *material, 0, pass);
    }
}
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
        // The whole of the camera's target, whose size under a render scale is not the camera's.
        cmd.SetViewport(
            {0, 0, cam.cameraTargetDescriptor.width, cam.cameraTargetDescriptor.height});
      });
}

void RenderPortraitPass::DrawPortrait(ScriptableRenderContext& context,
                                      const CustomCameraData& data, CommandBuffer& cmd,
                                      const CameraData& cameraData) {
  const glm::quat rotation = RenderMath::LookRotation(data.LookDir, glm::vec3(0, 1, 0));
  const glm::mat4 view = PortraitView(data, rotation);
  glm::mat4 projection = RenderMath::Perspective(data.FieldOfView, cameraData.aspectRatio,
                                                 data.NearClipPlane, data.FarClipPlane);
  // The camera's pixels, not its render-scaled target: the reference screen stands for the screen.
  const float w = static_cast<float>(cameraData.camera ? cameraData.camera->PixelWidth()
                                                       : cameraData.pixelWidth);
  const float h = static_cast<float>(cameraData.camera ? cameraData.camera->PixelHeight()
                                                       : cameraData.pixelHeight);
  const glm::vec4 placement =
      isEditor ? m_Rect : glm::vec4(data.Position.x, data.Position.y, data.Scale, data.Scale);
  PlaceOnReferenceScreen(projection, placement, w, h);
  // The reversed-depth flag stands for "renders into a texture".
  const glm::mat4 gpuProjection =
      RenderMath::GpuProjection(projection, cameraData.caps.reversedZ, cameraData.caps);

  cmd.SetGlobalVector(shaderWorldSpaceCameraPos, glm::vec4(data.LocalToWordPosition, 0.0f));
  cmd.SetViewProjectionMatrices(view, gpuProjection);
  // Light from the reversed look direction, turned by the feature's Euler angles.
  const glm::vec3 light = Transform::Euler(m_LightDirectionAngle) * (-data.LookDir);
  cmd.SetGlobalVector(_CustomLightDirection, glm::vec4(light, 1.0f));

  // A depth of its own over the camera's colour, which stays.
  cmd.ClearRenderTarget(true, false, glm::vec4(0, 0, 0, 1));
  context.ExecuteCommandBuffer(cmd);
  cmd.Clear();
  // The background quad, with every pass of its material.
  if (data.Material)
    cmd.DrawProcedural(glm::mat4(1.0f), *data.Material, -1, MeshTopology::Quads, 4, 1);
  DrawSweeps(cmd, data.Renderers);
}
