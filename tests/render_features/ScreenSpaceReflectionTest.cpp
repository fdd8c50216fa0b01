// The screen-space planar reflection: scheduling (the request, the checks that keep it waiting,
// the shared buffer's life), the pass's sizes and kernel parameters, the dispatch order with its
// fence, and a mirrored object in the reflection texture.
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/screen_space_reflection/ReflectionsRenderPass.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;
using Sspr = ScreenSpacePlanarReflectionsFeature;

// Runs the planar reflection feature inside a small test pipeline and checks what the frames leave
// behind: the pass's fields, the compute shader's values, the recorded commands and, in one test,
// pixels. The fixture's Make builds the pipeline with the feature first and a hook behind it, and
// must succeed before the accessors are used. A test then adds a camera, sets enabled as the
// request and renders. A served request is cleared, so a test that wants the reflection in several
// frames sets it before each. The feature's instance pointer is static and is followed through
// creation, disposal and destruction.
Json SsprEntry(bool withShaders = true) {
  Json settings = Json::object();
  if (withShaders)
    settings = {{"reflectionCS", "Sample/ScreenSpacePlanarReflection"},
                {"reflectionShader", "Sample/SSPRSurface"}};
  return Json{{"type", "ScreenSpacePlanarReflectionsFeature"},
              {"fields", {{"settings", settings}}}};
}

class SsprTest : public FeatureTest {
 protected:
  // Asserts what the helpers below read through: the feature and its pass. Call it through
  // ASSERT_NO_FATAL_FAILURE.
  void Make(const std::string& renderer = "MinimalRenderer", bool withShaders = true) {
    // The hook stands second in the feature list, so it copies the flag after the feature has had
    // its turn for the same camera.
    HookFeature::Hooks()["after"] = [this](ScriptableRenderer&, RenderingData& d) {
      m_CopyPassFlag = d.copyPassFlag;
    };
    MakePipeline(Json::array({SsprEntry(withShaders), Hook("after")}), renderer);
    ASSERT_NE(Feature<Sspr>(0), nullptr);
    ASSERT_NE(Feature<Sspr>(0)->reflectionsPass(), nullptr);
  }
  Sspr& TheFeature() { return *Feature<Sspr>(0); }
  Sspr::ReflectionsRenderPass& ThePass() { return *TheFeature().reflectionsPass(); }
  Camera* PostCamera(const std::string& name, glm::vec3 pos = {0, 1, -5}) {
    Camera* c = MakeCamera(name, pos);
    c->SetRenderPostProcessing(true);
    return c;
  }
  // A kernel parameter; without a compute shader, a failure of the test and an empty value.
  const ComputeValue& Value(const char* name) {
    // Static, because the function returns a reference: a local value would be gone when the
    // caller reads it.
    static const ComputeValue kNone;
    const auto& cs = TheFeature().settings.reflectionCS;
    if (!cs) {
      ADD_FAILURE() << "no compute shader holds " << name;
      return kNone;
    }
    return cs->Values().at(ShaderProperty::ToID(name));
  }

  int m_CopyPassFlag = -1;
};

// The kernel array is ordered clear, main, reflection, and the shader found by name holds them in
// that order, hence 0, 1, 2. Resetting the pipeline destroys the feature, which must empty the
// static pointer or later code would reach a dead object.
TEST_F(SsprTest, CreationPublishesTheInstanceAndTheEventIs450) {
  ASSERT_NO_FATAL_FAILURE(Make());
  EXPECT_EQ(Sspr::instance, &TheFeature());
  EXPECT_EQ(ToInt(ThePass().renderPassEvent()), 450);
  EXPECT_EQ(ThePass().Kernels(), (std::array<int, 3>{0, 1, 2}));
  m_Pipeline.reset();
  EXPECT_EQ(Sspr::instance, nullptr);
}

