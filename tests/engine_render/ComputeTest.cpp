// Compute on the CPU device (dispatches, atomics, what a dispatch is refused for), fences, mips,
// renderer draws, integer globals and the look rotation.
#include <glm/gtc/matrix_transform.hpp>

#include <atomic>

#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Drives compute kernels and draws through command buffers on the CPU device, then reads back the
// buffers and textures they wrote. The dispatch tests share one shader whose kernels find their
// resources by property id while they run, so each resource has to be bound to the kernel's index
// before the dispatch. Work is recorded first and happens when the device executes the buffer,
// which is also when a fence counts as passed. The last test needs no kernel: it checks an integer
// global and the rotation built from a forward vector.
int Id(const char* name) { return ShaderProperty::ToID(name); }

// "Count": every thread of a dispatch takes the minimum of its flat index and a value into word
// 0 and writes its index + 1 into its own word; "Paint": writes (x, y) into "Target".
std::shared_ptr<ComputeShader> TestCompute() {
  auto cs = std::make_shared<ComputeShader>("Test/Compute");
  // The order of the AddKernel calls fixes the indices that the tests pass as plain numbers:
  // "Count" is 0 and "Paint" is 1, so 2 is the first unknown index. The function is called per
  // group and loops over the group's threads itself, so its loop bounds must match the 4x2x1
  // declared here.
  cs->AddKernel(
      {"Count", {4, 2, 1}, {"Data"}, {}, [](const ComputeContext& ctx, const glm::uvec3& g) {
         ComputeBuffer* data = ctx.Buffer(Id("Data"));
         // A failed ASSERT only records a failure and returns; it does not throw. The refusal test
         // therefore needs an unbound buffer to be rejected before this function is entered.
         ASSERT_NE(data, nullptr);
         const unsigned groupsX = ctx.groupCount.x;
         for (unsigned ty = 0; ty < 2; ++ty)
           for (unsigned tx = 0; tx < 4; ++tx) {
             unsigned x = g.x * 4 + tx, y = g.y * 2 + ty;
             // Numbers the threads row by row across the whole dispatch. With 2 groups in x, group
             // (1, 2) and thread (3, 1) give x = 7, y = 5 and index 5 * 8 + 7 = 47.
             unsigned index = y * groupsX * 4 + x;
             data->InterlockedMin(0, 1000 - index);
             // Shifted by one because word 0 holds the minimum; the buffer needs one word more
             // than there are threads.
             data->SetWord(1 + index, index + 1);
           }
       }});
  // One thread per group makes the group index the pixel position. The division by 4 suits a 4x4
  // target: under a white tint, pixel (3, 1) becomes (0.75, 0.25, 0, 1).
  cs->AddKernel(
      {"Paint", {1, 1, 1}, {}, {"Target"}, [](const ComputeContext& ctx, const glm::uvec3& g) {
         RenderTexture* t = ctx.RWTexture(Id("Target"));
         ASSERT_NE(t, nullptr);
         const glm::vec4 tint = ctx.Vector(Id("Tint"));
         t->SetColor(static_cast<int>(g.x), static_cast<int>(g.y),
                     tint * glm::vec4(g.x / 4.0f, g.y / 4.0f, 0, 1));
       }});
  return cs;
}

class ComputeTest : public RenderTest {
 protected:
  ComputeTest() { MakePipeline(); }
  // Records into a fresh buffer and executes it in one call, so an exception from either step
  // reaches the EXPECT_THROW around it.
  void Run(const std::function<void(CommandBuffer&)>& record) {
    CommandBuffer cmd;
    record(cmd);
    Device().Execute(cmd);
  }
};

TEST_F(ComputeTest, DispatchRunsEveryThreadOnceWithAtomicsAcrossGroups) {
  auto cs = TestCompute();
  ComputeBuffer data(1 + 8 * 6, 4);
  // The largest unsigned value, so the first InterlockedMin replaces it. Starting from 0, the
  // minimum would stay 0 whatever the threads did.
  data.SetWord(0, 0xFFFFFFFFu);
  Run([&](CommandBuffer& cmd) {
    cmd.SetComputeBufferParam(*cs, cs->FindKernel("Count"), Id("Data"), data);
    cmd.DispatchCompute(*cs, cs->FindKernel("Count"), 2, 3, 1);
  });
  // 2x3 groups of 4x2 threads: indices 0..47, each written once; the minimum is 1000 - 47.
  EXPECT_EQ(data.Word(0), 953u);
  for (unsigned i = 0; i < 48; ++i) ASSERT_EQ(data.Word(1 + i), i + 1) << i;
  EXPECT_EQ(cs->FindKernel("Missing"), -1);
}

