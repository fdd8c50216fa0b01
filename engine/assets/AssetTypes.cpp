/*
 * Turns the stored bytes of bundle assets into plain data objects. The helpers at the top set a
 * common rule: an absent member leaves the default, while a member of the wrong kind throws, and
 * AssetBundle::LoadAsset adds the asset and bundle names to that error. RegisterEngineAssetTypes
 * ties each type name to its converter. Collections differ from the rest in that reading one also
 * loads the assets it names, through the context's Reference.
 */
#include "engine/assets/AssetTypes.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypeRegistry.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

std::string StripBom(std::string text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// Null means the key is absent. A JSON null counts as present and is rejected, as it passes none
// of the kind tests used here. The result points into the object, so it is valid only while that
// object lives unchanged.
const Json* Member(const Json& object, const char* key, bool (Json::*is)() const,
                   const char* expected) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (!((*it).*is)())
    throw JsonException(std::string("'") + key + "' must be " + expected + ", not " +
                        std::string(JsonTypeName(*it)));
  return &*it;
}

// An absent key gives an empty list, so optional lists need no test at the call.
std::vector<std::string> StringList(const Json& object, const char* key) {
  std::vector<std::string> out;
  if (const Json* list = Member(object, key, &Json::is_array, "an array"))
    for (const Json& item : *list) {
      if (!item.is_string())
        throw JsonException(std::string("'") + key + "' must hold strings only");
      out.push_back(item.get<std::string>());
    }
  return out;
}

// Integers are accepted too, so 1 reads as 1.0f.
float Number(const Json& value, const std::string& what) {
  if (!value.is_number()) throw JsonException("'" + what + "' must be a number");
  return value.get<float>();
}

// Needed because absent members are not errors: a payload of another kind, such as an array, could
// otherwise pass as an asset with nothing set.
void RequireObject(const Json& payload) {
  if (!payload.is_object())
    throw JsonException("the payload must be an object, not " + std::string(JsonTypeName(payload)));
}

// Resolves named assets for a collection; a name that no loaded bundle holds as an asset of that
// type is an error rather than a hole the warm-up would trip over later.
std::vector<std::shared_ptr<Object>> References(const AssetReadContext& ctx, const Json& payload,
                                                const char* key, std::string_view type) {
  // Keeps the order of the names and any repeats. The shared pointers keep the assets in use for
  // as long as the collection lives, so ReleaseUnusedAssets does not drop them.
  std::vector<std::shared_ptr<Object>> out;
  for (const std::string& name : StringList(payload, key)) {
    auto asset = ctx.Reference(name, type);
    if (!asset)
      throw JsonException(std::string("'") + key + "' names '" + name +
                          "', but no loaded bundle holds a " + std::string(type) + " of that name");
    out.push_back(std::move(asset));
  }
  return out;
}

}  // namespace

// Strips a copy; GetBytes still returns the mark.
std::string TextAsset::Text() const {
  return StripBom(std::string(m_Bytes.begin(), m_Bytes.end()));
}

std::shared_ptr<MaterialAsset> MaterialAsset::FromJson(std::string name, const Json& payload) {
  RequireObject(payload);
  auto material = std::make_shared<MaterialAsset>(std::move(name));
  if (const Json* shader = Member(payload, "shader", &Json::is_string, "a string"))
    material->shaderName = shader->get<std::string>();
  if (const Json* queue = Member(payload, "renderQueue", &Json::is_number_integer, "an integer")) {
    // The kind test above accepts any JSON integer, so the range is tested separately: 3000000000
    // is an integer but does not fit an int.
    std::optional<int> value = IntegerValue<int>(*queue);
    if (!value) throw JsonException("'renderQueue' must be a 32-bit integer");
    material->renderQueue = *value;
  }
  if (const Json* floats = Member(payload, "floats", &Json::is_object, "an object"))
    for (auto& [key, value] : floats->items())
      material->floats[key] = Number(value, "floats." + key);
  if (const Json* vectors = Member(payload, "vectors", &Json::is_object, "an object"))
    for (auto& [key, value] : vectors->items()) {
      // The size is checked before the loop indexes elements 0 to 3.
      if (!value.is_array() || value.size() != 4)
        throw JsonException("'vectors." + key + "' must be an array of 4 numbers");
      glm::vec4 v;
      for (int i = 0; i < 4; ++i) v[i] = Number(value[static_cast<size_t>(i)], "vectors." + key);
      material->vectors[key] = v;
    }
  material->keywords = StringList(payload, "keywords");
  return material;
}

