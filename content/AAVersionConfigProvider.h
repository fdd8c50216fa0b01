// The file provider of "versionconfig.json". It keeps the packaged, installed, temporary and base
// copies apart and derives from them: the bundles to download (temporary copy against installed
// copy), the script and managed-code flags with the byte total of an update, the install-time set
// (file names of the bundles shipped in the package, from the base copy), an integrity check of the
// installed built-in shaders bundle, and the fast-follow packs for the game code.
//
// Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include "content/AAFileProvider.h"
#include "content/AAVersionConfig.h"

class AAVersionConfigProvider : public AAFileProvider {
 public:
  struct FastFollowPackInfo {
    engine::OrderedMap<AABundleInfo> Bundles;
    std::int64_t Size = 0;
  };

  AAVersionConfigProvider(std::string streamingFile, std::string localFile, std::string remoteFile,
                          std::string tempFile, std::string baseFile, bool downloadedDecode);

  const engine::OrderedMap<AABundleInfo>& AllBundles() const { return m_AllBundles; }
  const engine::OrderedMap<AABundleInfo>& UpdateBundles() const { return m_UpdateBundles; }
  std::int64_t UpdateBundleSize() const { return m_UpdateBundleSize; }
  std::int64_t UpdateLuaSize() const { return m_UpdateLuaSize; }
  const std::optional<std::string>& UpdateLuaMd5() const { return m_UpdateLuaMd5; }
  std::int64_t UpdateCSharpSize() const { return m_UpdateCSharpSize; }
  const std::optional<std::string>& UpdateCSharpMd5() const { return m_UpdateCSharpMd5; }
  std::int64_t UpdateCatalogSize() const { return m_UpdateCatalogSize; }
  const std::optional<std::string>& UpdateCatalogMd5() const { return m_UpdateCatalogMd5; }
  std::int64_t UpdateSettingSize() const { return m_UpdateSettingSize; }
  int FastFollowPackCount() const { return m_FastFollowPackCount; }
  const std::string& AAconfigBaseFile() const { return m_AAconfigBaseFile; }
  const std::map<int, FastFollowPackInfo>& FastFollowBundles() const { return m_FastFollowBundles; }
  // Empty until the first LoadConfig.
  const std::unordered_set<std::string>& InstallTimeBundles() const { return m_InstallTimeBundles; }
  const std::optional<AAVersionConfig>& Config() const { return m_Config; }
  bool UpdateLua() const { return m_UpdateLua; }
  bool UpdateCSharp() const { return m_UpdateCSharp; }

  bool HasVersionFile() const;
  // Reads one copy; nullopt (with a log line) when the file is missing. A text that is not a
  // version configuration throws JsonException.
  std::optional<AAVersionConfig> GetVersion(const std::string& versionFile) const;
  void LoadConfig();
  void GenAAVersionConfigBase();
  // First-install copy (with the base copy), then LoadConfig.
  engine::Task<void> InitAssetAsync() override;
  using AAFileProvider::GetRemoteAssetAsync;
  // A fresh download of the server's copy into the temporary place, then the comparison. A
  // downloaded copy that is not a valid version configuration, or that names a bundle whose file
  // would lie outside the bundles folder, fails the result and nothing is compared.
  engine::Task<AAAsyncResult> GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                  bool updateLocalFileInfo) override;
  void CompareFastFollow();

  // Why a bundle name cannot become a file name inside the bundles folder ("" when it can).
  static std::string BundleNameProblem(const std::string& name);

 private:
  void CheckAndCleanFiles();
  void CompareVersion(const AAVersionConfig& downloaded);

  engine::OrderedMap<AABundleInfo> m_AllBundles;
  engine::OrderedMap<AABundleInfo> m_UpdateBundles;
  std::int64_t m_UpdateBundleSize = 0;
  std::int64_t m_UpdateLuaSize = 0;
  std::optional<std::string> m_UpdateLuaMd5;
  std::int64_t m_UpdateCSharpSize = 0;
  std::optional<std::string> m_UpdateCSharpMd5;
  std::int64_t m_UpdateCatalogSize = 0;
  std::optional<std::string> m_UpdateCatalogMd5;
  std::int64_t m_UpdateSettingSize = 0;
  int m_FastFollowPackCount = 0;
  std::string m_AAconfigBaseFile;
  std::map<int, FastFollowPackInfo> m_FastFollowBundles;
  std::unordered_set<std::string> m_InstallTimeBundles;
  std::optional<AAVersionConfig> m_Config;
  bool m_UpdateLua = false;
  bool m_UpdateCSharp = false;
};
