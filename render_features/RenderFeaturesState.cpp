/*
 * Puts the static state of the render features back to fixed values. RegisterRenderFeaturesState()
 * hands the reset function to engine::ProcessState, and the reset reaches everything through
 * static members, so it needs no feature object.
 */
#include "render_features/RenderFeaturesState.h"

#include "engine/ProcessState.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/planar_reflection/PlanarReflection.h"
#include "render_features/portrait/RenderPortraitFeature.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureFeature.h"
#include "render_features/ui_model/UIDrawModelFeature.h"

using RendererFeatures::UIBlur::UIBlurFeature;
using RendererFeatures::UIRender::UIRenderFeature;

// Covers just the statics named here: one added to a feature keeps its value across a reset until
// it gets a line of its own.
void ResetRenderFeaturesState() {
  TwistShadowFeature::planeY = 0.0f;
  TwistShadowFeature::twistShadowColor = engine::Rgba{0.0f, 0.0f, 0.0f, 1.0f};
  TwistShadowFeature::isOn = false;
  TwistShadowFeature::circleRadius = 1.0f;
  TwistShadowFeature::mode = TwistShadowMode::Circle;
  PostProcessExFeature::copyMask = 0;
  // Both the switch and the factor go back, so turning the switch on later does not bring back an
  // old scale.
  RenderPipelineEx::SetUseCustomRenderScale(false);
  RenderPipelineEx::SetCustomRenderScale(1.0f);
  RenderPipelineEx::SetUseAvatarResolution(false);

  // No users, the blur dirty and not ready, no full-screen UI: the values the statics start with.
  UIRenderFeature::ResetInstance();
  UIRenderFeature::Clear();
  UIRenderFeature::SetDirty();
  UIRenderFeature::SetFullScreen(false);
  UIBlurFeature::ResetInstance();
  UIBlurFeature::Clear();
  UIBlurFeature::SetDirty();

  // These three classes expose their instance pointer as a public static, so it is cleared
  // directly; the others go through ResetInstance().
  RenderPortraitFeature::Instance = nullptr;
  ScreenSpacePlanarReflectionsFeature::instance = nullptr;
  PlanarReflection::s_Instance = nullptr;
  GlobalRenderSetting::ResetInstance();
  SobelOutlineFeature::ResetInstance();
  UICaptureFeature::ResetInstance();
  UIDrawModelFeature::ResetInstance();
}

void RegisterRenderFeaturesState() {
  // Passes the function's address; this line does not call the reset itself.
  engine::ProcessState::Register("render_features", &ResetRenderFeaturesState);
}
