// The post-process extras: the copy mask's one-shot requests (overlays leave them), the half-size
// copy after transparents, the toggle's radial centre; the outline's requests, its alpha from the
// screen height, its draw and its pixels along a depth edge, its disposal; the before-post-process
// pass's filter.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/post_process_ex/BeforePipelinePostProcessPass.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/PostProcessExToggle.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Fixture for the tests of both features and the before-post-process pass. Each test builds its
// own pipeline with MakeForward, since the feature list differs from one to the next.
class PostProcessExTest : public FeatureTest {
 protected:
  // An object the camera sees, with a toggle.
  PostProcessExToggle* Toggle(int mask, glm::vec3 position = {0, 0, 0}, int layer = 0) {
    // The layer decides which cameras see the object, and so which camera's rendering raises the
    // toggle's request.
    MeshRenderer* r =
        MakeObject("Toggled", MeshPrimitives::FullscreenQuad(),
                   FlatMaterial("Grey", {0.5f, 0.5f, 0.5f, 1}), position, glm::vec3(0.5f), layer);
    auto* t = r->GetGameObject().AddComponent<PostProcessExToggle>();
    t->SetCopyMask(mask);
    return t;
  }
  // A 32x24 target for the camera, so the display can stand for a screen of another height.
  RenderTexture* SmallTarget(Camera* cam) {
    // A second call frees the previous target, so no living camera may still point to it. The loop
    // in the alpha test keeps to this by destroying its camera at the end of each row.
    m_Target = std::make_unique<RenderTexture>(
        RenderTextureDescriptor(32, 24, RenderTextureFormat::ARGB32, 24), "Target");
    cam->SetTargetTexture(m_Target.get());
    return m_Target.get();
  }
  // Owned here because the camera is handed only a raw pointer.
  std::unique_ptr<RenderTexture> m_Target;
};

