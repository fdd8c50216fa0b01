// The asset types the engine itself makes from bundles, as plain data. Type names and stored forms
// (the payloads are JSON unless said otherwise):
//   "TextAsset"                 any bytes; read as text or bytes
//   "Scene"                     a scene document (Documents.h)
//   "Shader"                    {"name": "Custom/Scene/Lit"}   (the name defaults to the asset's)
//   "Material"                  {"shader": "Custom/Scene/Lit", "renderQueue": -1,
//                                "floats": {"_Cutoff": 0.5}, "vectors": {"_Color": [1, 1, 1, 1]},
//                                "keywords": ["_NORMALMAP"]}
//   "Mesh"                      {"vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...]}
//   "MaterialCollection"        {"materials": ["mat_a", ...], "meshes": ["mesh_a", ...]}
//                               names of other assets, resolved when the collection loads
//   "ShaderVariantCollection"   {"variants": [{"shader": "Custom/Scene/Lit", "keywords": [...]}]}
// A render layer that owns real materials, meshes and shaders registers its own "Material", "Mesh"
// and "Shader" factories (AssetTypeRegistry); a collection then holds whatever those make.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"

namespace engine {

class AssetTypeRegistry;

class TextAsset final : public Object {
 public:
  TextAsset(std::string name, Bytes bytes) : Object(std::move(name)), m_Bytes(std::move(bytes)) {}
  // UTF-8 text, a leading byte-order mark dropped.
  std::string Text() const;
  const Bytes& GetBytes() const { return m_Bytes; }

 private:
  Bytes m_Bytes;
};

class SceneAsset final : public Object {
 public:
  SceneAsset(std::string name, Json document)
      : Object(std::move(name)), m_Document(std::move(document)) {}
  const Json& Document() const { return m_Document; }

 private:
  Json m_Document;
};

class ShaderAsset final : public Object {
 public:
  explicit ShaderAsset(std::string shaderName) : Object(std::move(shaderName)) {}
};

class MaterialAsset final : public Object {
 public:
  explicit MaterialAsset(std::string name) : Object(std::move(name)) {}
  static std::shared_ptr<MaterialAsset> FromJson(std::string name, const Json& payload);

  std::string shaderName;
  int renderQueue = -1;  // -1: the shader's
  std::map<std::string, float> floats;
  std::map<std::string, glm::vec4> vectors;
  std::vector<std::string> keywords;
};

class MeshAsset final : public Object {
 public:
  explicit MeshAsset(std::string name) : Object(std::move(name)) {}
  // Throws ArgumentException for triangles that are not whole or index outside the vertices.
  static std::shared_ptr<MeshAsset> FromJson(std::string name, const Json& payload);

  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
};

class MaterialCollectionAsset final : public Object {
 public:
  explicit MaterialCollectionAsset(std::string name) : Object(std::move(name)) {}

  const std::vector<std::shared_ptr<Object>>& Materials() const { return m_Materials; }
  const std::vector<std::shared_ptr<Object>>& Meshes() const { return m_Meshes; }
  void SetMaterials(std::vector<std::shared_ptr<Object>> materials) {
    m_Materials = std::move(materials);
  }
  void SetMeshes(std::vector<std::shared_ptr<Object>> meshes) { m_Meshes = std::move(meshes); }

 private:
  std::vector<std::shared_ptr<Object>> m_Materials;
  std::vector<std::shared_ptr<Object>> m_Meshes;
};

class ShaderVariantCollectionAsset final : public Object {
 public:
  struct Variant {
    std::string shader;
    std::vector<std::string> keywords;
  };
  explicit ShaderVariantCollectionAsset(std::string name) : Object(std::move(name)) {}

  std::vector<Variant> variants;
};

namespace internal {
// Registers the types above (AssetTypeRegistry::RegisterBuiltInTypes).
void RegisterEngineAssetTypes(AssetTypeRegistry& registry);
}  // namespace internal

}  // namespace engine
