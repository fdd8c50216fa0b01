// The asset version check, the batched download of a content update, and its installation.
#include <fmt/format.h>

#include <deque>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "engine/async/WhenAll.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"

using namespace engine;

namespace {
constexpr int kBatchSize = 8;
constexpr size_t kMoveChunk = 50;
constexpr std::int64_t kSpeedWindowTicks = 10'000'000;
constexpr const char* kRetryTooManyTimes = "FastFollow RunUpdateAssetTask Retry Too Many Times";
}  // namespace

Task<void> AAMgr::CheckAssetVersionAsync() {
  if (!_update) {
    AssetComplete();
    co_return;
  }
  VersionCheckStart();
  std::shared_ptr<AAVersionConfigProvider> config = m_AAVersionConfig;
  // A failure that comes as an exception (the download's write failing for lack of room) ends the
  // check in its error event like a failed result, so the loading screen offers the retry.
  AAAsyncResult result;
  try {
    result = co_await config->GetRemoteAssetAsync(false, false, false);
  } catch (const OperationCanceledException&) {
    throw;
  } catch (const std::exception& e) {
    result = AAAsyncResult(false, true, config->TempFile(), FullText(e));
  }
  if (!result.Success) {
    VersionCheckError("[" + result.FullPath + "] " + result.Error);
    co_return;
  }
  int count = 0;
  std::int64_t size = 0;
  if (config->UpdateLua()) {
    count = 1;
    size = config->UpdateLuaSize();
  }
  if (config->UpdateCSharp()) {
    count += 1;
    size += config->UpdateCSharpSize();
  }
  if (!config->UpdateBundles().empty()) {
    count += static_cast<int>(config->UpdateBundles().size());
    size += config->UpdateBundleSize();
  }
  if (config->UpdateBundles().empty() && !config->UpdateLua() && !config->UpdateCSharp()) {
    Log::Info("[AAMgr] 资源版本检查完毕 不需更新 ");
    // The new id that cannot be saved (a full or read-only disk) ends the check in its error
    // event, as a failed fetch of the configuration does, so the loading screen offers the retry;
    // the old id stays, and nothing is raised.
    try {
      AssetUpdateComplete();
    } catch (const OperationCanceledException&) {
      throw;
    } catch (const std::exception& e) {
      VersionCheckError(FullText(e));
    }
    co_return;
  }
  _updateFileCnt = count;
  _updateFileSize = size;
  VersionCheckComplete(count, size);
}

Task<void> AAMgr::UpdateAssetAsync() {
  co_await AssetUpdateStart();
  // A failure that comes as an exception rather than a failed result (a write failing for lack of
  // room, the new id that cannot be saved) ends the run in the error event all the same, so the
  // loading screen offers the retry; the old version id stays.
  AAAsyncResult outcome;
  try {
    outcome = co_await DownloadAndInstallAsync();
  } catch (const OperationCanceledException&) {
    throw;
  } catch (const std::exception& e) {
    outcome = AAAsyncResult(false, true, "", FullText(e));
  }
  if (!outcome.Success) {
    AssetUpdateError("[" + outcome.FullPath + "] " + outcome.Error);
    co_return;
  }
  RaiseAssetUpdateComplete();
}

Task<AAAsyncResult> AAMgr::DownloadAndInstallAsync() {
  std::vector<std::shared_ptr<AAFileProvider>> downloads = CreateUpdateAssetTask();
  std::vector<std::shared_ptr<AAFileProvider>> installs = CreateTemp2localTask(downloads);
  AAAsyncResult fetched = co_await RunUpdateAssetTask(downloads, true);
  // Nothing is moved after a failed download.
  if (!fetched.Success) co_return fetched;
  AAAsyncResult installed = co_await RunTemp2localTask(installs);
  // A file that could not be moved in leaves the old version id in place; what is still in the
  // temporary folder stays for the retry.
  if (!installed.Success) co_return installed;
  m_AAVersionConfig->LoadConfig();
  // The first step of the completion: the new version id.
  m_AAAssetConfig->SaveLocalVersionId(curVersionId);
  co_return AAAsyncResult(true, true, "", "");
}

Task<void> AAMgr::AssetUpdateStart() {
  Log::Info("AAMgr.BundleDownloadStart Bundle下载开始 ");
  OnAssetUpdateStart.Invoke();
  GameAOT::AOT::TrackEvent("startUpdateAssets", "{}");
  co_return;
}

