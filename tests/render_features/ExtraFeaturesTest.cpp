// The full-screen blur (sizes and steps, its source by event, in lists and pixels), the frame
// capture's states and pool use, the full-screen quad, and the height fog's corner rays on the
// shared quad.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/DrawObjectsPass.h"
#include "engine/render/Mesh.h"
#include "render_features/extra/BlurFeature.h"
#include "render_features/extra/CaptureFrame.h"
#include "render_features/extra/FullScreenQuad.h"
#include "render_features/extra/HeightFog.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Exercises four small renderer features by rendering scenes of flat colours at 32x24 and checking
// both the recorded commands and the pixels. Helpers build the JSON for a feature with its event,
// MakeForward or a hand-made pipeline turns it into a renderer, and each RenderFrame then moves
// the feature's state on by one step. Frame order matters most for the capture: a request is only
// marked when called, and takes effect when a suitable camera next runs the pass. The fog features
// share one mesh, whose corner data is rewritten for each camera.
Json Blur(int event, int downsample = 2) {
  return Json{{"type", "BlurFeature"},
              {"fields",
               {{"passSettings",
                 {{"renderPassEvent", event},
                  {"downsample", downsample},
                  {"blurShader", "Hidden/FullscreenBlur"}}}}}};
}

Json Capture(int event = 500) {
  return Json{{"type", "CaptureFrame"}, {"fields", {{"m_Settings", {{"renderPassEvent", event}}}}}};
}

class ExtraFeaturesTest : public FeatureTest {
 protected:
  // Red on the left half, blue on the right, a transparent green square in front at the top
  // (tested against the opaques' depth).
  void BlurScene() {
    // From 5 units away the walls meet at x = 0, which is the border between pixel columns 15 and
    // 16. The square is 4 units away, where the view reaches 3.08 sideways and 2.31 upwards, so it
    // covers about columns 12.9 to 19.1 and rows 16.7 to 22.9. The pixels read in the blur test
    // depend on these numbers.
    auto quad = MeshPrimitives::FullscreenQuad();
    MakeObject("Left", quad, FlatMaterial("Red", {1, 0, 0, 1}), {-5, 0, 0}, {5, 5, 1});
    MakeObject("Right", quad, FlatMaterial("Blue", {0, 0, 1, 1}), {5, 0, 0}, {5, 5, 1});
    MakeObject("Square", quad, Transparent("Green", {0, 1, 0, 1}), {0, 1.5f, -1}, {0.6f, 0.6f, 1});
  }
  static std::shared_ptr<Material> Transparent(const char* name, const glm::vec4& color) {
    auto m = std::make_shared<Material>(Shader::Find("UI/Default"), name);
    m->SetColor("_Color", color);
    return m;
  }
  RenderTexture* Target(Camera* cam, int width, int height) {
    // The camera gets a raw pointer, so the fixture owns the texture. Each one is held by
    // unique_ptr, so a growing vector moves the owners and leaves the textures where they are.
    m_Targets.push_back(std::make_unique<RenderTexture>(
        RenderTextureDescriptor(width, height, RenderTextureFormat::ARGB32, 24), cam->Name()));
    cam->SetTargetTexture(m_Targets.back().get());
    return m_Targets.back().get();
  }
  std::vector<std::unique_ptr<RenderTexture>> m_Targets;
};

