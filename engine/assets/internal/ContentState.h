// The content-addressing layer's process-wide state: the transform, the loaded catalogs, the
// queue and the held loads, the bundles the layer opened (counted by holds) and the download cache.
// Main thread only. ContentAddressing is its public face.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentCatalog.h"
#include "engine/assets/ContentDownloader.h"
#include "engine/assets/ContentLocation.h"
#include "engine/assets/ContentOperation.h"

namespace engine::internal {

// A readable source: a local path or a jar URL (error set on failure).
struct FetchResult {
  std::string path;
  std::string error;
};

class ContentState {
 public:
  using BundleDone = std::function<void(BundleLease lease, const std::string& error)>;
  using FetchDone = std::function<void(const FetchResult&)>;

  static ContentState& Get();
  ~ContentState();

  // Configuration.
  void SetTransform(InternalIdTransform transform) { m_Transform = std::move(transform); }
  bool HasTransform() const { return static_cast<bool>(m_Transform); }
  std::string Transform(const ResourceLocation& location) const;
  void SetRuntimePath(std::string path) { m_RuntimePath = std::move(path); }
  std::string RuntimePath() const;
  void SetDownloader(std::shared_ptr<ContentDownloader> d) { m_Downloader = std::move(d); }
  void SetCacheFolder(std::string folder) { m_CacheFolder = std::move(folder); }
  std::string CacheFolder() const;
  std::uint64_t Generation() const { return m_Generation; }

  // Catalogs: a catalog with the locator id of a loaded one replaces it in place.
  void AddCatalog(std::shared_ptr<ContentCatalog> catalog);
  const std::vector<std::shared_ptr<ContentCatalog>>& Catalogs() const { return m_Catalogs; }
  // The key's locations in the first catalog that knows it.
  std::vector<std::shared_ptr<const ResourceLocation>> Locate(std::string_view key) const;

  // Operations.
  void Submit(const std::shared_ptr<ContentOperation>& operation);
  std::shared_ptr<ResultOperation<std::shared_ptr<ContentCatalog>>> InitOperation();
  void StartNow(ContentOperation& operation);
  bool Release(ContentOperation& operation);
  void Forget(ContentOperation& operation);
  // The start-up load has ended (its failure, if any, is kept to explain unknown keys); then the
  // loads that waited for it run.
  void MarkInitDone(std::string error);
  void RunAfterInit();
  const std::string& InitError() const { return m_InitError; }
  size_t HeldCount() const { return m_Held.size(); }

  // Bundles and files.
  void AcquireBundle(const ResourceLocation& location, BundleDone done);
  void ReleaseBundle(const std::string& key, std::uint64_t generation);
  size_t OpenBundleCount() const { return m_Bundles.size(); }
  // http(s) ids are downloaded into the cache (once per URL and MD5); other ids are returned as
  // they are, to be opened by the caller.
  void Fetch(const std::string& id, const std::string& md5, FetchDone done);
  bool ClearDownloadCache();

  void Reset();

 private:
  struct BundleEntry {
    std::shared_ptr<AssetBundle> bundle;
    int holds = 0;
    bool loading = true;
    std::vector<BundleDone> waiters;
  };

  static void RequireEngine();
  void PostPump();
  void Pump();
  void Run(const std::shared_ptr<ContentOperation>& operation);
  static void Execute(ContentOperation& operation);

  InternalIdTransform m_Transform;
  std::string m_RuntimePath;
  std::string m_CacheFolder;
  std::shared_ptr<ContentDownloader> m_Downloader;
  std::vector<std::shared_ptr<ContentCatalog>> m_Catalogs;

  std::shared_ptr<ResultOperation<std::shared_ptr<ContentCatalog>>> m_Init;
  bool m_InitDone = false;
  std::string m_InitError;
  std::vector<std::shared_ptr<ContentOperation>> m_AfterInit;
  std::vector<std::shared_ptr<ContentOperation>> m_Queue;
  std::map<ContentOperation*, std::shared_ptr<ContentOperation>> m_Held;

  std::map<std::string, BundleEntry> m_Bundles;
  std::uint64_t m_Generation = 1;
  bool m_Destroying = false;
};

}  // namespace engine::internal