TEST_F(ComputeTest, RandomWriteTexturesAndValuesReachTheKernelAndMipsFollow) {
  auto cs = TestCompute();
  RenderTextureDescriptor desc(4, 4);
  desc.enableRandomWrite = true;
  // No mip command is recorded below, so levels 1 and 2 must be filled through autoGenerateMips.
  desc.useMipMap = desc.autoGenerateMips = true;
  RenderTexture target(desc, "Target");
  Run([&](CommandBuffer& cmd) {
    cmd.SetComputeVectorParam(*cs, Id("Tint"), {1, 1, 1, 1});
    cmd.SetComputeTextureParam(*cs, 1, Id("Target"), RenderTargetIdentifier(&target));
    cmd.DispatchCompute(*cs, 1, 4, 4, 1);
  });
  EXPECT_TRUE(NearColor(target.GetColor(3, 1), {0.75f, 0.25f, 0, 1}));
  // Mips down to 1x1, each the average of the level above.
  ASSERT_EQ(target.MipCount(), 3);
  // Texel (0, 0) of level 1 averages the columns 0 and 0.25, giving 0.125; the single texel of
  // level 2 averages 0, 0.25, 0.5 and 0.75, giving 0.375.
  EXPECT_TRUE(NearColor(target.GetMipColor(1, 0, 0), {0.125f, 0.125f, 0, 1}));
  EXPECT_TRUE(NearColor(target.GetMipColor(2, 0, 0), {0.375f, 0.375f, 0, 1}));
  EXPECT_TRUE(NearColor(target.SampleLevel({0.5f, 0.5f}, 2.0f), {0.375f, 0.375f, 0, 1}));
  EXPECT_TRUE(NearColor(target.SampleLevel({0.1f, 0.1f}, 0.0f), target.Sample({0.1f, 0.1f}), 0));
}

