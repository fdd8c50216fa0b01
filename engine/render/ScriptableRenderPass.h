// The base of every render pass: its event, the inputs it declares, its target (colour
// attachments, depth attachment, clear) with load and store actions, the cross-stack flag, and the
// steps the renderer calls for each camera: camera set-up, configure, execute, camera clean-up and,
// on the last camera of a stack, stack clean-up.
//
// Load actions: one per colour attachment (8) and one for depth, all Load for a new pass. Setting
// one does not mark it as explicitly set, unlike the store-action setters beside them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/RenderingData.h"

namespace engine {

class Material;
class ScriptableRenderContext;

class ScriptableRenderPass {
 public:
  static constexpr int kMaxColorAttachments = 8;

  ScriptableRenderPass();
  virtual ~ScriptableRenderPass() = default;
  ScriptableRenderPass(const ScriptableRenderPass&) = delete;
  ScriptableRenderPass& operator=(const ScriptableRenderPass&) = delete;

  RenderPassEvent renderPassEvent() const { return m_RenderPassEvent; }
  void SetRenderPassEvent(RenderPassEvent e) { m_RenderPassEvent = e; }
  ScriptableRenderPassInput input() const { return m_Input; }
  void ConfigureInput(ScriptableRenderPassInput input) { m_Input = input; }

  // Profiling scope name of the pass (the class name unless set).
  const std::string& profilingName() const { return m_ProfilingName; }
  void SetProfilingName(std::string name) { m_ProfilingName = std::move(name); }

  bool isCrossStackPass() const { return m_IsCrossStackPass; }
  void SetIsCrossStackPass(bool value) { m_IsCrossStackPass = value; }
  // The pass's own commands end the camera's render pass in the middle of the frame (a blit
  // binds its destination alone; a pass may also be bound to a target of its own), so the store
  // actions in force are applied there rather than at the end of the frame, and the next
  // binding starts from what they kept. False unless the pass says so; a renderer that plans
  // load and store actions reads it.
  bool endsRenderPass() const { return m_EndsRenderPass; }
  void SetEndsRenderPass(bool value) { m_EndsRenderPass = value; }

  const std::array<RenderTargetIdentifier, kMaxColorAttachments>& colorAttachments() const {
    return m_ColorAttachments;
  }
  const RenderTargetIdentifier& colorAttachment() const { return m_ColorAttachments[0]; }
  const RenderTargetIdentifier& depthAttachment() const { return m_DepthAttachment; }
  int ColorAttachmentCount() const;
  bool overrideCameraTarget() const { return m_OverrideCameraTarget; }
  ClearFlag clearFlag() const { return m_ClearFlag; }
  const Rgba& clearColor() const { return m_ClearColor; }

  const std::array<RenderBufferStoreAction, kMaxColorAttachments>& colorStoreActions() const {
    return m_ColorStoreActions;
  }
  RenderBufferStoreAction depthStoreAction() const { return m_DepthStoreAction; }
  bool IsColorStoreActionOverridden(int index) const;
  bool IsDepthStoreActionOverridden() const { return m_OverriddenDepthStoreAction; }
  // The store actions the pass binds with: the configured ones, Store where none was configured.
  RenderBufferStoreAction ColorStoreActionInForce() const {
    return IsColorStoreActionOverridden(0) ? m_ColorStoreActions[0]
                                           : RenderBufferStoreAction::Store;
  }
  RenderBufferStoreAction DepthStoreActionInForce() const {
    return m_OverriddenDepthStoreAction ? m_DepthStoreAction : RenderBufferStoreAction::Store;
  }
  const std::array<RenderBufferLoadAction, kMaxColorAttachments>& colorLoadActions() const {
    return m_ColorLoadActions;
  }
  RenderBufferLoadAction depthLoadAction() const { return m_DepthLoadAction; }

  void ConfigureTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
  void ConfigureTarget(const RenderTargetIdentifier& color);
  void ConfigureTarget(const std::vector<RenderTargetIdentifier>& colors,
                       const RenderTargetIdentifier& depth);
  // Back to the camera's targets.
  void ResetTarget();
  void ConfigureClear(ClearFlag flag, const Rgba& color);

  // Index 8 or more, or below 0, is an IndexOutOfRangeException.
  void ConfigureColorStoreAction(RenderBufferStoreAction action, int attachmentIndex = 0);
  void ConfigureColorStoreActions(std::span<const RenderBufferStoreAction> actions);
  void ConfigureDepthStoreAction(RenderBufferStoreAction action);
  void ConfigureColorLoadAction(RenderBufferLoadAction action, int attachmentIndex = 0);
  // Copies min(count, 8) entries; a missing array is an ArgumentNullException.
  void ConfigureColorLoadActions(const std::vector<RenderBufferLoadAction>* actions);
  void ConfigureDepthLoadAction(RenderBufferLoadAction action);

  virtual void OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData);
  virtual void Configure(CommandBuffer& cmd,
                         const RenderTextureDescriptor& cameraTextureDescriptor);
  virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
  // After each camera; the default calls FrameCleanup, the older name of the same step.
  virtual void OnCameraCleanup(CommandBuffer* cmd);
  virtual void FrameCleanup(CommandBuffer* cmd);
  // After the last camera of a stack.
  virtual void OnFinishCameraStackRendering(CommandBuffer* cmd);

  // Records a copy (with a material pass, when given) from source to destination.
  void Blit(CommandBuffer& cmd, const RenderTargetIdentifier& source,
            const RenderTargetIdentifier& destination, const Material* material = nullptr,
            int passIndex = 0);

 protected:
  static void CheckAttachmentIndex(int index);

  RenderPassEvent m_RenderPassEvent = RenderPassEvent::AfterRenderingOpaques;
  ScriptableRenderPassInput m_Input = ScriptableRenderPassInput::None;
  std::string m_ProfilingName = "ScriptableRenderPass";
  bool m_IsCrossStackPass = false;
  bool m_EndsRenderPass = false;
  std::array<RenderTargetIdentifier, kMaxColorAttachments> m_ColorAttachments;
  RenderTargetIdentifier m_DepthAttachment;
  bool m_OverrideCameraTarget = false;
  ClearFlag m_ClearFlag = ClearFlag::None;
  Rgba m_ClearColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::array<RenderBufferStoreAction, kMaxColorAttachments> m_ColorStoreActions;
  std::array<bool, kMaxColorAttachments> m_OverriddenColorStoreActions{};
  RenderBufferStoreAction m_DepthStoreAction = RenderBufferStoreAction::Store;
  bool m_OverriddenDepthStoreAction = false;
  std::array<RenderBufferLoadAction, kMaxColorAttachments> m_ColorLoadActions;
  RenderBufferLoadAction m_DepthLoadAction = RenderBufferLoadAction::Load;
};

}  // namespace engine
