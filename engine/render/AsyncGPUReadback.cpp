/*
 * Reads a render texture back in two stages: the request converts the pixels into a private copy,
 * and CompleteAll later writes them to the caller's buffer and calls back. Failed requests go
 * through the same queue with hasError set, so their callbacks are just as late and keep their
 * place in the order. Each entry shares ownership of the destination storage, which keeps it alive
 * until the write.
 */
#include "engine/render/AsyncGPUReadback.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CpuDevice.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::uint8_t To8(float v) {
  // Written as a negated test so that NaN also gives 0. In between, values round to nearest: 0.5
  // is 127.5 and becomes 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

void AsyncGPUReadback::RequestIntoNativeArray(NativeByteArray& output, RenderTexture* source,
                                              int mipIndex, int x, int width, int y, int height,
                                              int z, int depth, TextureFormat format,
                                              Callback callback) {
  ReadbackQueue& queue = CpuDevice::Current().Readbacks();
  AsyncGPUReadbackRequest request;
  request.width = width;
  request.height = height;
  request.layerCount = depth;
  // The source test comes first because the later terms dereference it. Subtracting the size
  // instead of adding it to x or y avoids integer overflow: a 40 wide rectangle in a 100 wide
  // texture may start at 60 at most.
  const bool inside = source && mipIndex == 0 && z == 0 && depth == 1 && width > 0 && height > 0 &&
                      x >= 0 && y >= 0 && x <= source->Width() - width &&
                      y <= source->Height() - height && source->HasColor();
  const size_t bytes = inside ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0;
  std::vector<std::uint8_t> pixels;
  // The injected failure is tested first, so it is used up even by a request that would have
  // failed anyway.
  if (queue.TakeInjectedFailure() || !inside || format != TextureFormat::RGBA32 ||
      !output.IsCreated() || output.Length() < bytes) {
    request.hasError = true;
  } else {
    pixels.resize(bytes);
    size_t i = 0;
    for (int row = y; row < y + height; ++row)
      for (int col = x; col < x + width; ++col) {
        glm::vec4 c = source->GetColor(col, row);
        pixels[i++] = To8(c.r);
        pixels[i++] = To8(c.g);
        pixels[i++] = To8(c.b);
        pixels[i++] = To8(c.a);
      }
  }
  queue.Add(output.SharedStorage(), std::move(pixels), request, std::move(callback));
}

void ReadbackQueue::Add(std::shared_ptr<std::vector<std::uint8_t>> storage,
                        std::vector<std::uint8_t> pixels, AsyncGPUReadbackRequest request,
                        AsyncGPUReadback::Callback callback) {
  m_Pending.push_back({std::move(storage), std::move(pixels), request, std::move(callback)});
}

bool ReadbackQueue::TakeInjectedFailure() {
  if (m_FailNext <= 0) return false;
  --m_FailNext;
  return true;
}

void ReadbackQueue::CompleteAll() {
  // Callbacks may request again: those wait for the next frame.
  std::vector<Pending> due;
  // Taking the whole list first also keeps the loop valid, as a callback that calls Add would
  // otherwise grow the vector being walked.
  due.swap(m_Pending);
  for (Pending& p : due) {
    if (!p.request.hasError && p.storage)
      std::copy(p.pixels.begin(), p.pixels.end(), p.storage->begin());
    // The last holder of a disposed buffer frees it here, after the write.
    p.storage.reset();
    // Set for failed requests too, so a callback has to look at hasError.
    p.request.done = true;
    if (p.callback) p.callback(p.request);
  }
}

}  // namespace engine