TEST_F(SsprTest, AnyDisposalClearsTheInstanceADestructionOnlyItsOwn) {
  ASSERT_NO_FATAL_FAILURE(Make());
  Sspr& first = TheFeature();
  auto second = std::make_unique<Sspr>();
  auto third = std::make_unique<Sspr>();
  // The last creation wins, so creating third before second leaves second published. Third's
  // destruction is then the case where the pointer belongs to another feature.
  third->Create();
  second->Create();
  ASSERT_EQ(Sspr::instance, second.get());
  // Destroyed without disposal, a feature takes only its own instance along.
  third.reset();
  EXPECT_EQ(Sspr::instance, second.get());
  // Disposal clears it whichever feature is disposed.
  first.Dispose();
  EXPECT_EQ(Sspr::instance, nullptr);
  // Published again, since the disposal emptied the pointer; this time the owner itself is
  // destroyed without a disposal.
  second->Create();
  second.reset();
  EXPECT_EQ(Sspr::instance, nullptr);
}

TEST_F(SsprTest, FullHdFiguresAndTheBufferKeptForTheSameHalfSize) {
  // A camera target of the display's full size (no render scale from the target resolution).
  RenderPipelineEx::SetUseCustomRenderScale(true);
  RenderPipelineEx::SetCustomRenderScale(1.0f);
  // The custom scale switch is static and would carry over into later tests. The destructor turns
  // it off even when an ASSERT leaves the function early.
  struct Restore {
    ~Restore() { RenderPipelineEx::SetUseCustomRenderScale(false); }
  } restore;
  ASSERT_NO_FATAL_FAILURE(Make());
  Display::Main().SetSize(1920, 1080);
  PostCamera("Base");
  TheFeature().enabled = true;
  // Counted before the first frame, so the last check covers both frames: one creation in total.
  const int created = ComputeBuffer::CreatedCount();
  RenderFrame();
  EXPECT_FALSE(TheFeature().enabled);
  // Bits 1 and 4 must be set; the mask keeps other bits out of the check. The pass's input below
  // is the same pair, 1 + 4 = 5.
  EXPECT_EQ(m_CopyPassFlag & 5, 5);
  EXPECT_EQ(ThePass().Size(), glm::ivec2(960, 540));
  // In steps of 32 pixels, 960 / 32 = 30 exactly and 540 / 32 = 16.875, rounded up to 17. Rounding
  // down would leave the last 28 rows without a group.
  EXPECT_EQ(ThePass().ThreadSize(), glm::ivec2(30, 17));
  EXPECT_EQ(static_cast<int>(ThePass().input()), 5);  // depth and colour
  EXPECT_EQ(ThePass().Descriptor().width, 960);
  EXPECT_TRUE(ThePass().Descriptor().enableRandomWrite);
  ASSERT_TRUE(TheFeature().metalBuffer());
  // One 4-byte element for each pixel of the half-size texture, 518400 in all.
  EXPECT_EQ(TheFeature().metalBuffer()->count(), 960 * 540);
  EXPECT_EQ(TheFeature().metalBuffer()->stride(), 4);
  EXPECT_EQ(Value("ResultSize").ints, (std::vector<int>{960, 540}));
  // Row 1 holds reciprocals: of the half size in x and y, of the full size in z and w.
  const glm::vec4 row1 = Value("ReflectionData").vectors.at(1);
  EXPECT_FLOAT_EQ(row1.x, 1.0f / 960);
  EXPECT_FLOAT_EQ(row1.y, 1.0f / 540);
  EXPECT_FLOAT_EQ(row1.z, 1.0f / 1920);
  EXPECT_FLOAT_EQ(row1.w, 1.0f / 1080);
  auto dispatches = Record("Base").Find("DispatchCompute");
  ASSERT_EQ(dispatches.size(), 3u);
  for (auto* d : dispatches) EXPECT_EQ(d->detail, "30x17x1");

  // Odd sizes are halved with truncation: 1921 / 2 = 960 and 1081 / 2 = 540. The half size is
  // unchanged, so the buffer must be kept.
  Display::Main().SetSize(1921, 1081);
  TheFeature().enabled = true;
  ComputeBuffer* buffer = TheFeature().metalBuffer();
  RenderFrame();
  EXPECT_EQ(ThePass().Size(), glm::ivec2(960, 540));
  EXPECT_EQ(TheFeature().metalBuffer(), buffer);
  // Equal pointers alone do not prove this, as a new buffer could be allocated at a freed address;
  // the creation count rules that out.
  EXPECT_EQ(ComputeBuffer::CreatedCount(), created + 1);
}

