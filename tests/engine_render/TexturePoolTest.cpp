// The texture pool: reuse by description, ageing, refusal of zero sizes, named temporaries per
// camera and per stack, leak reports; and the command-buffer pool's count of buffers out.
#include <limits>

#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/RenderTexturePool.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// A released texture stays in the pool for reuse and is destroyed at the third EndFrame that finds
// it unused.
TEST(TexturePoolTest, ReusesByDescriptionAndDropsAfterThreeUnusedFrames) {
  RenderTexturePool pool;
  RenderTextureDescriptor desc(8, 4);
  RenderTexture* a = pool.GetTemporary(desc);
  pool.ReleaseTemporary(a);
  EXPECT_EQ(pool.GetTemporary(desc), a) << "same description, reused";
  RenderTextureDescriptor other = desc;
  // Depth bits are part of the description, so the free texture can't serve a request that differs
  // only there. The first one is also still taken at this point.
  other.depthBufferBits = 24;
  RenderTexture* b = pool.GetTemporary(other);
  EXPECT_NE(b, a);
  pool.ReleaseTemporary(a);
  pool.ReleaseTemporary(b);
  pool.ReleaseTemporary(b);  // a second release is ignored
  EXPECT_EQ(pool.Counters().created, 2);
  // Taking the first texture twice and the second once makes three acquisitions from two
  // creations. The three releases match them because the repeated release isn't counted.
  EXPECT_EQ(pool.Counters().acquired, 3);
  EXPECT_EQ(pool.Counters().released, 3);
  // The handle turns false when its object is destroyed, so it can be tested after the raw pointer
  // is no longer valid.
  Ref<RenderTexture> weak(a);
  pool.EndFrame();
  pool.EndFrame();
  // Live counts free textures too: both are back in the pool, yet still exist after two frames.
  EXPECT_EQ(pool.Counters().live, 2);
  pool.EndFrame();
  EXPECT_EQ(pool.Counters().live, 0);
  EXPECT_FALSE(weak) << "a dropped texture is destroyed";
}

TEST(TexturePoolTest, RefusesZeroAndNegativeSizes) {
  RenderTexturePool pool;
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_THROW(pool.GetTemporary(RenderTextureDescriptor(w, h)), ArgumentException);
  }
  // The size is checked before anything is made, so a refused request leaves the creation count at
  // zero.
  EXPECT_EQ(pool.Counters().created, 0);
}

// A named texture ends by explicit release, at EndCamera or at EndStack, depending on its scope.
// The counters keep explicit and automatic releases apart.
TEST(TexturePoolTest, NamedTemporariesEndWithTheirCameraOrStack) {
  RenderTexturePool pool;
  int cameraId = ShaderProperty::ToID("_PoolCameraTex");
  int stackId = ShaderProperty::ToID("_PoolStackTex");
  int releasedId = ShaderProperty::ToID("_PoolReleasedTex");
  pool.AcquireNamed(cameraId, RenderTextureDescriptor(4, 4), FilterMode::Point,
                    TemporaryScope::Camera);
  pool.AcquireNamed(stackId, RenderTextureDescriptor(4, 4), FilterMode::Point,
                    TemporaryScope::Stack);
  pool.AcquireNamed(releasedId, RenderTextureDescriptor(2, 2), FilterMode::Point,
                    TemporaryScope::Camera);
  // The first release frees the name and reports true; the second finds nothing under it and
  // reports false without throwing.
  EXPECT_TRUE(pool.ReleaseNamed(releasedId));
  EXPECT_FALSE(pool.ReleaseNamed(releasedId));
  pool.EndCamera();
  EXPECT_EQ(pool.FindNamed(cameraId), nullptr);
  EXPECT_NE(pool.FindNamed(stackId), nullptr) << "kept for the next camera of the stack";
  // Only the camera-scoped texture counts here, because the other one with that scope had already
  // been released by hand.
  EXPECT_EQ(pool.Counters().autoReleased, 1);
  pool.EndStack();
  EXPECT_EQ(pool.FindNamed(stackId), nullptr);
  EXPECT_EQ(pool.Counters().autoReleased, 2);
  EXPECT_EQ(pool.Counters().released, 1);
  EXPECT_EQ(pool.TakenCount(), 0);
}

TEST(TexturePoolTest, TexturesStillTakenAtDisposalAreReportedLeaks) {
  ScopedLogCapture log;
  RenderTexturePool pool;
  // This texture is deliberately kept out, while the 8x8 one goes straight back, so exactly one
  // leak must be reported.
  pool.GetTemporary(RenderTextureDescriptor(4, 4));
  pool.ReleaseTemporary(pool.GetTemporary(RenderTextureDescriptor(8, 8)));
  auto leaks = pool.ReportLeaks();
  ASSERT_EQ(leaks.size(), 1u);
  EXPECT_EQ(pool.Counters().leaked, 1);
  EXPECT_TRUE(log->Contains("leaked"));
}

class CommandBufferPoolTest : public RenderTest {};

TEST_F(CommandBufferPoolTest, CountsBuffersOutAndRejectsAMissingOne) {
  // The static pool functions work on the current device's buffers, so a pipeline has to exist
  // before Get is called.
  MakePipeline();
  CommandBuffer* a = CommandBufferPool::Get("a");
  CommandBuffer* b = CommandBufferPool::Get("b");
  ASSERT_NE(a, nullptr);
  // Recording a command gives the buffer some content, so the later Empty check has something to
  // be cleared.
  a->BeginSample("x");
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 2);
  CommandBufferPool::Release(a);
  CommandBufferPool::Release(b);
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
  CommandBuffer* again = CommandBufferPool::Get("again");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->Empty()) << "returned buffers come back cleared";
  CommandBufferPool::Release(again);
  EXPECT_THROW(CommandBufferPool::Release(nullptr), ArgumentNullException);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// Sides are rounded down but kept at 1 or more: 1081 halves to 540, and 1 * 0.5 gives 1 instead of
// 0. A scale above one enlarges, so 1920 * 1.5 gives 2880.
TEST(TexturePoolTest, ScaledSidesNeverReachZero) {
  struct Row {
    int side;
    int half;
    float scale;
    int scaled;
  } rows[] = {{1, 1, 0.5f, 1}, {2, 1, 0.25f, 1}, {1081, 540, 0.5f, 540}, {1920, 960, 1.5f, 2880}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.side);
    EXPECT_EQ(engine::HalfSide(r.side), r.half);
    EXPECT_EQ(engine::ScaledSide(r.side, r.scale), r.scaled);
  }
  // A render scale the game sets is not clamped: a NaN, negative or huge one still gives a side
  // the device can make.
  EXPECT_EQ(engine::ScaledSide(100, 0.0f), 1);
  // Converting a NaN or an out-of-range float to int is undefined in C++, so the limits must hold
  // before the conversion. Negative and NaN scales end at 1, infinity at the maximum.
  EXPECT_EQ(engine::ScaledSide(100, -2.0f), 1);
  EXPECT_EQ(engine::ScaledSide(100, std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(engine::ScaledSide(100, std::numeric_limits<float>::infinity()),
            engine::kMaxTextureSide);
  // A finite scale can overshoot as well: 10000 * 100 is a million, which is cut to the maximum
  // side.
  EXPECT_EQ(engine::ScaledSide(10000, 100.0f), engine::kMaxTextureSide);
}

}  // namespace
}  // namespace render_test