std::shared_ptr<AABundlerProvider> AAMgr::CreateAABundleProvider(AABundleInfo bInfo,
                                                                 const std::string& bundleName,
                                                                 bool downloadedDecode) {
  bInfo.SetBundleName(bundleName);
  std::string fileName = bInfo.GetBundleFileName();
  int size = bInfo.Size;
  auto provider = std::make_shared<AABundlerProvider>(
      std::move(bInfo), Path::Combine(AAPath::AABundleStreamingDir(), fileName),
      Path::Combine(AAPath::AABundleLocalDir(), fileName),
      Path::Combine(AAPath::AABundleRemoteDir(), fileName),
      Path::Combine(AAPath::AABundleTempDir(), fileName), downloadedDecode);
  provider->SetRemoteFileSize(size);
  return provider;
}

std::vector<std::shared_ptr<AAFileProvider>> AAMgr::CreateUpdateAssetTask() {
  std::vector<std::shared_ptr<AAFileProvider>> list;
  auto progress = [this](std::int64_t reciveLength, std::int64_t length, std::int64_t speed,
                         const std::string& name) {
    AssetUpdating(reciveLength, length, speed, name);
  };
  auto add = [&](std::shared_ptr<AAFileProvider> provider) {
    provider->OnAssetDownLoading = progress;
    list.push_back(std::move(provider));
  };
  const AAVersionConfigProvider& config = *m_AAVersionConfig;
  if (!config.UpdateBundles().empty()) {
    for (auto& [name, record] : config.UpdateBundles()) {
      std::shared_ptr<AABundlerProvider> bundle = CreateAABundleProvider(record, name, false);
      // The pattern's placeholder is replaced as text: a brace in a server-given bundle name must
      // not turn into a formatting error.
      std::string pattern = bundle->RemoteFile();
      pattern.replace(0, 3, m_AAAssetConfig->RemoteAADir());
      bundle->SetRemoteFile(std::move(pattern));
      bundle->TempFileMd5 = record.HashCode;
      bundle->CheckMd5 = true;
      add(bundle);
    }
    m_AASettings->SetRemoteFileSize(static_cast<int>(config.UpdateSettingSize()));
    add(m_AASettings);
    m_AACatalog->SetRemoteFileSize(static_cast<int>(config.UpdateCatalogSize()));
    m_AACatalog->TempFileMd5 = config.UpdateCatalogMd5();
    m_AACatalog->CheckMd5 = true;
    add(m_AACatalog);
  }
  if (config.UpdateLua()) {
    m_LuaScript->SetRemoteFileSize(static_cast<int>(config.UpdateLuaSize()));
    m_LuaScript->TempFileMd5 = config.UpdateLuaMd5();
    m_LuaScript->CheckMd5 = true;
    add(m_LuaScript);
  }
  if (config.UpdateCSharp()) {
    m_CSharpBundle->SetRemoteFileSize(static_cast<int>(config.UpdateCSharpSize()));
    m_CSharpBundle->TempFileMd5 = config.UpdateCSharpMd5();
    m_CSharpBundle->CheckMd5 = true;
    add(m_CSharpBundle);
  }
  return list;
}

void AAMgr::DownloadStart(const std::vector<std::shared_ptr<AAFileProvider>>& taskRemote2Temp) {
  _downloadTime = 0;
  _downloadedSize = 0;
  _downloadAllSize = 0;
  _downloadPerSeconds = 0;
  _downloadRetryCnt = static_cast<int>(taskRemote2Temp.size()) + 10;
  for (auto& provider : taskRemote2Temp) _downloadAllSize += provider->RemoteFileSize();
  Log::Info(fmt::format("tovrek DownloadStart allsize = {0}", _downloadAllSize));
}

Task<AAAsyncResult> AAMgr::RunUpdateAssetTask(
    std::vector<std::shared_ptr<AAFileProvider>> taskRemote2Temp, bool progress) {
  if (taskRemote2Temp.empty()) co_return AAAsyncResult(true, true, "", "");
  DownloadStart(taskRemote2Temp);
  std::deque<std::shared_ptr<AAFileProvider>> queue(taskRemote2Temp.begin(), taskRemote2Temp.end());
  std::vector<Task<AAAsyncResult>> tasks;
  std::vector<std::shared_ptr<AAFileProvider>> afs;
  while (!queue.empty()) {
    CreateBatchTaskFromQueue(queue, kBatchSize, tasks, afs, progress);
    std::vector<AAAsyncResult> results = co_await WhenAll(std::move(tasks));
    if (!HandleTaskResults(results, afs, queue))
      co_return AAAsyncResult(false, true, "", kRetryTooManyTimes);
    tasks.clear();
    afs.clear();
  }
  co_return AAAsyncResult(true, true, "", "");
}

void AAMgr::CreateBatchTaskFromQueue(std::deque<std::shared_ptr<AAFileProvider>>& queue,
                                     int batchCount, std::vector<Task<AAAsyncResult>>& tasks,
                                     std::vector<std::shared_ptr<AAFileProvider>>& afs,
                                     bool progress) {
  ProfilerScope scope("AAMgr.CreateBatchTaskFromQueue");
  for (int i = 0; i < batchCount && !queue.empty(); ++i) {
    std::shared_ptr<AAFileProvider> provider = queue.front();
    queue.pop_front();
    tasks.push_back(provider->GetRemoteAssetAsync(progress, false, false));
    afs.push_back(std::move(provider));
  }
}

