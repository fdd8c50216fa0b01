// The forward renderer's copies at event 440, the depth copy's event, the added events' place in
// the frame, the pass-input summary, and the steady state of the sample scene.
#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "engine/render/Mesh.h"
#include "samples/render/SampleScene.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;
using In = ScriptableRenderPassInput;

// The tests share one shape: a lambda stored in HookFeature::Hooks() enqueues hand-made passes,
// MakeForward builds a pipeline around the hook feature, RenderFrame draws, and the recorded
// commands of the camera are searched by scope name. The lambdas capture locals by reference and
// the renderer gets raw pass pointers, so passes and rows have to stay alive until RenderFrame has
// returned. The steady-state test is the exception: it renders the sample pipeline and scene
// without a hook.
class ForwardRendererTest : public FeatureTest {};

// Each row switches on at most one source of the request, so a wrong result points at that source.
// The flag rows separate the bits: 4 alone gives no copy, 1 does, and 5 = 4 | 1 does because of
// its lowest bit.
TEST_F(ForwardRendererTest, OpaqueCopyWhenTheCameraAPassOrBitOneOfCopyPassFlagAsks) {
  struct Row {
    const char* name;
    bool cameraAsks;
    In declared;
    int copyPassFlag;
    bool copy;
  } rows[] = {
      {"nobody asks", false, In::None, 0, false},
      {"the camera asks", true, In::None, 0, true},
      {"a pass declares colour", false, In::Color, 0, true},
      {"a pass declares depth only", false, In::Depth, 0, false},
      {"copyPassFlag 4", false, In::None, 4, false},
      {"copyPassFlag 5", false, In::None, 5, true},
      {"copyPassFlag 1", false, In::None, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LambdaPass pass("Declarer", RenderPassEvent::AfterRenderingOpaques);
    pass.ConfigureInput(row.declared);
    // The flag is or-ed in, so bits that were set before the hook runs survive. With 0 the line
    // changes nothing and the row tests the other sources alone.
    HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData& d) {
      d.copyPassFlag |= row.copyPassFlag;
      r.EnqueuePass(&pass);
    };
    MakeForward(Json::array({Hook("hook")}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    cam->SetRequiresOpaqueTexture(row.cameraAsks);
    RenderFrame();
    // The recorded scope shows that the copy ran, the renderer's own answer that it was planned.
    // Checking both catches a copy that is enqueued but never recorded.
    EXPECT_EQ(Scope("Base", "CopyColor") >= 0, row.copy);
    EXPECT_EQ(Forward().OpaqueCopyEnqueued(), row.copy);
    // The next row makes another camera called Base. Destroying this one at once keeps that name
    // unique for Record and Scope.
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

// The expected event follows the earliest need. A pass at 300 gets the copy one event before it,
// at 299, even if the camera's own request would be content with 440. A pass at 600 does not move
// the copy to 599: it stays at 500, the same event as for post-processing, scene-view and preview
// cameras.
TEST_F(ForwardRendererTest, DepthCopyEventFollowsWhoNeedsDepth) {
  struct Row {
    const char* name;
    bool cameraAsks;
    int declaringEvent;  // -1: no pass declares depth
    bool postProcessing;
    CameraType type;
    int event;  // -1: no depth copy
  } rows[] = {
      {"nobody needs depth", false, -1, false, CameraType::Game, -1},
      {"the camera asks", true, -1, false, CameraType::Game, 440},
      {"a pass at 300 declares depth", false, 300, false, CameraType::Game, 299},
      {"a pass at 300 declares depth, camera asks too", true, 300, false, CameraType::Game, 299},
      {"a pass at 600 declares depth", false, 600, false, CameraType::Game, 500},
      {"only post-processing", false, -1, true, CameraType::Game, 500},
      {"a scene-view camera", false, -1, false, CameraType::SceneView, 500},
      {"a preview camera", false, -1, false, CameraType::Preview, 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The value -1 stands for no declaration and is no event, so it is raised to 0. The pass is
    // still enqueued then, but with In::None, so its early event must not pull a depth copy
    // forward.
    LambdaPass pass("Declarer", ToEvent(std::max(0, row.declaringEvent)));
    pass.ConfigureInput(row.declaringEvent >= 0 ? In::Depth : In::None);
    HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
      r.EnqueuePass(&pass);
    };
    MakeForward(Json::array({Hook("hook")}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    cam->SetRequiresDepthTexture(row.cameraAsks);
    cam->SetRenderPostProcessing(row.postProcessing);
    cam->SetType(row.type);
    RenderFrame();
    // An empty optional becomes -1, the same mark the table uses, so one comparison covers both
    // the event and the absence of a copy.
    auto evt = Forward().DepthCopyEvent();
    EXPECT_EQ(evt ? ToInt(*evt) : -1, row.event);
    EXPECT_EQ(Scope("Base", "CopyDepth") >= 0, row.event >= 0);
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

// Proves the order twice: by the positions of the scopes in the command list, and by the colours
// that a pass at the start of the transparents finds in the copied texture.
TEST_F(ForwardRendererTest, AddedEventsRunAfterTheSkyboxAndTheOpaqueCopySeesTheirDrawing) {
  auto quad = MeshPrimitives::FullscreenQuad();
  auto green = FlatMaterial("Green", {0, 1, 0, 1});
  std::vector<std::unique_ptr<LambdaPass>> passes;
  for (int e : {410, 415, 435})
    passes.push_back(std::make_unique<LambdaPass>("At" + std::to_string(e), ToEvent(e)));
  // The pass at 440 draws green over the middle of the screen.
  passes.push_back(std::make_unique<LambdaPass>(
      "At440", RenderPassEvent::AfterRenderingHightlightModel,
      [&](ScriptableRenderContext& ctx, RenderingData&) {
        CommandBuffer* cmd = CommandBufferPool::Get("At440");
        // A failed ASSERT inside a lambda returns from the lambda only. The test body goes on, and
        // the missing green then fails the colour checks below.
        ASSERT_NE(cmd, nullptr);
        // With identity matrices the quad's coordinates are clip coordinates. Scaled by 0.5 it
        // covers the middle of the screen and leaves the corners to the skybox, which is what the
        // centre and corner samples tell apart.
        cmd->SetViewProjectionMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
        cmd->DrawMesh(*quad, RenderMath::TRS({0, 0, 0}, glm::quat(1, 0, 0, 0), {0.5f, 0.5f, 1}),
                      *green, 0, 0);
        ctx.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
      }));
  // Both start as zero. If the reader does not run or finds no texture, the centre is not green
  // and the test fails.
  glm::vec4 copiedCentre{0.0f}, copiedCorner{0.0f};
  passes.push_back(std::make_unique<LambdaPass>(
      "Reader", RenderPassEvent::BeforeRenderingTransparents,
      [&](ScriptableRenderContext&, RenderingData&) {
        auto* t = dynamic_cast<RenderTexture*>(Shader::GetGlobalTexture("_CameraOpaqueTexture"));
        ASSERT_NE(t, nullptr);
        copiedCentre = t->GetColor(t->Width() / 2, t->Height() / 2);
        copiedCorner = t->GetColor(0, 0);
      }));
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
    // Enqueued from last to first, so the order found in the frame can come only from sorting by
    // event and not from the order of the calls.
    for (auto it = passes.rbegin(); it != passes.rend(); ++it) r.EnqueuePass(it->get());
  };
  MakeForward(Json::array({Hook("hook")}));
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  cam->SetClearFlags(CameraClearFlags::Skybox);
  cam->SetRequiresOpaqueTexture(true);
  RenderFrame();
  std::vector<int> order;
  for (const char* name : {"DrawOpaqueObjects", "DrawSkybox", "At410", "At415", "At435", "At440",
                           "CopyColor", "Reader", "DrawTransparentObjects"})
    order.push_back(Scope("Base", name));
  // This has to be checked apart from the sorting: a missing scope gives -1, and a -1 at the front
  // of the list would still count as sorted.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_GE(order[i], 0) << i;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << Record("Base").ToString();
  EXPECT_TRUE(NearColor(copiedCentre, {0, 1, 0, 1}));
  EXPECT_FALSE(NearColor(copiedCorner, {0, 1, 0, 1})) << "the skybox shows outside the quad";
  EXPECT_TRUE(NearColor(Pixel(16, 12), {0, 1, 0, 1}));
}

// The second row sets the four lower bits, 15 in total, and must not ask for the texture. The last
// sets 31, which contains 16, and must.
TEST_F(ForwardRendererTest, TransparentColorIsRequiredOnlyByBitSixteen) {
  struct Row {
    int declared;
    bool required;
  } rows[] = {{0, false}, {1 | 2 | 4 | 8, false}, {16, true}, {31, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.declared);
    LambdaPass pass("Declarer", RenderPassEvent::AfterRenderingTransparents);
    pass.ConfigureInput(static_cast<In>(row.declared));
    // Starts as the opposite of the expected value, so a hook that is not called fails the row
    // instead of passing by chance.
    bool seen = !row.required;
    HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
      // The pass is enqueued before the summary is read, because its declaration has to be among
      // the inputs that are summed up.
      r.EnqueuePass(&pass);
      seen = r.GetRenderPassInputs().requiresTransparentColorTexture;
    };
    MakeForward(Json::array({Hook("hook")}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    RenderFrame();
    EXPECT_EQ(seen, row.required);
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

TEST_F(ForwardRendererTest, SampleSceneReachesASteadyStateFromTheThirdFrame) {
  samples::RegisterSampleAssets();
  Display::Main().SetSize(96, 54);
  m_Pipeline = std::make_unique<RenderPipeline>(samples::SamplePipelineAsset());
  m_Pipeline->Attach(Eng());
  samples::LoadSampleScene();
  RenderFrame();
  RenderFrame();
  // Taken by value on purpose. A reference, like the one named after further down, would show the
  // later counts too and every difference would be zero.
  const PoolCounters before = Device().Pool().Counters();
  for (int frame = 3; frame <= 6; ++frame) {
    SCOPED_TRACE(frame);
    RenderFrame();
    // Checked inside the loop, so a command buffer or texture that is still out at the end of one
    // frame is reported with that frame's number.
    EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
    EXPECT_EQ(Device().Pool().TakenCount(), 0);
  }
  const PoolCounters& after = Device().Pool().Counters();
  EXPECT_EQ(after.created, before.created) << "no texture made after frame 2";
  EXPECT_EQ(after.autoReleased, 0) << "every named temporary was released by its taker";
  // Shows that frames 3 to 6 did take textures from the pool. Without it, frames that draw nothing
  // would also satisfy the check that no texture was made.
  EXPECT_GT(after.acquired, before.acquired);
  const FrameRecord& last = Device().Recorder().LastFrame();
  ASSERT_NE(last.Camera("MainCamera"), nullptr);
  ASSERT_NE(last.Camera("UICamera"), nullptr);
  // The overlay camera draws straight to the screen, so the base camera resolves the scene there.
  EXPECT_GE(last.Camera("MainCamera")->IndexOf("BeginSample", "PostProcessPass"), 0);
  EXPECT_GE(last.Camera("UICamera")->IndexOf("BeginSample", "DrawUI"), 0);
  // The lit ground looks the same on both sides of the screen, and the sky is blue above it.
  glm::vec4 left = Pixel(10, 20), right = Pixel(85, 20), sky = Pixel(48, 52);
  // Columns 10 and 85 mirror each other in a width of 96, since 95 - 10 = 85. Rows count from the
  // bottom, so row 20 is ground and row 52 of 54 is sky.
  EXPECT_TRUE(NearColor(left, right, 0.03f));
  EXPECT_GT(left.g, left.r);
  EXPECT_GT(left.g, 0.3f);
  EXPECT_GT(sky.b, sky.r);
}

}  // namespace
}  // namespace render_test
