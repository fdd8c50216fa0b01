// GPU read-back into native buffers: the rectangle's RGBA32 bytes, the refused requests, completion
// at the next frame's rendering, and a buffer disposed while the read-back is in flight.
#include "engine/render/AsyncGPUReadback.h"
#include "engine/render/CpuDevice.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Each texel of the 4x3 source encodes its own position: red holds x and green holds y, so the
// bytes that come back reveal which texel they came from.
class ReadbackTest : public RenderTest {
 protected:
  ReadbackTest() {
    MakePipeline();
    m_Texture = std::make_unique<RenderTexture>(RenderTextureDescriptor(4, 3), "Source");
    // Dividing by 255 makes the stored byte equal the coordinate, so x = 3 reads back as 3. Blue
    // 1.0 gives 255, and alpha 0.5 is 127.5 in byte terms, which the test expects as 128.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) m_Texture->SetColor(x, y, {x / 255.0f, y / 255.0f, 1.0f, 0.5f});
  }
  std::unique_ptr<RenderTexture> m_Texture;
};

TEST_F(ReadbackTest, RectangleIsReadAtTheNextFrameAndBadRequestsFail) {
  struct Row {
    const char* name;
    int x, y, w, h;
    // Buffer length in bytes, four per texel: the 2x2 rectangle needs 16 and the whole texture 48,
    // so 47 is one byte short.
    size_t buffer;
    TextureFormat format;
    bool error;
  } rows[] = {
      {"inner rectangle", 1, 1, 2, 2, 16, TextureFormat::RGBA32, false},
      {"whole texture", 0, 0, 4, 3, 48, TextureFormat::RGBA32, false},
      {"empty", 0, 0, 0, 2, 48, TextureFormat::RGBA32, true},
      {"past the right edge", 3, 0, 2, 1, 48, TextureFormat::RGBA32, true},
      {"negative corner", -1, 0, 2, 1, 48, TextureFormat::RGBA32, true},
      {"buffer too small", 0, 0, 4, 3, 47, TextureFormat::RGBA32, true},
      {"other format", 0, 0, 1, 1, 48, TextureFormat::ARGB32, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NativeByteArray buffer(row.buffer);
    int calls = 0;
    AsyncGPUReadbackRequest seen;
    // The rectangle goes in as x, width, y, height, not as x, y, width, height.
    AsyncGPUReadback::RequestIntoNativeArray(buffer, m_Texture.get(), 0, row.x, row.w, row.y, row.h,
                                             0, 1, row.format,
                                             [&](const AsyncGPUReadbackRequest& r) {
                                               ++calls;
                                               seen = r;
                                             });
    EXPECT_EQ(calls, 0) << "not before the next frame";
    RenderFrame();
    // A refused request also completes through the callback, once and at the same frame as a good
    // one, so a caller needs only one path for both outcomes.
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(seen.done);
    EXPECT_EQ(seen.hasError, row.error);
    if (row.error) {
      for (std::uint8_t b : buffer.AsSpan()) ASSERT_EQ(b, 0) << "nothing written";
      continue;
    }
    EXPECT_EQ(seen.width, row.w);
    EXPECT_EQ(seen.height, row.h);
    // Bottom row first, R G B A.
    const std::uint8_t* p = buffer.AsSpan().data();
    EXPECT_EQ(p[0], row.x);
    EXPECT_EQ(p[1], row.y);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 128);
    // Offset of the rectangle's last texel. For the inner rectangle it is (2 * 2 - 1) * 4 = 12,
    // where red must be 1 + 2 - 1 = 2 and green 2.
    const size_t last = (static_cast<size_t>(row.w) * row.h - 1) * 4;
    EXPECT_EQ(p[last], row.x + row.w - 1);
    EXPECT_EQ(p[last + 1], row.y + row.h - 1);
  }
}

TEST_F(ReadbackTest, BufferDisposedInFlightIsFreedOnCompletion) {
  NativeByteArray buffer(48);
  // The weak pointer watches the bytes without keeping them alive, so it shows when the last owner
  // lets go.
  std::weak_ptr<std::vector<std::uint8_t>> storage = buffer.SharedStorage();
  int calls = 0;
  AsyncGPUReadback::RequestIntoNativeArray(buffer, m_Texture.get(), 0, 0, 4, 0, 3, 0, 1,
                                           TextureFormat::RGBA32,
                                           [&](const AsyncGPUReadbackRequest&) { ++calls; });
  // Disposing ends the caller's use at once, while the pending request still holds the storage.
  // Freeing it here would leave the read-back writing into released memory.
  buffer.Dispose();
  EXPECT_FALSE(buffer.IsCreated());
  EXPECT_FALSE(storage.expired()) << "the read-back still writes into it";
  RenderFrame();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(storage.expired());
  // This makes an otherwise valid request fail, so the error comes from the device and not from
  // the argument checks.
  Device().Readbacks().FailNext(1);
  NativeByteArray other(48);
  bool error = false;
  AsyncGPUReadback::RequestIntoNativeArray(
      other, m_Texture.get(), 0, 0, 4, 0, 3, 0, 1, TextureFormat::RGBA32,
      [&](const AsyncGPUReadbackRequest& r) { error = r.hasError; });
  RenderFrame();
  EXPECT_TRUE(error) << "an injected failure";
}

}  // namespace
}  // namespace render_test
