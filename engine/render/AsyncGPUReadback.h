// Asynchronous read-back of a render texture's pixels into a native byte buffer, as RGBA32 (four
// 8-bit channels R, G, B, A; rows packed back to back, the bottom row first). The pixels are taken
// when the request is made (where the copy would be queued on a GPU); the buffer is written and
// the callback called on the main thread when the next frame starts rendering
// (RenderPipeline::Render). A request fails (hasError, nothing written) when the texture is
// missing, the rectangle is empty or leaves the texture, the format is not RGBA32, the buffer is
// smaller than width x height x 4, or a failure was injected for tests. Requests still pending when
// the device goes away are dropped without a callback.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/NativeArray.h"

namespace engine {

class RenderTexture;

enum class TextureFormat : std::int32_t { RGBA32 = 4, ARGB32 = 5 };

struct AsyncGPUReadbackRequest {
  bool hasError = false;
  bool done = false;
  int width = 0;
  int height = 0;
  int layerCount = 1;
};

class AsyncGPUReadback {
 public:
  using Callback = std::function<void(const AsyncGPUReadbackRequest&)>;

  static void RequestIntoNativeArray(NativeByteArray& output, RenderTexture* source, int mipIndex,
                                     int x, int width, int y, int height, int z, int depth,
                                     TextureFormat format, Callback callback);
};

// The device's pending read-backs.
class ReadbackQueue {
 public:
  void Add(std::shared_ptr<std::vector<std::uint8_t>> storage, std::vector<std::uint8_t> pixels,
           AsyncGPUReadbackRequest request, AsyncGPUReadback::Callback callback);
  // Writes and calls back every request made before this call, in request order.
  void CompleteAll();
  size_t PendingCount() const { return m_Pending.size(); }
  // The next `count` requests fail (tests).
  void FailNext(int count) { m_FailNext = count; }
  bool TakeInjectedFailure();

 private:
  struct Pending {
    std::shared_ptr<std::vector<std::uint8_t>> storage;
    std::vector<std::uint8_t> pixels;
    AsyncGPUReadbackRequest request;
    AsyncGPUReadback::Callback callback;
  };
  std::vector<Pending> m_Pending;
  int m_FailNext = 0;
};

}  // namespace engine