bool AAMgr::HandleTaskResults(const std::vector<AAAsyncResult>& taskResults,
                              const std::vector<std::shared_ptr<AAFileProvider>>& afs,
                              std::deque<std::shared_ptr<AAFileProvider>>& queue) {
  ProfilerScope scope("AAMgr.HandleTaskResults");
  for (size_t i = 0; i < taskResults.size(); ++i) {
    const AAAsyncResult& result = taskResults[i];
    if (result.Success) continue;
    const std::shared_ptr<AAFileProvider>& provider = afs[i];
    Log::Info("FastFollow RunUpdateAssetTask Download " + provider->RemoteFile() +
              " Failed, reason: " + result.Error);
    if (_downloadRetryCnt <= 0) return false;
    Log::Info(fmt::format("FastFollow RunUpdateAssetTask Retry Download {0}, retry count: {1}",
                          provider->RemoteFile(), _downloadRetryCnt));
    --_downloadRetryCnt;
    queue.push_back(provider);
  }
  return true;
}

void AAMgr::AssetUpdating(std::int64_t, std::int64_t length, std::int64_t,
                          const std::string& name) {
  _downloadPerSeconds += length;
  _downloadedSize += length;
  std::int64_t now = Engine::Current().GetClock().WallTicks();
  if (_downloadedSize > 0 && now - _downloadTime > kSpeedWindowTicks) {
    _downloadSpeed = _downloadPerSeconds;
    _downloadPerSeconds = 0;
    _downloadTime = now;
  }
  OnAssetUpdating.Invoke(_downloadedSize, _downloadAllSize, _downloadSpeed, name);
}

std::vector<std::shared_ptr<AAFileProvider>> AAMgr::CreateTemp2localTask(
    const std::vector<std::shared_ptr<AAFileProvider>>& taskRemote2Temp) {
  std::vector<std::shared_ptr<AAFileProvider>> list = taskRemote2Temp;
  if (!list.empty()) list.push_back(m_AAVersionConfig);
  return list;
}

Task<AAAsyncResult> AAMgr::RunTemp2localTask(
    std::vector<std::shared_ptr<AAFileProvider>> taskTemp2Local) {
  Log::Info("tovrek RunTemp2localTask start " + std::to_string(taskTemp2Local.size()));
  if (taskTemp2Local.empty()) co_return AAAsyncResult(true, true, "", "");
  for (size_t start = 0; start < taskTemp2Local.size(); start += kMoveChunk) {
    size_t end = std::min(start + kMoveChunk, taskTemp2Local.size());
    auto chunk = [&taskTemp2Local, start, end] {
      ProfilerScope scope("AAMgr.RunTemp2localTask");
      for (size_t i = start; i < end; ++i) {
        AAAsyncResult result = taskTemp2Local[i]->TempAsset2Local(true);
        if (!result.Success) return result;
      }
      return AAAsyncResult(true, true, "", "");
    };
    AAAsyncResult moved = co_await RunOnWorker(chunk);
    if (!moved.Success) co_return moved;
  }
  // The commit point: the moved files and their folders reach the disk before the new version id
  // is written, so not even a power cut leaves the new id beside files that were never stored.
  // One sync of the file system covers every moved file at once.
  const std::string folder = AAPath::AALocalDir();
  auto sync = [folder] {
    try {
      Directory::SyncFileSystem(folder);
      return AAAsyncResult(true, true, "", "");
    } catch (const std::exception& e) {
      return AAAsyncResult(false, true, folder, FullText(e));
    }
  };
  AAAsyncResult synced = co_await RunOnWorker(sync);
  if (!synced.Success) co_return synced;
  Log::Info("tovrek RunTemp2localTask finish ");
  co_return AAAsyncResult(true, true, "", "");
}

void AAMgr::AssetUpdateError(const std::string& error) {
  Log::Info("AAMgr.AssetUpdateError 资源下载发生错误 " + error);
  OnAssetUpdateError.Invoke(error);
}

void AAMgr::AssetUpdateComplete() {
  m_AAAssetConfig->SaveLocalVersionId(curVersionId);
  RaiseAssetUpdateComplete();
}

void AAMgr::RaiseAssetUpdateComplete() {
  Log::Info("AAMgr.AssetUpdateComplete 资源下载完毕 ");
  OnAssetUpdateComplete.Invoke();
  GameAOT::AOT::TrackEvent("startUpdateAssetsEnd", "{}");
}
