// The material collection that the shader warm-up draws: materials and meshes, a data asset made
// with the content. Bundles store it as the asset type "MaterialCollection" ({"materials":
// [names], "meshes": [names]}, each name a "Material" or "Mesh" asset of a loaded bundle); once
// RegisterShaderWarmUpTypes has run, loading that type gives this class with the render layer's
// materials and meshes.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace TA::ShaderWarmUp {

class MaterialCollection final : public engine::Object {
 public:
  explicit MaterialCollection(std::string name = "MaterialCollection")
      : engine::Object(std::move(name)) {}

  const std::vector<std::shared_ptr<engine::Material>>& Materials() const { return m_Materials; }
  void SetMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
    m_Materials = std::move(materials);
  }
  const std::vector<std::shared_ptr<engine::Mesh>>& Meshes() const { return m_Meshes; }
  void SetMeshes(std::vector<std::shared_ptr<engine::Mesh>> meshes) {
    m_Meshes = std::move(meshes);
  }

 private:
  std::vector<std::shared_ptr<engine::Material>> m_Materials;
  std::vector<std::shared_ptr<engine::Mesh>> m_Meshes;
};

// Makes "MaterialCollection" assets into MaterialCollection, the render layer's "Material",
// "Mesh" and "Shader" into its objects, and registers ShaderWarmUpHelper for documents. On the
// main thread, before content loads; calling it again changes nothing.
void RegisterShaderWarmUpTypes();

}  // namespace TA::ShaderWarmUp
