/*
 * Fills the engine's registries with the types that rendering needs, in one pass guarded by a
 * flag. The renderers and the pipeline go first, through their own static functions. Feature types
 * then go to RendererFeatureTypes and scene components to ComponentRegistry, so a new type has to
 * be added to the group that matches its kind. Each entry in those two groups ties a C++ type to a
 * literal string.
 */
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
#include "render_features/planar_reflection/PlanarReflection.h"
#include "render_features/planar_reflection/PlanarReflectionToggle.h"
#include "render_features/portrait/RenderPortraitFeature.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/PostProcessExToggle.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "render_features/render_objects/RenderObjectsExFeature.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "render_features/twist_shadow/TwistShadowGlobalConfig.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureFeature.h"
#include "render_features/ui_capture/UICaptureHelper.h"
#include "render_features/ui_capture/UICaptureTest.h"
#include "render_features/ui_model/UIDrawModelFeature.h"
#include "render_features/ui_model/UIDrawModelHelper.h"

void RegisterRenderFeatures() {
  static bool s_Done = false;
  if (s_Done) return;
  // Set before the work starts, so a call made from within one of the registrations below returns
  // at once instead of registering everything again.
  s_Done = true;
  engine::MinimalRenderer::Register();
  ForwardRenderer::Register();
  RenderPipelineEx::Install();

  // The reference matters: with plain auto the entries could at best go into a local copy and not
  // into the global registry.
  auto& features = engine::RendererFeatureTypes::Global();
  features.Register<GlobalRenderSetting>("GlobalRenderSetting");
  // The one entry with options, chained onto what Register() returns; the tooltip text is kept
  // with the feature class.
  features.Register<RenderObjectsExFeature>("RenderObjectsExFeature")
      .Tooltip(RenderObjectsExFeature::kTooltip)
      .ExcludeFromPreset();
  // The string leaves out the namespaces, so the registered name is shorter than the C++ one. The
  // same holds for UIBlurFeature and for the types in extra, and two classes that differ only by
  // namespace would end up with the same name here.
  features.Register<RendererFeatures::UIRender::UIRenderFeature>("UIRenderFeature");
  features.Register<RendererFeatures::UIBlur::UIBlurFeature>("UIBlurFeature");
  features.Register<UICaptureFeature>("UICaptureFeature");
  features.Register<TwistShadowFeature>("TwistShadowFeature");
  features.Register<RenderPortraitFeature>("RenderPortraitFeature");
  features.Register<ScreenSpacePlanarReflectionsFeature>("ScreenSpacePlanarReflectionsFeature");
  features.Register<PlanarReflection>("PlanarReflection");
  features.Register<UIDrawModelFeature>("UIDrawModelFeature");

  features.Register<DepthDownSampleFeature>("DepthDownSampleFeature");
  features.Register<CharacterMaskFeature>("CharacterMaskFeature");
  features.Register<PostProcessExFeature>("PostProcessExFeature");
  features.Register<SobelOutlineFeature>("SobelOutlineFeature");
  features.Register<extra::BlurFeature>("BlurFeature");
  features.Register<extra::CaptureFrame>("CaptureFrame");
  features.Register<extra::FullScreenQuad>("FullScreenQuad");
  features.Register<extra::HeightFog>("HeightFog");

  // The same registry that RegisterUiComponents() fills, so these names share one set with Canvas,
  // Button and the other UI components. GlobalRenderSettingDark belongs here as a component, while
  // GlobalRenderSetting is registered above as a feature.
  auto& components = engine::ComponentRegistry::Global();
  components.Register<GlobalRenderSettingDark>("GlobalRenderSettingDark");
  components.Register<PostProcessExToggle>("PostProcessExToggle");
  components.Register<UICaptureHelper>("UICaptureHelper");
  components.Register<UICaptureTest>("UICaptureTest");
  components.Register<TwistShadowGlobalConfig>("TwistShadowGlobalConfig");
  components.Register<PlanarReflectionToggle>("PlanarReflectionToggle");
  components.Register<UIDrawModelHelper>("UIDrawModelHelper");
}