std::shared_ptr<MeshAsset> MeshAsset::FromJson(std::string name, const Json& payload) {
  RequireObject(payload);
  auto mesh = std::make_shared<MeshAsset>(std::move(name));
  // Vertices must be read before triangles, because each index is checked against the final vertex
  // count.
  if (const Json* vertices = Member(payload, "vertices", &Json::is_array, "an array"))
    for (const Json& v : *vertices) {
      if (!v.is_array() || v.size() != 3)
        throw JsonException("'vertices' must hold arrays of 3 numbers");
      mesh->vertices.emplace_back(Number(v[0], "vertices"), Number(v[1], "vertices"),
                                  Number(v[2], "vertices"));
    }
  if (const Json* triangles = Member(payload, "triangles", &Json::is_array, "an array"))
    for (const Json& index : *triangles) {
      if (!index.is_number_integer()) throw JsonException("'triangles' must hold integers");
      // Kept wide until after the range check: narrowed first, 4294967296 would become 0 and pass.
      // With 3 vertices, 0 to 2 are accepted and 3 is refused; with none, every index is refused.
      long long i = index.get<long long>();
      if (i < 0 || i >= static_cast<long long>(mesh->vertices.size()))
        throw ArgumentException("mesh '" + mesh->Name() + "': triangle index " + std::to_string(i) +
                                " is outside its " + std::to_string(mesh->vertices.size()) +
                                " vertices");
      mesh->triangles.push_back(static_cast<int>(i));
    }
  // Six indices make two triangles and seven are refused. An empty list passes, so a mesh may have
  // vertices only.
  if (mesh->triangles.size() % 3 != 0)
    throw ArgumentException("mesh '" + mesh->Name() +
                            "': the triangle list is not whole triangles");
  return mesh;
}

std::shared_ptr<MaterialCollectionAsset> MaterialCollectionAsset::Read(
    const AssetReadContext& ctx) {
  Json payload = ctx.ParseJson();
  RequireObject(payload);
  auto collection = std::make_shared<MaterialCollectionAsset>(ctx.Name());
  // If a name cannot be resolved, the collection is discarded, but assets already resolved stay
  // loaded in their bundles until released or unloaded.
  collection->SetMaterials(References(ctx, payload, "materials", "Material"));
  collection->SetMeshes(References(ctx, payload, "meshes", "Mesh"));
  return collection;
}

namespace internal {

void RegisterEngineAssetTypes(AssetTypeRegistry& registry) {
  registry.Register("TextAsset", [](const AssetReadContext& ctx) {
    return std::make_shared<TextAsset>(ctx.Name(), ctx.GetBytes());
  });
  registry.Register("Scene", [](const AssetReadContext& ctx) {
    // Any valid JSON is accepted here; the document's structure is not checked at this point.
    return std::make_shared<SceneAsset>(ctx.Name(), ctx.ParseJson());
  });
  registry.Register("Shader", [](const AssetReadContext& ctx) {
    Json payload = ctx.ParseJson();
    RequireObject(payload);
    std::string name = ctx.Name();
    // The object may end up with another name than its asset: an asset "lit" with the name
    // "Custom/Scene/Lit" is still loaded as "lit", but its Name() is the longer one.
    if (const Json* n = Member(payload, "name", &Json::is_string, "a string"))
      name = n->get<std::string>();
    return std::make_shared<ShaderAsset>(std::move(name));
  });
  registry.Register("Material", [](const AssetReadContext& ctx) {
    return MaterialAsset::FromJson(ctx.Name(), ctx.ParseJson());
  });
  registry.Register("Mesh", [](const AssetReadContext& ctx) {
    return MeshAsset::FromJson(ctx.Name(), ctx.ParseJson());
  });
  registry.Register("MaterialCollection", MaterialCollectionAsset::Read);
  registry.Register("ShaderVariantCollection", [](const AssetReadContext& ctx) {
    Json payload = ctx.ParseJson();
    RequireObject(payload);
    auto collection = std::make_shared<ShaderVariantCollectionAsset>(ctx.Name());
    if (const Json* variants = Member(payload, "variants", &Json::is_array, "an array"))
      for (const Json& v : *variants) {
        // The object test must come first, since value() throws on other kinds. A missing "shader"
        // reads as null, which is not a string, so the lookup below runs only when the key exists.
        if (!v.is_object() || !v.value("shader", Json()).is_string())
          throw JsonException("'variants' must hold objects with a \"shader\" string");
        collection->variants.push_back({v["shader"].get<std::string>(), StringList(v, "keywords")});
      }
    return collection;
  });
}

}  // namespace internal

}  // namespace engine
