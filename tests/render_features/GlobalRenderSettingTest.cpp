// Global render settings: creation order, per-camera scheduling, the float operations by name, the
// static instance, and the dark-power scene component.
#include "engine/render/CpuDevice.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/global_render_setting/GlobalRenderSettingDark.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Describes one feature in the form MakeForward takes. Both settings are arrays, so they keep
// their order and may hold the same name twice, which the tests on recording order and on
// duplicate names rely on.
Json Settings(Json floats, Json textures = Json::array()) {
  return Json{{"type", "GlobalRenderSetting"},
              {"name", "Globals"},
              {"fields", {{"floatSettings", floats}, {"textureSettings", textures}}}};
}

Json Float(const char* name, float value) { return Json{{"name", name}, {"value", value}}; }

// The feature holds two lists of floats: the configured one, and a copy made at creation that
// scripts change and the pass sends each frame. The tests reach the feature through its static
// instance, as the dark component's effects are also read from there.
class GlobalRenderSettingTest : public FeatureTest {};

TEST_F(GlobalRenderSettingTest, CreationPublishesTexturesAtOnceAndCopiesTheFloats) {
  auto tex = std::make_shared<Texture2D>("TexA", 2, 2);
  // The settings name the texture by its string, and creation looks it up at once. It therefore
  // has to be registered before MakeForward builds the feature.
  RenderAssets::Global().Add(tex);
  MakeForward(
      Json::array({Settings(Json::array({Float("_A", 1.0f), Float("_B", 2.0f)}),
                            Json::array({Json{{"name", "_GlobalTexA"}, {"texture", "TexA"}}}))}));
  auto* feature = Feature<GlobalRenderSetting>();
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(GlobalRenderSetting::instance(), feature);
  ASSERT_EQ(feature->PerFrameFloatSettings().size(), 2u);
  EXPECT_EQ(feature->PerFrameFloatSettings()[1].name, "_B");
  // Set before any frame and without a command buffer.
  EXPECT_EQ(Shader::GetGlobalTexture("_GlobalTexA"), tex.get());

  MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int pass = Scope("Base", "GlobalRenderSettingPass");
  ASSERT_GE(pass, 0);
  // IndexOf without a name finds the first scope of any kind, so equality means that no other
  // scope opens before this one.
  EXPECT_EQ(pass, rec.IndexOf("BeginSample")) << "event 0: the first pass of the camera";
  // Both searches begin at the pass, so a float of the same name set earlier in the list could not
  // be taken for the pass's own.
  int a = rec.IndexOf("SetGlobalFloat", "_A", pass);
  int b = rec.IndexOf("SetGlobalFloat", "_B", pass);
  EXPECT_GT(a, pass);
  EXPECT_GT(b, a);
  // Has to stand before the next line: -1 cast to size_t would index far beyond the list.
  ASSERT_GE(b, 0);
  EXPECT_FLOAT_EQ(rec.commands[static_cast<size_t>(b)].value, 2.0f);
  // The texture was published at creation, so the frame does not send it again; only the floats
  // are repeated.
  EXPECT_TRUE(rec.Find("SetGlobalTexture", "_GlobalTexA").empty());
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_A"), 1.0f);
}

