// The two UI blur features: their statics, the frame fields the UI render feature publishes, the
// whole blurred-background sequence with the forward renderer (lists and pixels), and the UI blur
// feature's own blur, texture and passes.
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "tests/render_features/UISceneSupport.h"

namespace render_test {
namespace {

using namespace engine;
using RendererFeatures::UIBlur::UIBlurFeature;
using RendererFeatures::UIRender::UIRenderFeature;

struct Statics {
  int usage;
  bool dirty, ready;
};
// Taken when the test program loads, before any test runs: the statics' start values.
const Statics kRenderStart{UIRenderFeature::Usage(), UIRenderFeature::IsDirty(),
                           UIRenderFeature::IsReadyFlag()};
const bool kRenderFullScreenStart = UIRenderFeature::IsFullScreen();
const Statics kBlurStart{UIBlurFeature::Usage(), UIBlurFeature::IsDirty(),
                         UIBlurFeature::IsReady()};

class UIBlurTest : public UISceneTest {
 protected:
  // The first feature; a caller asserts first that it is a UI render feature.
  UIRenderFeature& RenderFeature() { return *Feature<UIRenderFeature>(); }
  static Json UIRender(Json fields = Json::object()) {
    return Json{{"type", "UIRenderFeature"}, {"name", "UIRender"}, {"fields", fields}};
  }
  static Json UIBlur(Json fields = Json::object()) {
    return Json{{"type", "UIBlurFeature"}, {"name", "UIBlur"}, {"fields", fields}};
  }
};

TEST_F(UIBlurTest, StaticsStartAsGivenAndOnlyUIRenderFeatureCreationResetsThem) {
  EXPECT_EQ(kRenderStart.usage, 0);
  EXPECT_TRUE(kRenderStart.dirty);
  EXPECT_FALSE(kRenderStart.ready);
  EXPECT_FALSE(kRenderFullScreenStart);
  EXPECT_EQ(kBlurStart.usage, 0);
  EXPECT_TRUE(kBlurStart.dirty);
  EXPECT_FALSE(kBlurStart.ready);
  EXPECT_EQ(UIRenderFeature::s_UIBlurRTName, "_UIBlurTexture");
  EXPECT_EQ(UIBlurFeature::BlurOffsetId(), Shader::PropertyToID("_Offset"));

  UIRenderFeature::Use();
  UIRenderFeature::SetFullScreen(true);
  UIBlurFeature::Use();
  UIBlurFeature::Use();
  MakeForward(Json::array({UIRender(), UIBlur()}));
  EXPECT_EQ(UIRenderFeature::instance(), Feature<UIRenderFeature>(0));
  EXPECT_EQ(UIBlurFeature::instance(), Feature<UIBlurFeature>(1));
  EXPECT_EQ(UIRenderFeature::Usage(), 0) << "creation forgets every user";
  EXPECT_FALSE(UIRenderFeature::IsDirty());
  EXPECT_FALSE(UIRenderFeature::IsFullScreen());
  EXPECT_EQ(UIBlurFeature::Usage(), 2) << "the blur feature's creation keeps them";
  EXPECT_TRUE(UIBlurFeature::IsDirty());

  // Disposal keeps both instances; destroying the features clears them.
  ASSERT_NE(Feature<UIRenderFeature>(0), nullptr);
  ASSERT_NE(Feature<UIBlurFeature>(1), nullptr);
  Feature<UIRenderFeature>(0)->Dispose();
  Feature<UIBlurFeature>(1)->Dispose();
  EXPECT_NE(UIRenderFeature::instance(), nullptr);
  EXPECT_NE(UIBlurFeature::instance(), nullptr);
  m_Pipeline.reset();
  EXPECT_EQ(UIRenderFeature::instance(), nullptr);
  EXPECT_EQ(UIBlurFeature::instance(), nullptr);
}

TEST_F(UIBlurTest, UsageCountsAndTheDirtyAndReadyFlags) {
  struct Ops {
    void (*use)();
    void (*release)();
    void (*clear)();
    void (*setDirty)();
    int (*usage)();
    bool (*dirty)();
  };
  const Ops render{UIRenderFeature::Use,      UIRenderFeature::Release, UIRenderFeature::Clear,
                   UIRenderFeature::SetDirty, UIRenderFeature::Usage,   UIRenderFeature::IsDirty};
  const Ops blur{UIBlurFeature::Use,      UIBlurFeature::Release, UIBlurFeature::Clear,
                 UIBlurFeature::SetDirty, UIBlurFeature::Usage,   UIBlurFeature::IsDirty};
  // Both features on a base and an overlay game camera: a frame with users clears the flags.
  MakeUIScene(Json::array({UIRender(), UIBlur()}));
  for (const Ops* ops : {&render, &blur}) {
    SCOPED_TRACE(ops == &render ? "UIRenderFeature" : "UIBlurFeature");
    ops->clear();
    ops->release();
    EXPECT_EQ(ops->usage(), 0) << "Release at 0 leaves 0";
    ops->use();
    EXPECT_TRUE(ops->dirty()) << "the first user marks the blur dirty";
    RenderFrame();
    ASSERT_FALSE(ops->dirty()) << "blurred in the overlay's frame";
    // Later users find the blur clean and leave it so.
    ops->use();
    EXPECT_EQ(ops->usage(), 2);
    EXPECT_FALSE(ops->dirty()) << "Use at 1";
    ops->use();
    EXPECT_EQ(ops->usage(), 3);
    EXPECT_FALSE(ops->dirty()) << "Use at 2";
    ops->clear();
    EXPECT_EQ(ops->usage(), 0);
    EXPECT_FALSE(ops->dirty()) << "Clear leaves the flags";
    ops->use();
    EXPECT_EQ(ops->usage(), 1);
    EXPECT_TRUE(ops->dirty()) << "Use after Clear marks it dirty";
    ops->clear();
    EXPECT_EQ(ops->usage(), 0);
    EXPECT_TRUE(ops->dirty()) << "Clear leaves the flags";
  }
  EXPECT_TRUE(UIBlurFeature::IsReady()) << "since its overlay frame";
  UIBlurFeature::SetDirty();
  EXPECT_FALSE(UIBlurFeature::IsReady());
}

TEST_F(UIBlurTest, FrameFieldsForGameCamerasOnlyAndAnOverlayClearsTheDirtyFlagAfterWriting) {
  Json settings = {{"blurSettings", {{"blurRadius", 0.7}, {"maxBlurCount", 4}}}};
  std::vector<std::pair<std::string, RenderingData>> seen;
  HookFeature::Hooks()["spy"] = [&](ScriptableRenderer&, RenderingData& d) {
    seen.emplace_back(d.cameraData.camera->Name(), d);
  };
  MakeUIScene(Json::array({UIRender(settings), Hook("spy")}));
  Camera* second = MakeCamera("UI2", {0, 0, -5}, CameraRenderType::Overlay);
  second->SetCullingMask(0);
  m_Base->SetStack({m_Overlay, second});

  UIRenderFeature::Use();
  EXPECT_FALSE(UIRenderFeature::IsReady()) << "right after the first Use";
  UIRenderFeature::SetFullScreen(true);
  RenderFrame();
  ASSERT_EQ(seen.size(), 3u);
  for (auto& [name, d] : seen) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(d.UIBlurEnabled);
    EXPECT_TRUE(d.isUIFullscreen);
    EXPECT_FLOAT_EQ(d.blurRadius, 0.7f);
    EXPECT_EQ(d.maxBlurCount, 4);
  }
  EXPECT_TRUE(seen[0].second.UIBlurDirty) << "base";
  EXPECT_TRUE(seen[1].second.UIBlurDirty) << "the first overlay still sees it dirty";
  EXPECT_FALSE(seen[2].second.UIBlurDirty) << "the second overlay sees it clean";
  EXPECT_TRUE(UIRenderFeature::IsReady());

