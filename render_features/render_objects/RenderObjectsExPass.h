// Draws the visible renderers that pass a queue-range, layer and rendering-layer filter once more,
// with optional overrides: material, depth and stencil state, sorting, a camera of its own
// (field of view, view offset) and named global floats that are set for the draw and restored
// after it (to the global render settings' per-frame value, or the override value without an
// instance).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"
#include "render_features/render_objects/RenderObjectsSettings.h"

class RenderObjectsExPass : public engine::ScriptableRenderPass {
 public:
  // The camera settings are shared with the caller's record, not copied.
  RenderObjectsExPass(std::string profilerTag, engine::RenderPassEvent renderPassEvent,
                      const CustomFilterSettings& filterSettings,
                      CustomCameraSettings& cameraSettings);
  // Rendering layer mask all bits; shaderTags null or empty gives the three default tags.
  RenderObjectsExPass(std::string profilerTag, engine::RenderPassEvent renderPassEvent,
                      const std::vector<std::string>* shaderTags, int renderQueueLower,
                      int renderQueueUpper, std::int32_t layerMask,
                      CustomCameraSettings& cameraSettings);

  const std::shared_ptr<engine::Material>& overrideMaterial() const { return m_OverrideMaterial; }
  void SetOverrideMaterial(std::shared_ptr<engine::Material> m) {
    m_OverrideMaterial = std::move(m);
  }
  int overrideMaterialPassIndex() const { return m_OverrideMaterialPassIndex; }
  void SetOverrideMaterialPassIndex(int index) { m_OverrideMaterialPassIndex = index; }
  bool forceUseDepth() const { return m_ForceUseDepth; }
  void SetForceUseDepth(bool value) { m_ForceUseDepth = value; }

  void SetDetphState(bool writeEnabled,
                     engine::CompareFunction function = engine::CompareFunction::Less);
  void SetStencilState(int reference, engine::CompareFunction compareFunction,
                       engine::StencilOp passOp, engine::StencilOp failOp,
                       engine::StencilOp zFailOp);
  // Keeps the list itself (the settings' list) and makes the restore list as a copy of it.
  void SetOverrideGlobalFloatSettings(std::vector<FloatSetting>& list);
  void SetLayerMask(std::int32_t layerMask) { m_FilteringSettings.layerMask = layerMask; }
  // Binds the renderer's camera colour and depth targets with the actions for this camera and
  // event (no caller in the system; part of the pass's surface).
  void SetupRenderTarget(engine::CommandBuffer& cmd, const engine::RenderingData& renderingData);

  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }
  const std::vector<engine::ShaderTagId>& shaderTagIdList() const { return m_ShaderTagIdList; }
  const engine::RenderStateBlock& renderStateBlock() const { return m_RenderStateBlock; }
  const std::vector<FloatSetting>& restoreFloatingSettings() const {
    return m_RestoreFloatingSettings;
  }

  RenderQueueType renderQueueType = RenderQueueType::Opaque;
  engine::SortingCriteria overrideSortingCriteria = engine::SortingCriteria::None;

 private:
  void InitShaderTags(const std::vector<std::string>* names);

  engine::FilteringSettings m_FilteringSettings;
  CustomCameraSettings* m_CameraSettings;
  std::string m_ProfilingSampler;
  std::shared_ptr<engine::Material> m_OverrideMaterial;
  int m_OverrideMaterialPassIndex = 0;
  std::vector<engine::ShaderTagId> m_ShaderTagIdList;
  engine::RenderTargetIdentifier m_DepthIdentifier;
  engine::RenderTargetIdentifier m_ColorIdentifier;
  bool m_ForceUseDepth = false;
  std::vector<FloatSetting>* m_OverrideFloatingSettings = nullptr;
  std::vector<FloatSetting> m_RestoreFloatingSettings;
  engine::RenderStateBlock m_RenderStateBlock{engine::RenderStateMask::Nothing};
};
