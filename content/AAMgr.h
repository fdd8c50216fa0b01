// The content-update manager: one process-wide object that owns the providers of the six top-level
// content files, copies the packaged start-up files into the installed content folder, and drives
// the update through its stages (version check, asset version check, download and installation,
// a second check, completion), reporting each stage through its events. Its location hook makes the
// content system load installed, debug or remote copies.
//
// The stages are split by concern: lifecycle and events (AAMgr.cpp), the version check
// (AAMgrVersionCheck.cpp), content locations (AAMgrLocations.cpp) and the download and
// installation (AAMgrDownload.cpp).
//
// Main thread only; the manager lives to the end of the process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/AAAssetConfigProvider.h"
#include "content/AAProviders.h"
#include "content/AAVersionConfigProvider.h"
#include "engine/assets/ContentLocation.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Event.h"
#include "engine/core/Json.h"

class MainVCfgData;

class AAMgr {
 public:
  using Callback = std::function<void()>;

  static constexpr int k_CheckVerionTimeout = 30;

  AAMgr();
  ~AAMgr();
  AAMgr(const AAMgr&) = delete;
  AAMgr& operator=(const AAMgr&) = delete;
  static AAMgr& Instance();
  // Forgets the single instance and the process-wide caches (tests, and between boots of one
  // process). Nothing may still run on the old instance.
  static void ResetInstance();

  bool appleReview = false;
  std::optional<engine::Json> extraInfo;

  std::shared_ptr<AAAssetConfigProvider> AAAssetConfig() const { return m_AAAssetConfig; }
  std::shared_ptr<AAVersionConfigProvider> AAVersionConfig() const { return m_AAVersionConfig; }
  std::shared_ptr<AASettingsProvider> AASettings() const { return m_AASettings; }
  std::shared_ptr<AACatalogProvider> AACatalog() const { return m_AACatalog; }
  std::shared_ptr<LuaScriptProvider> LuaScript() const { return m_LuaScript; }
  std::shared_ptr<AAFileProvider> CSharpBundle() const { return m_CSharpBundle; }
  std::shared_ptr<AAFileProvider> MultiLanguageManifest() const { return m_MultiLanguageManifest; }
  bool IsSamllPack() const { return _smallPacket; }
  int UpdateFileCnt() const { return _updateFileCnt; }
  std::int64_t UpdateFileSize() const { return _updateFileSize; }

  engine::Event<> OnAssetInitStart;
  engine::Event<int, int, std::string> OnAssetIniting;
  engine::Event<> OnAssetInitComplete;
  engine::Event<> OnVersionCheckStart;
  engine::Event<std::string, Callback, Callback> OnVersionCheckError;
  engine::Event<int, std::int64_t> OnVersionCheckComplete;
  engine::Event<> OnAssetUpdateStart;
  engine::Event<std::int64_t, std::int64_t, std::int64_t, std::string> OnAssetUpdating;
  engine::Event<std::string> OnAssetUpdateError;
  engine::Event<> OnAssetUpdateComplete;
  engine::Event<> OnAssetComplete;
  engine::Event<int> OnShowConfirm;

  // Lifecycle (AAMgr.cpp).
  void Init();
  engine::Task<void> InitConfigAsync();
  engine::Task<void> InitAssetAsync();
  void Dispose();
  void ExitGame();
  bool CanUpdate() const { return _update; }
  bool IsLoadAssetCompleted() const { return _assetCompleted; }
  const std::string& GetUpdateExtInfo() const { return _extInfo; }
  std::string GetPlatformId() const;
  std::string GetVersionId() const;
  std::string GetGameId() const;
  std::string GetGameVersionNO() const;
  std::string GetPackageLanuage() const;

  // Version check (AAMgrVersionCheck.cpp).
  engine::Task<void> CheckVersionAsync();
  void SetWaitComplete(bool complete);

  // Content locations (AAMgrLocations.cpp).
  void UpdateFileInfoCache(const std::string& fileName, const std::string& targetFolder);
  bool HasFile(const std::string& rawPath);
  static void PurgeIntervalCache();
  static std::unordered_map<std::string, std::string>& GetInternalCache();
  void SetNextCustomBundles() {}
  engine::Task<int> ReloadGame();

  // Download and installation (AAMgrDownload.cpp).
  engine::Task<void> CheckAssetVersionAsync();
  engine::Task<void> UpdateAssetAsync();
  std::shared_ptr<AABundlerProvider> CreateAABundleProvider(AABundleInfo bInfo,
                                                            const std::string& bundleName,
                                                            bool downloadedDecode = false);

