/*
 * Opens zip bundles, keeps the list of loaded ones and turns their entries into objects on demand.
 * Both ways of opening end in Register, which validates the manifest before the bundle joins the
 * list. LoadAsset hands an entry's bytes to the factory for its type through an AssetReadContext,
 * and that factory may come back through Reference into LoadAsset of this or another bundle.
 * Loading and unloading can therefore nest, which is why the code copies lists and holds
 * references to itself. The mutex guards the list only, not a bundle's own members.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <mutex>

#include "engine/assets/AssetTypeRegistry.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/internal/ContentFiles.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Not recursive: code that holds it must not call Unload, Register or GetAllLoadedAssetBundles,
// which lock it themselves.
std::mutex s_Mutex;
std::vector<std::shared_ptr<AssetBundle>> s_Loaded;  // load order

// The messages start with "it" or "its" because Register puts the bundle's path in front of them.
std::vector<BundleAssetInfo> ReadManifest(const ZipArchive& archive) {
  auto bytes = archive.Read(AssetBundle::kManifestEntry);
  if (!bytes) throw IOException("it has no manifest \"bundle.json\": not an asset bundle");
  Json manifest;
  try {
    manifest =
        ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const JsonException& e) {
    throw IOException(std::string("its manifest is not JSON: ") + e.what());
  }
  if (!manifest.is_object()) throw IOException("its manifest is not a JSON object");
  auto format = manifest.find("format");
  if (format == manifest.end() || !format->is_number_integer())
    throw IOException("its manifest has no integer \"format\"");
  if (format->get<long long>() != AssetBundle::kFormatVersion)
    throw IOException("its manifest has format " + std::to_string(format->get<long long>()) +
                      "; this loader reads format " + std::to_string(AssetBundle::kFormatVersion));
  auto assets = manifest.find("assets");
  if (assets == manifest.end() || !assets->is_array())
    throw IOException("its manifest has no \"assets\" array");

  std::vector<BundleAssetInfo> out;
  std::set<std::string, std::less<>> names;
  for (const Json& a : *assets) {
    // Reads a required string of the current asset. An element that is no object, such as a bare
    // number, fails the same way as a missing, non-string or empty value.
    auto text = [&](const char* key) -> std::string {
      auto it = a.is_object() ? a.find(key) : a.end();
      if (!a.is_object() || it == a.end() || !it->is_string() || it->get<std::string>().empty())
        throw IOException(std::string("a manifest asset lacks a non-empty \"") + key + "\" string");
      return it->get<std::string>();
    };
    BundleAssetInfo info{text("name"), text("type"), text("entry")};
    if (!names.insert(info.name).second)
      throw IOException("its manifest names the asset '" + info.name + "' twice");
    // Checked once at opening, so that LoadAsset can dereference the entry it reads without
    // testing for a missing one. The manifest itself cannot be an asset.
    if (info.entry == AssetBundle::kManifestEntry || !archive.Contains(info.entry))
      throw IOException("the asset '" + info.name + "' names the entry '" + info.entry +
                        "', which the bundle lacks");
    out.push_back(std::move(info));
  }
  return out;
}

// The file name of a path or URL ("ui.bundle" of "jar:file:///app.apk!/assets/aa/ui.bundle").
std::string BundleName(const std::string& path) {
  size_t cut = path.find_last_of("/!");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The base class is initialised before the members, so BundleName still sees the path before
// m_Path takes it by move.
AssetBundle::AssetBundle(std::string path, std::unique_ptr<ZipArchive> archive,
                         std::vector<BundleAssetInfo> assets)
    : Object(BundleName(path)),
      m_Path(std::move(path)),
      m_Archive(std::move(archive)),
      m_Assets(std::move(assets)) {}

// Does not look for a bundle of the same path: opening one twice gives two independent bundles,
// each with its own loaded objects.
AssetBundleOpenResult AssetBundle::Register(std::string path, std::unique_ptr<ZipArchive> archive) {
  std::vector<BundleAssetInfo> assets;
  try {
    assets = ReadManifest(*archive);
  } catch (const std::exception& e) {
    return {nullptr, "'" + path + "': " + e.what()};
  }
  // The constructor is private, which rules out make_shared. The object must be owned by a
  // shared_ptr before LoadAsset or Unload runs, since both call shared_from_this.
  std::shared_ptr<AssetBundle> bundle(
      new AssetBundle(std::move(path), std::move(archive), std::move(assets)));
  std::lock_guard lock(s_Mutex);
  s_Loaded.push_back(bundle);
  return {bundle, {}};
}

AssetBundleOpenResult AssetBundle::Open(const std::string& path) {
  try {
    // An entry inside a package has no path of its own to open, so it is read whole into memory
    // and the zip is opened from those bytes.
    if (internal::IsJarUrl(path)) {
      std::string error;
      auto bytes = internal::ReadContentBytes(path, error);
      if (!bytes) return {nullptr, error};
      return Register(path, ZipArchive::OpenFromBytes(std::move(*bytes), path));
    }
    return Register(path, ZipArchive::Open(internal::LocalPathOf(path)));
  } catch (const std::exception& e) {
    return {nullptr, e.what()};
  }
}

AssetBundleOpenResult AssetBundle::OpenFromMemory(Bytes bytes, const std::string& name) {
  try {
    return Register(name, ZipArchive::OpenFromBytes(std::move(bytes), name));
  } catch (const std::exception& e) {
    return {nullptr, e.what()};
  }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  auto result = Open(path);
  if (!result.bundle) Log::Warning("Unable to open asset bundle: " + result.error);
  return result.bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::lock_guard lock(s_Mutex);
  return s_Loaded;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Works on a copy of the list, because each Unload locks the mutex and erases from the original.
  for (auto& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllObjects);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (auto& a : m_Assets) names.push_back(a.name);
  return names;
}

const BundleAssetInfo* AssetBundle::FindAsset(std::string_view name) const {
  for (auto& a : m_Assets)
    if (a.name == name) return &a;
  return nullptr;
}

std::optional<Bytes> AssetBundle::LoadAssetBytes(std::string_view name) const {
  const BundleAssetInfo* info = FindAsset(name);
  // The manifest list outlives Unload, so FindAsset still finds names in a closed bundle; the
  // archive pointer tells whether they can be read.
  if (!info || !m_Archive) return std::nullopt;
  return m_Archive->Read(info->entry);
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name) {
  const BundleAssetInfo* info = FindAsset(name);
  if (!info || !m_Archive) return nullptr;
  // Comes before the factory lookup, so an asset already made is returned even if its type's
  // factory has since been replaced.
  for (auto& [loadedName, object] : m_Loaded)
    if (loadedName == name) return object;

  auto fail = [&](const std::string& why) -> IOException {
    return IOException("asset '" + info->name + "' of bundle '" + m_Path + "': " + why);
  };
  const AssetFactory* factory = AssetTypeRegistry::Global().Find(info->type);
  if (!factory) throw fail("no loader for the asset type '" + info->type + "'");
  // The name stays in m_Loading while its factory runs. If asset A refers to B and B back to A,
  // the second request for A finds the name there and throws instead of recursing without end.
  // Each way out below must erase it, or the asset could never be loaded again.
  if (!m_Loading.insert(info->name).second) throw fail("it refers to itself");
  auto self = shared_from_this();  // a factory may load from other bundles, or unload this one
  std::shared_ptr<Object> object;
  try {
    Bytes bytes = *m_Archive->Read(info->entry);
    // The context stores references, including one to the local bytes, so a factory must copy what
    // it wants to keep and not hold on to the context.
    AssetReadContext ctx(info->name, info->type, bytes, *this);
    object = (*factory)(ctx);
  } catch (const IOException&) {
    // Passed on unwrapped: a failure in a referenced asset already names that asset and its
    // bundle. Other exceptions get this asset's name added below.
    m_Loading.erase(info->name);
    throw;
  } catch (const std::exception& e) {
    m_Loading.erase(info->name);
    throw fail(FullText(e));
  }
  m_Loading.erase(info->name);
  if (!object) throw fail("its loader made nothing of it");
  // If the factory unloaded this bundle, the object goes to the caller but is not kept, as a
  // closed bundle holds no loaded assets.
  if (m_Archive) m_Loaded.emplace_back(info->name, object);
  return object;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (!m_Archive) return;
  // The list may hold the last reference to this bundle; this one keeps it alive until the
  // function returns.
  auto self = shared_from_this();
  // Closing the archive first makes IsLoaded false, so a nested Unload returns at once and a
  // nested LoadAsset gives null.
  m_Archive.reset();
  // Empties the member before anything is destroyed, so the loop walks a local list that nested
  // calls cannot change.
  auto loaded = std::exchange(m_Loaded, {});
  if (unloadAllLoadedObjects)
    for (auto& [name, object] : loaded) Object::DestroyImmediate(object.get());
  {
    std::lock_guard lock(s_Mutex);
    s_Loaded.erase(std::remove(s_Loaded.begin(), s_Loaded.end(), self), s_Loaded.end());
  }
  Object::DestroyImmediate(this);
}

size_t AssetBundle::ReleaseUnusedAssets() {
  // Forgetting a collection can leave its members unreferenced: repeat until nothing changes.
  size_t released = 0;
  for (;;) {
    std::vector<std::shared_ptr<Object>> unused;
    std::erase_if(m_Loaded, [&](auto& entry) {
      // A count of 1 means only m_Loaded holds the object. Take a collection with two materials of
      // this bundle, none used elsewhere: the first pass takes the collection, which dies with the
      // local vector at the end of the pass, the second takes both materials, the third finds
      // nothing, and the result is 3.
      if (entry.second.use_count() != 1) return false;
      unused.push_back(std::move(entry.second));
      return true;
    });
    if (unused.empty()) return released;
    released += unused.size();
  }
}

// AssetReadContext and the registry live here too: both are the bundle's reading machinery.

std::string AssetReadContext::Text() const {
  std::string text(m_Bytes.begin(), m_Bytes.end());
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

Json AssetReadContext::ParseJson() const { return engine::ParseJson(Text()); }

std::shared_ptr<Object> AssetReadContext::Reference(std::string_view name,
                                                    std::string_view type) const {
  // The type must match as well as the name, so a "Mesh" called "rock" does not satisfy a request
  // for a "Material" called "rock".
  auto fits = [&](AssetBundle& b) {
    const BundleAssetInfo* info = b.FindAsset(name);
    return info && info->type == type && b.IsLoaded();
  };
  if (fits(m_Bundle)) return m_Bundle.LoadAsset(name);
  // Loops over a copy of the list, since LoadAsset runs factories that may open or unload bundles.
  for (auto& other : AssetBundle::GetAllLoadedAssetBundles())
    if (other.get() != &m_Bundle && fits(*other)) return other->LoadAsset(name);
  return nullptr;
}

AssetTypeRegistry& AssetTypeRegistry::Global() {
  // A function-local static is initialised once, on the first call, even if several threads arrive
  // together.
  static AssetTypeRegistry registry = [] {
    AssetTypeRegistry r;
    r.RegisterBuiltInTypes();
    return r;
  }();
  return registry;
}

void AssetTypeRegistry::Register(std::string typeName, AssetFactory factory) {
  m_Factories[std::move(typeName)] = std::move(factory);
}

const AssetFactory* AssetTypeRegistry::Find(std::string_view typeName) const {
  auto it = m_Factories.find(typeName);
  // An empty factory counts as none. The returned pointer survives later registrations, because
  // std::map does not move its nodes, but replacing the same name changes what it points to.
  return it == m_Factories.end() || !it->second ? nullptr : &it->second;
}

// Overwrites only the engine's own type names; factories registered under other names stay.
void AssetTypeRegistry::RegisterBuiltInTypes() { internal::RegisterEngineAssetTypes(*this); }

}  // namespace engine
