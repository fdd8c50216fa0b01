#include "startup_ui/MaterialCollection.h"

#include "engine/assets/AssetTypeRegistry.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Exceptions.h"
#include "engine/render/RenderAssetTypes.h"
#include "startup_ui/ShaderWarmUpHelper.h"

using namespace engine;

namespace TA::ShaderWarmUp {

namespace {

// The collection's members as render objects; a member of the engine's plain types means the
// render layer's types were not registered when it loaded.
template <class T>
std::vector<std::shared_ptr<T>> RenderObjects(const std::vector<std::shared_ptr<Object>>& members,
                                              const char* key) {
  std::vector<std::shared_ptr<T>> out;
  for (const std::shared_ptr<Object>& member : members) {
    auto object = std::dynamic_pointer_cast<T>(member);
    if (!object)
      throw JsonException(std::string("'") + key + "' names '" + member->Name() +
                          "', which did not load as a render object");
    out.push_back(std::move(object));
  }
  return out;
}

std::shared_ptr<Object> MakeMaterialCollection(const AssetReadContext& ctx) {
  std::shared_ptr<MaterialCollectionAsset> data = MaterialCollectionAsset::Read(ctx);
  auto collection = std::make_shared<MaterialCollection>(ctx.Name());
  collection->SetMaterials(RenderObjects<Material>(data->Materials(), "materials"));
  collection->SetMeshes(RenderObjects<Mesh>(data->Meshes(), "meshes"));
  return collection;
}

}  // namespace

void RegisterShaderWarmUpTypes() {
  RegisterRenderAssetTypes();
  AssetTypeRegistry::Global().Register("MaterialCollection", MakeMaterialCollection);
  ComponentRegistry::Global().Register<ShaderWarmUpHelper>("ShaderWarmUpHelper");
}

}  // namespace TA::ShaderWarmUp