 private:
  // Lifecycle.
  void CreateInitConfigTask();
  engine::Task<void> RunInitConfigTask();
  engine::Task<void> RunInit2localTask(bool raisEvent);
  void AssetInitStart();
  void AssetIniting(int index, int count, const std::string& filename);
  void VersionCheckStart();
  void VersionCheckError(const std::string& msg, Callback cancelCb = nullptr,
                         Callback retryCb = nullptr);
  void VersionCheckComplete(int fileCount, std::int64_t updateSize);
  void AssetComplete();

  // Version check.
  engine::Task<void> CheckVersionTimeOut();
  bool CheckVersionExtra(const MainVCfgData& versionData);
  static std::string GetStrMd5(const std::string& text);

  // Locations.
  void BuildAssetPathCache();
  static void SetInternalIdTransform();
  static std::string MyCustomTransform(const engine::ResourceLocation& location);
  std::string GetAddressableDataAssetPath(const std::string& rawPath);
  std::string GetBundleAssetPath(const std::string& rawPath);

  // Download.
  engine::Task<void> AssetUpdateStart();
  void AssetUpdating(std::int64_t reciveLength, std::int64_t length, std::int64_t speed,
                     const std::string& name);
  void AssetUpdateError(const std::string& error);
  // Saves the new version id, then raises the completion. A save that fails (a full or read-only
  // disk) throws before anything is raised; the caller takes its error road.
  void AssetUpdateComplete();
  // The completion once the new version id is saved: its log line, event and tracked event. The
  // update's own road saves the id as the last step of its installation and raises this.
  void RaiseAssetUpdateComplete();
  // The download, the installation, the configuration reload and the new id of one run.
  engine::Task<AAAsyncResult> DownloadAndInstallAsync();
  std::vector<std::shared_ptr<AAFileProvider>> CreateUpdateAssetTask();
  engine::Task<AAAsyncResult> RunUpdateAssetTask(
      std::vector<std::shared_ptr<AAFileProvider>> taskRemote2Temp, bool progress = true);
  void DownloadStart(const std::vector<std::shared_ptr<AAFileProvider>>& taskRemote2Temp);
  void CreateBatchTaskFromQueue(std::deque<std::shared_ptr<AAFileProvider>>& queue, int batchCount,
                                std::vector<engine::Task<AAAsyncResult>>& tasks,
                                std::vector<std::shared_ptr<AAFileProvider>>& afs, bool progress);
  bool HandleTaskResults(const std::vector<AAAsyncResult>& taskResults,
                         const std::vector<std::shared_ptr<AAFileProvider>>& afs,
                         std::deque<std::shared_ptr<AAFileProvider>>& queue);
  std::vector<std::shared_ptr<AAFileProvider>> CreateTemp2localTask(
      const std::vector<std::shared_ptr<AAFileProvider>>& taskRemote2Temp);
  engine::Task<AAAsyncResult> RunTemp2localTask(
      std::vector<std::shared_ptr<AAFileProvider>> taskTemp2Local);

  bool _init = false;
  std::shared_ptr<AAAssetConfigProvider> m_AAAssetConfig;
  std::shared_ptr<AAVersionConfigProvider> m_AAVersionConfig;
  std::shared_ptr<AASettingsProvider> m_AASettings;
  std::shared_ptr<AACatalogProvider> m_AACatalog;
  std::shared_ptr<LuaScriptProvider> m_LuaScript;
  std::shared_ptr<AAFileProvider> m_CSharpBundle;
  std::shared_ptr<AAFileProvider> m_MultiLanguageManifest;
  std::vector<std::shared_ptr<AAFileProvider>> _taskInit2local;
  std::int64_t _downloadTime = 0;
  std::int64_t _downloadSpeed = 0;
  std::int64_t _downloadPerSeconds = 0;
  std::int64_t _downloadedSize = 0;
  std::int64_t _downloadAllSize = 0;
  bool _update = false;
  bool _smallPacket = false;
  bool _assetCompleted = false;
  int _timeOutCnt = 0;
  int _updateFileCnt = 0;
  std::int64_t _updateFileSize = 0;
  int _downloadRetryCnt = 10;
  std::string _extInfo;
  int curVersionId = 0;
  std::optional<engine::TaskCompletionSource<bool>> taskCompletionSource;
  std::unordered_map<std::string, std::string> AlradyUseUrl;
  std::unordered_map<std::string, int> FileInfoCache;
  std::vector<std::string> m_FileSearchPaths;

  static inline std::unordered_map<std::string, std::string> _internalIdCache;
  static inline std::vector<std::string> _privateNames;
};

// A short handle for the downloaded game code.
class AAMgrAux {
 public:
  static AAMgr& Mgr() { return AAMgr::Instance(); }
};