// The rows cover a plain division (1920 / 2 = 960), factors of 0 and -3 that count as 1, and 3 / 4
// = 0, which is raised to 1.
TEST_F(ExtraFeaturesTest, BlurTemporaryIsTheTargetDividedAndTheStepsUseFullWidthAndReducedHeight) {
  struct Row {
    int width, height, downsample, tempWidth, tempHeight;
  } rows[] = {
      {1920, 1080, 2, 960, 540}, {64, 32, 0, 64, 32}, {64, 32, -3, 64, 32}, {3, 3, 4, 1, 1}};
  MakeForward(Json::array());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " / " +
                 std::to_string(row.downsample));
    extra::PassSettings settings;
    settings.downsample = row.downsample;
    settings.blurShader = Shader::Find("Hidden/FullscreenBlur");
    extra::BlurPass pass(settings);
    RenderingData data;
    data.cameraData.cameraTargetDescriptor =
        RenderTextureDescriptor(row.width, row.height, RenderTextureFormat::ARGB32, 24);
    ScriptableRenderContext context(Device());
    // Execute is called outside a rendered frame, so the frame and the camera are opened by hand.
    // The commands can then be found under "Direct".
    Device().Recorder().BeginFrame(0);
    Device().Recorder().BeginCamera("Direct");
    pass.Execute(context, data);
    Device().Recorder().EndCamera();
    ASSERT_NE(Device().Recorder().LastFrame().Camera("Direct"), nullptr);
    const CameraRecord& rec = *Device().Recorder().LastFrame().Camera("Direct");
    ASSERT_EQ(rec.Find("GetTemporaryRT", "_TemporaryBuffer").size(), 1u);
    EXPECT_EQ(rec.Find("GetTemporaryRT", "_TemporaryBuffer")[0]->detail,
              std::to_string(row.tempWidth) + "x" + std::to_string(row.tempHeight));
    auto steps = rec.Find("SetGlobalVector", "_Scaler");
    ASSERT_EQ(steps.size(), 2u);
    // The two steps use different sizes on purpose. For 1920x1080 halved, the horizontal step is
    // 1/1920, from the full width, and the vertical one 1/540, from the reduced height.
    EXPECT_EQ(steps[0]->vector, glm::vec4(1.0f / row.width, 0, 0, 0));
    EXPECT_EQ(steps[1]->vector, glm::vec4(0, 1.0f / row.tempHeight, 0, 0));
    EXPECT_GE(rec.IndexOf("ReleaseTemporaryRT", "_TemporaryBuffer"), 0);
    // Executing the pass alone must already give back its temporary and its command buffer, since
    // no end of frame follows to tidy up.
    EXPECT_EQ(Device().Pool().TakenCount(), 0);
    EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
    EXPECT_THROW(pass.OnCameraCleanup(nullptr), ArgumentNullException);
  }
}

