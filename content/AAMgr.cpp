// The manager's single instance, its initialisation, its events' raisers and its getters.
#include "content/AAMgr.h"

#include <fmt/format.h>

#include "boot/AOT.h"
#include "content/AAPath.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

std::unique_ptr<AAMgr>& Slot() {
  static std::unique_ptr<AAMgr> s_Instance;
  return s_Instance;
}

const char* Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

AAMgr::AAMgr() = default;

AAMgr::~AAMgr() {
  // A pass still waiting for the user ends with its manager rather than waiting on forever.
  if (taskCompletionSource && !taskCompletionSource->IsCompleted())
    taskCompletionSource->TrySetException(
        std::make_exception_ptr(OperationCanceledException("the update manager was reset")));
}

AAMgr& AAMgr::Instance() {
  std::unique_ptr<AAMgr>& slot = Slot();
  if (!slot) slot = std::make_unique<AAMgr>();
  return *slot;
}

void AAMgr::ResetInstance() {
  Slot().reset();
  _internalIdCache.clear();
  _privateNames.clear();
}

void AAMgr::Init() {
  if (_init) return;
  for (const std::string& folder :
       {AAPath::AAAssetRoot(), AAPath::AABundleTempDir(), AAPath::AABundleLocalDir()})
    if (!Directory::Exists(folder)) Directory::CreateDirectory(folder);
  m_AAAssetConfig = std::make_shared<AAAssetConfigProvider>(AAPath::AAAssetConfigResourcesFile());
  _update = m_AAAssetConfig->Config().OpenHotUpdate;
  _smallPacket = m_AAAssetConfig->Config().OpenSmallPacket;
  SetInternalIdTransform();
  m_AAVersionConfig = std::make_shared<AAVersionConfigProvider>(
      AAPath::AAVersionConfigStreamingFile(), AAPath::AAVersionConfigLocalFile(),
      AAPath::AAVersionConfigRemoteFile(), AAPath::AAVersionConfigTempFile(),
      AAPath::AAVersionConfigBaseFile(), false);
  m_AASettings = std::make_shared<AASettingsProvider>(
      AAPath::AASettingsStreamingFile(), AAPath::AASettingsLocalFile(),
      AAPath::AASettingsRemoteFile(), AAPath::AASettingsTempFile(), false);
  m_AACatalog = std::make_shared<AACatalogProvider>(
      AAPath::AACatalogStreamingFile(), AAPath::AACatalogLocalFile(), AAPath::AACatalogRemoteFile(),
      AAPath::AACatalogTempFile(), false);
  m_LuaScript = std::make_shared<LuaScriptProvider>(
      AAPath::LuaScriptStreamingFile(), AAPath::LuaScriptLocalFile(), AAPath::LuaScriptRemoteFile(),
      AAPath::LuaScriptTempFile(), false);
  m_CSharpBundle = std::make_shared<LuaScriptProvider>(
      AAPath::CSharpBundleStreamingFile(), AAPath::CSharpBundleLocalFile(),
      AAPath::CSharpBundleRemoteFile(), AAPath::CSharpBundleTempFile(), false);
  m_MultiLanguageManifest = std::make_shared<LuaScriptProvider>(
      AAPath::LanguageManifestStreamingFile(), AAPath::LanguageManifestLocalFile(),
      AAPath::LanguageManifestRemoteFile(), AAPath::LanguageManifestTempFile(), false);
  _internalIdCache.clear();
  _privateNames.clear();
  GameAOT::AOT::RunStartTask(InitConfigAsync());
  _init = true;
  GameAOT::AOT::TrackEvent("startLoadingMainAssetsBundle", "{}");
  Log::Info(fmt::format("[AAMgr] Init ok, GameVersion={0} CanUpdate={1} smallPacket={2}",
                        m_AAAssetConfig->GameVersion(), Bool(_update), Bool(_smallPacket)));
}

