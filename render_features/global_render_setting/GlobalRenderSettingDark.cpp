/*
 * Pushes one component's value into the shared settings on every update and resets it on disable,
 * doing nothing while no settings feature is registered.
 */
#include "render_features/global_render_setting/GlobalRenderSettingDark.h"

#include "render_features/global_render_setting/GlobalRenderSetting.h"

namespace {
const std::string kGlobalDarkPow = "_GlobalDarkPow";
}

void GlobalRenderSettingDark::Update() {
  if (GlobalRenderSetting* s = GlobalRenderSetting::instance())
    s->SetFloatValue(kGlobalDarkPow, m_DarkPower);
}

void GlobalRenderSettingDark::OnDisable() {
  if (GlobalRenderSetting* s = GlobalRenderSetting::instance()) s->ResetFloatValue(kGlobalDarkPow);
}