TEST_F(SsprTest, KernelsRunInOrderWithTheFenceBetweenMainAndReflection) {
  ASSERT_NO_FATAL_FAILURE(Make());
  PostCamera("Base");
  TheFeature().enabled = true;
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  // Reduces the relevant commands to short texts in recorded order, so that one comparison checks
  // parameters, dispatches, fence and publication together.
  std::vector<std::string> seen;
  for (auto& c : rec.commands) {
    if (c.kind == "SetComputeParam") seen.push_back(c.name);
    if (c.kind == "DispatchCompute") seen.push_back("dispatch " + c.name);
    if (c.kind == "CreateGraphicsFence") seen.push_back("fence");
    if (c.kind == "WaitOnGraphicsFence") seen.push_back("wait");
    if (c.kind == "SetGlobalTexture" && c.name == "_ScreenSpacePlanarReflectionTexture")
      seen.push_back("global " + c.detail);
  }
  // Result is set for each of the three kernels, ResultSize for the first two. The wait stands
  // before the reflection kernel's dispatch, which could otherwise read results still being
  // written. The global comes last, so passes that follow find a finished texture.
  EXPECT_EQ(seen, (std::vector<std::string>{"Result", "ResultSize", "dispatch CSClear", "Result",
                                            "ResultSize", "InverseViewProjection", "ViewProjection",
                                            "ReflectionData", "dispatch CSMain", "fence", "wait",
                                            "Result", "ReflectionTex", "dispatch CSReflectionPass",
                                            "global _ScreenSpacePlanarReflectionTexture"}));
  // Released at the camera's clean-up.
  int release = rec.IndexOf("ReleaseTemporaryRT", "_ScreenSpacePlanarReflectionTexture");
  EXPECT_GT(release, rec.IndexOf("DispatchCompute", "CSReflectionPass"));
}

