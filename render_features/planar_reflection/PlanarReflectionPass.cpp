/*
 * Draws a mirrored view of the scene into a temporary texture and publishes it as a global. The
 * setters only store values, which are read when a camera is rendered. Configure must run before
 * Execute, since it requests the texture and stores the descriptor from which the blur takes its
 * sizes; OnCameraCleanup then gives the texture back. Execute builds the matrices, culls and draws
 * with them, blurs if asked to, and restores the camera's matrices for the passes that follow.
 */
#include "render_features/planar_reflection/PlanarReflectionPass.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/PassRecording.h"

using namespace engine;

namespace {
constexpr const char* kSampler = "PlanarReflection Pass";
const glm::vec4 kClearColor{0.0f, 0.0f, 0.0f, 0.0f};

int ReflectionMapId() {
  static const int id = Shader::PropertyToID("_ReflectionMap");
  return id;
}
}  // namespace

PlanarReflectionPass::PlanarReflectionPass(RenderPassEvent evt, RenderQueueRange renderQueueRange,
                                           std::int32_t layerMask,
                                           const std::vector<std::string>* passNames,
                                           std::shared_ptr<Material> blurMaterial)
    : m_FilteringSettings(renderQueueRange, layerMask, 0xFFFFFFFFu),
      m_ReflectionMapHandle(ReflectionMapId()),
      m_Pyramid(DualKawaseBlur::MakePyramid(k_MaxPyramidSize)),
      m_BlurMaterial(std::move(blurMaterial)) {
  SetProfilingName("PlanarReflectionPass");
  SetRenderPassEvent(evt);
  if (passNames && !passNames->empty())
    for (const std::string& n : *passNames) m_ShaderTagIdList.emplace_back(n);
  else
    m_ShaderTagIdList = DrawObjectsPass::DefaultShaderTags();
  m_BlurOffset = 0.01f;
  // Replaces the depth state of the drawn materials: depth is written and tested with LessEqual,
  // even for a material that would not write it itself.
  m_DepthState.depthState = DepthState{true, CompareFunction::LessEqual};
  // Its binding of the reflection map ends the camera's binding an earlier pass of the camera
  // made; the renderer keeps what that one drew for the passes after this one. The target is
  // known before the first configure step, so the renderer plans with it from the first frame.
  SetEndsRenderPass(true);
  ConfigureTarget(m_ReflectionMapHandle, m_ReflectionMapHandle);
}

void PlanarReflectionPass::UpdatePlane(const glm::vec3& position, const glm::vec3& normal,
                                       std::int32_t layerMask) {
  m_Position = position;
  m_Normal = normal;
  // The same mask later limits both the culling and the drawing in Execute.
  m_FilteringSettings.layerMask = layerMask;
}

void PlanarReflectionPass::UpdateBlur(int blurIterations, float blurOffset) {
  // Stored unchecked: Execute skips the blur for values below 1, and BlurReflectionMap cuts values
  // above k_MaxPyramidSize.
  m_BlurIterations = blurIterations;
  m_BlurOffset = blurOffset;
}

// The shifts copy the highest set bit into every lower one, and the subtraction leaves that bit
// alone: 1000 becomes 1023, then 1023 - 511 = 512.
unsigned PlanarReflectionPass::flp2(unsigned x) {
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  return x - (x >> 1);
}

glm::mat4 PlanarReflectionPass::CaculateReflectMatrix() const {
  const glm::vec3& n = m_Normal;
  // Plane equation dot(n, p) + d = 0 for the shifted plane. With normal (0, 1, 0), position y = 2
  // and the offset 0.01, d is -2.01, and a point at y = 5 lands at 4.02 - 5 = -0.98. The normal
  // must have length 1 for the result to be a true mirror.
  const float d = -glm::dot(n, m_Position) - m_Offset;
  glm::mat4 m(1.0f);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row)
      m[col][row] = (row == col ? 1.0f : 0.0f) - 2.0f * n[row] * n[col];
  m[3] = glm::vec4(-2.0f * d * n, 1.0f);
  return m;
}

