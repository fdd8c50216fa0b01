// The scene components that also work while a scene is edited: in frames outside play mode each
// still gets the engine's calls it works from (update, enable, the culling hook).
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/VirtualCamera.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/global_render_setting/GlobalRenderSettingDark.h"
#include "render_features/planar_reflection/PlanarReflectionToggle.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/PostProcessExToggle.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "render_features/twist_shadow/TwistShadowGlobalConfig.h"
#include "render_features/ui_model/UIDrawModelFeature.h"
#include "render_features/ui_model/UIDrawModelHelper.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Renders a single frame with play mode off and looks for the trace each component leaves in a
// feature or in the camera's record. Several of those traces are static values that outlive a
// pipeline, so the fixture resets them around the test. The components must be in the scene before
// the frame, since their engine calls come from it.
class EditModeTest : public FeatureTest {
 protected:
  EditModeTest() {
    Eng().App().isPlaying = false;
    PostProcessExFeature::copyMask = 0;
  }
  ~EditModeTest() override {
    PostProcessExFeature::copyMask = 0;
    TwistShadowFeature::isOn = false;
    TwistShadowFeature::circleRadius = m_CircleRadius;
  }

  // Read when the fixture is constructed, before the test writes the static radius, so the
  // destructor can put the old value back.
  float m_CircleRadius = TwistShadowFeature::circleRadius;
};

TEST_F(EditModeTest, ComponentsForTheEditorWorkOutsidePlayMode) {
  MakeForward(Json::array(
      {Json{
           {"type", "GlobalRenderSetting"},
           {"fields",
            {{"floatSettings", Json::array({Json{{"name", "_GlobalDarkPow"}, {"value", 1.0f}}})}}}},
       Json{{"type", "UIDrawModelFeature"}}, Json{{"type", "PlanarReflection"}}}));
  MakeCamera("Base", {0, 0, -5});
  // The feature starts this value at 1.0, so reading 0.3 later shows that the component wrote it.
  GameObject::Create("Dark")->AddComponent<GlobalRenderSettingDark>()->SetDarkPower(0.3f);
  GameObject* rig = GameObject::Create("Rig");
  auto* helper = GameObject::Create("ModelImage")->AddComponent<UIDrawModelHelper>();
  helper->m_VirtualCamera = rig->AddComponent<VirtualCamera>();
  // The mesh sits in view of the camera, 5 units ahead, so a component that waits for its renderer
  // to be seen gets its call.
  GameObject& surface = MakeObject("Surface", MeshPrimitives::FullscreenQuad(),
                                   FlatMaterial("Grey", {0.5f, 0.5f, 0.5f, 1}), {0, 0, 0})
                            ->GetGameObject();
  surface.AddComponent<TwistShadowGlobalConfig>()->circleRadius = 3.0f;
  surface.AddComponent<PostProcessExToggle>()->SetCopyMask(8);
  surface.AddComponent<PlanarReflectionToggle>();
  RenderFrame();

  // Both instances are dereferenced below, so a missing one ends the test here.
  ASSERT_NE(GlobalRenderSetting::instance(), nullptr);
  ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
  EXPECT_FLOAT_EQ(GlobalRenderSetting::instance()->GetFloatValue("_GlobalDarkPow"), 0.3f)
      << "GlobalRenderSettingDark";
  EXPECT_TRUE(UIDrawModelFeature::Instance()->IsUsing) << "UIDrawModelHelper";
  EXPECT_EQ(TwistShadowFeature::circleRadius, 3.0f) << "TwistShadowGlobalConfig";
  EXPECT_EQ(PostProcessExFeature::copyMask, 8) << "PostProcessExToggle";
  EXPECT_GE(Scope("Base", "PlanarReflection Pass"), 0) << "PlanarReflectionToggle";
}

}  // namespace
}  // namespace render_test
