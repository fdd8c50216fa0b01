/*
 * Records the compute work that builds a planar reflection at half the camera's size. Configure
 * has to run before Execute, since it sets the size, the group counts and the temporary texture
 * that the kernels use, and FrameCleanup gives that texture back. The kernels hand their results
 * on through metalBuffer, which the feature must set before the pass runs. Shaders are taken from
 * the shared settings at construction and compared again at each Configure, so they can be swapped
 * while the pass lives.
 */
#include "render_features/screen_space_reflection/ReflectionsRenderPass.h"

#include <glm/geometric.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"
#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/PassRecording.h"

using namespace engine;
using Pass = ScreenSpacePlanarReflectionsFeature::ReflectionsRenderPass;

namespace {
constexpr const char* kSampler = "ReflectionsFeature_Render";
constexpr int kGroupSide = 32;
}  // namespace

Pass::ReflectionsRenderPass(ScreenSpacePlanarReflectionsSettings& settings)
    : m_Settings(settings),
      m_ScreenSpacePlanarReflection(Shader::PropertyToID("_ScreenSpacePlanarReflectionTexture")),
      m_Result(Shader::PropertyToID("Result")),
      m_ResultSize(Shader::PropertyToID("ResultSize")),
      m_ReflectionTex(Shader::PropertyToID("ReflectionTex")),
      m_InverseViewProjection(Shader::PropertyToID("InverseViewProjection")),
      m_ViewProjection(Shader::PropertyToID("ViewProjection")),
      m_ReflectionDataId(Shader::PropertyToID("ReflectionData")) {
  SetProfilingName(kSampler);
  // This is only the starting value: the feature sets another event right after it constructs the
  // pass.
  SetRenderPassEvent(ToEvent(430));
  m_RenderTextureDescriptor = RenderTextureDescriptor(512, 512, RenderTextureFormat::ARGB32, 0);
  m_RenderTextureDescriptor.enableRandomWrite = true;
  AdoptComputeShader(settings.reflectionCS);
  m_ReflectionShader = settings.reflectionShader;
  if (m_ReflectionShader) m_ReflectionMaterial = std::make_shared<Material>(m_ReflectionShader);
}

void Pass::AdoptComputeShader(std::shared_ptr<ComputeShader> shader) {
  m_ReflectionShaderCS = std::move(shader);
  // A null shader leaves the kernel indices untouched, which does no harm because Execute returns
  // before using them.
  if (!m_ReflectionShaderCS) return;
  // A name the shader lacks gives -1, which the device refuses at dispatch.
  m_ClearKernal = m_ReflectionShaderCS->FindKernel("CSClear");
  m_RenderKernal = m_ReflectionShaderCS->FindKernel("CSMain");
  m_ReflectionPass = m_ReflectionShaderCS->FindKernel("CSReflectionPass");
}

void Pass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor& cameraTextureDescriptor) {
  ConfigureInput(ScriptableRenderPassInput::Depth | ScriptableRenderPassInput::Color);
  // The feature sizes metalBuffer with the same HalfSide calls, so the two places must change
  // together.
  m_Size = {HalfSide(cameraTextureDescriptor.width), HalfSide(cameraTextureDescriptor.height)};
  m_RenderTextureDescriptor.width = m_Size.x;
  m_RenderTextureDescriptor.height = m_Size.y;
  m_RenderTextureDescriptor.enableRandomWrite = true;
  cmd.GetTemporaryRT(m_ScreenSpacePlanarReflection, m_RenderTextureDescriptor);
  // Rounds up so that a partly filled group at the edge is still dispatched: a 960 x 540 texture
  // needs 30 x 17 groups, where plain division would give 16 rows and leave the last 28 lines out.
  // kGroupSide has to agree with the group size the kernels declare.
  m_ThreadSize = {(m_Size.x + kGroupSide - 1) / kGroupSide,
                  (m_Size.y + kGroupSide - 1) / kGroupSide};
  // A compute shader assigned or changed after construction brings its own kernel indices.
  if (m_Settings.reflectionCS && m_Settings.reflectionCS != m_ReflectionShaderCS)
    AdoptComputeShader(m_Settings.reflectionCS);
  if (m_Settings.reflectionShader && m_Settings.reflectionShader != m_ReflectionShader) {
    m_ReflectionShader = m_Settings.reflectionShader;
    m_ReflectionMaterial = std::make_shared<Material>(m_ReflectionShader);
  }
}