glm::mat4 PlanarReflectionPass::CalculateObliqueMatrix(const glm::vec4& plane,
                                                       const glm::mat4& projection) {
  // Zero counts as positive.
  const glm::vec4 corner(plane.x >= 0.0f ? 1.0f : -1.0f, plane.y >= 0.0f ? 1.0f : -1.0f, 1.0f,
                         1.0f);
  const glm::vec4 q = RenderMath::Inverse(projection) * corner;
  // Scales the plane so that q, the far corner of the frustum on the plane's side, stays on the
  // far plane: there the new z is 2 - 1 = 1 with w = 1. The plane must not pass through q, or the
  // divisor is zero.
  const float k = 2.0f / glm::dot(plane, q);
  glm::mat4 m = projection;
  // Row 2 plus row 3 now equals k times the plane, so a point on the plane gets z = -w, which is
  // the near plane in the -1 to 1 depth convention.
  for (int col = 0; col < 4; ++col) m[col][2] = k * plane[col] - projection[col][3];
  return m;
}

void PlanarReflectionPass::CaculateMatrix(const RenderingData& renderingData, glm::mat4& viewMat,
                                          glm::mat4& projectionMat) const {
  const CameraData& cam = renderingData.cameraData;
  const glm::mat4 mirroredView = cam.GetViewMatrix() * CaculateReflectMatrix();
  const float d = -glm::dot(m_Normal, m_Position) - m_Offset;
  // Planes transform by the inverse transpose of the matrix that moves points. The d used here
  // includes the same offset as the mirror, so both work with one plane.
  const glm::vec4 clipPlane =
      glm::transpose(RenderMath::Inverse(mirroredView)) * glm::vec4(m_Normal, d);
  const glm::mat4 oblique = CalculateObliqueMatrix(clipPlane, cam.GetProjectionMatrix());
  // Converted last, because the oblique formula expects the depth range of the unconverted
  // projection.
  projectionMat = RenderMath::GpuProjection(oblique, true, cam.caps);
  viewMat = mirroredView;
}

void PlanarReflectionPass::Configure(CommandBuffer& cmd,
                                     const RenderTextureDescriptor& cameraTextureDescriptor) {
  RenderTextureDescriptor desc = cameraTextureDescriptor;
  const int larger = std::max(desc.width, desc.height);
  // A scale that is NaN, negative or too small for a side of 1 counts as 0; every side is at
  // least 1, so the pool is never asked for an empty texture.
  const unsigned scaled = static_cast<unsigned>(ScaledSide(larger, textureScale));
  // A 1920x1080 target at scale 1 gives 1024x512, and at scale 0.5 it gives 512x256. The larger
  // side sets the width, so a portrait camera gets a wide texture as well.
  const unsigned width = std::max(1u, flp2(scaled));
  desc.width = static_cast<int>(width);
  desc.height = static_cast<int>(std::max(1u, width >> 1));
  desc.colorFormat = RenderTextureFormat::ARGB32;
  desc.msaaSamples = 1;
  // Depth is needed only while the scene is drawn and is never stored, so it can stay in tile
  // memory where the device supports that.
  desc.memoryless = RenderTextureMemoryless::Depth;
  desc.useMipMap = true;
  desc.autoGenerateMips = true;
  m_TextureDescriptor = desc;
  cmd.GetTemporaryRT(ReflectionMapId(), desc, FilterMode::Bilinear);
  // The pass draws only into the reflection map: bound as its target, the camera's own targets
  // are first bound (and cleared) by the camera's next pass when no earlier pass bound them.
  ConfigureTarget(m_ReflectionMapHandle, m_ReflectionMapHandle);
  ConfigureClear(ClearFlag::All, kClearColor);
}

