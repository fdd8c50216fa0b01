/*
 * Builds render objects from the JSON payloads of bundle assets. Each maker parses its payload,
 * fills a new object and returns it as a shared Object, and the registration function ties the
 * makers to their type names. Materials and shaders look up the shader library while loading, so
 * shaders have to be registered there first for their passes to be found.
 */
#include "engine/render/RenderAssetTypes.h"

#include "engine/assets/AssetTypeRegistry.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Exceptions.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// An empty name gives null, a known name the library's own shared object, and an unknown name a
// new shader that carries just the name.
std::shared_ptr<Shader> ShaderNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  if (std::shared_ptr<Shader> registered = Shader::Find(name)) return registered;
  return std::make_shared<Shader>(name);
}

std::shared_ptr<Object> MakeMaterial(const AssetReadContext& ctx) {
  std::shared_ptr<MaterialAsset> data = MaterialAsset::FromJson(ctx.Name(), ctx.ParseJson());
  auto material = std::make_shared<Material>(ShaderNamed(data->shaderName), ctx.Name());
  // Set after construction, so the stored queue value is applied on top of whatever the shader
  // gave the material.
  material->SetRenderQueue(data->renderQueue);
  for (auto& [name, value] : data->floats) material->SetFloat(name, value);
  for (auto& [name, value] : data->vectors) material->SetVector(name, value);
  for (const std::string& keyword : data->keywords) material->Keywords().Enable(keyword);
  return material;
}

std::shared_ptr<Object> MakeMesh(const AssetReadContext& ctx) {
  std::shared_ptr<MeshAsset> data = MeshAsset::FromJson(ctx.Name(), ctx.ParseJson());
  auto mesh = std::make_shared<Mesh>(ctx.Name());
  mesh->SetVertices(data->vertices);
  mesh->SetTriangles(data->triangles);
  return mesh;
}

std::shared_ptr<Object> MakeShader(const AssetReadContext& ctx) {
  Json payload = ctx.ParseJson();
  if (!payload.is_object()) throw JsonException("the payload must be an object");
  std::string name = ctx.Name();
  // The payload's name is optional and falls back to the asset's name; a name of another type is
  // an error.
  if (auto it = payload.find("name"); it != payload.end()) {
    if (!it->is_string()) throw JsonException("'name' must be a string");
    name = it->get<std::string>();
  }
  std::shared_ptr<Shader> registered = Shader::Find(name);
  // Takes the queue of the registered shader, or the geometry queue when there is none.
  auto shader = std::make_shared<Shader>(
      name, registered ? registered->RenderQueueValue() : RenderQueue::kGeometry);
  if (registered)
    for (int i = 0; i < registered->PassCount(); ++i) shader->AddPass(registered->Pass(i));
  return shader;
}

}  // namespace

void RegisterRenderAssetTypes() {
  AssetTypeRegistry& registry = AssetTypeRegistry::Global();
  registry.Register("Material", MakeMaterial);
  registry.Register("Mesh", MakeMesh);
  registry.Register("Shader", MakeShader);
}

}  // namespace engine