  // Scene-view and preview stacks keep the reset values and leave the flag alone.
  for (CameraType type : {CameraType::SceneView, CameraType::Preview}) {
    SCOPED_TRACE(static_cast<int>(type));
    UIRenderFeature::SetDirty();
    m_Base->SetType(type);
    seen.clear();
    RenderFrame();
    ASSERT_EQ(seen.size(), 3u);
    for (auto& [name, d] : seen) {
      EXPECT_FALSE(d.UIBlurEnabled);
      EXPECT_FALSE(d.UIBlurDirty);
      EXPECT_FALSE(d.isUIFullscreen);
      EXPECT_FLOAT_EQ(d.blurRadius, 0.2f);
      EXPECT_EQ(d.maxBlurCount, 1);
    }
    EXPECT_TRUE(UIRenderFeature::IsDirty());
  }
}

TEST_F(UIBlurTest, BlurredBackgroundSequenceWithTheRenderer) {
  LambdaPass cross("ModelTexture", RenderPassEvent::BeforeRendering);
  cross.SetIsCrossStackPass(true);
  HookFeature::Hooks()["cross"] = [&](ScriptableRenderer& r, RenderingData& d) {
    if (d.cameraData.renderType == CameraRenderType::Base) r.EnqueuePass(&cross);
  };
  MakeUIScene(Json::array({UIRender(), Hook("cross")}));
  RenderFrame();
  RenderFrame();
  RenderFrame();
  const int liveBefore = Device().Pool().Counters().live;
  // The scene to the screen; under a dirty blur it stays in the intermediate buffer instead.
  const std::vector<std::string> sceneScopes = Scopes("Base");
  EXPECT_EQ(sceneScopes, (std::vector<std::string>{"ModelTexture", "DrawOpaqueObjects",
                                                   "DrawTransparentObjects", "FinalBlit"}));
  const std::vector<std::string> blurredSceneScopes(sceneScopes.begin(), sceneScopes.end() - 1);

  // Frame 1 after Use: the base draws the scene; the overlay blurs, copies and draws the UI.
  UIRenderFeature::Use();
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), blurredSceneScopes);
  EXPECT_EQ(ScopesFrom("UI", "DrawBluredUI"),
            (std::vector<std::string>{"DrawBluredUI", "DualKawaseBlur", "DrawBGPass", "DrawUI"}));
  const glm::vec4 blurredEdge = Pixel(15, 12);
  EXPECT_GT(blurredEdge.b, 0.05f);
  EXPECT_GT(blurredEdge.r, 0.3f);
  EXPECT_TRUE(NearColor(UIPixel(), kGreen));
  EXPECT_TRUE(UIRenderFeature::IsReady());

  // Frame 2: only the cross-stack pass under the cached blur.
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), std::vector<std::string>{"ModelTexture"});
  EXPECT_EQ(ScopesFrom("UI", "DrawBGPass"), (std::vector<std::string>{"DrawBGPass", "DrawUI"}));
  EXPECT_TRUE(NearColor(Pixel(15, 12), blurredEdge, 0.01f));

  // SetDirty: one more blurred frame with the scene drawn, then cached again.
  UIRenderFeature::SetDirty();
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), blurredSceneScopes);
  EXPECT_GE(Record("UI").IndexOf("BeginSample", "DualKawaseBlur"), 0);
  RenderFrame();
  EXPECT_EQ(Record("UI").IndexOf("BeginSample", "DualKawaseBlur"), -1);

  // The last Release: the scene comes back, the cache goes back to the pool and ages out.
  UIRenderFeature::Use();
  UIRenderFeature::Release();
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), std::vector<std::string>{"ModelTexture"}) << "one user left";
  UIRenderFeature::Release();
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), sceneScopes);
  EXPECT_EQ(Record("UI").IndexOf("BeginSample", "DrawBGPass"), -1);
  EXPECT_TRUE(NearColor(Pixel(15, 12), kRed));
  for (int i = 0; i < 3; ++i) RenderFrame();
  EXPECT_EQ(Device().Pool().Counters().live, liveBefore);

  // SetFullScreen alone: the scene is skipped, the UI drawn with no background copy.
  UIRenderFeature::SetFullScreen(true);
  Display::Main().Backbuffer().FillColor({0, 0, 0, 1});
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), std::vector<std::string>{"ModelTexture"});
  EXPECT_EQ(ScopesFrom("UI", "DrawUI"), std::vector<std::string>{"DrawUI"});
  EXPECT_TRUE(NearColor(UIPixel(), kGreen));
  EXPECT_TRUE(NearColor(ScenePixelLeft(), {0, 0, 0, 1})) << "nothing drew the scene";
}

