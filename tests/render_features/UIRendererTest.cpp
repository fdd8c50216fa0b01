// The forward renderer under UI: the base camera's scene skip, the overlay camera's targets and UI
// stage, the cached blurred background, the load/store plan, the post-processing target, and the
// renderer's pooled textures.
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "engine/render/Mesh.h"
#include "tests/render_features/UISceneSupport.h"

namespace render_test {
namespace {

using namespace engine;
using Load = RenderBufferLoadAction;
using Store = RenderBufferStoreAction;

// Renders whole frames with a two-camera stack and judges them by three kinds of evidence: the
// commands recorded per camera, pixels read from the screen, and the renderer's and pool's own
// state. A test calls MakeScene, sets m_Fields, calls RenderFrame and then checks; the hook
// installed by MakeScene carries m_Fields into the frame data. Several tests run a table of rows
// in one fixture, so display settings, cached textures and scene objects carry over from row to
// row unless the row sets or destroys them. Passes enqueued by a hook are owned by the test and
// must outlive the frame.
class UIRendererTest : public UISceneTest {
 protected:
  // Frame fields written for every game camera, as the UI render feature does.
  struct Fields {
    bool blur = false;
    // Set, this keeps the base camera rendering even under blur or full-screen UI, because the
    // overlay needs a fresh scene to blur.
    bool dirty = false;
    bool fullscreen = false;
  } m_Fields;