TEST_F(ExtraFeaturesTest, BlurBelow500BlursTheOpaqueCopyFrom500TheCameraColour) {
  BlurScene();
  struct Result {
    glm::vec4 edge, squareInside, besideSquare;
  };
  // Renders the same scene with the blur at the given event and reads three pixels: (16, 4) beside
  // the red-blue border, (16, 20) inside the square and (11, 20) just left of it. The camera is
  // destroyed at the end so that the next call has a single "Base". The record survives this, but
  // has to be read before the next call renders a new frame.
  auto run = [&](int event) {
    MakeForward(Json::array({Blur(event)}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    // Below 500 the blur takes the opaque copy as its source, so the camera has to ask for one.
    cam->SetRequiresOpaqueTexture(true);
    RenderFrame();
    Result r{Pixel(16, 4), Pixel(16, 20), Pixel(11, 20)};
    Object::DestroyImmediate(&cam->GetGameObject());
    return r;
  };

  Result at450 = run(450);
  {
    const CameraRecord& rec = Record("Base");
    std::vector<std::string> blits;
    // Written as source>target:material; nothing after the colon means a plain copy.
    for (auto* b : rec.Find("Blit")) blits.push_back(b->name + ">" + b->detail + ":" + b->material);
    // At 450 the opaque copy is blurred into the temporary and back, then copied over the camera's
    // colour.
    EXPECT_EQ(blits, (std::vector<std::string>{
                         "_CameraColorAttachmentA>_CameraOpaqueTexture:",
                         "_CameraOpaqueTexture>_TemporaryBuffer:Hidden/FullscreenBlur",
                         "_TemporaryBuffer>_CameraOpaqueTexture:Hidden/FullscreenBlur",
                         "_CameraOpaqueTexture>_CameraColorAttachmentA:",
                         "_CameraColorAttachmentA>CameraTarget:"}));
    EXPECT_TRUE(rec.Find("SetGlobalTexture", "_SourceTex").empty());
  }
  Result at500 = run(500);
  {
    const CameraRecord& rec = Record("Base");
    std::vector<std::string> blits;
    for (auto* b : rec.Find("Blit")) blits.push_back(b->name + ">" + b->detail + ":" + b->material);
    // From 500 on the camera's colour is blurred in place through the temporary, and the opaque
    // copy is left alone. The temporary is also published as _SourceTex, which does not happen at
    // 450.
    EXPECT_EQ(blits, (std::vector<std::string>{
                         "_CameraColorAttachmentA>_CameraOpaqueTexture:",
                         "_CameraColorAttachmentA>_TemporaryBuffer:Hidden/FullscreenBlur",
                         "_TemporaryBuffer>_CameraColorAttachmentA:Hidden/FullscreenBlur",
                         "_CameraColorAttachmentA>CameraTarget:"}));
    auto source = rec.Find("SetGlobalTexture", "_SourceTex");
    ASSERT_EQ(source.size(), 1u);
    EXPECT_EQ(source[0]->detail, "_TemporaryBuffer");
  }
  // The red-blue edge is blurred either way.
  for (const Result* r : {&at450, &at500}) {
    // Column 16 lies just right of the border and would be pure blue without a blur, so the red
    // share shows that the colours were mixed.
    EXPECT_GT(r->edge.r, 0.2f);
    EXPECT_GT(r->edge.b, 0.2f);
  }
  // The transparent square is drawn after the blur at 450 (sharp), before it at 500 (blurred).
  EXPECT_TRUE(NearColor(at450.squareInside, {0, 1, 0, 1}));
  EXPECT_LT(at450.besideSquare.g, 0.02f);
  // The threshold is barely below full green, as the pixel lies well inside the square and takes
  // in only a little of the walls.
  EXPECT_LT(at500.squareInside.g, 0.98f);
  EXPECT_GT(at500.besideSquare.g, 0.02f);
}

// Each row has a feature whose copies interrupt drawing to the camera target. The transparent
// squares drawn afterwards show whether the opaque depth survived: one lies in front of the walls
// and must appear, the other behind them and must not.
TEST_F(ExtraFeaturesTest, TransparentsAfterAPassWhoseBlitsEndTheRenderPassStillTestDepth) {
  // The squares on `kLate` are drawn only by a pass at 550; the renderer's transparents leave the
  // layer out.
  constexpr int kLate = 6;
  struct Row {
    const char* name;
    Json feature;
    bool late;  // the squares are on kLate, drawn after the feature's pass at 500
  } rows[] = {
      {"blur at 450", Blur(450), false},
      {"frame capture at 450", Capture(450), false},
      {"down-sampled colour copy at 500", Json{{"type", "PostProcessExFeature"}}, true},
  };
  // Draws layer 6 alone (1 << 6 = 64). The renderer's own transparent mask below is the
  // complement, so no square is drawn twice.
  DrawObjectsPass late("LateTransparents", false, RenderPassEvent::BeforeRenderingPostProcessing,
                       RenderQueueRange::Transparent(), 1 << kLate);
  HookFeature::Hooks()["late"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&late);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json asset = {{"renderers",
                   Json::array({Json{{"type", "ForwardRenderer"},
                                     {"features", Json::array({row.feature, Hook("late")})},
                                     {"fields", {{"m_TransparentLayerMask", ~(1 << kLate)}}}}})}};
    // Lets go of the old pipeline before the next one is built, so that two never exist at once.
    m_Pipeline.reset();
    m_Pipeline = std::make_unique<RenderPipeline>(asset);
    m_Pipeline->Attach(Eng());
    auto quad = MeshPrimitives::FullscreenQuad();
    MakeObject("Left", quad, FlatMaterial("Red", {1, 0, 0, 1}), {-5, 0, 0}, {5, 5, 1});
    MakeObject("Right", quad, FlatMaterial("Blue", {0, 0, 1, 1}), {5, 0, 0}, {5, 5, 1});
    const int layer = row.late ? kLate : 0;
    // Seen from 4 units away, this square is centred near pixel (8, 17).
    MakeObject("Front", quad, Transparent("Green", {0, 1, 0, 1}), {-1.5f, 1, -1}, {0.6f, 0.6f, 1},
               layer);
    // At z = 1 it lies behind the blue wall at z = 0. Seen from 6 units away its centre falls near
    // pixel (21, 15), which would turn yellow if the depth test had nothing to compare with.
    MakeObject("Behind", quad, Transparent("Yellow", {1, 1, 0, 1}), {1.5f, 1, 1}, {0.9f, 0.9f, 1},
               layer);
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    cam->SetRequiresOpaqueTexture(true);  // the blur below 500 reads the opaque copy
    // Null in the rows whose feature is not a capture, so the steps for it are skipped there.
    extra::CaptureFrame* capture = Feature<extra::CaptureFrame>();
    if (capture) capture->CaptureNext();
    // A static value that outlives the pipeline, so it is put back to 0 at the end of the row.
    PostProcessExFeature::copyMask = 2;
    RenderFrame();
    if (capture) {
      ASSERT_NE(capture->m_capPass, nullptr);
      EXPECT_EQ(capture->m_capPass->order, 2) << "the capture copied the colour";
    }
    // Shows that the feature really made its copy; without one, the pixel checks would prove
    // nothing about the depth.
    EXPECT_GE(Record("Base").IndexOf(
                  "GetTemporaryRT", row.late ? "_AfterTransparentTexture" : "_CameraOpaqueTexture"),
              0);
    EXPECT_TRUE(NearColor(Pixel(8, 17), {0, 1, 0, 1})) << "the square in front is drawn";
    EXPECT_LT(Pixel(21, 15).g, 0.05f) << "the square behind the opaque one stays hidden";
    // Low green together with strong blue means the wall is visible, not just that the pixel is
    // black.
    EXPECT_GT(Pixel(21, 15).b, 0.5f);
    PostProcessExFeature::copyMask = 0;
    // The next row makes objects with the same names, and both Find and the record look things up
    // by name.
    for (auto* name : {"Base", "Left", "Right", "Front", "Behind"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
  // The hook refers to the local pass above, so it is removed before that pass goes out of scope.
  HookFeature::Hooks().clear();

  // With nothing after it that tests depth, a blur at 500 keeps its planned depth store.
  MakeForward(Json::array({Blur(500)}));
  MakeCamera("Base", {0, 0, -5})->SetRequiresOpaqueTexture(true);
  RenderFrame();
  ASSERT_NE(Feature<extra::BlurFeature>(), nullptr);
  ASSERT_NE(Feature<extra::BlurFeature>()->pass, nullptr);
  EXPECT_EQ(Feature<extra::BlurFeature>()->pass->depthStoreAction(),
            RenderBufferStoreAction::DontCare);
}

TEST_F(ExtraFeaturesTest, BlurWithoutShaderDoesNothing) {
  // Without a shader the feature still enqueues its pass, and it is the pass that stops before it
  // takes the temporary.
  MakeForward(Json::array({Json{{"type", "BlurFeature"}}}));
  MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  EXPECT_GE(Scope("Base", "BlurPass"), 0) << "always enqueued";
  EXPECT_TRUE(Record("Base").Find("GetTemporaryRT", "_TemporaryBuffer").empty());
}

// Follows the pass's order through its life: 0 is idle, 2 means a texture is held, and the 1
// between them marks a request that no suitable camera has run yet. The held texture stays out of
// the pool across frames until it is released or the feature is disposed.
TEST_F(ExtraFeaturesTest, CaptureHoldsTheColourPublishesItAndReleasesWithTheFeatureSwitchedOff) {
  MakeForward(Json::array({Capture()}));
  auto* capture = Feature<extra::CaptureFrame>();
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(capture->m_capPass, nullptr);
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  cam->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 0);
  // Counted after an ordinary frame, when the textures that such a frame needs have been made. The
  // one extra texture counted later is therefore the capture's own.
  const int created = Device().Pool().Counters().created;

  capture->CaptureNext();
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 2);
  RenderTexture* held = capture->m_capPass->temporaryRT;
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(held->HasDepth());
  EXPECT_EQ(held->Width(), 32);
  // No object is in the scene, so the captured colour is the camera's background.
  EXPECT_TRUE(NearColor(held->GetColor(3, 3), {0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(Device().Pool().TakenCount(), 1);
  EXPECT_EQ(Device().Pool().Counters().created, created + 1);

  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int published = rec.IndexOf("SetGlobalTexture", "_BeforePostProcessTexture");
  ASSERT_GE(published, 0);
  // Published before the first opaque draw, so everything drawn in the frame can already read the
  // colour captured earlier.
  EXPECT_LT(published, rec.IndexOf("BeginSample", "DrawOpaqueObjects")) << "at camera set-up";
  EXPECT_EQ(Device().Globals().GetTexture(Shader::PropertyToID("_BeforePostProcessTexture")), held);

  // A second capture returns the first texture before taking one: the pool hands the same
  // texture back and makes none (without the return it would make a second and lose the first).
  capture->CaptureNext();
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->temporaryRT, held);
  EXPECT_EQ(Device().Pool().Counters().created, created + 1);
  EXPECT_EQ(Device().Pool().TakenCount(), 1);

  // Releasing does three things in the next frame: the texture goes back to the pool, the order
  // returns to 0 and the feature switches itself off.
  capture->ReleaseNext();
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 0);
  EXPECT_EQ(capture->m_capPass->temporaryRT, nullptr);
  EXPECT_EQ(Device().Pool().TakenCount(), 0);
  EXPECT_FALSE(capture->isActive());
  // The request is made while the feature is off, so nothing is scheduled, but it is not lost
  // either: once the feature is active again, the next frame captures without another call.
  capture->CaptureNext();
  RenderFrame();
  EXPECT_LT(Scope("Base", "CaptureFramePass"), 0) << "not scheduled while inactive";

  // Disposed while holding a texture: it goes back to the pool, no leak is reported.
  capture->SetActive(true);
  RenderFrame();
  EXPECT_EQ(Device().Pool().TakenCount(), 1);
  m_Pipeline.reset();
  EXPECT_FALSE(m_Log->Contains("leaked"));
}

// The two requests meet before any frame has run, so the release cancels the capture: no texture
// is taken and the order never reaches 2, yet the feature still ends up inactive.
TEST_F(ExtraFeaturesTest, CaptureThenReleaseBeforeSchedulingOnlySwitchesTheFeatureOff) {
  MakeForward(Json::array({Capture()}));
  auto* capture = Feature<extra::CaptureFrame>();
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(capture->m_capPass, nullptr);
  MakeCamera("Base", {0, 0, -5});
  capture->CaptureNext();
  capture->ReleaseNext();
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 0);
  EXPECT_FALSE(capture->isActive());
  EXPECT_EQ(Device().Pool().TakenCount(), 0);
  // A capture would read the camera's colour a second time, so a single blit from it rules one
  // out.
  EXPECT_TRUE(Record("Base").Find("Blit", "_CameraColorAttachmentA").size() == 1u)
      << "only the final copy";
}

TEST_F(ExtraFeaturesTest, ACaptureRequestWaitsForABaseGameCamera) {
  // Seen first by an overlay: the request is handed to the pass, which only a base camera runs.
  extra::CaptureFrame* capture = nullptr;
  // The hook precedes the capture in the feature list, so its request is seen while the same
  // overlay is being set up. The test on order and texture keeps it from asking again while a
  // capture is pending or held. The capture pointer is filled in after MakeForward and must be set
  // before the first frame.
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer&, RenderingData& d) {
    if (d.cameraData.renderType == CameraRenderType::Overlay && capture->m_capPass->order == 0 &&
        !capture->m_capPass->temporaryRT)
      capture->CaptureNext();
  };
  MakeForward(Json::array({Hook("hook"), Capture()}));
  // Index 1, because the hook feature takes index 0.
  capture = Feature<extra::CaptureFrame>(1);
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(capture->m_capPass, nullptr);
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});
  RenderFrame();
  // In this frame the base camera was already done when the overlay made the request, so it stays
  // at 1. The next frame's base camera carries it out.
  EXPECT_EQ(capture->m_capPass->order, 1);
  EXPECT_EQ(capture->m_capPass->temporaryRT, nullptr);
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 2);
  EXPECT_NE(capture->m_capPass->temporaryRT, nullptr);
  capture->ReleaseNext();
  RenderFrame();
  Object::DestroyImmediate(&base->GetGameObject());
  Object::DestroyImmediate(&overlay->GetGameObject());
  HookFeature::Hooks().clear();

  // Seen first by a scene-view camera: it waits until a game camera renders.
  capture->SetActive(true);
  Camera* view = MakeCamera("SceneView", {0, 0, -5});
  view->SetType(CameraType::SceneView);
  capture->CaptureNext();
  RenderFrame();
  EXPECT_EQ(capture->m_capPass->order, 1);
  Camera* game = MakeCamera("Game", {0, 0, -5});
  // A higher depth makes the game camera render after the scene view, which again sees the request
  // first and leaves it alone.
  game->SetDepth(1);
  RenderFrame();
  // The request made before the game camera existed is still honoured, with no second CaptureNext.
  EXPECT_EQ(capture->m_capPass->order, 2);
  capture->ReleaseNext();
  RenderFrame();
}