// Only the bit of value 2 asks for the copy: mask 3 (1 | 2) copies, mask 1 does not. The mask must
// read 0 after the frame in all four rows, so a request that led to no copy is dropped as well.
TEST_F(PostProcessExTest, CopyMaskBitTwoCopiesAndEveryBaseCameraClearsTheMask) {
  struct Row {
    const char* name;
    int mask;
    bool copy;
  } rows[] = {{"mask 2", 2, true}, {"mask 3", 3, true}, {"mask 1", 1, false}, {"mask 0", 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeForward(Json::array({Json{{"type", "PostProcessExFeature"}}}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    PostProcessExToggle* toggle = Toggle(row.mask);
    RenderFrame();
    EXPECT_EQ(Scope("Base", "DownSampleCopyColorPass") >= 0, row.copy);
    EXPECT_EQ(PostProcessExFeature::copyMask, 0);
    // Destroyed with its camera so that the next row's mask comes from that row's toggle alone.
    Object::DestroyImmediate(&toggle->GetGameObject());
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

// The base camera skips layer 7 and the overlay draws nothing else, so the toggle is first seen
// after the base camera has had its turn. The request then has to outlive the frame.
TEST_F(PostProcessExTest, ARequestSeenOnlyByAnOverlayWaitsForTheNextBaseCamera) {
  constexpr int kOverlayOnly = 7;
  MakeForward(Json::array({Json{{"type", "PostProcessExFeature"}}}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  base->SetCullingMask(~(1 << kOverlayOnly));
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  overlay->SetCullingMask(1 << kOverlayOnly);
  base->SetStack({overlay});
  PostProcessExToggle* toggle = Toggle(2 | 8, {1, 2, 3}, kOverlayOnly);
  toggle->SetIsSetupRadialCenter(true);
  RenderFrame();
  EXPECT_LT(Scope("Base", "DownSampleCopyColorPass"), 0);
  EXPECT_LT(Scope("Overlay", "DownSampleCopyColorPass"), 0);
  // The whole mask survives, 2 | 8 = 10, not just the bit that asks for the copy.
  EXPECT_EQ(PostProcessExFeature::copyMask, 2 | 8);
  // The radial centre, unlike the copy, takes effect in the frame where only the overlay sees the
  // object: the global holds the object's position, with w = 0.
  EXPECT_EQ(Device().Globals().GetVector(PostProcessExToggle::s_PostProcessSceneRadialCenter),
            glm::vec4(1, 2, 3, 0));
  // An inactive toggle cannot renew its request, so the copy in the second frame can only come
  // from the mask left by the first.
  toggle->GetGameObject().SetActive(false);
  RenderFrame();
  EXPECT_GE(Scope("Base", "DownSampleCopyColorPass"), 0);
  EXPECT_EQ(PostProcessExFeature::copyMask, 0);
}

// Drives the pass by hand, Configure before Execute, so that sizes far from the test screen's can
// be checked without rendering a frame. Halving rounds down (1919 / 2 = 959, 1079 / 2 = 539) and
// stops at 1, because 1 / 2 would give a texture of size 0.
TEST_F(PostProcessExTest, TheCopyIsHalfSizeBilinearWithoutDepthAndLeftToTheEndOfTheCamera) {
  struct Row {
    int width, height, halfWidth, halfHeight;
  } rows[] = {{1919, 1079, 959, 539}, {1920, 1080, 960, 540}, {1, 1, 1, 1}};
  MakeForward(Json::array());
  const int id = PostProcessExFeature::s_AfterTransparentTexture;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    DownSampleCopyColorPass pass(RenderPassEvent::AfterRenderingTransparents, id);
    RenderingData data;
    data.cameraData.cameraTargetDescriptor =
        RenderTextureDescriptor(row.width, row.height, RenderTextureFormat::ARGB32, 24);
    ScriptableRenderContext context(Device());
    CommandBuffer unused;
    pass.Configure(unused, data.cameraData.cameraTargetDescriptor);
    EXPECT_EQ(pass.input(), ScriptableRenderPassInput::TransparentColor);
    pass.Execute(context, data);
    // Still found in the pool after Execute: the pass does not release its texture, so later
    // passes of the same camera can sample it.
    RenderTexture* copy = Device().Pool().FindNamed(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), row.halfWidth);
    EXPECT_EQ(copy->Height(), row.halfHeight);
    EXPECT_FALSE(copy->HasDepth());
    EXPECT_EQ(copy->GetFilterMode(), FilterMode::Bilinear);
    EXPECT_EQ(Device().Globals().GetTexture(id), copy);
    // The counter runs on across rows, so the test looks at its change. Exactly one texture, the
    // copy, is released when the camera ends.
    const int before = Device().Pool().Counters().autoReleased;
    Device().Pool().EndCamera();
    EXPECT_EQ(Device().Pool().Counters().autoReleased, before + 1);
  }
}

TEST_F(PostProcessExTest, TheCopyHoldsTheColourAfterTransparentsInAFrame) {
  MakeForward(Json::array({Json{{"type", "PostProcessExFeature"}}}));
  MakeCamera("Base", {0, 0, -5});
  auto panel = std::make_shared<Material>(Shader::Find("UI/Default"), "Panel");
  panel->SetColor("_Color", {0, 1, 0, 1});
  MakeObject("Panel", MeshPrimitives::FullscreenQuad(), panel, {0, 0, 0}, {10, 10, 1});
  // Set directly instead of through a toggle; the feature reads only the static mask, so the panel
  // can be the sole object in the scene.
  PostProcessExFeature::copyMask = 2;
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  EXPECT_GT(rec.IndexOf("BeginSample", "DownSampleCopyColorPass"),
            rec.IndexOf("BeginSample", "DrawTransparentObjects"));
  // The first blit out of the camera's colour target must be the copy, and its empty material name
  // shows that no effect is applied on the way.
  auto blits = rec.Find("Blit", "_CameraColorAttachmentA");
  ASSERT_FALSE(blits.empty());
  EXPECT_EQ(blits[0]->detail, "_AfterTransparentTexture");
  EXPECT_EQ(blits[0]->material, "");
  auto* copy = dynamic_cast<RenderTexture*>(
      Device().Globals().GetTexture(PostProcessExFeature::s_AfterTransparentTexture));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 16);
  // The middle of the 16x12 copy. Green here proves the copy was taken after the transparent panel
  // was drawn; an earlier one would hold the background.
  EXPECT_TRUE(NearColor(copy->GetColor(8, 6), {0, 1, 0, 1}));
  // The copy is back in the pool once the frame is over, even though the global still refers to
  // it.
  EXPECT_EQ(Device().Pool().TakenCount(), 0);
}

// Settings for one outline feature. The shader is found by name, and the event sets where in the
// frame the pass runs.
Json OutlineFeature(const char* shader = "Hidden/SobelOutline", int event = 550) {
  return Json{{"type", "SobelOutlineFeature"},
              {"fields", {{"m_Shader", shader}, {"m_Event", event}}}};
}

// The alpha asked for is multiplied by rendered height / 1080 and capped at 1. For 0.698, a height
// of 720 gives about 0.465, 2160 gives 1.396 and so 1, and 1080 at scale 0.75 counts as 810 lines
// and gives about 0.524.
TEST_F(PostProcessExTest, OutlineAlphaFollowsTheRenderedScreenHeight) {
  struct Row {
    int height;
    float scale;
    float alpha;
  } rows[] = {{1080, 1.0f, 0.698f},
              {720, 1.0f, 0.698f * 720 / 1080},
              {2160, 1.0f, 1.0f},
              {1080, 0.75f, 0.698f * 0.75f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.height) + " at " + std::to_string(row.scale));
    Display::Main().SetSize(16, row.height);
    RenderPipelineEx::SetUseCustomRenderScale(row.scale != 1.0f);
    RenderPipelineEx::SetCustomRenderScale(row.scale);
    MakeForward(Json::array({OutlineFeature()}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    // The frame is drawn into 32x24 pixels while the display keeps the row's height. The alpha
    // must follow the display: the target's 24 lines would give only about 0.016.
    SmallTarget(cam);
    auto* outline = Feature<SobelOutlineFeature>();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(SobelOutlineFeature::instance(), outline);
    SobelOutlineData data;
    data.color = {0.5f, 0.2f, 0.0f, 0.698f};
    outline->Use(data);
    RenderFrame();
    EXPECT_NEAR(outline->m_OutlineColor.a, row.alpha, 1e-4f);
    ASSERT_NE(outline->m_Materal, nullptr);
    // Red and green reach the material converted from gamma to linear, while alpha is passed on
    // unconverted.
    glm::vec4 c = outline->m_Materal->GetColor("_OutlineColor");
    EXPECT_NEAR(c.r, RenderMath::GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(c.g, RenderMath::GammaToLinearSpace(0.2f), 1e-6f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_NEAR(c.a, row.alpha, 1e-4f);
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

TEST_F(PostProcessExTest, UseIsOneShotTheLastCallWinsAndOverlaysLeaveIt) {
  SobelOutlineFeature* outline = nullptr;
  bool useInOverlay = false;
  // Runs for each camera but acts only on the overlay, which renders after the base camera, so its
  // request comes too late for the current frame. It captures `outline` by reference, which is why
  // the pointer may be filled in after the pipeline is built.
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer&, RenderingData& d) {
    if (useInOverlay && d.cameraData.renderType == CameraRenderType::Overlay) {
      SobelOutlineData late;
      late.thickness = 3;
      outline->Use(late);
    }
  };
  MakeForward(Json::array({Hook("hook"), OutlineFeature()}));
  // Index 1, because the hook is listed first.
  outline = Feature<SobelOutlineFeature>(1);
  ASSERT_NE(outline, nullptr);
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});

  SobelOutlineData first, second;
  first.thickness = 2;
  second.thickness = 4;
  second.depthMultiplier = 5;
  second.depthBias = 6;
  second.distance = 7;
  outline->Use(first);
  // Replaces the first request whole instead of merging with it or queueing: the thickness below
  // is 4, and only one draw is recorded.
  outline->Use(second);
  RenderFrame();
  EXPECT_LT(Scope("Overlay", "SobelOutlinePass"), 0);
  ASSERT_NE(outline->m_Materal, nullptr);
  EXPECT_EQ(outline->m_Materal->GetFloat("_OutlineThickness"), 4);
  EXPECT_EQ(outline->m_Materal->GetFloat("_OutlineDepthMultiplier"), 5);
  EXPECT_EQ(outline->m_Materal->GetFloat("_OutlineDepthBias"), 6);
  EXPECT_EQ(outline->m_Materal->GetFloat("_OutlineDistance"), 7);
  auto draws = Record("Base").Find("DrawProcedural");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->name, "4");
  EXPECT_EQ(draws[0]->detail, "0");
  EXPECT_EQ(draws[0]->material, "Hidden/SobelOutline");
  ASSERT_NE(outline->m_Pass, nullptr);
  // Compared as a number so that an extra input flag fails the test just as a missing one does.
  EXPECT_EQ(static_cast<int>(outline->m_Pass->input()), 5);

  RenderFrame();
  EXPECT_LT(Scope("Base", "SobelOutlinePass"), 0) << "consumed";

  // The base camera finds no request in this frame; the overlay's hook then makes one, which must
  // still be pending when the frame ends. The next frame's base camera takes it, recognisable by
  // its thickness of 3.
  useInOverlay = true;
  RenderFrame();
  EXPECT_TRUE(outline->m_Used) << "an overlay leaves the request";
  useInOverlay = false;
  RenderFrame();
  EXPECT_GE(Scope("Base", "SobelOutlinePass"), 0);
  EXPECT_EQ(outline->m_Materal->GetFloat("_OutlineThickness"), 3);
}

// With no m_Shader field there is no material, and Use returns without marking a request, so no
// pass is queued that would draw with a null material.
TEST_F(PostProcessExTest, WithoutAShaderUseDoesNothing) {
  MakeForward(Json::array({Json{{"type", "SobelOutlineFeature"}}}));
  MakeCamera("Base", {0, 0, -5});
  auto* outline = Feature<SobelOutlineFeature>();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->m_Materal, nullptr);
  outline->Use(SobelOutlineData{});
  EXPECT_FALSE(outline->m_Used);
  RenderFrame();
  EXPECT_LT(Scope("Base", "SobelOutlinePass"), 0);
}

TEST_F(PostProcessExTest, TheOutlineFollowsADepthEdge) {
  Display::Main().SetSize(16, 1080);  // alpha 1 for the colour below
  MakeForward(Json::array({OutlineFeature()}));
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  RenderTexture* target = SmallTarget(cam);
  auto quad = MeshPrimitives::FullscreenQuad();
  // Seen from z = -5 the quads lie at depths 5 and 35, and that step is the edge to be outlined.
  // The far quad fills the rest of the view, so the background is blue and not the clear colour.
  // The distance of 100 set below is beyond both.
  MakeObject("Near", quad, FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0}, {1.2f, 1.2f, 1});
  MakeObject("Far", quad, FlatMaterial("Blue", {0, 0, 1, 1}), {0, 0, 30}, {60, 60, 1});
  SobelOutlineData data;
  data.color = {1, 1, 0, 1};
  data.distance = 100;
  // The first frame declares the inputs; from the second the copies are there.
  ASSERT_NE(Feature<SobelOutlineFeature>(), nullptr);
  for (int i = 0; i < 2; ++i) {
    // Asked for again in each frame, because a request lasts for one base camera only.
    Feature<SobelOutlineFeature>()->Use(data);
    RenderFrame();
  }
  // Row 12 of the 32x24 target: background (b), the near quad (r) and the outline (o) on the
  // pixels either side of its left and right edges.
  std::string row;
  for (int x = 0; x < 32; ++x) {
    glm::vec4 c = target->GetColor(x, 12);
    // The outline is tested first and with a wider tolerance. A pixel that matches none of the
    // three colours becomes '?', so an unexpected blend shows up in the failure message.
    row += NearColor(c, {1, 1, 0, 1}, 0.05f) ? 'o'
           : NearColor(c, {1, 0, 0, 1})      ? 'r'
           : NearColor(c, {0, 0, 1, 1})      ? 'b'
                                             : '?';
  }
  // The near quad covers pixels 11 to 20. The outline takes 10 and 11 on the left and 20 and 21 on
  // the right, one pixel on each side of either edge, which leaves 8 red pixels between.
  EXPECT_EQ(row, "bbbbbbbbbboorrrrrrrroobbbbbbbbbb");
  // Well away from the near quad the depth is even, so the far quad keeps its own colour.
  EXPECT_TRUE(NearColor(target->GetColor(16, 2), {0, 0, 1, 1}));
}

TEST_F(PostProcessExTest, DisposalDestroysTheMaterialAndClearsTheInstance) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "play mode" : "outside play mode");
    Eng().App().isPlaying = playing;
    MakeForward(Json::array({OutlineFeature()}));
    auto* outline = Feature<SobelOutlineFeature>();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(SobelOutlineFeature::instance(), outline);
    // A second owner keeps the C++ object in memory, so IsAlive can still be asked after the
    // feature has destroyed the material.
    std::shared_ptr<Material> material = outline->m_Materal;
    ASSERT_NE(material, nullptr);
    outline->Dispose();
    EXPECT_EQ(SobelOutlineFeature::instance(), nullptr);
    // In play mode destruction is put off until the frame runs, so the material is still alive
    // here; outside play mode it is immediate.
    EXPECT_EQ(material->IsAlive(), playing);
    Frame();
    EXPECT_FALSE(material->IsAlive());
    outline->Use(SobelOutlineData{});
    EXPECT_FALSE(outline->m_Used) << "a destroyed material counts as missing";
  }
}

