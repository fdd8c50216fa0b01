// The pipeline's frame: camera stacks, rendering data and frame-field resets, feature scheduling,
// the pass queue's order and steps, culling hooks, and the renderer asset's reading.
#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Renders whole frames through a pipeline whose renderer features come from JSON, then checks what
// the cameras, passes and hooks saw. A test stores a callback in HookFeature::Hooks() under a name
// and lists a feature with that same name; the callback then runs as a camera is set up, where it
// can read or change the rendering data and enqueue passes. Callbacks capture the test's locals by
// reference and passes are enqueued by address, so both must outlive the frames that use them.
Json Hook(const std::string& name, bool active = true) {
  return Json{{"type", "HookFeature"}, {"name", name}, {"active", active}};
}

class PipelineTest : public RenderTest {};

TEST_F(PipelineTest, FrameFieldsStartFromTheirResetValuesForEveryCamera) {
  struct Seen {
    std::string camera;
    bool blur, dirty, full;
    float radius;
    int count, flag;
  };
  std::vector<Seen> seen;
  HookFeature::Hooks()["writer"] = [&](ScriptableRenderer&, RenderingData& d) {
    // Recorded before the fields are overwritten below, so an entry shows what this camera started
    // with. If a reset were missed, the next camera would report the previous one's values, such
    // as a flag of 5.
    seen.push_back({d.cameraData.camera->Name(), d.UIBlurEnabled, d.UIBlurDirty, d.isUIFullscreen,
                    d.blurRadius, d.maxBlurCount, d.copyPassFlag});
    d.UIBlurEnabled = d.UIBlurDirty = d.isUIFullscreen = true;
    d.blurRadius = 3.0f;
    d.maxBlurCount = 7;
    d.copyPassFlag |= 5;
  };
  MakePipeline(Json::array({Hook("writer")}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});
  RenderFrame();
  // The second frame also checks the step from the last camera of one frame to the first of the
  // next. Two cameras over two frames give the four entries.
  RenderFrame();
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.camera);
    EXPECT_FALSE(s.blur);
    EXPECT_FALSE(s.dirty);
    EXPECT_FALSE(s.full);
    EXPECT_FLOAT_EQ(s.radius, 0.2f);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.flag, 0);
  }
  EXPECT_EQ(seen[0].camera, "Base");
  EXPECT_EQ(seen[1].camera, "Overlay");
}

// Records every step the renderer calls.
class StepPass : public ScriptableRenderPass {
 public:
  // The log is kept by reference and must outlive the pass. Entries read as name, space, step, for
  // example "late setup", so passes sharing one log can be told apart.
  StepPass(std::string name, RenderPassEvent e, std::vector<std::string>& log) : m_Log(log) {
    SetProfilingName(std::move(name));
    SetRenderPassEvent(e);
  }
  void OnCameraSetup(CommandBuffer&, RenderingData&) override { Add("setup"); }
  void Configure(CommandBuffer&, const RenderTextureDescriptor&) override { Add("configure"); }
  void Execute(ScriptableRenderContext&, RenderingData&) override { Add("execute"); }
  void OnCameraCleanup(CommandBuffer* cmd) override {
    // On a null buffer the ASSERT returns before Add, so the step is missing from the log as well.
    ASSERT_NE(cmd, nullptr);
    Add("cleanup");
  }
  void OnFinishCameraStackRendering(CommandBuffer*) override { Add("stack"); }

 private:
  void Add(const char* step) { m_Log.push_back(profilingName() + " " + step); }
  std::vector<std::string>& m_Log;
};

TEST_F(PipelineTest, QueueRunsInEventOrderWithFeaturesFirstOnTiesAndStepsInTurn) {
  std::vector<std::string> log;
  // The event names of these two passes differ only in the case of one letter but are separate
  // values: this one is 151 and the one for "early" is 150.
  StepPass late("late", RenderPassEvent::BeforeRenderingPrepasses, log);
  StepPass early("early", RenderPassEvent::BeforeRenderingPrePasses, log);
  StepPass tie("tie", RenderPassEvent::BeforeRenderingOpaques, log);  // the opaque pass's event
  HookFeature::Hooks()["passes"] = [&](ScriptableRenderer& r, RenderingData&) {
    // Enqueued out of event order on purpose: the expected log comes out only if the queue sorts
    // by event.
    r.EnqueuePass(&late);
    r.EnqueuePass(&tie);
    r.EnqueuePass(&early);
  };
  MakePipeline(Json::array({Hook("passes")}));
  MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  // Every camera set-up first, then configure and execute per pass, then the clean-ups; all in
  // event order (150, 151, 250).
  std::vector<std::string> want = {
      "early setup",    "late setup",   "tie setup",     "early configure", "early execute",
      "late configure", "late execute", "tie configure", "tie execute",     "early cleanup",
      "late cleanup",   "tie cleanup",  "early stack",   "late stack",      "tie stack"};
  EXPECT_EQ(log, want);
  const CameraRecord& rec = Record("Base");
  int tiePos = rec.IndexOf("BeginSample", "tie");
  int opaquePos = rec.IndexOf("BeginSample", "DrawOpaqueObjects");
  // A negative position would satisfy the "less than" check below, so a missing sample has to be
  // ruled out first.
  EXPECT_GE(tiePos, 0);
  EXPECT_LT(tiePos, opaquePos) << "the feature's pass comes first on a tie";
  EXPECT_LT(rec.IndexOf("BeginSample", "early"), rec.IndexOf("BeginSample", "late"));
}

