/*
 * Looks up shared render assets in three separate maps, so a material and a mesh may carry the
 * same name.
 */
#include "engine/render/RenderAssets.h"

namespace engine {

RenderAssets& RenderAssets::Global() {
  static RenderAssets s_Assets;
  return s_Assets;
}

// Returns null for an unknown name. The result shares ownership, so it stays valid after Clear.
std::shared_ptr<Material> RenderAssets::FindMaterial(std::string_view name) const {
  auto it = m_Materials.find(name);
  return it == m_Materials.end() ? nullptr : it->second;
}
std::shared_ptr<Mesh> RenderAssets::FindMesh(std::string_view name) const {
  auto it = m_Meshes.find(name);
  return it == m_Meshes.end() ? nullptr : it->second;
}
std::shared_ptr<Texture2D> RenderAssets::FindTexture(std::string_view name) const {
  auto it = m_Textures.find(name);
  return it == m_Textures.end() ? nullptr : it->second;
}
void RenderAssets::Clear() {
  m_Materials.clear();
  m_Meshes.clear();
  m_Textures.clear();
}

}  // namespace engine