// Halves the image down the pyramid, then doubles it back up into the reflection map. Needs a
// non-null material, which Execute checks before the call.
void PlanarReflectionPass::BlurReflectionMap(const CameraData&, CommandBuffer& cmd) {
  const Material* material = m_BlurMaterial.get();
  // Set on the material and not recorded in the buffer, so one offset serves all the blits.
  m_BlurMaterial->SetFloat("_Offset", m_BlurOffset);
  RenderTextureDescriptor desc = m_TextureDescriptor;
  desc.width = desc.width / 2 > 0 ? desc.width / 2 : 1;
  desc.height = desc.height / 2 > 0 ? desc.height / 2 : 1;
  desc.depthBufferBits = 0;
  const int count = std::min(m_BlurIterations, k_MaxPyramidSize);
  RenderTargetIdentifier source = m_ReflectionMapHandle;
  for (int i = 0; i < count; ++i) {
    const int id = m_Pyramid[static_cast<size_t>(i)].down;
    cmd.GetTemporaryRT(id, desc, FilterMode::Bilinear);
    cmd.Blit(source, RenderTargetIdentifier(id), material, 0);
    source = RenderTargetIdentifier(id);
    desc.width = std::max(1, desc.width / 2);
    desc.height = std::max(1, desc.height / 2);
  }
  // After the loop desc is one halving below the last level, so four times its size is the level
  // above the last. For 1024x512 and three iterations the down widths are 512, 256 and 128, desc
  // holds 64, and the up widths are 256 and 512. With one iteration there is no up level.
  if (count >= 2) {
    desc.width *= 4;
    desc.height *= 4;
    for (int i = count - 2; i >= 0; --i) {
      const int id = m_Pyramid[static_cast<size_t>(i)].up;
      cmd.GetTemporaryRT(id, desc, FilterMode::Bilinear);
      cmd.Blit(source, RenderTargetIdentifier(id), material, 1);
      source = RenderTargetIdentifier(id);
      desc.width *= 2;
      desc.height *= 2;
    }
  }
  // The old contents need not be loaded, since the final blit covers the whole target. That blit
  // writes to the current target, so this binding must come directly before it.
  cmd.SetRenderTarget(m_ReflectionMapHandle, RenderBufferLoadAction::DontCare,
                      RenderBufferStoreAction::Store, m_ReflectionMapHandle,
                      RenderBufferLoadAction::DontCare, RenderBufferStoreAction::DontCare);
  cmd.Blit(source, BuiltinRenderTextureType::CurrentActive, material, 1);
  for (int i = 0; i < count; ++i) {
    cmd.ReleaseTemporaryRT(m_Pyramid[static_cast<size_t>(i)].down);
    // The last level has no up texture, because the upward loop starts at count - 2.
    if (i < count - 1) cmd.ReleaseTemporaryRT(m_Pyramid[static_cast<size_t>(i)].up);
  }
}

void PlanarReflectionPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  RecordInProfilingScope(
      context, kSampler,
      [&](CommandBuffer& cmd) {
        cmd.SetRenderTarget(m_ReflectionMapHandle, RenderBufferLoadAction::DontCare,
                            RenderBufferStoreAction::Store, m_ReflectionMapHandle,
                            RenderBufferLoadAction::DontCare, RenderBufferStoreAction::DontCare);
        // The target was bound without loading, so its contents are undefined until this clear.
        // Alpha 0 remains wherever nothing is drawn.
        cmd.ClearRenderTarget(true, true, kClearColor);
        glm::mat4 view, projection;
        CaculateMatrix(renderingData, view, projection);
        cmd.SetViewProjectionMatrices(view, projection);
        // The real camera's position: shading looks from where the viewer is.
        cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(cam.worldSpaceCameraPos, 0.0f));
        // Mirroring reverses the winding of triangles; without this their back faces would be
        // drawn in place of the front ones.
        cmd.SetInvertCulling(true);
        // DrawRenderers goes to the context and not into cmd, so the target, matrices and winding
        // must be submitted first. The Clear keeps them from running a second time when the buffer
        // is executed at the end.
        context.ExecuteCommandBuffer(cmd);
        cmd.Clear();

        SortingSettings sorting;
        sorting.criteria = cam.defaultOpaqueSortFlags;
        sorting.cameraPosition = cam.worldSpaceCameraPos;
        DrawingSettings drawing(m_ShaderTagIdList, sorting);
        // With no camera nothing is culled or drawn, and the cleared texture is still published.
        if (cam.camera) {
          ScriptableCullingParameters culling;
          ScriptableRenderContext::TryGetCullingParameters(*cam.camera, culling);
          // Culls with the mirrored matrices, since objects outside the camera's own view can
          // still appear in the reflection.
          culling.cullingMatrix = projection * view;
          culling.cullingMask = m_FilteringSettings.layerMask;
          CullingResults cull = context.Cull(culling);
          context.DrawRenderers(cull, drawing, m_FilteringSettings, &m_DepthState);
        }
        // Restored before the blur's blits and before the camera's later passes, which expect
        // normal winding.
        cmd.SetInvertCulling(false);
        // Without the blur shader the reflection is published unblurred.
        if (m_BlurOn && m_BlurIterations >= 1 && m_BlurMaterial && m_BlurMaterial->GetShader())
          BlurReflectionMap(cam, cmd);
        cmd.SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
      },
      // Only a reflection drawn to the end is published.
      [&](CommandBuffer& cmd) { cmd.SetGlobalTexture(ReflectionMapId(), m_ReflectionMapHandle); });
}

void PlanarReflectionPass::OnCameraCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  // Pairs with the GetTemporaryRT in Configure. The release waits until here so that later passes
  // of the camera can sample the texture.
  cmd->ReleaseTemporaryRT(ReflectionMapId());
}
