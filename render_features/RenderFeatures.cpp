#include "render_features/RenderFeatures.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/MinimalRenderer.h"
#include "render_features/depth_mask/CharacterMaskFeature.h"
#include "render_features/depth_mask/DepthDownSampleFeature.h"
#include "render_features/extra/BlurFeature.h"
#include "render_features/extra/CaptureFrame.h"
#include "render_features/extra/FullScreenQuad.h"
#include "render_features/extra/HeightFog.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/global_render_setting/GlobalRenderSettingDark.h"
#include "render_features/pipeline/ForwardRenderer.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/PostProcessExToggle.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "render_features/render_objects/RenderObjectsExFeature.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"

void RegisterRenderFeatures() {
  static bool s_Done = false;
  if (s_Done) return;
  s_Done = true;
  engine::MinimalRenderer::Register();
  ForwardRenderer::Register();
  RenderPipelineEx::Install();

  auto& features = engine::RendererFeatureTypes::Global();
  features.Register<GlobalRenderSetting>("GlobalRenderSetting");
  features.Register<RenderObjectsExFeature>("RenderObjectsExFeature")
      .Tooltip(RenderObjectsExFeature::kTooltip)
      .ExcludeFromPreset();
  features.Register<RendererFeatures::UIRender::UIRenderFeature>("UIRenderFeature");
  features.Register<RendererFeatures::UIBlur::UIBlurFeature>("UIBlurFeature");

  features.Register<DepthDownSampleFeature>("DepthDownSampleFeature");
  features.Register<CharacterMaskFeature>("CharacterMaskFeature");
  features.Register<PostProcessExFeature>("PostProcessExFeature");
  features.Register<SobelOutlineFeature>("SobelOutlineFeature");
  features.Register<extra::BlurFeature>("BlurFeature");
  features.Register<extra::CaptureFrame>("CaptureFrame");
  features.Register<extra::FullScreenQuad>("FullScreenQuad");
  features.Register<extra::HeightFog>("HeightFog");

  auto& components = engine::ComponentRegistry::Global();
  components.Register<GlobalRenderSettingDark>("GlobalRenderSettingDark");
  components.Register<PostProcessExToggle>("PostProcessExToggle");
}