TEST_F(UIBlurTest, ARenderScaleChangeUnderACleanBlurBlursTheSceneAgain) {
  MakeUIScene(Json::array({UIRender()}));
  UIRenderFeature::Use();
  RenderFrame();  // blurred into the cache
  RenderFrame();  // clean: the base camera skips the scene
  ASSERT_EQ(Scopes("Base"), std::vector<std::string>{});
  ASSERT_TRUE(Forward().UIBlurRT());
  EXPECT_EQ(Forward().UIBlurRT()->Width(), 16);

  // The game halves the render scale at run time: the cache is made again at the new size, and
  // whatever the pool hands over is no picture of the scene.
  RenderPipelineEx::SetUseCustomRenderScale(true);
  RenderPipelineEx::SetCustomRenderScale(0.5f);
  RenderFrame();
  ASSERT_TRUE(Forward().UIBlurRT());
  EXPECT_EQ(Forward().UIBlurRT()->Width(), 8);
  EXPECT_TRUE(UIRenderFeature::IsDirty()) << "a remade cache marks the blur dirty";

  // The frame after the change renders the scene and blurs it under the UI.
  RenderFrame();
  EXPECT_GE(Record("Base").IndexOf("BeginSample", "DrawOpaqueObjects"), 0);
  EXPECT_GE(Record("UI").IndexOf("BeginSample", "DualKawaseBlur"), 0);
  const glm::vec4 left = ScenePixelLeft();
  const glm::vec4 right = ScenePixelRight();
  EXPECT_TRUE(NearColor(UIPixel(), kGreen));
  EXPECT_FALSE(UIRenderFeature::IsDirty());
  // The same picture as a blur asked for at this scale; then cached again.
  UIRenderFeature::SetDirty();
  RenderFrame();
  EXPECT_TRUE(NearColor(ScenePixelLeft(), left, 0.01f));
  EXPECT_TRUE(NearColor(ScenePixelRight(), right, 0.01f));
  EXPECT_GT(left.r, 0.5f);
  EXPECT_GT(right.b, 0.5f);
  RenderFrame();
  EXPECT_EQ(Scopes("Base"), std::vector<std::string>{});
  EXPECT_TRUE(NearColor(ScenePixelLeft(), left, 0.01f));
}

