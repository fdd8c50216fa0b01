/*
 * Loads the installed version configuration, compares it with a downloaded one and works out what
 * an update has to fetch. LoadConfig fills m_Config and m_AllBundles, which CompareVersion later
 * takes as the installed state, so loading has to come before a remote fetch. GetRemoteAssetAsync
 * downloads to the temporary file, checks its JSON and its bundle names, and only then calls
 * CompareVersion. CompareFastFollow needs no download: it sorts the loaded configuration's bundles
 * that are not yet on the device into packs by install-time index.
 */
#include "content/AAVersionConfigProvider.h"

#include "content/AAMgr.h"
#include "content/AAProviders.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

using namespace engine;

// Loads at once when an installed copy exists; before a first installation the object stays empty
// until InitAssetAsync has run. With a base copy on disk the load calls AAMgr::Instance(), so the
// manager must be reachable by then.
AAVersionConfigProvider::AAVersionConfigProvider(std::string streamingFile, std::string localFile,
                                                 std::string remoteFile, std::string tempFile,
                                                 std::string baseFile, bool downloadedDecode)
    : AAFileProvider(std::move(streamingFile), std::move(localFile), std::move(remoteFile),
                     std::move(tempFile), downloadedDecode),
      m_AAconfigBaseFile(std::move(baseFile)) {
  if (File::Exists(LocalFile())) LoadConfig();
}

bool AAVersionConfigProvider::HasVersionFile() const { return File::Exists(LocalFile()); }

std::optional<AAVersionConfig> AAVersionConfigProvider::GetVersion(
    const std::string& versionFile) const {
  if (!File::Exists(versionFile)) {
    Log::Info("[VersionConfig] file is not exists " + versionFile);
    return std::nullopt;
  }
  return ParseRecord<AAVersionConfig>(File::ReadAllText(versionFile));
}

// m_Config has to be set first, because CheckAndCleanFiles walks it and m_AllBundles is copied
// from it.
void AAVersionConfigProvider::LoadConfig() {
  try {
    m_Config = GetVersion(LocalFile());
  } catch (const std::exception& e) {
    // A damaged installed copy counts as none: the next comparison then fetches every bundle the
    // server lists, which repairs the installation.
    Log::Error("[VersionConfig] the installed version configuration " + LocalFile() +
               " cannot be read (" + e.what() + "); it counts as missing");
    m_Config.reset();
  }
  GenAAVersionConfigBase();
  // A failed integrity check is only logged, so the bundle table below is still filled.
  try {
    CheckAndCleanFiles();
  } catch (const std::exception& e) {
    Log::Error(FullText(e));
  }
  // On a first load without a readable configuration the table stays empty, and CompareVersion
  // then finds no installed bundle and lists every downloaded one.
  if (m_Config) m_AllBundles = m_Config->Bundles;
}

void AAVersionConfigProvider::GenAAVersionConfigBase() {
  // Cleared before any early return, so a missing or unreadable base copy leaves an empty set and
  // not the previous one.
  m_InstallTimeBundles.clear();
  if (!File::Exists(m_AAconfigBaseFile)) return;
  bool smallPack = AAMgr::Instance().IsSamllPack();
  std::optional<AAVersionConfig> base;
  try {
    base = GetVersion(m_AAconfigBaseFile);
  } catch (const std::exception& e) {
    Log::Error("[VersionConfig] the base version configuration " + m_AAconfigBaseFile +
               " cannot be read (" + e.what() + "); no bundle counts as shipped");
    return;
  }
  if (!base) return;
  for (auto& [name, info] : base->Bundles) {
    // A small package counts only index 0 as shipped. With "a" at index 0 and "b" at index 2, the
    // set becomes {"a.bundle"} for a small package and {"a.bundle", "b.bundle"} otherwise.
    if (smallPack && info.InstallTimeIndex != 0) continue;
    m_InstallTimeBundles.insert(name + ".bundle");
  }
}

void AAVersionConfigProvider::CheckAndCleanFiles() {
  if (!m_Config) return;
  Log::Info("tovrek CheckAndCleanFiles start");
  // The bundles folder lies beside the installed configuration file.
  std::string folder = Path::Combine(Path::GetDirectoryName(LocalFile()), "bundles");
  for (auto& [name, info] : m_Config->Bundles) {
    // Hashing reads a whole file, so only bundles with this text in their name are checked.
    if (name.find("enginebuiltinshaders") == std::string::npos) continue;
    try {
      std::string path = Path::Combine(folder, name + ".bundle");
      if (!info.HashCode || info.HashCode->empty() || !File::Exists(path)) return;
      Log::Info("tovrek CheckAndCleanFiles " + path);
      std::string md5 = CalculateMD5(path);
      // An exact text comparison: the two MD5 texts must agree in letter case too.
      if (md5 == *info.HashCode) continue;
      Log::Info("tovrek CheckAndCleanFiles false delete " + path + " " + md5 + " " +
                *info.HashCode);
      File::Delete(path);
      return;
    } catch (const std::exception& e) {
      Log::Error(FullText(e));
    }
  }
}

Task<void> AAVersionConfigProvider::InitAssetAsync() {
  // Holds a reference to this object while the coroutine is suspended, so that it outlives the
  // fetch.
  auto self = shared_from_this();
  if (!File::Exists(LocalFile())) {
    std::optional<Bytes> bytes = co_await FetchWholeAsync(StreamingFile(), 0);
    if (bytes) {
      // The base copy first: the installed copy's presence is what says the first installation
      // happened, so a crash between the two writes leaves both to be written again.
      File::WriteAllBytesAtomic(m_AAconfigBaseFile, *bytes);
      File::WriteAllBytesAtomic(LocalFile(), *bytes);
    } else {
      Log::Warning("[AAFileProvider] StreamingAsset2Local Failed, src: " + StreamingFile() +
                   ", dst: " + LocalFile());
    }
  }
  // Runs after a failed copy too; GetVersion then finds no file and m_Config ends up empty.
  LoadConfig();
}

