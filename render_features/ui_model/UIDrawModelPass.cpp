/*
 * Draws models through a camera of its own into a temporary texture while the base camera renders,
 * then writes the camera's own matrices, light and fog state back. The Setup methods only store
 * values; Configure picks and allocates the target, Execute draws, and FrameCleanup releases the
 * texture. isBaseCamera and isStackCamera steer these steps and must describe the current camera
 * before they run.
 */
#include "render_features/ui_model/UIDrawModelPass.h"

#include "engine/core/Exceptions.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/PassRecording.h"

using namespace engine;

namespace {
constexpr const char* kSampler = "UIDrawModelPass";
}

UIDrawModelPass::UIDrawModelPass(RenderPassEvent evt)
    : m_PropWorldSpaceCameraPos(Shader::PropertyToID("_WorldSpaceCameraPos")),
      m_PropMainLightPosition(Shader::PropertyToID("_MainLightPosition")),
      m_PropMainLightColor(Shader::PropertyToID("_MainLightColor")),
      m_PropMainLightLayerMask(Shader::PropertyToID("_MainLightLayerMask")) {
  SetProfilingName(kSampler);
  SetRenderPassEvent(evt);
}

void UIDrawModelPass::SetupRenderParams(RenderQueueRange renderQueueRange, std::int32_t layerMask,
                                        std::uint32_t renderingLayerMask,
                                        const std::vector<std::string>* shaderTags) {
  m_FilteringSettings = FilteringSettings(renderQueueRange, layerMask, renderingLayerMask);
  // Cleared first because the loop below appends; a repeated call would otherwise pile up tags. A
  // null or empty list selects the default tags. The names are turned into ids here, so the
  // caller's list is not kept.
  m_ShaderTagIdList.clear();
  if (shaderTags && !shaderTags->empty())
    for (const std::string& tag : *shaderTags) m_ShaderTagIdList.emplace_back(tag);
  else
    m_ShaderTagIdList = DrawObjectsPass::DefaultShaderTags();
}

void UIDrawModelPass::SetupRT(const std::string& rtName, const glm::ivec2& rtSize) {
  // The id of this name serves to allocate, bind and release the texture, so the name must not
  // change between Configure and FrameCleanup.
  m_RTHandle = RenderTargetIdentifier(rtName);
  m_RTSize = rtSize;
}

void UIDrawModelPass::SetupCamera(float fov, float nearClip, float farClip, const glm::vec3& pos,
                                  const glm::quat& rot) {
  m_CameraFOV = fov;
  m_CameraNear = nearClip;
  m_CameraFar = farClip;
  m_CameraPos = pos;
  m_CameraRot = rot;
}

bool UIDrawModelPass::EnsureRenderTarget(CommandBuffer& cmd, int nameID) {
  RenderTextureDescriptor desc(m_RTSize.x, m_RTSize.y, RenderTextureFormat::ARGB32, 24);
  // The stack scope lets the texture outlive the base camera's turn, so that later cameras of the
  // stack can still use it.
  cmd.GetTemporaryRT(nameID, desc, FilterMode::Bilinear, TemporaryScope::Stack);
  return false;
}

// The result tells whether the keyword was on. It has to reach RestoreFog, which would otherwise
// switch on fog that was off before the pass.
bool UIDrawModelPass::TryDisableFog(CommandBuffer& cmd) {
  if (!Shader::IsKeywordEnabled(customFogKeyword)) return false;
  cmd.DisableShaderKeyword(customFogKeyword);
  return true;
}

void UIDrawModelPass::RestoreFog(CommandBuffer& cmd, bool enabled) {
  if (enabled) cmd.EnableShaderKeyword(customFogKeyword);
}

