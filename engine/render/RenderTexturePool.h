// Pooled temporary render textures. Textures are reused by description and dropped after three
// frames unused. Named temporaries (taken by command buffers under a property id) live until they
// are released or the end of the camera's rendering, where the pool releases them and counts them
// as auto-released; those taken for the whole camera stack live until the stack ends. A texture
// still taken when the renderer is disposed is a reported leak. Zero sizes are refused.
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Texture.h"

namespace engine {

struct PoolCounters {
  int created = 0;       // textures made
  int acquired = 0;      // temporaries handed out (new or reused)
  int released = 0;      // returned by their users
  int live = 0;          // textures the pool holds, taken or free
  int autoReleased = 0;  // named temporaries released by the pool at the end of a camera or stack
  int leaked = 0;        // taken at renderer disposal
};

class RenderTexturePool {
 public:
  RenderTexturePool() = default;
  ~RenderTexturePool();
  RenderTexturePool(const RenderTexturePool&) = delete;
  RenderTexturePool& operator=(const RenderTexturePool&) = delete;

  // A texture of exactly that description (ArgumentException for a zero or negative side).
  RenderTexture* GetTemporary(const RenderTextureDescriptor& desc,
                              FilterMode filter = FilterMode::Bilinear);
  // Unknown or already free textures are ignored.
  void ReleaseTemporary(RenderTexture* texture);

  RenderTexture* AcquireNamed(int nameId, const RenderTextureDescriptor& desc, FilterMode filter,
                              TemporaryScope scope);
  // False when nothing is held under the id.
  bool ReleaseNamed(int nameId);
  RenderTexture* FindNamed(int nameId) const;

  void EndCamera();
  void EndStack();
  // Ages free textures; those unused for three frames are destroyed.
  void EndFrame();
  // Counts (and returns the names of) textures still taken; called at renderer disposal.
  std::vector<std::string> ReportLeaks();

  const PoolCounters& Counters() const { return m_Counters; }
  int TakenCount() const;

 private:
  struct Entry {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
    int unusedFrames = 0;
  };
  struct Named {
    RenderTexture* texture;
    TemporaryScope scope;
  };
  Entry* FindEntry(const RenderTexture* t);

  std::vector<Entry> m_Entries;
  std::unordered_map<int, Named> m_Named;
  PoolCounters m_Counters;
  int m_Serial = 0;
};

}  // namespace engine
