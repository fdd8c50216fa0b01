// Render assets by name: materials, meshes and textures that scene documents and renderer assets
// refer to ("materials": ["Ground"]); shader fields name shaders of the shader library. The library
// is process-wide (main thread); the program and tests fill it before reading documents, and a
// document naming an unknown asset is an error naming the field.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderAssets {
 public:
  static RenderAssets& Global();

  void Add(std::shared_ptr<Material> m) { m_Materials[m->Name()] = std::move(m); }
  void Add(std::shared_ptr<Mesh> m) { m_Meshes[m->Name()] = std::move(m); }
  void Add(std::shared_ptr<Texture2D> t) { m_Textures[t->Name()] = std::move(t); }
  std::shared_ptr<Material> FindMaterial(std::string_view name) const;
  std::shared_ptr<Mesh> FindMesh(std::string_view name) const;
  std::shared_ptr<Texture2D> FindTexture(std::string_view name) const;
  void Clear();

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> m_Materials;
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> m_Meshes;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> m_Textures;
};

namespace internal {

template <class T>
std::shared_ptr<T> FindRenderAsset(std::string_view name) {
  if constexpr (std::is_same_v<T, Material>) return RenderAssets::Global().FindMaterial(name);
  if constexpr (std::is_same_v<T, Mesh>) return RenderAssets::Global().FindMesh(name);
  if constexpr (std::is_same_v<T, Texture2D>) return RenderAssets::Global().FindTexture(name);
}

// An asset field: its name, or null for none.
template <class T>
requires(std::is_same_v<T, Material> || std::is_same_v<T, Mesh> ||
         std::is_same_v<T, Texture2D>) struct FieldCodec<std::shared_ptr<T>> {
  static void Read(const Json& j, std::shared_ptr<T>& out, ReadContext*, const std::string& path) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    if (!j.is_string()) ThrowFieldType(path, "an asset name", j);
    std::string name = j.get<std::string>();
    if (name.empty()) {
      out.reset();
      return;
    }
    out = FindRenderAsset<T>(name);
    if (!out) throw JsonException("field '" + path + "': no render asset named '" + name + "'");
  }
  static Json Write(const std::shared_ptr<T>& v) { return v ? Json(v->Name()) : Json(nullptr); }
};

}  // namespace internal
}  // namespace engine