Task<void> AAMgr::InitConfigAsync() {
  Log::Info(std::string("[AAMgr] Init Config ") + Bool(_update));
  CreateInitConfigTask();
  // A start-up file that cannot be written (a full or read-only disk) ends the start here.
  co_await RunInitConfigTask();
  GameAOT::AOT::RunStartTask(InitAssetAsync());
}

void AAMgr::CreateInitConfigTask() {
  _taskInit2local.clear();
  if (_smallPacket || _update) _taskInit2local.push_back(m_AAVersionConfig);
  if (_update) {
    _taskInit2local.push_back(m_AASettings);
    _taskInit2local.push_back(m_AACatalog);
  }
  Log::Info("AAMgr.CreateInitConfigTask " + std::to_string(_taskInit2local.size()));
}

Task<void> AAMgr::RunInitConfigTask() { co_await RunInit2localTask(false); }

Task<void> AAMgr::RunInit2localTask(bool raisEvent) {
  int index = 0;
  std::vector<std::shared_ptr<AAFileProvider>> providers = _taskInit2local;
  int count = static_cast<int>(providers.size());
  for (auto& provider : providers) {
    ++index;
    co_await provider->InitAssetAsync();
    if (raisEvent) AssetIniting(index, count, provider->LocalFile());
  }
}

Task<void> AAMgr::InitAssetAsync() {
  AssetInitStart();
  if (_update) {
    Log::Info("[AAMgr] InitAssetAsync  正在验证资源");
    _timeOutCnt = 0;
    co_await CheckVersionAsync();
  } else {
    AssetComplete();
  }
}

void AAMgr::AssetInitStart() {
  Log::Info("AAMgr.AssetInitStart  正在初始化资源");
  _assetCompleted = false;
  OnAssetInitStart.Invoke();
}

void AAMgr::AssetIniting(int index, int count, const std::string& filename) {
  OnAssetIniting.Invoke(index, count, filename);
}

void AAMgr::VersionCheckStart() {
  OnVersionCheckStart.Invoke();
  Log::Info("AAMgr.VersionCheckStart 资源下载检查开始 ");
  GameAOT::AOT::TrackEvent("check_update_assets", "{}");
}

void AAMgr::VersionCheckError(const std::string& msg, Callback cancelCb, Callback retryCb) {
  Log::Info("AAMgr.VersionCheckError 资源下载发生错误 " + msg);
  OnVersionCheckError.Invoke(msg, cancelCb, retryCb);
}

void AAMgr::VersionCheckComplete(int fileCount, std::int64_t updateSize) {
  Log::Info("AAMgr.VersionCheckComplete 资源版本检查完毕 需更新 " + std::to_string(fileCount) +
            " 总字节 " + std::to_string(updateSize));
  OnVersionCheckComplete.Invoke(fileCount, updateSize);
}

void AAMgr::AssetComplete() {
  BuildAssetPathCache();
  Log::Info("AAMgr AssetComplete 资源已就绪 加载热更逻辑");
  OnAssetComplete.Invoke();
  _assetCompleted = true;
}

void AAMgr::Dispose() {
  _update = false;
  m_AAAssetConfig.reset();
  m_AAVersionConfig.reset();
  m_AASettings.reset();
  m_AACatalog.reset();
  _internalIdCache.clear();
  _taskInit2local.clear();
  _init = false;
}

void AAMgr::ExitGame() { Application::Quit(); }

std::string AAMgr::GetPlatformId() const {
  return m_AAAssetConfig ? m_AAAssetConfig->Config().PlatformId : "10001";
}

std::string AAMgr::GetVersionId() const {
  return m_AAAssetConfig ? std::to_string(m_AAAssetConfig->LocalVersionId()) : "100001";
}

std::string AAMgr::GetGameId() const { return "11111"; }

std::string AAMgr::GetGameVersionNO() const {
  return m_AAAssetConfig ? std::to_string(m_AAAssetConfig->Config().VersionId) : "100001";
}

std::string AAMgr::GetPackageLanuage() const {
  return m_AAAssetConfig ? m_AAAssetConfig->Config().Language : "zh_tw";
}
