// Content locations: the file-info cache of the search folders, the rewriting of location ids for
// the content system, and the reload of the catalog for the game code.
#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "content/ExtensionMethods.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/Resources.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"

using namespace engine;

void AAMgr::BuildAssetPathCache() {
  Log::Info("AAMgr BuildAssetPathCache !!!!!!!!!!!!!!!");
  FileInfoCache.clear();
  m_FileSearchPaths.clear();
  if (GameAOT::AOT::openDebug) {
    m_FileSearchPaths.push_back(Path::Combine(AAPath::AAAssetDebugRoot(), "bundles"));
    m_FileSearchPaths.push_back(AAPath::AAAssetDebugRoot());
  }
  m_FileSearchPaths.push_back(AAPath::AABundleLocalDir());
  m_FileSearchPaths.push_back(AAPath::AALocalDir());
  for (size_t i = 0; i < m_FileSearchPaths.size(); ++i) {
    if (!Directory::Exists(m_FileSearchPaths[i])) continue;
    for (const std::string& file : Directory::GetFiles(m_FileSearchPaths[i]))
      FileInfoCache.emplace(Path::GetFileName(file), static_cast<int>(i));  // the first folder wins
  }
}

void AAMgr::UpdateFileInfoCache(const std::string& fileName, const std::string& targetFolder) {
  auto it = std::find(m_FileSearchPaths.begin(), m_FileSearchPaths.end(), targetFolder);
  int index = static_cast<int>(it - m_FileSearchPaths.begin());
  if (it == m_FileSearchPaths.end()) m_FileSearchPaths.push_back(targetFolder);
  FileInfoCache[fileName] = index;
}

bool AAMgr::HasFile(const std::string& rawPath) {
  ProfilerScope scope("AAMgr.HasFile");
  std::string name = Path::GetFileName(rawPath);
  if (FileInfoCache.count(name)) return true;
  return m_AAVersionConfig && m_AAVersionConfig->InstallTimeBundles().count(name) != 0;
}

std::string AAMgr::GetAddressableDataAssetPath(const std::string& rawPath) {
  std::string name = Path::GetFileName(rawPath);
  auto it = FileInfoCache.find(name);
  if (it == FileInfoCache.end()) return rawPath;
  return Path::Combine(m_FileSearchPaths[static_cast<size_t>(it->second)], name);
}

std::string AAMgr::GetBundleAssetPath(const std::string& rawPath) {
  ProfilerScope scope("AAMgr.GetAssetPath");
  std::string name = Path::GetFileName(rawPath);
  if (auto used = AlradyUseUrl.find(name); used != AlradyUseUrl.end()) return used->second;
  if (auto it = FileInfoCache.find(name); it != FileInfoCache.end())
    return Path::Combine(m_FileSearchPaths[static_cast<size_t>(it->second)], name);
  bool shipped = m_AAVersionConfig && m_AAVersionConfig->InstallTimeBundles().count(name) != 0;
  if (_smallPacket && !shipped && m_AAAssetConfig) {
    std::string url = Path::Combine(m_AAAssetConfig->RemoteAADir(), "bundles", name);
    Log::Info("[bundle log] cant find file=" + name + ", InternalId=" + rawPath +
              " download fromUrl=" + url);
    AlradyUseUrl[name] = url;
    return url;
  }
  return rawPath;
}

void AAMgr::PurgeIntervalCache() {
  AAMgr& mgr = Instance();
  mgr.FileInfoCache.clear();
  mgr.AlradyUseUrl.clear();
  mgr.m_FileSearchPaths.clear();
  _internalIdCache.clear();
  _privateNames.clear();
}

std::unordered_map<std::string, std::string>& AAMgr::GetInternalCache() { return _internalIdCache; }

void AAMgr::SetInternalIdTransform() {
  ContentAddressing::SetInternalIdTransform(
      [](const ResourceLocation& location) { return MyCustomTransform(location); });
}

std::string AAMgr::MyCustomTransform(const ResourceLocation& location) {
  switch (location.resourceType) {
    case LocationResourceType::RuntimeSettingsData:
    case LocationResourceType::CatalogData:
      return Instance().GetAddressableDataAssetPath(location.internalId);
    case LocationResourceType::AssetBundle:
      return Instance().GetBundleAssetPath(location.internalId);
    case LocationResourceType::Other:
      break;
  }
  return location.internalId;
}

Task<int> AAMgr::ReloadGame() {
  PurgeIntervalCache();
  ContentAddressing::ClearDownloadCache();
  std::shared_ptr<UnloadUnusedAssetsOperation> unload = Resources::UnloadUnusedAssets();
  co_await ExtensionMethods::GetAwaiter(*unload);
  Log::Info("[AAMgr] ReloadGame: reloading the content catalog");
  ContentHandle<std::shared_ptr<ContentCatalog>> catalog =
      ContentAddressing::LoadContentCatalogAsync(m_AACatalog->LocalFile(), true);
  catalog.WaitForCompletion();
  // A catalog that did not load is the reload's failure, not a success with the old catalog.
  if (catalog.Status() != OperationStatus::Succeeded)
    throw InvalidOperationException("the content catalog " + m_AACatalog->LocalFile() +
                                    " did not load: " + catalog.Error());
  SetInternalIdTransform();
  Log::Info("tovrek 222");
  co_return 1;
}