TEST_F(SsprTest, ViewProjectionIsTheFlippedGpuProjectionTimesTheView) {
  ASSERT_NO_FATAL_FAILURE(Make());
  Camera* cam = PostCamera("Base", {1, 2, -5});
  // Turned about two axes, so that a view matrix left out or multiplied in the wrong order shows
  // in the result.
  cam->GetTransform().SetRotation(Transform::Euler({20, 10, 0}));
  // Makes GpuProjection change the matrix, which the ASSERT_NE below confirms. With equal matrices
  // the test could not tell a flipped projection from a plain one.
  Device().Capabilities().uvStartsAtTop = true;
  TheFeature().enabled = true;
  RenderFrame();
  glm::mat4 p = cam->ProjectionMatrix();
  glm::mat4 flipped = RenderMath::GpuProjection(p, true, Device().Capabilities());
  ASSERT_NE(flipped, p);
  glm::mat4 vp = Value("ViewProjection").matrix;
  glm::mat4 want = flipped * cam->WorldToCameraMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(vp[c][r], want[c][r], 1e-5f);
  // Checks the inverse through its product, without computing one here. The tolerance is ten times
  // wider because inversion and multiplication both add rounding errors.
  glm::mat4 identity = Value("InverseViewProjection").matrix * vp;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(identity[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
  // Row 2: the camera's forward z and the stretch values.
  glm::vec4 row2 = Value("ReflectionData").vectors.at(2);
  // For angles of 20 and 10 degrees this is cos 20 · cos 10, about 0.925, so a constant 1 would
  // fail.
  EXPECT_NEAR(row2.x, cam->GetTransform().Forward().z, 1e-6f);
  EXPECT_EQ(row2.y, 0.95f);
  EXPECT_EQ(row2.z, 1.0f);
}

TEST_F(SsprTest, PlaneRowFromRotationAndLocation) {
  struct Row {
    const char* name;
    glm::quat rotation;  // (w, x, y, z)
    glm::vec3 location;
    // The plane as (n, -n·location). First row: a zero rotation counts as up, so n = (0, 1, 0) and
    // the distance is -2. Second: up turned about z is (-1, 0, 0), and -(-1·3) = 3. Third: the
    // quaternion has length 0.707, so rotating (0, 1, 0) leaves 1 - 2·0.5 = 0 in y; that zero
    // normal is passed on and not replaced by up.
    glm::vec4 row0;
  } rows[] = {
      {"all-zero rotation", glm::quat(0, 0, 0, 0), {0, 2, 0}, {0, 1, 0, -2}},
      {"90 degrees about z", Transform::Euler({0, 0, 90}), {3, 0, 0}, {-1, 0, 0, 3}},
      {"turns up into (almost) nothing",
       glm::quat(0, std::sqrt(0.5f), 0, 0),
       {0, 2, 0},
       {0, 0, 0, 0}},
  };
  ASSERT_NO_FATAL_FAILURE(Make());
  PostCamera("Base");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Written to the live settings without a new pipeline, so the plane has to be computed from
    // them anew for each frame.
    TheFeature().settings.PlaneRotation = row.rotation;
    TheFeature().settings.PlaneLocation = row.location;
    TheFeature().enabled = true;
    RenderFrame();
    glm::vec4 got = Value("ReflectionData").vectors.at(0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], row.row0[i], 1e-5f) << i;
  }
}

