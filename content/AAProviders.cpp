#include "content/AAProviders.h"

#include "content/AAMgr.h"

bool AABundlerProvider::HasLocalFile() const { return AAMgr::Instance().HasFile(LocalFile()); }

engine::Task<AAAsyncResult> AASettingsProvider::GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                                    bool updateLocalFileInfo) {
  DeleteTempAsset();
  return AAFileProvider::GetRemoteAssetAsync(progress, moveToLocal, updateLocalFileInfo);
}