TEST_F(PipelineTest, StackCleanupRunsOnlyOnTheLastCameraAndEmptyCamerasAreSkipped) {
  std::vector<std::string> log;
  StepPass probe("probe", RenderPassEvent::AfterRendering, log);
  std::vector<std::string> cameras;
  HookFeature::Hooks()["probe"] = [&](ScriptableRenderer& r, RenderingData& d) {
    // The suffix marks the camera whose data says it resolves the final target, which should be
    // the last one that really renders.
    cameras.push_back(d.cameraData.camera->Name() +
                      (d.cameraData.resolveFinalTarget ? " last" : ""));
    r.EnqueuePass(&probe);
  };
  MakePipeline(Json::array({Hook("probe")}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* first = MakeCamera("First", {0, 0, -5}, CameraRenderType::Overlay);
  Camera* empty = MakeCamera("Empty", {0, 0, -5}, CameraRenderType::Overlay);
  // A width of 0 leaves the camera no pixels. It stands last in the stack, so skipping it must
  // also pass the role of last camera on to "First"; otherwise the stack clean-up would be tied to
  // a camera that never renders.
  empty->SetRect({0.0f, 0.0f, 0.0f, 1.0f});
  base->SetStack({first, empty});
  RenderFrame();
  EXPECT_EQ(cameras, (std::vector<std::string>{"Base", "First last"}));
  // The probe is enqueued for both rendered cameras, yet its stack step may appear once only.
  EXPECT_EQ(std::count(log.begin(), log.end(), "probe stack"), 1);
  EXPECT_EQ(Device().Recorder().LastFrame().Camera("Empty"), nullptr);
}

class WillRender : public Behaviour {
 public:
  // Notes which camera is current at each call, so a test can tell both how often the hook ran and
  // for whom.
  void OnWillRenderObject() override {
    ASSERT_NE(Camera::Current(), nullptr);
    cameras.push_back(Camera::Current()->Name());
  }
  std::vector<std::string> cameras;
};

TEST_F(PipelineTest, BeginOfFrameCallbackAndCullingHooksRunBeforeDrawing) {
  MakePipeline();
  MakeCamera("Base", {0, 0, -5});
  auto red = FlatMaterial("Red", {1, 0, 0, 1});
  MeshRenderer* visible = MakeObject("Visible", MeshPrimitives::FullscreenQuad(), red, {0, 0, 0});
  // The camera sits at z -5 and looks along +z, so an object at z -20 is behind it.
  MeshRenderer* behind = MakeObject("Behind", MeshPrimitives::FullscreenQuad(), red, {0, 0, -20});
  auto* hookVisible = visible->GetGameObject().AddComponent<WillRender>();
  auto* hookBehind = behind->GetGameObject().AddComponent<WillRender>();
  int begins = 0;
  // A value the frames cannot produce, so a callback that never ran does not pass for one that saw
  // an empty list.
  size_t seenAtBegin = 99;
  ListenerId id = RenderPipeline::BeginContextRendering().Add(
      [&](ScriptableRenderContext&, const std::vector<Camera*>& cams) {
        ++begins;
        // Overwritten each frame, so the second frame's value remains. It is 1, from the first
        // frame's culling; had culling come before the callback, it would be 2.
        seenAtBegin = hookVisible->cameras.size();
        EXPECT_EQ(cams.size(), 1u);
      });
  RenderFrame();
  RenderFrame();
  // The listener holds references to this test's locals and has to be gone before they are.
  RenderPipeline::BeginContextRendering().Remove(id);
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(seenAtBegin, 1u) << "the callback runs before the frame's culling";
  EXPECT_EQ(hookVisible->cameras, (std::vector<std::string>{"Base", "Base"}));
  EXPECT_TRUE(hookBehind->cameras.empty()) << "outside the frustum";
  EXPECT_TRUE(NearColor(Pixel(16, 12), {1, 0, 0, 1}));
  EXPECT_EQ(Record("Base").Find("Draw", "Visible").size(), 1u);
  EXPECT_TRUE(Record("Base").Find("Draw", "Behind").empty());
}

TEST_F(PipelineTest, OutsidePlayModeCullingHooksReachOnlyBehavioursThatExecuteAlways) {
  struct AlwaysWillRender : WillRender {
    bool ExecuteAlways() const override { return true; }
  };
  Eng().App().isPlaying = false;
  MakePipeline();
  MakeCamera("Base", {0, 0, -5});
  MeshRenderer* quad = MakeObject("Quad", MeshPrimitives::FullscreenQuad(),
                                  FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0});
  auto* plain = quad->GetGameObject().AddComponent<WillRender>();
  // Both components sit on the same object and share its visibility, so ExecuteAlways alone can
  // explain a difference between them.
  auto* always = quad->GetGameObject().AddComponent<AlwaysWillRender>();
  RenderFrame();
  EXPECT_TRUE(plain->cameras.empty());
  EXPECT_EQ(always->cameras, (std::vector<std::string>{"Base"}));
  EXPECT_EQ(Record("Base").Find("Draw", "Quad").size(), 1u) << "the object is drawn all the same";
}

TEST_F(PipelineTest, OverlayDrawsOverTheBaseAndInactiveFeaturesAreNotAsked) {
  int asked = 0;
  HookFeature::Hooks()["off"] = [&](ScriptableRenderer&, RenderingData&) { ++asked; };
  MakePipeline(Json::array({Hook("off", false)}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  // Each camera sees one layer: bit 0 for the scene quad and bit 5 for the panel, which is created
  // on layer 5. The panel can thus reach the picture only through the overlay.
  base->SetCullingMask(1 << 0);
  overlay->SetCullingMask(1 << 5);
  base->SetStack({overlay});
  MakeObject("Scene", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}),
             {0, 0, 0}, glm::vec3(10.0f));
  auto ui = FlatMaterial("UI", {0, 1, 0, 1});
  ui->SetRenderQueue(RenderQueue::kTransparent);
  // The quad spans -1 to 1, so scaled by 1.5 and moved by -1.5 it covers x from -3 to 0, the left
  // half of the view. Pixel 4 is then the panel's green and pixel 28 still the base camera's red.
  MakeObject("Panel", MeshPrimitives::FullscreenQuad(), ui, {-1.5f, 0, 0}, glm::vec3(1.5f), 5);
  RenderFrame();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(NearColor(Pixel(4, 12), {0, 1, 0, 1}));
  EXPECT_TRUE(NearColor(Pixel(28, 12), {1, 0, 0, 1}));
  // Every pooled command buffer taken during the frame has been given back.
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
}

TEST_F(PipelineTest, RendererAssetErrorsNameTheirCause) {
  struct Row {
    const char* name;
    Json features;
    const char* message;
  } rows[] = {
      {"unknown feature", Json::array({Json{{"type", "NoSuchFeature"}}}), "NoSuchFeature"},
      {"feature without type", Json::array({Json{{"name", "x"}}}), "\"type\""},
      {"active of the wrong type", Json::array({Json{{"type", "HookFeature"}, {"active", 1}}}),
       "active"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A plain try block, because the message is checked as well as the type. ADD_FAILURE does not
    // throw, so it marks the case where the pipeline was built without an error.
    try {
      MakePipeline(row.features);
      ADD_FAILURE() << "no error";
    } catch (const JsonException& e) {
      EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
    }
  }
  // The feature list is valid here, which leaves the unknown renderer name as the cause.
  EXPECT_THROW(MakePipeline(Json::array(), "NoSuchRenderer"), JsonException);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(PipelineTest, AFailingPassIsLoggedAndTheNextCameraStillRenders) {
  using namespace engine;
  LambdaPass failing("Failing", RenderPassEvent::AfterRenderingOpaques,
                     [](ScriptableRenderContext&, RenderingData&) {
                       throw InvalidOperationException("pass failed");
                     });
  std::vector<std::string> scheduled;
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData& d) {
    scheduled.push_back(d.cameraData.camera->Name());
    // Only the base camera gets the failing pass, so the overlay shows whether rendering goes on
    // after the failure.
    if (d.cameraData.renderType == CameraRenderType::Base) r.EnqueuePass(&failing);
  };
  MakePipeline(Json::array({Json{{"type", "HookFeature"}, {"name", "hook"}}}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});
  RenderFrame();
  RenderFrame();
  EXPECT_EQ(scheduled, (std::vector<std::string>{"Base", "Overlay", "Base", "Overlay"}));
  // One log entry per frame: the failure neither stops the second frame nor is reported twice.
  EXPECT_EQ(m_Log->Count("InvalidOperationException: pass failed"), 2u);
  // The buffers in use when the pass threw must return to the pool too.
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
}

}  // namespace
}  // namespace render_test
