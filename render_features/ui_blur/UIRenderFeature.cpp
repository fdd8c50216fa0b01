/*
 * Copies the static blur state and this feature's blur settings into the frame data of each game
 * camera. The static calls may change the state between cameras, and a camera gets it as it stands
 * when its passes are scheduled. A dirty mark is therefore seen by every game camera up to and
 * including the first overlay one.
 */
#include "render_features/ui_blur/UIRenderFeature.h"

#include "engine/render/ScriptableRenderer.h"
#include "engine/render/Shader.h"
#include "render_features/render_objects/RenderObjectsExFeature.h"

using namespace engine;

namespace RendererFeatures::UIRender {

const std::string UIRenderFeature::s_UIBlurRTName = "_UIBlurTexture";

int UIRenderFeature::BlurOffsetId() {
  static const int id = Shader::PropertyToID("_Offset");
  return id;
}

UIRenderFeature::~UIRenderFeature() {
  // Disposal keeps the static; a destroyed feature must not stay reachable through it.
  if (s_Instance == this) s_Instance = nullptr;
}

void UIRenderFeature::Use() {
  if (s_Usage <= 0) s_IsDirty = true;
  ++s_Usage;
}

void UIRenderFeature::Release() {
  if (s_Usage > 0) --s_Usage;
}

void UIRenderFeature::Clear() { s_Usage = 0; }

// IsReady is the inverse of s_IsDirty, so it turns false here and true again once an overlay game
// camera has been scheduled.
void UIRenderFeature::SetDirty() {
  s_IsDirty = true;
  s_IsReady = false;
}

std::unique_ptr<RenderObjectsExPass> UIRenderFeature::CreateObjectRenderPass(
    RenderObjectsSettings& settings) {
  return RenderObjectsExFeature::BuildPass(name(), settings);
}

// Users registered before this point are forgotten and have to call Use again. The blur starts out
// not dirty, but the first Use finds a count of 0 and marks it.
void UIRenderFeature::Create() {
  s_Instance = this;
  s_Usage = 0;
  s_IsDirty = false;
  s_IsFullScreen = false;
}

void UIRenderFeature::AddRenderPasses(ScriptableRenderer&, RenderingData& renderingData) {
  if (!renderingData.cameraData.IsGameCamera()) return;
  renderingData.UIBlurEnabled = s_Usage > 0;
  // Written even when there are no users. A mark consumed in that state returns with the next Use,
  // which starts from 0.
  renderingData.UIBlurDirty = s_IsDirty;
  renderingData.isUIFullscreen = s_IsFullScreen;
  renderingData.blurRadius = blurSettings.blurRadius;
  renderingData.maxBlurCount = blurSettings.maxBlurCount;
  // This overlay camera has seen the dirty state; later cameras see it clean.
  if (renderingData.cameraData.renderType == CameraRenderType::Overlay) s_IsDirty = false;
}

void UIRenderFeature::DescribeFields(FieldTable<UIRenderFeature>& f) {
  f.Field("underBlurUISettings", &UIRenderFeature::underBlurUISettings);
  f.Field("overBlurUISettings", &UIRenderFeature::overBlurUISettings);
  f.Field("blurSettings", &UIRenderFeature::blurSettings);
}

}  // namespace RendererFeatures::UIRender