// Looks at the commands directly around the draw: the matrices set just before it and the ones put
// back just after.
TEST_F(ExtraFeaturesTest, FullScreenQuadDrawsWithIdentityMatricesAndRestoresTheCamera) {
  auto tint = std::make_shared<Material>(Shader::Find("Hidden/SolidColor"), "Tint");
  tint->SetColor("_Color", {0.1f, 0.9f, 0.3f, 1});
  // The feature's settings name the material as text, so it must be registered before MakeForward
  // resolves "Tint".
  RenderAssets::Global().Add(tint);
  MakeForward(Json::array(
      {Json{{"type", "FullScreenQuad"},
            {"fields", {{"m_Settings", {{"renderPassEvent", 500}, {"material", "Tint"}}}}}},
       Json{{"type", "FullScreenQuad"}, {"name", "Empty"}}}));
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  EXPECT_EQ(rec.Find("BeginSample", "DrawFullScreenPass").size(), 1u) << "none without material";
  int draw = rec.IndexOf("DrawMesh", "FullscreenMesh");
  // At least 1 and not the last, because both neighbours of the draw are read below.
  ASSERT_GE(draw, 1);
  ASSERT_LT(static_cast<size_t>(draw) + 1, rec.commands.size());
  EXPECT_EQ(rec.commands[static_cast<size_t>(draw)].material, "Tint");
  EXPECT_EQ(rec.commands[static_cast<size_t>(draw)].detail, "-1");
  const RecordedCommand& before = rec.commands[static_cast<size_t>(draw) - 1];
  const RecordedCommand& after = rec.commands[static_cast<size_t>(draw) + 1];
  EXPECT_EQ(before.kind, "SetViewProjection");
  // With both matrices at identity the quad's corners at -1 and 1 are already clip coordinates, so
  // it fills the target wherever the camera stands.
  EXPECT_EQ(before.view, glm::mat4(1.0f));
  EXPECT_EQ(before.projection, glm::mat4(1.0f));
  EXPECT_EQ(after.kind, "SetViewProjection");
  // Without this, later draws of the same camera would still be placed by the identity matrices.
  EXPECT_EQ(after.view, cam->WorldToCameraMatrix());
  EXPECT_EQ(after.projection, cam->ProjectionMatrix());
  // Two opposite corners in the tint's colour show that the whole target is covered.
  EXPECT_TRUE(NearColor(Pixel(0, 0), {0.1f, 0.9f, 0.3f, 1}));
  EXPECT_TRUE(NearColor(Pixel(31, 23), {0.1f, 0.9f, 0.3f, 1}));
}

