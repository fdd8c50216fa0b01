/*
 * Stores what a render pass wants bound: colour slots, a depth target, a clear, and load and store
 * actions. The configure methods only change fields; ScriptableRenderer reads them when it binds
 * the pass, so they must be set by the end of Configure to count for that camera. Settings carry
 * over from camera to camera until they are set again or, for the targets and clear flag,
 * ResetTarget runs.
 */
#include "engine/render/ScriptableRenderPass.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace engine {

// The load and store arrays have no initialiser in the class, so they must be filled here before
// anything reads them.
ScriptableRenderPass::ScriptableRenderPass() {
  m_ColorAttachments.fill(RenderTargetIdentifier());
  m_ColorAttachments[0] = RenderTargetIdentifier::CameraTarget();
  m_DepthAttachment = RenderTargetIdentifier::CameraTarget();
  m_ColorStoreActions.fill(RenderBufferStoreAction::Store);
  m_ColorLoadActions.fill(RenderBufferLoadAction::Load);
}

void ScriptableRenderPass::CheckAttachmentIndex(int index) {
  // A negative index is the same error as one past the end: never a write outside the array.
  if (index < 0 || index >= kMaxColorAttachments)
    throw IndexOutOfRangeException("colour attachment index " + std::to_string(index) +
                                   " is outside 0-7");
}

int ScriptableRenderPass::ColorAttachmentCount() const {
  int n = 0;
  for (auto& a : m_ColorAttachments)
    if (!a.IsNone()) ++n;
  return n;
}

bool ScriptableRenderPass::IsColorStoreActionOverridden(int index) const {
  CheckAttachmentIndex(index);
  return m_OverriddenColorStoreActions[static_cast<size_t>(index)];
}

void ScriptableRenderPass::ConfigureTarget(const RenderTargetIdentifier& color,
                                           const RenderTargetIdentifier& depth) {
  m_OverrideCameraTarget = true;
  // Slots left by an earlier call with more colours must go: after three colours and then one,
  // slots 1 and 2 would otherwise still hold the old targets.
  m_ColorAttachments.fill(RenderTargetIdentifier());
  m_ColorAttachments[0] = color;
  m_DepthAttachment = depth;
}

void ScriptableRenderPass::ConfigureTarget(const RenderTargetIdentifier& color) {
  ConfigureTarget(color, RenderTargetIdentifier::CameraTarget());
}

void ScriptableRenderPass::ConfigureTarget(const std::vector<RenderTargetIdentifier>& colors,
                                           const RenderTargetIdentifier& depth) {
  // Checked before any field changes, so a refused list leaves the pass as it was and the copy
  // below stays inside the array. An empty list is accepted and leaves slot 0 at the default
  // identifier, not at the camera target.
  if (colors.size() > static_cast<size_t>(kMaxColorAttachments))
    throw ArgumentException("at most 8 colour attachments");
  m_OverrideCameraTarget = true;
  m_ColorAttachments.fill(RenderTargetIdentifier());
  std::copy(colors.begin(), colors.end(), m_ColorAttachments.begin());
  m_DepthAttachment = depth;
}

// The clear colour, the load and store actions and the overridden marks keep their values.
void ScriptableRenderPass::ResetTarget() {
  m_OverrideCameraTarget = false;
  m_ColorAttachments.fill(RenderTargetIdentifier());
  m_ColorAttachments[0] = RenderTargetIdentifier::CameraTarget();
  m_DepthAttachment = RenderTargetIdentifier::CameraTarget();
  m_ClearFlag = ClearFlag::None;
}

// The renderer reads this flag only when the pass overrides the camera target with a colour other
// than CameraTarget; otherwise the clear comes from the camera, at the first binding.
void ScriptableRenderPass::ConfigureClear(ClearFlag flag, const Rgba& color) {
  m_ClearFlag = flag;
  m_ClearColor = color;
}

void ScriptableRenderPass::ConfigureColorStoreAction(RenderBufferStoreAction action,
                                                     int attachmentIndex) {
  CheckAttachmentIndex(attachmentIndex);
  m_ColorStoreActions[static_cast<size_t>(attachmentIndex)] = action;
  m_OverriddenColorStoreActions[static_cast<size_t>(attachmentIndex)] = true;
}

void ScriptableRenderPass::ConfigureColorStoreActions(
    std::span<const RenderBufferStoreAction> actions) {
  // Ten entries set slots 0 to 7 and the last two are dropped; two entries set slots 0 and 1 and
  // leave the others, marks included, unchanged.
  size_t n = std::min(actions.size(), static_cast<size_t>(kMaxColorAttachments));
  for (size_t i = 0; i < n; ++i) {
    m_ColorStoreActions[i] = actions[i];
    m_OverriddenColorStoreActions[i] = true;
  }
}

void ScriptableRenderPass::ConfigureDepthStoreAction(RenderBufferStoreAction action) {
  m_DepthStoreAction = action;
  m_OverriddenDepthStoreAction = true;
}

void ScriptableRenderPass::ConfigureColorLoadAction(RenderBufferLoadAction action,
                                                    int attachmentIndex) {
  CheckAttachmentIndex(attachmentIndex);
  m_ColorLoadActions[static_cast<size_t>(attachmentIndex)] = action;
}

void ScriptableRenderPass::ConfigureColorLoadActions(
    const std::vector<RenderBufferLoadAction>* actions) {
  if (!actions) throw ArgumentNullException("actions");
  size_t n = std::min(actions->size(), static_cast<size_t>(kMaxColorAttachments));
  std::copy_n(actions->begin(), n, m_ColorLoadActions.begin());
}

void ScriptableRenderPass::ConfigureDepthLoadAction(RenderBufferLoadAction action) {
  m_DepthLoadAction = action;
}

void ScriptableRenderPass::OnCameraSetup(CommandBuffer&, RenderingData&) {}
void ScriptableRenderPass::Configure(CommandBuffer&, const RenderTextureDescriptor&) {}
// An override that does not call this base version also stops FrameCleanup from being called.
void ScriptableRenderPass::OnCameraCleanup(CommandBuffer* cmd) { FrameCleanup(cmd); }
void ScriptableRenderPass::FrameCleanup(CommandBuffer*) {}
void ScriptableRenderPass::OnFinishCameraStackRendering(CommandBuffer*) {}

void ScriptableRenderPass::Blit(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                const RenderTargetIdentifier& destination, const Material* material,
                                int passIndex) {
  cmd.Blit(source, destination, material, passIndex);
}

}  // namespace engine
