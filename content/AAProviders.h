// The content file providers the update manager tells apart: content bundles, the catalog, the
// settings file (always fetched fresh, it has no MD5), and the script-like files (the script
// bundle, the managed-code bundle, the language manifest).
#pragma once

#include "content/AAFileProvider.h"
#include "content/AAVersionConfig.h"

class AABundlerProvider : public AAFileProvider {
 public:
  AABundlerProvider(AABundleInfo bInfo, std::string streamingFile, std::string localFile,
                    std::string remoteFile, std::string tempFile, bool downloadedDecode)
      : AAFileProvider(std::move(streamingFile), std::move(localFile), std::move(remoteFile),
                       std::move(tempFile), downloadedDecode),
        m_BundleInfo(std::move(bInfo)) {}

  const AABundleInfo& BundleInfo() const { return m_BundleInfo; }
  // The installed file is known to the manager's file-info cache, or ships in the package.
  bool HasLocalFile() const;

 private:
  AABundleInfo m_BundleInfo;
};

class AACatalogProvider : public AAFileProvider {
 public:
  using AAFileProvider::AAFileProvider;
  void ReloadCatalog() {}
};

class AASettingsProvider : public AAFileProvider {
 public:
  using AAFileProvider::AAFileProvider;
  using AAFileProvider::GetRemoteAssetAsync;
  // Deletes the temporary copy first, so it is always downloaded.
  engine::Task<AAAsyncResult> GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                  bool updateLocalFileInfo) override;
};

class LuaScriptProvider : public AAFileProvider {
 public:
  using AAFileProvider::AAFileProvider;
};