TEST_F(SsprTest, RequestsWaitForACapableCameraAndAFrameWithoutOneReleasesTheBuffer) {
  // Each row breaks one condition and leaves the other two fulfilled, so a wait can be traced to
  // its cause.
  struct Row {
    const char* name;
    bool post;
    bool compute;
    const char* api;
  } rows[] = {{"post-processing off", false, true, "Vulkan"},
              {"no compute shaders", true, false, "Vulkan"},
              {"OpenGL ES 3", true, true, "OpenGLES3"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(Make());
    Camera* cam = PostCamera("Base");
    cam->SetRenderPostProcessing(row.post);
    Device().Capabilities().supportsComputeShaders = row.compute;
    Device().Capabilities().graphicsApi = row.api;
    TheFeature().enabled = true;
    RenderFrame();
    // A second frame shows that the request is not dropped after one refusal.
    RenderFrame();
    EXPECT_TRUE(TheFeature().enabled);
    EXPECT_EQ(Scope("Base", "ReflectionsFeature_Render"), -1);
    EXPECT_FALSE(TheFeature().metalBuffer());
    // Removes this row's camera, or the next row would have two cameras named Base.
    Object::DestroyImmediate(&cam->GetGameObject());
  }

  // One request, two capable base cameras: the first runs it, the second sees none and releases
  // the buffer; a frame without a request leaves no buffer either.
  ASSERT_NO_FATAL_FAILURE(Make());
  Camera* first = PostCamera("First");
  Camera* second = PostCamera("Second");
  // Cameras render in order of depth, so First comes before Second and takes the request.
  second->SetDepth(1);
  const int live = ComputeBuffer::LiveCount();
  TheFeature().enabled = true;
  RenderFrame();
  EXPECT_GE(Scope("First", "ReflectionsFeature_Render"), 0);
  EXPECT_EQ(Scope("Second", "ReflectionsFeature_Render"), -1);
  EXPECT_FALSE(TheFeature().metalBuffer());
  EXPECT_EQ(ComputeBuffer::LiveCount(), live);
  // With Second gone no camera follows the served one, so the buffer outlives its frame. The next
  // frame, without a request, releases it.
  Object::DestroyImmediate(&second->GetGameObject());
  TheFeature().enabled = true;
  RenderFrame();
  EXPECT_TRUE(TheFeature().metalBuffer());
  RenderFrame();
  EXPECT_FALSE(TheFeature().metalBuffer());
  (void)first;
}

// The scheduling side works as usual: the pass has its scope, and the buffer and copy flags are
// there. The missing shaders take effect inside the pass, which records no dispatch and publishes
// no texture.
TEST_F(SsprTest, WithoutItsShadersThePassIsQueuedButDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(Make("MinimalRenderer", false));
  PostCamera("Base");
  TheFeature().enabled = true;
  RenderFrame();
  EXPECT_GE(Scope("Base", "ReflectionsFeature_Render"), 0);
  EXPECT_TRUE(TheFeature().metalBuffer());
  EXPECT_EQ(m_CopyPassFlag & 5, 5);
  EXPECT_TRUE(Record("Base").Find("DispatchCompute").empty());
  EXPECT_TRUE(
      Record("Base").Find("SetGlobalTexture", "_ScreenSpacePlanarReflectionTexture").empty());
}

TEST_F(SsprTest, AComputeShaderAssignedLaterBringsItsOwnKernelIndices) {
  // Kernels in another order than the stand-in's: indices found at construction would be wrong.
  auto reordered = std::make_shared<ComputeShader>("Test/ReorderedSSPR");
  auto stand_in = ComputeShader::Find("Sample/ScreenSpacePlanarReflection");
  ASSERT_TRUE(stand_in);
  // Added in this order, the indices are CSReflectionPass 0, CSClear 1 and CSMain 2.
  for (const char* name : {"CSReflectionPass", "CSClear", "CSMain"})
    reordered->AddKernel(stand_in->Kernel(stand_in->FindKernel(name)));
  ASSERT_NO_FATAL_FAILURE(Make("MinimalRenderer", false));
  PostCamera("Base");
  // Assigned when the feature and its pass already exist, so both the kernel indices and the
  // material have to follow the settings after construction.
  TheFeature().settings.reflectionCS = reordered;
  TheFeature().settings.reflectionShader = Shader::Find("Sample/SSPRSurface");
  TheFeature().enabled = true;
  RenderFrame();
  std::vector<std::string> kernels;
  for (auto* d : Record("Base").Find("DispatchCompute")) kernels.push_back(d->name);
  EXPECT_EQ(kernels, (std::vector<std::string>{"CSClear", "CSMain", "CSReflectionPass"}));
  // Still listed as clear, main, reflection, now at 1, 2 and 0. Dispatching 0, 1, 2 would run the
  // reflection kernel first.
  EXPECT_EQ(ThePass().Kernels(), (std::array<int, 3>{1, 2, 0}));
  ASSERT_TRUE(ThePass().ReflectionMaterial());
  ASSERT_NE(ThePass().ReflectionMaterial()->GetShader(), nullptr);
  EXPECT_EQ(ThePass().ReflectionMaterial()->GetShader()->Name(), "Sample/SSPRSurface");
}

TEST_F(SsprTest, AShaderWithoutAKernelFailsTheCameraAndReturnsItsBuffer) {
  auto partial = std::make_shared<ComputeShader>("Test/PartialSSPR");
  auto stand_in = ComputeShader::Find("Sample/ScreenSpacePlanarReflection");
  ASSERT_TRUE(stand_in);
  // CSClear alone gets a valid index, 0, so the clear is dispatched before the failure at CSMain;
  // that is the single dispatch counted below.
  partial->AddKernel(stand_in->Kernel(stand_in->FindKernel("CSClear")));
  ASSERT_NO_FATAL_FAILURE(Make("MinimalRenderer", false));
  PostCamera("Base");
  TheFeature().settings.reflectionCS = partial;
  TheFeature().settings.reflectionShader = Shader::Find("Sample/SSPRSurface");
  TheFeature().enabled = true;
  RenderFrame();
  EXPECT_EQ(ThePass().Kernels(), (std::array<int, 3>{0, -1, -1}));
  // CSMain is index -1: the device refuses the dispatch, the camera's image is lost, the
  // exception logged, the pooled buffers back and nothing published.
  EXPECT_EQ(Record("Base").Find("DispatchCompute").size(), 1u);
  EXPECT_FALSE(m_Log->Messages(LogLevel::Error).empty());
  // The exception leaves the pass in the middle of its work; a command buffer not handed back
  // would be missing from the pool after each failing frame.
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
  EXPECT_TRUE(
      Record("Base").Find("SetGlobalTexture", "_ScreenSpacePlanarReflectionTexture").empty());
}

TEST_F(SsprTest, AnObjectAboveThePlaneIsMirroredBelowItInTheTexture) {
  // Camera at height 1 looking along +z; a red quad 0.5-1.5 above the floor at z = 0. On the
  // 16x12 half-size texture the quad covers rows 5-6, its mirror image rows 1-2, columns 7-8.
  ASSERT_NO_FATAL_FAILURE(Make("ForwardRenderer"));
  std::vector<glm::vec4> texture;
  // The capture must run after the reflection is published and before the clean-up releases the
  // temporary texture. The hook behind the feature enqueues it, so it is queued after the
  // reflection pass.
  LambdaPass capture("Capture", RenderPassEvent::BeforeRenderingTransparents,
                     [&](ScriptableRenderContext& ctx, RenderingData&) {
                       // The cast yields null for a global that is no render texture. The vector
                       // then stays empty and the size check after the frames fails.
                       auto* t = dynamic_cast<RenderTexture*>(ctx.Device().Globals().GetTexture(
                           ShaderProperty::ToID("_ScreenSpacePlanarReflectionTexture")));
                       texture.clear();
                       if (t)
                         for (int y = 0; y < t->Height(); ++y)
                           for (int x = 0; x < t->Width(); ++x)
                             texture.push_back(t->GetColor(x, y));
                     });
  // Replaces the hook that Make installed under the same name. Capturing by reference works
  // because the frames are rendered inside this test.
  HookFeature::Hooks()["after"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&capture);
  };
  PostCamera("Base", {0, 1, -5});
  MakeObject("Floor", MeshPrimitives::Plane(20.0f, 4), FlatMaterial("Grey", {0.4f, 0.4f, 0.4f, 1}),
             {0, 0, 0});
  // The quad spans -1 to 1, so scale 0.5 at height 1 gives 0.5 to 1.5. Mirrored about the floor
  // that is -0.5 to -1.5, or 1.5 to 2.5 below the camera, hence the lower rows.
  MakeObject("Red", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 1, 0},
             glm::vec3(0.5f));
  // The depth copy follows the pass's declared inputs from the second frame on.
  for (int frame = 0; frame < 2; ++frame) {
    TheFeature().enabled = true;
    RenderFrame();
  }
  ASSERT_EQ(texture.size(), 16u * 12u);
  // Pixels were stored row by row from the bottom: (8, 1) is element 1·16 + 8 = 24.
  auto at = [&](int x, int y) { return texture[static_cast<size_t>(y) * 16 + x]; };
  EXPECT_TRUE(NearColor(at(8, 1), {1, 0, 0, 1}));
  EXPECT_TRUE(NearColor(at(7, 2), {1, 0, 0, 1}));
  EXPECT_EQ(at(8, 9).a, 0.0f);  // above the horizon: nothing lands there
  EXPECT_EQ(at(2, 2).a, 0.0f);  // floor beside the object: nothing is mirrored there
  EXPECT_EQ(at(8, 5).a, 0.0f);  // the object itself is not its own reflection
}

}  // namespace
}  // namespace render_test