TEST_F(ComputeTest, DispatchesThatCannotRunAreRefused) {
  auto cs = TestCompute();
  RenderTexture plain(RenderTextureDescriptor(4, 4), "Plain");
  ComputeBuffer data(49, 4);
  struct Row {
    const char* name;
    std::function<void(CommandBuffer&)> record;
    bool argument;  // ArgumentException, else InvalidOperationException
  } rows[] = {
      {"unknown kernel index", [&](CommandBuffer& c) { c.DispatchCompute(*cs, 2, 1, 1, 1); }, true},
      {"kernel index -1", [&](CommandBuffer& c) { c.DispatchCompute(*cs, -1, 1, 1, 1); }, true},
      {"binding to an unknown kernel",
       [&](CommandBuffer& c) { c.SetComputeBufferParam(*cs, 5, Id("Data"), data); }, true},
      {"no buffer bound", [&](CommandBuffer& c) { c.DispatchCompute(*cs, 0, 1, 1, 1); }, false},
      {"texture without random-write",
       [&](CommandBuffer& c) {
         c.SetComputeTextureParam(*cs, 1, Id("Target"), RenderTargetIdentifier(&plain));
         c.DispatchCompute(*cs, 1, 1, 1, 1);
       },
       false},
      {"a released buffer",
       [&](CommandBuffer& c) {
         auto gone = std::make_unique<ComputeBuffer>(4, 4);
         c.SetComputeBufferParam(*cs, 0, Id("Data"), *gone);
         // The binding is recorded while the buffer is live, but the release comes before Run
         // executes the dispatch.
         gone->Release();
         c.DispatchCompute(*cs, 0, 1, 1, 1);
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.argument)
      EXPECT_THROW(Run(row.record), ArgumentException);
    else
      EXPECT_THROW(Run(row.record), InvalidOperationException);
  }
  // Switched off only after the table: with compute unsupported, the rows that expect
  // InvalidOperationException could pass for the wrong reason. The dispatch below has a live
  // buffer bound, which leaves the capability as the cause.
  Device().Capabilities().supportsComputeShaders = false;
  EXPECT_THROW(Run([&](CommandBuffer& c) {
                 c.SetComputeBufferParam(*cs, 0, Id("Data"), data);
                 c.DispatchCompute(*cs, 0, 1, 1, 1);
               }),
               InvalidOperationException);
  EXPECT_THROW(ComputeBuffer(0, 4), ArgumentException);
  // A stride of 6 bytes is not a whole number of 4-byte words.
  EXPECT_THROW(ComputeBuffer(4, 6), ArgumentException);
}

TEST_F(ComputeTest, BuffersCountWhatIsLiveAndFencesMustBePassedBeforeAWait) {
  // The counters are static and may already have moved, so the checks compare against these
  // starting values.
  const int live = ComputeBuffer::LiveCount(), created = ComputeBuffer::CreatedCount();
  {
    ComputeBuffer a(4, 4);
    ComputeBuffer b(2, 8);
    EXPECT_EQ(b.WordCount(), 4u);
    // Release takes the buffer off the live count at once. The destructor must not subtract it
    // again, or the count after the scope would end one below its start.
    a.Release();
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(ComputeBuffer::LiveCount(), live + 1);
  }
  EXPECT_EQ(ComputeBuffer::LiveCount(), live);
  EXPECT_EQ(ComputeBuffer::CreatedCount(), created + 2);

  CommandBuffer early;
  GraphicsFence fence = early.CreateGraphicsFence(GraphicsFenceType::AsyncQueueSynchronisation,
                                                  SynchronisationStageFlags::ComputeProcessing);
  CommandBuffer wait;
  wait.WaitOnAsyncGraphicsFence(fence);
  // The same wait buffer is executed twice: it fails until the buffer that creates the fence has
  // run, then succeeds.
  EXPECT_THROW(Device().Execute(wait), InvalidOperationException);  // not passed yet
  Device().Execute(early);
  EXPECT_NO_THROW(Device().Execute(wait));
  CommandBuffer never;
  never.WaitOnAsyncGraphicsFence(GraphicsFence{});
  EXPECT_THROW(Device().Execute(never), InvalidOperationException);
}

TEST_F(ComputeTest, DrawRendererDrawsTheMeshWithThePassAndSkipsADestroyedRenderer) {
  Camera* cam = MakeCamera("Cam", {0, 0, -5});
  MeshRenderer* r = MakeObject("Quad", MeshPrimitives::FullscreenQuad(),
                               FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0});
  // Differs from the renderer's own red material, so a green pixel shows that the material
  // argument was used.
  auto green = FlatMaterial("Green", {0, 1, 0, 1});
  RenderTextureDescriptor desc(8, 8, RenderTextureFormat::ARGB32, 24);
  RenderTexture target(desc, "Target");
  CommandBuffer cmd;
  cmd.SetRenderTarget(RenderTargetIdentifier(&target));
  cmd.ClearRenderTarget(true, true, {0, 0, 0, 1});
  cmd.SetViewProjectionMatrices(cam->WorldToCameraMatrix(), cam->ProjectionMatrix());
  cmd.DrawRenderer(*r, *green, 0, 0);
  Device().Execute(cmd);
  EXPECT_TRUE(NearColor(target.GetColor(4, 4), {0, 1, 0, 1}));
  // The same buffer once the renderer is gone: nothing is drawn.
  Object::DestroyImmediate(&r->GetGameObject());
  // The buffer starts with a clear, so black here means the draw was skipped and is not left over
  // from the first run.
  Device().Execute(cmd);
  EXPECT_TRUE(NearColor(target.GetColor(4, 4), {0, 0, 0, 1}));
}

TEST_F(ComputeTest, IntegerGlobalsAndTheLookRotation) {
  CommandBuffer cmd;
  cmd.SetGlobalInteger("_MainLightLayerMask", -7);
  Device().Execute(cmd);
  EXPECT_EQ(Shader::GetGlobalInteger("_MainLightLayerMask"), -7);
  struct Row {
    glm::vec3 forward;
  } rows[] = {{{0, 0, 1}}, {{1, 0, 0}}, {{0.3f, -0.5f, 0.8f}}, {{0, 1, 0}}, {{0, -2, 0}}};
  for (const Row& row : rows) {
    glm::quat q = RenderMath::LookRotation(row.forward);
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    glm::vec3 want = glm::normalize(row.forward);
    EXPECT_NEAR(glm::length(f - want), 0.0f, 1e-5f);
    // For a forward that is nearly vertical, the up axis comes out nearly horizontal and its sign
    // says nothing about roll, so those rows check the forward axis alone.
    if (std::abs(want.y) < 0.99f) {
      EXPECT_GE((q * glm::vec3(0, 1, 0)).y, 0.0f);
    }
  }
  // A zero vector has no direction and gives the identity; glm's constructor takes w first.
  EXPECT_EQ(RenderMath::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
  // Left-handed: looking along +x, the right axis is -z.
  glm::vec3 right = RenderMath::LookRotation({1, 0, 0}) * glm::vec3(1, 0, 0);
  EXPECT_NEAR(right.z, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace render_test