void Pass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  if (!m_ReflectionShaderCS || !m_ReflectionShader || !metalBuffer) return;
  if (!m_ReflectionMaterial || !m_ReflectionMaterial->GetShader())
    m_ReflectionMaterial = std::make_shared<Material>(m_ReflectionShader);
  const CameraData& cam = renderingData.cameraData;

  glm::vec3 n = m_Settings.PlaneRotation * glm::vec3(0.0f, 1.0f, 0.0f);
  const float length = glm::length(n);
  // A normal of almost no length becomes zero, which avoids a division that would spread NaN into
  // the plane.
  n = length > 1e-5f ? n / length : glm::vec3(0.0f);
  const float w = static_cast<float>(m_Size.x), h = static_cast<float>(m_Size.y);
  const float forwardZ = cam.camera ? cam.camera->GetTransform().Forward().z : 1.0f;
  // The plane is stored as normal and distance, so that dot(n, p) + d is 0 for a point p on it.
  // With no rotation and a location of (0, 2, 0) this gives (0, 1, 0, -2).
  m_ReflectionData[0] = glm::vec4(n, -glm::dot(n, m_Settings.PlaneLocation));
  // The size of one texel, then half a texel, in 0 to 1 texture coordinates.
  m_ReflectionData[1] = glm::vec4(1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h);
  m_ReflectionData[2] =
      glm::vec4(forwardZ, m_Settings.StretchThreshold, m_Settings.StretchIntensity, 0.0f);
  // The flip argument is fixed to true here and not asked of the camera. The inverse is taken from
  // this same product, so the kernel can go from screen to world and back consistently.
  m_VP = RenderMath::GpuProjection(cam.GetProjectionMatrix(), true, cam.caps) * cam.GetViewMatrix();
  m_InvVP = RenderMath::Inverse(m_VP);

  ComputeShader& cs = *m_ReflectionShaderCS;
  RecordInProfilingScope(context, kSampler, [&](CommandBuffer& cmd) {
    const std::vector<int> size{m_Size.x, m_Size.y};
    cmd.SetComputeBufferParam(cs, m_ClearKernal, m_Result, *metalBuffer);
    cmd.SetComputeIntParams(cs, m_ResultSize, size);
    cmd.DispatchCompute(cs, m_ClearKernal, m_ThreadSize.x, m_ThreadSize.y, 1);

    // Buffer bindings belong to one kernel, so the shared buffer is bound again before each
    // dispatch.
    cmd.SetComputeBufferParam(cs, m_RenderKernal, m_Result, *metalBuffer);
    cmd.SetComputeIntParams(cs, m_ResultSize, size);
    cmd.SetComputeMatrixParam(cs, m_InverseViewProjection, m_InvVP);
    cmd.SetComputeMatrixParam(cs, m_ViewProjection, m_VP);
    cmd.SetComputeVectorArrayParam(cs, m_ReflectionDataId,
                                   {m_ReflectionData.begin(), m_ReflectionData.end()});
    cmd.DispatchCompute(cs, m_RenderKernal, m_ThreadSize.x, m_ThreadSize.y, 1);

    // The next kernel reads what this one wrote to the buffer, so it must not start until those
    // writes are finished.
    GraphicsFence fence = cmd.CreateGraphicsFence(GraphicsFenceType::AsyncQueueSynchronisation,
                                                  SynchronisationStageFlags::ComputeProcessing);
    cmd.WaitOnAsyncGraphicsFence(fence);

    cmd.SetComputeBufferParam(cs, m_ReflectionPass, m_Result, *metalBuffer);
    cmd.SetComputeTextureParam(cs, m_ReflectionPass, m_ReflectionTex,
                               RenderTargetIdentifier(m_ScreenSpacePlanarReflection));
    cmd.DispatchCompute(cs, m_ReflectionPass, m_ThreadSize.x, m_ThreadSize.y, 1);

    cmd.SetGlobalTexture(m_ScreenSpacePlanarReflection,
                         RenderTargetIdentifier(m_ScreenSpacePlanarReflection));
    context.ExecuteCommandBuffer(cmd);
    // Emptied after submission so that the same commands cannot be sent again from this buffer.
    cmd.Clear();
  });
}

void Pass::FrameCleanup(CommandBuffer* cmd) {
  // The release below needs a command buffer; it pairs with the GetTemporaryRT in Configure.
  if (!cmd) throw ArgumentNullException("cmd");
  cmd->ReleaseTemporaryRT(m_ScreenSpacePlanarReflection);
}