  // `extra` holds further feature entries, listed after the "ui" hook. A test that passes
  // Hook("passes") must also fill that slot in HookFeature::Hooks() before it renders.
  void MakeScene(Json extra = Json::array()) {
    // Captures `this` and reads m_Fields when the frame runs, so a test can change the fields
    // between frames without building the scene again.
    HookFeature::Hooks()["ui"] = [this](ScriptableRenderer&, RenderingData& d) {
      if (!d.cameraData.IsGameCamera()) return;
      d.UIBlurEnabled = m_Fields.blur;
      d.UIBlurDirty = m_Fields.dirty;
      d.isUIFullscreen = m_Fields.fullscreen;
    };
    Json features = Json::array({Hook("ui")});
    for (auto& f : extra) features.push_back(f);
    MakeUIScene(features);
  }
};

TEST_F(UIRendererTest, BaseGameCameraRunsOnlyCrossStackPassesWhileUICoversTheScene) {
  // The expected `skipped` is: game camera, and blur or fullscreen, and not dirty. The scene view
  // and preview rows set blur and fullscreen with dirty off, which would skip a game camera, but
  // the "ui" hook returns before writing any field for them.
  struct Row {
    const char* name;
    CameraType type;
    bool blur, dirty, fullscreen;
    bool skipped;
  } rows[] = {
      {"full-screen UI", CameraType::Game, false, false, true, true},
      {"full-screen UI, blur dirty", CameraType::Game, false, true, true, false},
      {"clean blurred background", CameraType::Game, true, false, false, true},
      {"dirty blurred background", CameraType::Game, true, true, false, false},
      {"no UI", CameraType::Game, false, false, false, false},
      {"scene view", CameraType::SceneView, true, false, true, false},
      {"preview", CameraType::Preview, true, false, true, false},
  };
  // Both passes sit at the same event, so the cross-stack flag is the one difference that can
  // explain why one runs and the other does not.
  LambdaPass cross("CrossStack", RenderPassEvent::AfterRenderingOpaques);
  cross.SetIsCrossStackPass(true);
  LambdaPass normal("Normal", RenderPassEvent::AfterRenderingOpaques);
  // The hook runs for each camera of the stack; without the render type check the overlay would
  // receive the two passes as well.
  HookFeature::Hooks()["passes"] = [&](ScriptableRenderer& r, RenderingData& d) {
    if (d.cameraData.renderType != CameraRenderType::Base) return;
    r.EnqueuePass(&normal);
    r.EnqueuePass(&cross);
  };
  MakeScene(Json::array({Hook("passes")}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Base->SetType(row.type);
    m_Fields = {row.blur, row.dirty, row.fullscreen};
    RenderFrame();
    const CameraRecord& base = Record("Base");
    EXPECT_GE(base.IndexOf("BeginSample", "CrossStack"), 0);
    // IndexOf gives -1 when nothing matches, so `>= 0` means "was recorded" and is compared
    // directly with the expected outcome.
    EXPECT_EQ(base.IndexOf("BeginSample", "Normal") >= 0, !row.skipped);
    EXPECT_EQ(base.IndexOf("BeginSample", "DrawOpaqueObjects") >= 0, !row.skipped);
    EXPECT_EQ(base.IndexOf("GetTemporaryRT", "_CameraColorAttachmentA") >= 0, !row.skipped)
        << "a skipped camera makes no camera targets";
  }
}

// Two choices are checked per row. The UI goes to the screen unless an sRGB copy is required,
// which needs an intermediate buffer and a FinalBlit. The overlay makes that buffer itself only
// when the base camera skipped the scene and so made none: "plain UI, sRGB copy" finds the base's
// buffer, while "clean blur, sRGB copy" has to make one.
TEST_F(UIRendererTest, OverlayDrawsOnlyUIIntoTheScreenOrTheIntermediateBuffer) {
  struct Row {
    const char* name;
    bool srgb, blur, dirty, fullscreen;
    std::vector<std::string> stage;  // the overlay's scopes from its first UI-stage pass on
    const char* uiTarget;
    bool overlayMakesTargets;
  } rows[] = {
      {"plain UI", false, false, false, false, {"DrawUI"}, "CameraTarget", false},
      {"plain UI, sRGB copy",
       true,
       false,
       false,
       false,
       {"DrawUI", "FinalBlit"},
       "_CameraColorAttachmentA",
       false},
      {"dirty blur",
       false,
       true,
       true,
       false,
       {"DrawBluredUI", "DualKawaseBlur", "DrawBGPass", "DrawUI"},
       "CameraTarget",
       false},
      {"clean blur", false, true, false, false, {"DrawBGPass", "DrawUI"}, "CameraTarget", false},
      {"clean blur, sRGB copy",
       true,
       true,
       false,
       false,
       {"DrawBGPass", "DrawUI", "FinalBlit"},
       "_CameraColorAttachmentA",
       true},
      {"full-screen UI, sRGB copy",
       true,
       false,
       false,
       true,
       {"DrawUI", "FinalBlit"},
       "_CameraColorAttachmentA",
       true},
  };
  MakeScene();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Display::Main().SetRequiresSrgbBlitToBackbuffer(row.srgb);
    m_Fields = {row.blur, row.dirty, row.fullscreen};
    RenderFrame();
    const CameraRecord& ui = Record("UI");
    // The comparison runs to the end of the overlay's scopes, so an extra pass after the stage
    // fails too. If the first scope is missing, ScopesFrom returns an empty list, which no row
    // expects.
    EXPECT_EQ(ScopesFrom("UI", row.stage.front()), row.stage);
    EXPECT_EQ(ui.IndexOf("BeginSample", "DrawOpaqueObjects"), -1);
    EXPECT_EQ(ui.IndexOf("BeginSample", "DrawTransparentObjects"), -1);
    const int drawUI = ui.IndexOf("BeginSample", "DrawUI");
    // The search starts at the DrawUI scope, so this is the first target bound once that scope
    // opens and not one left from an earlier pass.
    const int binding = ui.IndexOf("SetRenderTarget", {}, drawUI);
    // Has to stop the test here: -1 cast to size_t would index far outside the command list.
    ASSERT_GE(binding, 0);
    EXPECT_EQ(ui.commands[static_cast<size_t>(binding)].name, row.uiTarget);
    EXPECT_EQ(ui.IndexOf("GetTemporaryRT", "_CameraColorAttachmentA") >= 0,
              row.overlayMakesTargets);
    EXPECT_TRUE(NearColor(UIPixel(), kGreen)) << "the UI is on the screen";
  }
}

TEST_F(UIRendererTest, CachedBlurLiesUnderTheUIAndTheBaseCameraSkipsTheSceneWhileItIsClean) {
  MakeScene();
  RenderFrame();
  const glm::vec4 sharpLeft = ScenePixelLeft();
  EXPECT_TRUE(NearColor(sharpLeft, kRed));
  EXPECT_TRUE(NearColor(Pixel(15, 12), kRed)) << "sharp edge in the middle";

  // The dirty frame: the base renders the scene, the overlay blurs it once.
  m_Fields = {true, true, false};
  RenderFrame();
  ForwardRenderer& renderer = Forward();
  ASSERT_TRUE(renderer.UIBlurRT());
  EXPECT_EQ(renderer.UIBlurRT()->Width(), 16);
  EXPECT_EQ(renderer.UIBlurRT()->Height(), 12);
  // Column 15 is the last red one before the edge at x = 16. Sharp, it has no blue at all, so any
  // blue found here has come across the edge through the blur.
  const glm::vec4 blurredEdge = Pixel(15, 12);
  EXPECT_GT(blurredEdge.b, 0.05f) << "the blue half bleeds over the edge";
  EXPECT_GT(blurredEdge.r, 0.3f);
  EXPECT_TRUE(NearColor(UIPixel(), kGreen));
  EXPECT_GE(Record("Base").IndexOf("BeginSample", "DrawOpaqueObjects"), 0);

  // Clean frames: the base camera draws nothing, the cached blur is copied, nothing is made.
  m_Fields = {true, false, false};
  // Read after the dirty frame, so the cached blur texture is already counted and any growth
  // during the clean frames means something was made anew.
  const int created = Device().Pool().Counters().created;
  for (int i = 0; i < 3; ++i) {
    // Blackens the screen first; otherwise the previous frame's picture could pass for one drawn
    // in this frame.
    Display::Main().Backbuffer().FillColor({0, 0, 0, 1});
    RenderFrame();
    EXPECT_EQ(Scopes("Base"), std::vector<std::string>{}) << "nothing but cross-stack passes";
    EXPECT_TRUE(NearColor(Pixel(15, 12), blurredEdge, 0.01f));
    EXPECT_TRUE(NearColor(UIPixel(), kGreen));
    EXPECT_EQ(Record("UI").IndexOf("BeginSample", "DualKawaseBlur"), -1);
  }
  EXPECT_EQ(Device().Pool().Counters().created, created);

  // The blur ends: the texture goes back to the pool and the scene is sharp again.
  m_Fields = {false, false, false};
  RenderFrame();
  EXPECT_EQ(renderer.UIBlurRT(), nullptr);
  EXPECT_TRUE(NearColor(Pixel(15, 12), kRed));
}

// Green serves as the probe: the red and blue halves have none and the white panel has full green,
// so green at the two left-hand pixels shows how far the panel has spread. The panel's layer is
// outside the base camera's culling mask of 1, so it can only come in through the overlay.
TEST_F(UIRendererTest, ABlurredUIRendererIsBlurredWithTheSceneUnderTheUI) {
  struct Row {
    const char* name;
    bool srgb;
  } rows[] = {{"straight to the screen", false}, {"sRGB copy", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Display::Main().SetRequiresSrgbBlitToBackbuffer(row.srgb);
    // The scene is built per row and torn down at the end of the row, since MakeScene adds new
    // cameras and objects each time and replaces m_Base and m_Overlay.
    MakeScene();
    // A white panel in the red half, about 10 x 10 pixels around (7, 8).
    MakeObject("Panel", MeshPrimitives::FullscreenQuad(), UIMaterial("White", {1, 1, 1, 1}),
               {-3.75f, -1.5f, 0}, {2, 2, 1}, kBlurredUILayer);
    m_Fields = {true, true, false};
    RenderFrame();
    const glm::vec4 inside = Pixel(7, 8);
    const glm::vec4 outside = Pixel(1, 8);  // just left of the panel
    EXPECT_GT(inside.g, 0.3f) << "the panel reaches the blurred background";
    EXPECT_LT(inside.g, 0.95f) << "blurred, not drawn over it";
    EXPECT_GT(outside.g, 0.02f) << "its edge is blurred into the red";
    // Column 24 is far enough from the panel that its blur must not reach it.
    EXPECT_LT(ScenePixelRight().g, 0.02f);
    EXPECT_TRUE(NearColor(UIPixel(), kGreen));
    // The cached background keeps it while the base camera skips the scene.
    m_Fields.dirty = false;
    Display::Main().Backbuffer().FillColor({0, 0, 0, 1});
    RenderFrame();
    EXPECT_EQ(Scopes("Base"), std::vector<std::string>{});
    EXPECT_TRUE(NearColor(Pixel(7, 8), inside, 0.01f));
    EXPECT_TRUE(NearColor(Pixel(1, 8), outside, 0.01f));
    // These are found by name, so leftovers would be mixed up with the next row's objects of the
    // same names.
    for (auto* name : {"Base", "UI", "Left", "Right", "Square", "Panel"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(UIRendererTest, WithoutTheBlurShaderNoBlurredPathRunsAndFullScreenStillSkips) {
  // Must come before MakeScene: the missing material is checked straight after the renderer is set
  // up, before any frame.
  ShaderLibrary::Global().Remove("Hidden/PostProcessEX/DualKawaseBlur");
  MakeScene();
  EXPECT_FALSE(Forward().HasBlurMaterial());
  m_Fields = {true, false, false};  // clean blur: would skip with the shader
  RenderFrame();
  EXPECT_GE(Record("Base").IndexOf("BeginSample", "DrawOpaqueObjects"), 0);
  EXPECT_EQ(ScopesFrom("UI", "DrawUI"), std::vector<std::string>{"DrawUI"});
  EXPECT_EQ(Record("UI").IndexOf("BeginSample", "DrawBGPass"), -1);
  EXPECT_EQ(Forward().UIBlurRT(), nullptr);
  EXPECT_TRUE(NearColor(ScenePixelLeft(), kRed));
  // Blur is still requested and still has no effect; the skip now comes from the fullscreen field
  // alone, which does not depend on the shader.
  m_Fields = {true, false, true};
  RenderFrame();
  EXPECT_EQ(Record("Base").IndexOf("BeginSample", "DrawOpaqueObjects"), -1);
}

// EnsureRenderTexture returns true when it made a texture and false when it kept the one passed
// in. The helpers are first called directly with a texture owned by the test, then the same rules
// are checked through rendered frames.
TEST_F(UIRendererTest, BlurTextureIsHalfTheTargetAndMadeAgainOnlyWhenItMustBe) {
  MakeScene();
  RenderFrame();  // a device and pool to take from
  RenderTexture* t = nullptr;
  EXPECT_TRUE(ForwardRenderer::EnsureRenderTexture(t, 64, 32, RenderTextureFormat::ARGB32,
                                                   FilterMode::Bilinear));
  RenderTexture* first = t;
  ASSERT_NE(t, nullptr);
  // Clamping makes samples beyond the border repeat the edge colour; wrapping would blur in
  // colours from the opposite side.
  EXPECT_EQ(t->GetWrapMode(), TextureWrapMode::Clamp);
  EXPECT_FALSE(ForwardRenderer::EnsureRenderTexture(t, 64, 32, RenderTextureFormat::ARGB32,
                                                    FilterMode::Bilinear, 24))
      << "depth bits are not compared";
  EXPECT_EQ(t, first);
  // The rows build on each other: each keeps the values of the row before and changes the property
  // it is named after. In another order several properties would change at once, and a remake
  // would no longer show which one caused it.
  struct Row {
    const char* name;
    int w, h;
    RenderTextureFormat format;
    FilterMode filter;
    int samples;
    RenderTextureMemoryless memoryless;
  } remade[] = {
      {"width", 65, 32, RenderTextureFormat::ARGB32, FilterMode::Bilinear, 1,
       RenderTextureMemoryless::Depth},
      {"format", 65, 32, RenderTextureFormat::ARGBHalf, FilterMode::Bilinear, 1,
       RenderTextureMemoryless::Depth},
      {"filter", 65, 32, RenderTextureFormat::ARGBHalf, FilterMode::Point, 1,
       RenderTextureMemoryless::Depth},
      {"samples", 65, 32, RenderTextureFormat::ARGBHalf, FilterMode::Point, 2,
       RenderTextureMemoryless::Depth},
      {"memoryless", 65, 32, RenderTextureFormat::ARGBHalf, FilterMode::Point, 2,
       RenderTextureMemoryless::None},
  };
  for (const Row& r : remade) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(ForwardRenderer::EnsureRenderTexture(t, r.w, r.h, r.format, r.filter, 0, r.samples,
                                                     r.memoryless));
  }
  ForwardRenderer::ReleaseRenderTexture(t);
  EXPECT_EQ(t, nullptr);
  // Six textures were made above, one at first and five by the rows. Zero taken means the replaced
  // ones went back to the pool too, not just the last.
  EXPECT_EQ(Device().Pool().TakenCount(), 0);

  RenderingData data;
  // Odd sizes show the rounding: 1921 / 2 gives 960 and 1081 / 2 gives 540.
  data.cameraData.cameraTargetDescriptor = RenderTextureDescriptor(1921, 1081);
  EXPECT_TRUE(ForwardRenderer::EnsureUIBlurRenderTexture(data, t));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Width(), 960);
  EXPECT_EQ(t->Height(), 540);
  // Halving 1 in integers gives 0, which is no valid texture size, so the result is held at 1. The
  // call returns true because 1 x 1 differs from the 960 x 540 texture still in `t`.
  data.cameraData.cameraTargetDescriptor = RenderTextureDescriptor(1, 1);
  EXPECT_TRUE(ForwardRenderer::EnsureUIBlurRenderTexture(data, t));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Width(), 1) << "a 1-pixel target halved is still 1 pixel";
  // `t` belongs to the test and not to the renderer, so the test has to hand it back.
  ForwardRenderer::ReleaseRenderTexture(t);

  // In frames: made at the first blurred frame, kept, made again when the screen changes size.
  m_Fields = {true, true, false};
  RenderFrame();
  RenderTexture* cached = Forward().UIBlurRT();
  m_Fields.dirty = false;
  RenderFrame();
  EXPECT_EQ(Forward().UIBlurRT(), cached);
  Display::Main().SetSize(40, 30);
  // Raised together with the resize, so the blur is drawn again into the new 20 x 15 texture, half
  // of 40 x 30.
  m_Fields.dirty = true;
  RenderFrame();
  ASSERT_TRUE(Forward().UIBlurRT());
  EXPECT_EQ(Forward().UIBlurRT()->Width(), 20);
  EXPECT_EQ(Forward().UIBlurRT()->Height(), 15);
}

// The rows follow one rule. A pass loads colour and depth if a change event lies at or before its
// own event, and stores depth if one lies after it. In the third row, the pass at 450 loads
// because of the copy at 440 and stores depth because of the pass at 500, while the pass at 300
// only stores. An overlay camera loads colour even without a change event, since the base camera's
// picture is already there.
TEST_F(UIRendererTest, PlannedPassesLoadAndStoreByTheFramesChangeEvents) {
  struct Expect {
    int event;
    Load color, depth;
    Store depthStore;
  };
  struct Row {
    const char* name;
    bool overlay;
    int copyPassFlag;
    ScriptableRenderPassInput declared;  // by the pass at `declaringEvent`
    // -1 matches no event in the table, so no pass declares an input.
    int declaringEvent;
    std::vector<Expect> passes;
  } rows[] = {
      {"no change event",
       false,
       0,
       ScriptableRenderPassInput::None,
       -1,
       {{300, Load::DontCare, Load::DontCare, Store::DontCare},
        {450, Load::DontCare, Load::DontCare, Store::DontCare}}},
      {"opaque copy at 440 only",
       false,
       1,
       ScriptableRenderPassInput::None,
       -1,
       {{300, Load::DontCare, Load::DontCare, Store::Store},
        {440, Load::Load, Load::Load, Store::DontCare},
        {450, Load::Load, Load::Load, Store::DontCare}}},
      {"opaque copy and a transparent-colour pass at 500",
       false,
       1,
       ScriptableRenderPassInput::TransparentColor,
       500,
       {{300, Load::DontCare, Load::DontCare, Store::Store},
        {450, Load::Load, Load::Load, Store::Store},
        {500, Load::Load, Load::Load, Store::DontCare}}},
      {"depth needed at 300: depth copy at 299",
       false,
       0,
       ScriptableRenderPassInput::Depth,
       300,
       {{250, Load::DontCare, Load::DontCare, Store::Store},
        {300, Load::Load, Load::Load, Store::DontCare}}},
      {"overlay camera, no change event",
       true,
       0,
       ScriptableRenderPassInput::None,
       -1,
       {{300, Load::Load, Load::DontCare, Store::DontCare}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // New passes for each row, because declared inputs and planned actions stay on the pass
    // object. Holding them by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<LambdaPass>> passes;
    for (const Expect& e : row.passes) {
      passes.push_back(
          std::make_unique<LambdaPass>("P" + std::to_string(e.event), ToEvent(e.event)));
      if (e.event == row.declaringEvent) passes.back()->ConfigureInput(row.declared);
    }
    // Replaces the previous row's hook, which refers to a vector that no longer exists, so this
    // must happen before the next RenderFrame.
    HookFeature::Hooks()["passes"] = [&](ScriptableRenderer& r, RenderingData& d) {
      if ((d.cameraData.renderType == CameraRenderType::Overlay) != row.overlay) return;
      // Or-ed in, so flags already set for the frame are kept.
      d.copyPassFlag |= row.copyPassFlag;
      for (auto& p : passes) r.EnqueuePass(p.get());
    };
    MakeScene(Json::array({Hook("passes")}));
    RenderFrame();
    for (size_t i = 0; i < passes.size(); ++i) {
      SCOPED_TRACE(row.passes[i].event);
      // `passes` was filled in the order of row.passes, so one index serves both. The actions are
      // read after the frame, when the plan has been written to the passes.
      const ScriptableRenderPass& p = *passes[i];
      EXPECT_EQ(p.colorLoadActions()[0], row.passes[i].color);
      EXPECT_EQ(p.depthLoadAction(), row.passes[i].depth);
      EXPECT_EQ(p.colorStoreActions()[0], Store::Store);
      EXPECT_EQ(p.depthStoreAction(), row.passes[i].depthStore);
      // Shows that the actions were set explicitly; a default that happens to equal the expected
      // value would otherwise go unnoticed.
      EXPECT_TRUE(p.IsColorStoreActionOverridden(0));
      EXPECT_TRUE(p.IsDepthStoreActionOverridden());
    }
    // The plan leaves the picture whole.
    EXPECT_TRUE(NearColor(ScenePixelLeft(), kRed));
    EXPECT_TRUE(NearColor(ScenePixelRight(), kBlue));
    EXPECT_TRUE(NearColor(UIPixel(), kGreen));
    // The next row builds a scene with the same names, so both cameras and the three objects have
    // to go first.
    Object::DestroyImmediate(&m_Base->GetGameObject());
    Object::DestroyImmediate(&m_Overlay->GetGameObject());
    for (auto* name : {"Left", "Right", "Square"}) Object::DestroyImmediate(GameObject::Find(name));
  }
}

// With blur or an sRGB copy, later work still needs the picture in the colour buffer, so
// post-processing writes to a second texture and copies back. Otherwise one blit goes straight to
// the screen.
TEST_F(UIRendererTest, PostProcessingReachesTheScreenOnlyWithoutBlurOrSrgbCopy) {
  struct Row {
    const char* name;
    bool srgb, blur;
    std::vector<std::string> blits;  // inside the base camera's PostProcessPass
  } rows[] = {
      {"straight to the screen", false, false, {"_CameraColorAttachmentA>CameraTarget"}},
      {"blurred background",
       false,
       true,
       {"_CameraColorAttachmentA>_AfterPostProcessTexture",
        "_AfterPostProcessTexture>_CameraColorAttachmentA"}},
      {"sRGB copy",
       true,
       false,
       {"_CameraColorAttachmentA>_AfterPostProcessTexture",
        "_AfterPostProcessTexture>_CameraColorAttachmentA"}},
  };
  MakeScene();
  m_Base->SetRenderPostProcessing(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Display::Main().SetRequiresSrgbBlitToBackbuffer(row.srgb);
    // Dirty stays on in each row: in the blurred row a clean background would make the base camera
    // skip the scene, and there would be no PostProcessPass to look at.
    m_Fields = {row.blur, true, false};
    RenderFrame();
    const CameraRecord& base = Record("Base");
    const int from = base.IndexOf("BeginSample", "PostProcessPass");
    ASSERT_GE(from, 0);
    std::vector<std::string> blits;
    // Collects blits up to the end of the base camera's record, not just to the end of the scope,
    // so an unexpected later blit fails the row as well. Each is written as source>destination.
    for (size_t i = static_cast<size_t>(from); i < base.commands.size(); ++i)
      if (base.commands[i].kind == "Blit")
        blits.push_back(base.commands[i].name + ">" + base.commands[i].detail);
    EXPECT_EQ(blits, row.blits);
    // The tolerance is wider under blur, where neighbouring colours may mix into this pixel.
    EXPECT_TRUE(NearColor(ScenePixelRight(), kBlue, row.blur ? 0.3f : 0.02f));
  }
}

TEST_F(UIRendererTest, BlurTextureIsReturnedWhenTheRendererIsDisposed) {
  MakeScene();
  m_Fields = {true, true, false};
  RenderFrame();
  ASSERT_TRUE(Forward().UIBlurRT());
  // Blur is still on at this point, so the texture is held by the renderer and only disposal can
  // return it. Forward() must not be used after this.
  m_Pipeline.reset();
  EXPECT_FALSE(m_Log->Contains("leaked"));
}

}  // namespace
}  // namespace render_test