std::string AAVersionConfigProvider::BundleNameProblem(const std::string& name) {
  // The bytes are taken as unsigned so that UTF-8 names pass: 0xC3 is 195 here, but as a signed
  // char it would be -61, below 0x20, and be rejected.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "it contains a control character";
  if (name.find('/') != std::string::npos) return "it contains \"/\"";
  if (name == "." || name == "..") return "it names a folder";
  return {};
}

Task<AAAsyncResult> AAVersionConfigProvider::GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                                 bool updateLocalFileInfo) {
  auto self = shared_from_this();
  // Removes what an earlier attempt left, so that the file parsed below comes from this download.
  DeleteTempAsset();
  AAAsyncResult result =
      co_await AAFileProvider::GetRemoteAssetAsync(progress, moveToLocal, updateLocalFileInfo);
  if (!result.Success) co_return result;
  std::string problem;
  std::optional<AAVersionConfig> downloaded;
  try {
    // Reads the temporary path after the download has finished, so the file must still be there; a
    // missing one fails the result.
    downloaded = GetVersion(TempFile());
    if (!downloaded) problem = "the downloaded version configuration is missing";
  } catch (const JsonException& e) {
    problem = "the downloaded version configuration is not valid (" + std::string(e.what()) + ")";
  }
  if (downloaded) {
    // The message gives the bundle's position in the table, counted from 0, and not the name
    // itself, which may hold control characters.
    size_t index = 0;
    for (auto& [name, info] : downloaded->Bundles) {
      std::string why = BundleNameProblem(name);
      if (!why.empty()) {
        problem = "the downloaded version configuration names bundle " + std::to_string(index) +
                  " so that its file would not lie in the bundles folder (" + why + ")";
        break;
      }
      ++index;
    }
  }
  // Returns before CompareVersion, so the update lists keep their earlier values.
  if (!problem.empty()) co_return AAAsyncResult(false, true, TempFile(), problem);
  CompareVersion(*downloaded);
  co_return result;
}

void AAVersionConfigProvider::CompareVersion(const AAVersionConfig& D) {
  // Without a readable installed copy the installed state counts as empty.
  const AAVersionConfig I = m_Config.value_or(AAVersionConfig{});
  if (D.LuaFileMd5 != I.LuaFileMd5) {
    m_UpdateLua = true;
    m_UpdateLuaSize = D.LuaScriptFileSize;
    m_UpdateLuaMd5 = D.LuaFileMd5;
  }
  if (D.CSharpFileMd5 != I.CSharpFileMd5) {
    m_UpdateCSharp = true;
    m_UpdateCSharpSize = D.CSharpFileSize;
    m_UpdateCSharpMd5 = D.CSharpFileMd5;
  }
  m_UpdateBundles.Clear();
  for (auto& [name, info] : D.Bundles) {
    const AABundleInfo* installed = m_AllBundles.Find(name);
    // Only the MD5 decides: a bundle whose size or index alone changed is not listed. Two absent
    // MD5s count as equal, an absent and a present one as different.
    if (!installed || installed->HashCode != info.HashCode) m_UpdateBundles.Set(name, info);
  }
  m_UpdateBundleSize = 0;
  Log::Info("tovrek UpdateBundles count " + std::to_string(m_UpdateBundles.size()));
  for (auto& [name, info] : m_UpdateBundles) {
    m_UpdateBundleSize += info.Size;
    Log::Info("tovrek download file " + name);
  }
  if (!m_UpdateBundles.empty()) {
    m_UpdateCatalogMd5 = D.AddressableCatalogMd5;
    m_UpdateCatalogSize = D.AddressableCatalogFileSize;
    m_UpdateSettingSize = D.AddressableSettingsFileSize;
    // Catalog and settings count only when at least one bundle changed. Bundles of 100 and 50
    // bytes, a catalog of 7 and settings of 3 give 160; with no changed bundle the total stays 0.
    m_UpdateBundleSize += m_UpdateCatalogSize + m_UpdateSettingSize;
  }
}

void AAVersionConfigProvider::CompareFastFollow() {
  // Starting from nothing keeps a repeated call from adding the same sizes twice, and drops
  // bundles that have arrived since.
  m_FastFollowBundles.clear();
  std::int64_t total = 0;
  if (m_Config) {
    for (auto& [name, record] : m_Config->Bundles) {
      std::shared_ptr<AABundlerProvider> provider =
          AAMgr::Instance().CreateAABundleProvider(record, name, false);
      if (provider->BundleInfo().InstallTimeIndex == 0 || provider->HasLocalFile()) {
        // Kept as the game code has always seen it: the bare name, which no lookup of the
        // install-time set (by file name) ever matches.
        m_InstallTimeBundles.insert(name);
        continue;
      }
      // The first bundle of an index creates its pack. Two bundles of 30 and 20 bytes with index 2
      // give one pack under key 2 with Size 50.
      FastFollowPackInfo& pack = m_FastFollowBundles[provider->BundleInfo().InstallTimeIndex];
      pack.Bundles.Set(name, provider->BundleInfo());
      pack.Size += provider->BundleInfo().Size;
      total += provider->BundleInfo().Size;
    }
  }
  Log::Info("tovrek CompareFastFollow FastFollowBundles count: " +
            std::to_string(m_FastFollowBundles.size()) + ", size: " + std::to_string(total) +
            " bytes");
}