// The features are made by hand, without a pipeline, so that the older can be freed first. The
// latest Create owns the static instance, and a destructor may reset it only when it points to the
// feature being freed; otherwise the newer one would be lost.
TEST_F(PostProcessExTest, AFeatureFreedWithoutDisposalClearsOnlyItsOwnInstance) {
  auto older = std::make_unique<SobelOutlineFeature>();
  older->Create();
  auto newer = std::make_unique<SobelOutlineFeature>();
  newer->Create();
  ASSERT_EQ(SobelOutlineFeature::instance(), newer.get());
  older.reset();
  EXPECT_EQ(SobelOutlineFeature::instance(), newer.get()) << "another feature's instance stays";
  newer.reset();
  EXPECT_EQ(SobelOutlineFeature::instance(), nullptr);
}

TEST_F(PostProcessExTest, BeforePostProcessPassDrawsItsTagOnLayersZeroToFifteen) {
  BeforePipelinePostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
  // Puts the test's own pass into the frame through the hook. The renderer gets a plain pointer,
  // so the pass must outlive RenderFrame.
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&pass);
  };
  MakeForward(Json::array({Hook("hook")}));
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  auto character = std::make_shared<Material>(Shader::Find("Sample/Character"), "Character");
  auto quad = MeshPrimitives::FullscreenQuad();
  MakeObject("Layer3", quad, character, {-1, 0, 0}, glm::vec3(0.5f), 3);
  // Layers 15 and 16 lie on either side of the limit: the mask 0xFFFF has bits 0 to 15 set.
  MakeObject("Layer15", quad, character, {0, 0, 0}, glm::vec3(0.5f), 15);
  MakeObject("Layer16", quad, character, {1, 0, 0}, glm::vec3(0.5f), 16);
  // On an accepted layer, so only its shader's missing BeforePostProcess tag can keep it out.
  MakeObject("NoTag", quad, FlatMaterial("Flat", {1, 1, 1, 1}), {0, 1, 0}, glm::vec3(0.5f), 3);
  RenderFrame();
  (void)cam;
  const CameraRecord& rec = Record("Base");
  int begin = rec.IndexOf("BeginSample", "BeforePipelinePostProcessPass");
  ASSERT_GE(begin, 0);
  // The loop below has no bound of its own and stops at the first EndSample, so one has to exist
  // after `begin`.
  ASSERT_GE(rec.IndexOf("EndSample", "", begin), 0);
  std::vector<std::string> drawn;
  for (size_t i = static_cast<size_t>(begin); rec.commands[i].kind != "EndSample"; ++i)
    if (rec.commands[i].kind == "Draw") {
      drawn.push_back(rec.commands[i].name);
      EXPECT_EQ(rec.commands[i].detail, "BeforePostProcess");
      EXPECT_EQ(static_cast<int>(rec.commands[i].value),
                static_cast<int>(SortingCriteria::CommonTransparent));
    }
  // Sorted by name because the test is about which objects are drawn, not their order.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Layer15", "Layer3"}));
  EXPECT_EQ(pass.filteringSettings().layerMask, 0xFFFF);
  // Rendering layers and queues are left wide open, so the object's layer and the shader tag alone
  // do the selecting.
  EXPECT_EQ(pass.filteringSettings().renderingLayerMask, 0xFFFFFFFFu);
  EXPECT_EQ(pass.filteringSettings().renderQueueRange, RenderQueueRange::All());
}

}  // namespace
}  // namespace render_test