TEST_F(UIBlurTest, UIBlurFeatureBlursOnOverlayGameCamerasIntoItsOwnTexture) {
  struct Row {
    const char* name;
    Json fields;
    bool overlay;  // the stack has an overlay camera
    bool blurs;
  } rows[] = {
      {"overlay camera", Json::object(), true, true},
      {"base camera only", Json::object(), false, false},
      {"no blur levels", {{"m_MaxBlurCount", 0}}, true, false},
      {"former name", {{"MaxBlurCount", 1}}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UIBlurFeature::Clear();
    UIBlurFeature::SetDirty();  // not ready
    MakeUIScene(Json::array({UIBlur(row.fields)}));
    if (!row.overlay) m_Base->SetStack({});
    ASSERT_NE(Feature<UIBlurFeature>(), nullptr);
    UIBlurFeature& feature = *Feature<UIBlurFeature>();
    RenderFrame();
    EXPECT_EQ(feature.BlurRT(), nullptr) << "no user, no texture";
    UIBlurFeature::Use();
    RenderFrame();
    RenderTexture* t = feature.BlurRT();
    ASSERT_TRUE(t) << "made at the first game camera with users";
    EXPECT_EQ(t->Name(), "_UIBlurTexture");
    EXPECT_EQ(t->Width(), 32);
    EXPECT_EQ(t->Height(), 24);
    EXPECT_TRUE(t->Descriptor().sRGB);
    EXPECT_EQ(t->Descriptor().depthBufferBits, 0);
    EXPECT_EQ(Record("Base").IndexOf("BeginSample", "BlurPass"), -1);
    if (row.overlay) {
      const CameraRecord& ui = Record("UI");
      EXPECT_EQ(ui.IndexOf("BeginSample", "BlurPass") >= 0, row.blurs);
      EXPECT_EQ(ui.IndexOf("BeginSample", "DrawBGPass") >= 0, row.blurs);
      EXPECT_EQ(UIBlurFeature::IsReady(), row.blurs);
      EXPECT_EQ(UIBlurFeature::IsDirty(), !row.blurs);
      // The copy pass has no texture and no target: nothing inside its scope.
      EXPECT_EQ(ui.Find("BeginSample", "DrawBGPass").size(), row.blurs ? 1u : 0u);
    }
    if (row.blurs) {
      ASSERT_NE(feature.GetBlurPass(), nullptr);
      EXPECT_TRUE(feature.GetBlurPass()->IsRTDone());
      EXPECT_GT(t->GetColor(15, 12).b, 0.05f) << "the screen's scene, blurred";
      EXPECT_GT(t->GetColor(15, 12).r, 0.3f);
    }
    // Not made again for another screen size; disposal returns it.
    Display::Main().SetSize(40, 30);
    RenderFrame();
    EXPECT_EQ(feature.BlurRT(), t);
    feature.Dispose();
    EXPECT_EQ(feature.BlurRT(), nullptr);
    Display::Main().SetSize(32, 24);
    for (auto* name : {"Base", "UI", "Left", "Right", "Square"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(UIBlurTest, UIBlurFeatureMaterialsAndItsBlurPassLevels) {
  MakeUIScene(Json::array({UIBlur({{"m_BlurRadius", 0.5}, {"m_MaxBlurCount", 1}})}));
  ASSERT_NE(Feature<UIBlurFeature>(), nullptr);
  UIBlurFeature& feature = *Feature<UIBlurFeature>();
  ASSERT_TRUE(feature.BlurMaterial());
  ASSERT_TRUE(feature.BlitMaterial());
  EXPECT_EQ(feature.BlurMaterial()->Properties().GetFloat(UIBlurFeature::BlurOffsetId()), 0.5f);
  ASSERT_NE(feature.GetBlurPass(), nullptr);
  EXPECT_EQ(ToInt(feature.GetBlurPass()->renderPassEvent()), 498);
  ASSERT_NE(feature.GetDrawBGPass(), nullptr);
  EXPECT_EQ(ToInt(feature.GetDrawBGPass()->renderPassEvent()), 499);
  UIBlurFeature::Use();
  RenderFrame();
  std::vector<std::string> taken;
  for (const RecordedCommand* c : Record("UI").Find("GetTemporaryRT")) taken.push_back(c->name);
  EXPECT_EQ(taken, std::vector<std::string>{"_BlurMipDown0"}) << "one level, one texture";
  ASSERT_FALSE(Record("UI").Find("Blit").empty());
  EXPECT_EQ(Record("UI").Find("Blit")[0]->name, "CameraTarget")
      << "the source is the camera's colour target";

  RenderTextureDescriptor d = UIBlurFeature::GetCompatibleDescriptor(
      RenderTextureDescriptor(10, 10, RenderTextureFormat::ARGB32, 24), 64, 32,
      RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(d.width, 64);
  EXPECT_EQ(d.height, 32);
  EXPECT_EQ(d.colorFormat, RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(d.depthBufferBits, 0);
  EXPECT_EQ(d.msaaSamples, 1);
  EXPECT_FALSE(d.useMipMap);
}

TEST_F(UIBlurTest, UIRenderFeatureBuildsRenderObjectsPassesLikeTheFeature) {
  MakeForward(Json::array({UIRender()}));
  RenderObjectsSettings settings;
  settings.Event = RenderPassEvent::AfterRenderingShadows;
  settings.overrideDepthState = true;
  settings.depthCompareFunction = CompareFunction::Greater;
  ASSERT_NE(Feature<UIRenderFeature>(), nullptr);
  auto pass = RenderFeature().CreateObjectRenderPass(settings);
  EXPECT_EQ(ToInt(settings.Event), 150);
  EXPECT_EQ(ToInt(pass->renderPassEvent()), 150);
  EXPECT_TRUE(pass->renderStateBlock().Has(RenderStateMask::Depth));
  EXPECT_EQ(pass->renderStateBlock().depthState.compareFunction, CompareFunction::Greater);
}

}  // namespace
}  // namespace render_test
