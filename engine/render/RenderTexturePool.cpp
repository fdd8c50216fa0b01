/*
 * Hands out temporary render textures from a list of entries, each owning its texture and a flag
 * that says whether it is taken, and maps property ids to the textures held under a name. The
 * named calls are built on the unnamed ones, so a named texture is also an entry in use. EndCamera
 * and EndStack give named textures back, and EndFrame then ages what is free, so a texture
 * returned at the end of a stack already ages in that frame.
 */
#include "engine/render/RenderTexturePool.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace engine {

RenderTexturePool::~RenderTexturePool() = default;

RenderTexturePool::Entry* RenderTexturePool::FindEntry(const RenderTexture* t) {
  for (auto& e : m_Entries)
    if (e.texture.get() == t) return &e;
  return nullptr;
}

RenderTexture* RenderTexturePool::GetTemporary(const RenderTextureDescriptor& desc,
                                               FilterMode filter) {
  if (desc.width <= 0 || desc.height <= 0)
    throw ArgumentException("a temporary render texture needs a positive size (got " +
                            std::to_string(desc.width) + "x" + std::to_string(desc.height) + ")");
  ++m_Counters.acquired;
  for (auto& e : m_Entries) {
    // The filter is not part of the match: filter and wrap mode are set again on reuse because the
    // last user may have left other values on the texture.
    if (!e.inUse && e.texture->Descriptor() == desc) {
      e.inUse = true;
      e.unusedFrames = 0;
      e.texture->SetFilterMode(filter);
      e.texture->SetWrapMode(TextureWrapMode::Clamp);
      return e.texture.get();
    }
  }
  Entry e;
  e.texture = std::make_unique<RenderTexture>(desc, "TempBuffer " + std::to_string(++m_Serial));
  e.texture->SetFilterMode(filter);
  e.inUse = true;
  ++m_Counters.created;
  // Growing the vector may move the entries, but each texture has its own heap allocation, so
  // pointers handed out earlier stay valid. Pointers to entries do not.
  m_Entries.push_back(std::move(e));
  m_Counters.live = static_cast<int>(m_Entries.size());
  return m_Entries.back().texture.get();
}

void RenderTexturePool::ReleaseTemporary(RenderTexture* texture) {
  Entry* e = FindEntry(texture);
  if (!e || !e->inUse) return;
  e->inUse = false;
  e->unusedFrames = 0;
  ++m_Counters.released;
}

RenderTexture* RenderTexturePool::AcquireNamed(int nameId, const RenderTextureDescriptor& desc,
                                               FilterMode filter, TemporaryScope scope) {
  auto it = m_Named.find(nameId);
  if (it != m_Named.end()) {
    // Taking a name again hands back what it holds when the description matches.
    if (it->second.texture->Descriptor() == desc) {
      it->second.texture->SetFilterMode(filter);
      // The scope is only ever widened: taking a stack-long name again for one camera does not
      // shorten its life.
      if (scope == TemporaryScope::Stack) it->second.scope = scope;
      return it->second.texture;
    }
    // A different description gives the old texture back first, so another caller may then receive
    // it. If the new size is refused, GetTemporary throws and the id holds nothing.
    ReleaseNamed(nameId);
  }
  RenderTexture* t = GetTemporary(desc, filter);
  t->SetName(ShaderProperty::Name(nameId));
  m_Named[nameId] = Named{t, scope};
  return t;
}

bool RenderTexturePool::ReleaseNamed(int nameId) {
  auto it = m_Named.find(nameId);
  if (it == m_Named.end()) return false;
  ReleaseTemporary(it->second.texture);
  m_Named.erase(it);
  return true;
}

RenderTexture* RenderTexturePool::FindNamed(int nameId) const {
  auto it = m_Named.find(nameId);
  return it == m_Named.end() ? nullptr : it->second.texture;
}

void RenderTexturePool::EndCamera() {
  for (auto it = m_Named.begin(); it != m_Named.end();) {
    if (it->second.scope == TemporaryScope::Camera) {
      ReleaseTemporary(it->second.texture);
      // Takes back the count that ReleaseTemporary adds, because the pool and not a user returned
      // the texture.
      --m_Counters.released;
      ++m_Counters.autoReleased;
      it = m_Named.erase(it);
    } else {
      ++it;
    }
  }
}

// Releases whatever is still named, of either scope.
void RenderTexturePool::EndStack() {
  for (auto& [id, named] : m_Named) {
    ReleaseTemporary(named.texture);
    --m_Counters.released;
    ++m_Counters.autoReleased;
  }
  m_Named.clear();
}

void RenderTexturePool::EndFrame() {
  for (auto& e : m_Entries)
    if (!e.inUse) ++e.unusedFrames;
  // A texture released during frame 1 reaches 1 at that frame's end, 2 at the next and 3 at the
  // one after, where it is destroyed.
  std::erase_if(m_Entries, [](const Entry& e) { return !e.inUse && e.unusedFrames >= 3; });
  m_Counters.live = static_cast<int>(m_Entries.size());
}

std::vector<std::string> RenderTexturePool::ReportLeaks() {
  std::vector<std::string> names;
  for (auto& e : m_Entries)
    if (e.inUse) names.push_back(e.texture->Name());
  for (auto& n : names) Log::Warning("[RenderTexturePool] temporary texture leaked: " + n);
  m_Counters.leaked += static_cast<int>(names.size());
  return names;
}

int RenderTexturePool::TakenCount() const {
  return static_cast<int>(
      std::count_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return e.inUse; }));
}

}  // namespace engine
