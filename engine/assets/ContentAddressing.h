// The content-addressing layer: content loaded by key through catalogs, from bundles that may live
// in the package, in local folders or on a server.
//
// Start-up: the first load (or InitializeAsync) reads the runtime settings
// "{RuntimePath}/settings.json" and then the catalog they name; every later load waits for that.
// Each location's id - settings, catalog, bundles, assets - passes through the internal-id
// transform just before it is loaded, with the kind of resource it yields; so a hook installed
// before the first load decides where everything comes from. An id the transform turns into an
// http(s) URL is fetched through the installed ContentDownloader into the download cache.
//
// Loads are ContentOperations (ContentOperation.h): awaitable, or run at once with
// WaitForCompletion(). A load holds its bundles until it is released; a bundle no load holds is
// unloaded with its assets. Resources::UnloadUnusedAssets forgets assets nothing references.
//
// Process-wide, main thread only; loads need a running engine. Reset() forgets everything (tests;
// an engine that ends should be preceded by it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentCatalog.h"
#include "engine/assets/ContentDownloader.h"
#include "engine/assets/ContentLocation.h"
#include "engine/assets/ContentOperation.h"
#include "engine/assets/SceneInstance.h"
#include "engine/assets/internal/ContentLoads.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

class ContentAddressing {
 public:
  // One transform at a time: installing one replaces the one before; an empty one removes it.
  static void SetInternalIdTransform(InternalIdTransform transform);
  static bool HasInternalIdTransform();
  // What the layer would load for the location now (the id itself without a transform).
  static std::string TransformInternalId(const ResourceLocation& location);

  // "{RuntimePath}": the packaged content folder; by default the streaming-assets URL + "/aa".
  static void SetRuntimePath(std::string path);
  static std::string RuntimePath();
  static void SetDownloader(std::shared_ptr<ContentDownloader> downloader);
  // By default "ContentCache" in the persistent data folder.
  static void SetDownloadCacheFolder(std::string folder);
  static std::string DownloadCacheFolder();

  // The start-up load (the same operation every call). Its failure leaves the layer without a
  // catalog (later loads by key fail and name that reason) and logs a warning.
  static ContentHandle<std::shared_ptr<ContentCatalog>> InitializeAsync();

  // The first asset location of the key. Fails when the key is unknown, a bundle does not open, or
  // the asset is not a T.
  template <class T = Object>
  static ContentHandle<std::shared_ptr<T>> LoadAssetAsync(std::string key) {
    return Submit<std::shared_ptr<T>>(
        std::make_shared<internal::AssetLoadOperation<T>>(std::move(key)));
  }
  // The union of the keys' asset locations (each once, in key order); `callback` runs for each
  // asset as it arrives. Fails at the first key without a location, or the first asset that does
  // not load (assets delivered before stay delivered).
  template <class T = Object>
  static ContentHandle<std::vector<std::shared_ptr<T>>> LoadAssetsAsync(
      std::vector<std::string> keys, std::function<void(const std::shared_ptr<T>&)> callback) {
    return Submit<std::vector<std::shared_ptr<T>>>(
        std::make_shared<internal::AssetsLoadOperation<T>>(std::move(keys), std::move(callback)));
  }
  // A scene by key; single mode replaces the loaded scenes (objects marked to survive loads stay).
  // With `activateOnLoad` false the scene waits for SceneInstance::Activate(). Among loads queued
  // together, higher priorities start first.
  static ContentHandle<SceneInstance> LoadSceneAsync(std::string key,
                                                     LoadSceneMode mode = LoadSceneMode::Single,
                                                     bool activateOnLoad = true,
                                                     int priority = 100);
  // Reads a catalog (a bundle, see ContentCatalog.h) from a path or URL, after the start-up load.
  // A catalog with the locator id of a loaded one replaces it. With `autoReleaseHandle` the load
  // releases itself once it has finished.
  static ContentHandle<std::shared_ptr<ContentCatalog>> LoadContentCatalogAsync(
      std::string path, bool autoReleaseHandle = false);

  // Ends the load's holds and clears its result (at once when it has finished, else when it does).
  // False for a load that was already released or is not the layer's.
  template <class T>
  static bool Release(const ContentHandle<T>& handle) {
    return handle.OperationPtr() && ReleaseOperation(*handle.OperationPtr());
  }
  static bool ReleaseOperation(ContentOperation& operation);

  // Deletes the downloaded copies (downloads under way finish as usual); false when the folder
  // could not be cleared.
  static bool ClearDownloadCache();

  static std::vector<std::shared_ptr<const ResourceLocation>> Locate(std::string_view key);
  static std::vector<std::shared_ptr<ContentCatalog>> Catalogs();
  // Loads not yet released, and bundles the layer holds open (diagnostics and tests).
  static size_t HeldOperationCount();
  static size_t OpenBundleCount();

  static void Reset();

 private:
  template <class T>
  static ContentHandle<T> Submit(std::shared_ptr<ResultOperation<T>> operation) {
    SubmitOperation(operation);
    return ContentHandle<T>(std::move(operation));
  }
  static void SubmitOperation(const std::shared_ptr<ContentOperation>& operation);
};

}  // namespace engine