Json Fog(const std::string& shader, const std::string& name = "HeightFog") {
  return Json{{"type", "HeightFog"},
              {"name", name},
              {"fields", {{"m_Settings", {{"renderPassEvent", 500}, {"shader", shader}}}}}};
}

// Draws the direction of the interpolated ray as colour (0.5 + 0.5 × unit ray).
std::shared_ptr<Shader> RayColourShader() {
  auto s = std::make_shared<Shader>("Test/RayColour");
  ShaderPass p;
  p.cull = CullMode::Off;
  // No depth write and no depth test, so the result depends on the rays alone and not on what was
  // drawn before.
  p.depth = {false, CompareFunction::Always};
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    out.positionCS = ctx.viewProjection * ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    // The fog pass stores a ray per corner in the mesh normals. Passing them on as varyings gives
    // each pixel the ray between them.
    out.v[0] = in.normal.x;
    out.v[1] = in.normal.y;
    out.v[2] = in.normal.z;
  };
  p.fragment = [](const ShaderContext&, const Varyings& v, glm::vec4& out) {
    // Normalised per pixel, after the interpolation, since the corner rays are long and a blend of
    // them has no fixed length. A ray along +z comes out as (0.5, 0.5, 1).
    out = glm::vec4(glm::normalize(glm::vec3(v.v[0], v.v[1], v.v[2])) * 0.5f + 0.5f, 1.0f);
    return true;
  };
  s->AddPass(std::move(p));
  // Features look their shader up by name, so it has to be registered before MakeForward runs.
  ShaderLibrary::Global().Register(s);
  return s;
}

