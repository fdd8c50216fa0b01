// Asset bundles: zip files that carry named assets, with a manifest "bundle.json" that lists each
// asset's name, type and zip entry (layout in docs/ENGINE.md). A bundle is opened from a local
// path, a "file://" URL or a "jar:file://PACKAGE!/ENTRY" URL into the application package, and
// stays open until it is unloaded: the process-wide list of loaded bundles holds it, whoever else
// lets go.
//
// Assets are read on demand. LoadAsset makes the asset through the factory registered for its type
// (AssetTypeRegistry) and keeps it, so a second load gives the same object; ReleaseUnusedAssets and
// Resources::UnloadUnusedAssets forget the assets nothing else holds.
//
// Main thread (the zip reads themselves are thread-safe).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ZipArchive.h"

namespace engine {

struct BundleAssetInfo {
  std::string name;
  std::string type;   // a type name of AssetTypeRegistry ("TextAsset", "Scene", ...)
  std::string entry;  // the zip entry holding the asset's bytes
};

class AssetBundle;

struct AssetBundleOpenResult {
  std::shared_ptr<AssetBundle> bundle;  // null on failure
  std::string error;                    // why it failed, naming the path
};

class AssetBundle final : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  static constexpr const char* kManifestEntry = "bundle.json";
  static constexpr int kFormatVersion = 1;

  // Opens and registers a bundle; on failure (missing file, not a zip, no valid manifest, an entry
  // the manifest names but the zip lacks) the result carries the reason. Logs nothing.
  static AssetBundleOpenResult Open(const std::string& path);
  static AssetBundleOpenResult OpenFromMemory(Bytes bytes, const std::string& name);
  // As Open, the platform's way: null on failure, with the reason logged as a warning.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);

  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  // The path or URL it was opened from.
  const std::string& Path() const { return m_Path; }
  bool IsLoaded() const { return m_Archive != nullptr; }

  bool Contains(std::string_view name) const { return FindAsset(name) != nullptr; }
  const std::vector<BundleAssetInfo>& Assets() const { return m_Assets; }
  std::vector<std::string> GetAllAssetNames() const;
  const BundleAssetInfo* FindAsset(std::string_view name) const;

  // The asset's stored bytes; nullopt when there is no such asset or the bundle is unloaded.
  // Throws IOException for a damaged entry.
  std::optional<Bytes> LoadAssetBytes(std::string_view name) const;
  // The asset made by its type's factory, the same object while it stays loaded. Null when the
  // bundle has no such asset or is unloaded. Throws (naming the bundle and the asset) when the
  // entry is damaged, the type has no factory, or the factory rejects the bytes.
  std::shared_ptr<Object> LoadAsset(std::string_view name);
  // Null also when the asset is not a T.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name));
  }

  // Closes the bundle and drops it from the loaded list; with `unloadAllLoadedObjects` the assets
  // made from it are destroyed too (they read as not alive). A second call does nothing.
  void Unload(bool unloadAllLoadedObjects);
  // Forgets the loaded assets that nothing outside the bundle holds; returns how many.
  size_t ReleaseUnusedAssets();
  size_t LoadedAssetCount() const { return m_Loaded.size(); }

 private:
  AssetBundle(std::string path, std::unique_ptr<ZipArchive> archive,
              std::vector<BundleAssetInfo> assets);
  static AssetBundleOpenResult Register(std::string path, std::unique_ptr<ZipArchive> archive);

  std::string m_Path;
  std::unique_ptr<ZipArchive> m_Archive;
  std::vector<BundleAssetInfo> m_Assets;
  std::vector<std::pair<std::string, std::shared_ptr<Object>>> m_Loaded;
  std::set<std::string, std::less<>> m_Loading;  // catches assets that refer to themselves
};

}  // namespace engine