// The camera's type makes no difference, its render type does: an overlay stacked on the base gets
// no pass in any row. An empty float list leaves the base without the pass as well, as there is
// nothing to send.
TEST_F(GlobalRenderSettingTest, OnlyBaseCamerasOfAnyKindGetThePassAndOnlyWithFloats) {
  struct Row {
    const char* name;
    Json floats;
    CameraType type;
    bool basePass;
  } rows[] = {
      {"game camera", Json::array({Float("_A", 1)}), CameraType::Game, true},
      {"scene-view camera", Json::array({Float("_A", 1)}), CameraType::SceneView, true},
      {"preview camera", Json::array({Float("_A", 1)}), CameraType::Preview, true},
      {"no floats", Json::array(), CameraType::Game, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeForward(Json::array({Settings(row.floats)}));
    Camera* base = MakeCamera("Base", {0, 0, -5});
    base->SetType(row.type);
    Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
    base->SetStack({overlay});
    RenderFrame();
    EXPECT_EQ(Scope("Base", "GlobalRenderSettingPass") >= 0, row.basePass);
    EXPECT_LT(Scope("Overlay", "GlobalRenderSettingPass"), 0);
    ASSERT_NE(GlobalRenderSetting::instance(), nullptr);
    // An unknown name reads as 0 and is no error, also in the row where the list is empty.
    EXPECT_FLOAT_EQ(GlobalRenderSetting::instance()->GetFloatValue("_Missing"), 0.0f);
    Object::DestroyImmediate(&base->GetGameObject());
    Object::DestroyImmediate(&overlay->GetGameObject());
  }
}

// The name _X stands at index 0 and again at index 2, with different values, so the two rules show
// apart: setting changes the first match alone, resetting goes through every match.
TEST_F(GlobalRenderSettingTest, FloatsByExactNameFirstEntryForSetEveryIndexForReset) {
  MakeForward(Json::array(
      {Settings(Json::array({Float("_X", 1.0f), Float("_Y", 2.0f), Float("_X", 3.0f)}))}));
  ASSERT_NE(GlobalRenderSetting::instance(), nullptr);
  GlobalRenderSetting& s = *GlobalRenderSetting::instance();
  // Builds a fresh list at each call, so every comparison sees the values of that moment.
  auto perFrame = [&] {
    std::vector<float> v;
    for (auto& e : s.PerFrameFloatSettings()) v.push_back(e.value);
    return v;
  };
  s.SetFloatValue("_X", 9.0f);
  EXPECT_EQ(perFrame(), (std::vector<float>{9, 2, 3}));
  EXPECT_FLOAT_EQ(s.GetFloatValue("_X"), 9.0f);
  // The raw getter reads the configured list, which SetFloatValue leaves alone: 1 here while the
  // per-frame value is 9.
  EXPECT_FLOAT_EQ(s.GetFloatValueRaw("_X"), 1.0f);
  s.SetFloatValue("_x", 7.0f);  // names are case-sensitive
  s.SetFloatValue("_Z", 7.0f);
  EXPECT_EQ(perFrame(), (std::vector<float>{9, 2, 3}));
  EXPECT_FLOAT_EQ(s.GetFloatValue("_x"), 0.0f);
  EXPECT_FLOAT_EQ(s.GetFloatValueRaw("_Z"), 0.0f);
  // Changes a neighbour first, so the reset of _X can be seen to leave _Y at 5.
  s.SetFloatValue("_Y", 5.0f);
  s.ResetFloatValue("_X");
  // Each index returns to its own configured value: index 0 goes from 9 to 1 and index 2 stays 3.
  // Writing the first match's value to every match would give {1, 5, 1}.
  EXPECT_EQ(perFrame(), (std::vector<float>{1, 5, 3}));

  // The configured list edited after creation: positions past the per-frame list are skipped.
  s.floatSettings.push_back(FloatSetting{"_X", 4.0f});
  // The configured list now has four entries and the per-frame list three. Setting makes index 0
  // an 8, the reset brings it back to 1, and the new entry at index 3 has no per-frame place to be
  // written to.
  s.SetFloatValue("_X", 8.0f);
  s.ResetFloatValue("_X");
  EXPECT_EQ(perFrame(), (std::vector<float>{1, 5, 3}));
}

// The pipeline is built without features, so the two local objects alone compete for the instance.
// The latest Create wins, yet disposing the other one empties it all the same.
TEST_F(GlobalRenderSettingTest, DisposingAnyInstanceEmptiesTheStaticInstance) {
  MakeForward(Json::array());
  GlobalRenderSetting first, second;
  first.Create();
  second.Create();
  EXPECT_EQ(GlobalRenderSetting::instance(), &second);
  first.Dispose();
  EXPECT_EQ(GlobalRenderSetting::instance(), nullptr);
}

TEST_F(GlobalRenderSettingTest, DarkComponentsPublishEveryFrameAndResetOnDisable) {
  MakeForward(Json::array({Settings(Json::array({Float("_GlobalDarkPow", 1.0f)}))}));
  MakeCamera("Base", {0, 0, -5});
  auto* first = GameObject::Create("Dark1")->AddComponent<GlobalRenderSettingDark>();
  auto* second = GameObject::Create("Dark2")->AddComponent<GlobalRenderSettingDark>();
  first->SetDarkPower(0.3f);
  second->SetDarkPower(0.6f);
  RenderFrame();
  ASSERT_NE(GlobalRenderSetting::instance(), nullptr);
  EXPECT_FLOAT_EQ(GlobalRenderSetting::instance()->GetFloatValue("_GlobalDarkPow"), 0.6f)
      << "the value set last in the frame";
  auto floats = Record("Base").Find("SetGlobalFloat", "_GlobalDarkPow");
  // Two components wrote the value but one command is recorded. They change the same per-frame
  // entry, and the pass sends that entry once.
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_FLOAT_EQ(floats[0]->value, 0.6f);
  second->SetEnabled(false);
  // The reset happens while the component is being disabled, with no frame in between. It restores
  // the configured 1, not the 0.3 of the component that is still enabled; that value returns with
  // the next frame.
  EXPECT_FLOAT_EQ(GlobalRenderSetting::instance()->GetFloatValue("_GlobalDarkPow"), 1.0f);
  RenderFrame();
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_GlobalDarkPow"), 0.3f);
}

// Another float is configured so that the pass has something to send. The missing command is then
// due to the unknown name, which setting does not add to the list.
TEST_F(GlobalRenderSettingTest, DarkComponentChangesNothingWhenTheNameIsNotConfigured) {
  MakeForward(Json::array({Settings(Json::array({Float("_Other", 1.0f)}))}));
  MakeCamera("Base", {0, 0, -5});
  GameObject::Create("Dark")->AddComponent<GlobalRenderSettingDark>()->SetDarkPower(0.2f);
  RenderFrame();
  EXPECT_TRUE(Record("Base").Find("SetGlobalFloat", "_GlobalDarkPow").empty());
}

}  // namespace
}  // namespace render_test