// Gives the models a plain white directional light (w = 0) and the model camera's position. These
// are global shader values, so each one set here must also be written back in
// RestoreMainLightInfo.
void UIDrawModelPass::OverriderMainlightInfo(CommandBuffer& cmd) {
  cmd.SetGlobalVector(m_PropWorldSpaceCameraPos, glm::vec4(m_CameraPos, 0.0f));
  cmd.SetGlobalVector(m_PropMainLightPosition, glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
  cmd.SetGlobalVector(m_PropMainLightColor, glm::vec4(1.0f));
  cmd.SetGlobalInteger(m_PropMainLightLayerMask, m_LayerMask);
}

void UIDrawModelPass::RestoreMainLightInfo(CommandBuffer& cmd, const LightData& lightData,
                                           const CameraData& cameraData) {
  cmd.SetGlobalVector(m_PropWorldSpaceCameraPos, glm::vec4(cameraData.worldSpaceCameraPos, 0.0f));
  const int index = lightData.mainLightIndex;
  // A negative or too large index means there is no main light: the colour becomes black and the
  // layer mask 0. Otherwise the values are built afresh from the light data, not read back from
  // the shader globals. For a directional light the negated third matrix column points toward the
  // light; an identity matrix gives (0, 0, -1, 0).
  if (index >= 0 && index < static_cast<int>(lightData.visibleLights.size())) {
    const VisibleLight& light = lightData.visibleLights[static_cast<size_t>(index)];
    // A point or spot light's position keeps w = 1, as the pipeline publishes it at the camera's
    // set-up: shaders tell a position from a direction by w, so a w of 0 here would turn the
    // main light into a directional one for the rest of the frame.
    const glm::vec4 position = light.lightType == LightType::Directional
                                   ? glm::vec4(-glm::vec3(light.localToWorldMatrix[2]), 0.0f)
                                   : glm::vec4(glm::vec3(light.localToWorldMatrix[3]), 1.0f);
    cmd.SetGlobalVector(m_PropMainLightPosition, position);
    cmd.SetGlobalVector(m_PropMainLightColor, light.finalColor);
    cmd.SetGlobalInteger(m_PropMainLightLayerMask, static_cast<int>(light.lightLayerMask));
  } else {
    cmd.SetGlobalVector(m_PropMainLightPosition, glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    cmd.SetGlobalVector(m_PropMainLightColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    cmd.SetGlobalInteger(m_PropMainLightLayerMask, 0);
  }
}

void UIDrawModelPass::ConfigureTargetForCamera() {
  // A side of 0 or less has no texture to draw into: such a pass draws nothing.
  if (isBaseCamera && m_RTSize.x > 0 && m_RTSize.y > 0)
    ConfigureTarget(m_RTHandle, m_RTHandle);
  else
    ResetTarget();
}

void UIDrawModelPass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor&) {
  ConfigureTargetForCamera();
  // Without a target of its own the pass makes no texture; this is the case for overlay cameras
  // and for an empty size.
  if (!overrideCameraTarget()) return;
  EnsureRenderTarget(cmd, m_RTHandle.NameId());
  // Transparent black leaves the places no model covers at alpha 0.
  ConfigureClear(ClearFlag::All, Rgba(0.0f, 0.0f, 0.0f, 0.0f));
  // The colour is read after the pass and has to be stored, while the depth serves only the
  // drawing itself.
  ConfigureColorStoreAction(RenderBufferStoreAction::Store);
  ConfigureDepthStoreAction(RenderBufferStoreAction::DontCare);
}

void UIDrawModelPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  // The size test also keeps the aspect division below away from a zero height.
  if (!isBaseCamera || m_RTSize.x <= 0 || m_RTSize.y <= 0 || m_ShaderTagIdList.empty()) return;
  const CameraData& cam = renderingData.cameraData;
  SortingSettings sorting;
  sorting.criteria = SortingCriteria::CommonOpaque;
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_ShaderTagIdList, sorting);
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;
  drawing.perObjectData = static_cast<PerObjectData>(17);
  drawing.enableInstancing = false;

  RecordInProfilingScope(context, kSampler, [&](CommandBuffer& cmd) {
    // Converted before dividing, because integers would lose the fraction: 256 x 512 gives 0.5,
    // not 0.
    const float aspect = static_cast<float>(m_RTSize.x) / static_cast<float>(m_RTSize.y);
    const glm::mat4 projection = RenderMath::GpuProjection(
        RenderMath::Perspective(m_CameraFOV, aspect, m_CameraNear, m_CameraFar),
        cam.IsCameraProjectionMatrixFlipped(), cam.caps);
    // The camera object looks along its positive z axis, view space along negative z. The flip is
    // applied after the inverse: for a camera at the origin without rotation, a point at (0, 0, 5)
    // lands at (0, 0, -5), in front of it.
    glm::mat4 flipZ(1.0f);
    flipZ[2][2] = -1.0f;
    const glm::mat4 view =
        flipZ * RenderMath::Inverse(RenderMath::TRS(m_CameraPos, m_CameraRot, glm::vec3(1.0f)));
    cmd.SetViewProjectionMatrices(view, projection);
    const bool fog = TryDisableFog(cmd);
    OverriderMainlightInfo(cmd);
    // The draw below goes to the context and not into cmd, so the matrices, fog and light must be
    // submitted first or the models would be drawn with the old state. The buffer is then emptied
    // so that these commands do not run a second time with the restoring ones.
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    // The renderers come from the rendering camera's cull results, so a model culled there is
    // missing from the texture even when the model camera would see it.
    context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings);
    RestoreFog(cmd, fog);
    RestoreMainLightInfo(cmd, renderingData.lightData, cam);
    // Passes that follow for this camera rely on its own matrices, so they replace the model
    // camera's.
    cmd.SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
  });
}

void UIDrawModelPass::FrameCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  // Only the camera that resolves the stack releases the texture. With a single camera both flags
  // are true and it allocates and releases in its own turn; with a base and two overlays, the base
  // allocates and the last overlay releases.
  if (isStackCamera) cmd->ReleaseTemporaryRT(m_RTHandle.NameId());
}