TEST_F(ExtraFeaturesTest, FogRaysReachTheFarCornersInTheQuadsVertexOrder) {
  RayColourShader();
  MakeForward(Json::array({Fog("Test/RayColour"), Fog("Test/RayColour", "Second")}));
  Camera* cam = MakeCamera("Base", {0, 0, 0});
  Target(cam, 32, 18);  // aspect 16/9; field of view 60, near 0.3, far 1000 by default
  RenderFrame();
  Mesh& quad = extra::HeightFogPass::fullscreenMesh();
  EXPECT_EQ(quad.Name(), "Fullscreen Quad");
  EXPECT_FALSE(quad.IsReadable());
  ASSERT_NE(Feature<extra::HeightFog>(0), nullptr);
  ASSERT_NE(Feature<extra::HeightFog>(1), nullptr);
  ASSERT_NE(Feature<extra::HeightFog>(0)->m_RenderHeightFogPass, nullptr);
  ASSERT_NE(Feature<extra::HeightFog>(1)->m_RenderHeightFogPass, nullptr);
  // Two features must give the same mesh by address, which is why its corner rays cannot be
  // treated as belonging to one of them.
  EXPECT_EQ(&Feature<extra::HeightFog>(0)->m_RenderHeightFogPass->fullscreenMesh(),
            &Feature<extra::HeightFog>(1)->m_RenderHeightFogPass->fullscreenMesh());
  const float h = std::tan(glm::radians(30.0f));
  const float a = 16.0f / 9.0f;
  // Bottom left, top left, bottom right, top right. With tan 30 = 0.577 and 16/9, the far corners
  // lie at x = ±1026.4, y = ±577.4 and z = 1000. The rays keep that length and are not unit
  // vectors, and the tolerance of 0.05 is small against it.
  const glm::vec3 expected[4] = {
      1000.0f * glm::vec3(-h * a, -h, 1), 1000.0f * glm::vec3(-h * a, h, 1),
      1000.0f * glm::vec3(h * a, -h, 1), 1000.0f * glm::vec3(h * a, h, 1)};
  ASSERT_EQ(quad.Normals().size(), 4u);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(quad.Normals()[i][k], expected[i][k], 0.05f) << i;
  const CameraRecord& rec = Record("Base");
  EXPECT_EQ(rec.Find("BeginSample", "DrawHeightFogPass").size(), 2u);
  EXPECT_EQ(rec.Find("DrawMesh", "Fullscreen Quad").size(), 2u);
}

