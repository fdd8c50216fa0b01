/*
 * Feeds the shared model feature from a render event. OnEnable subscribes and sends the texture
 * size, the event handler then refreshes the lens and pose, and OnDisable unsubscribes and
 * switches the feature off. The feature is looked up anew at each use, so no pointer to a replaced
 * one is kept.
 */
#include "render_features/ui_model/UIDrawModelHelper.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderPipeline.h"
#include "render_features/ui_model/UIDrawModelFeature.h"

using namespace engine;

void UIDrawModelHelper::OnEnable() {
  m_BeginListener = RenderPipeline::BeginContextRendering().Add(
      [this](ScriptableRenderContext& context, const std::vector<Camera*>& cameras) {
        OnBeginContextRendering(context, cameras);
      });
  if (UIDrawModelFeature* feature = UIDrawModelFeature::Instance()) {
    feature->SetupRTSize(renderTextureSize);
    feature->IsUsing = true;
  }
}

void UIDrawModelHelper::OnDisable() {
  // The listener captures this component's address, so it must not stay registered once the
  // component is disabled.
  RenderPipeline::BeginContextRendering().Remove(m_BeginListener);
  m_BeginListener = 0;
  if (UIDrawModelFeature* feature = UIDrawModelFeature::Instance()) feature->IsUsing = false;
}

void UIDrawModelHelper::OnBeginContextRendering(ScriptableRenderContext&,
                                                const std::vector<Camera*>&) {
  UIDrawModelFeature* feature = UIDrawModelFeature::Instance();
  if (!feature) return;
  VirtualCamera* vc = m_VirtualCamera.Get();
  if (!vc) {
    feature->IsUsing = false;
    return;
  }
  // Set again each time, as an earlier call without a virtual camera may have cleared it.
  feature->IsUsing = true;
  const Transform& t = vc->GetTransform();
  feature->RenderCamera(vc->m_Lens.FieldOfView, vc->m_Lens.NearClipPlane, vc->m_Lens.FarClipPlane,
                        t.Position(), t.Rotation());
}