// Both cameras draw with the shared mesh, so each one's rays must be in place when its own draw
// runs. If the last camera's rays served both, the two targets would show the same colours.
TEST_F(ExtraFeaturesTest, TwoCamerasFacingApartAreEachFoggedByTheirOwnRays) {
  RayColourShader();
  MakeForward(Json::array({Fog("Test/RayColour"), Json{{"type", "HeightFog"}, {"name", "None"}}}));
  Camera* ahead = MakeCamera("Ahead", {0, 0, 0});
  Camera* behind = MakeCamera("Behind", {0, 0, 0});
  // Half a turn about y reverses both forward and right, so the left edge of this camera's image
  // looks towards +x.
  behind->GetTransform().SetRotation(Transform::Euler({0, 180, 0}));
  RenderTexture* a = Target(ahead, 32, 24);
  RenderTexture* b = Target(behind, 32, 24);
  RenderFrame();
  EXPECT_EQ(Record("Ahead").Find("BeginSample", "DrawHeightFogPass").size(), 1u)
      << "none without a shader";
  // The centre pixel looks along each camera's forward: +z ahead, -z behind.
  EXPECT_TRUE(NearColor(a->GetColor(16, 12), {0.5f, 0.5f, 1.0f, 1}, 0.05f));
  EXPECT_TRUE(NearColor(b->GetColor(16, 12), {0.5f, 0.5f, 0.0f, 1}, 0.05f));
  // The left edge: -x ahead, +x behind (the camera turned round).
  EXPECT_LT(a->GetColor(0, 12).r, 0.4f);
  // Along the middle row the leftmost ray has a unit x of about 0.6, so red is near 0.2 ahead and
  // 0.8 behind, clear of the limits 0.4 and 0.6.
  EXPECT_GT(b->GetColor(0, 12).r, 0.6f);
}

}  // namespace
}  // namespace render_test
