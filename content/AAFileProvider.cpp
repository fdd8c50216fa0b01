/*
 * Moves one content file from its packaged or remote place to the installed one. A remote fetch
 * first tries the temporary copy on a worker and downloads only if that fails; the new copy is
 * then checked, when CheckMd5 is set, and installed by a rename. The file-info cache is updated
 * last, after the installation has succeeded. Failures of checking and installing travel as
 * AAAsyncResult values rather than exceptions.
 */
#include "content/AAFileProvider.h"

#include "content/AAMgr.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"

using namespace engine;

namespace {
// Both texts end up in a result's Error; the second is completed with the temporary path.
constexpr const char* kMd5Mismatch = "错误, 下载的文件md5与versionSetting文件匹配不上";
constexpr const char* kTempMissing = "错误，临时文件不存在: ";
}  // namespace

AAFileProvider::AAFileProvider(std::string streamingFile, std::string localFile,
                               std::string remoteFile, std::string tempFile, bool downloadedDecode)
    : m_StreamingFile(std::move(streamingFile)),
      m_LocalFile(std::move(localFile)),
      m_RemoteFile(std::move(remoteFile)),
      m_TempFile(std::move(tempFile)),
      m_DownloadedDecode(downloadedDecode) {}

AAFileProvider::~AAFileProvider() = default;

Task<void> AAFileProvider::InitAssetAsync() { return StreamingAsset2local(); }

Task<void> AAFileProvider::StreamingAsset2local() {
  // Holds a reference across the suspension, so the provider outlives the fetch even if its owner
  // lets go meanwhile.
  auto self = shared_from_this();
  if (File::Exists(m_LocalFile)) co_return;
  std::optional<Bytes> bytes = co_await FetchWholeAsync(m_StreamingFile, 0);
  // A failed fetch is only logged. No installed file is created, so a later call tries again.
  if (!bytes) {
    Log::Warning("[AAFileProvider] StreamingAsset2Local Failed, src: " + m_StreamingFile +
                 ", dst: " + m_LocalFile);
    co_return;
  }
  // Through a temporary file and a rename: an installed copy is never copied again, so a torn
  // one would stay torn.
  File::WriteAllBytesAtomic(m_LocalFile, *bytes);
}

Task<std::shared_ptr<AAAsycnResult>> AAFileProvider::GetRemoteAssetAsync(bool progress,
                                                                         bool moveToLocal) {
  auto self = shared_from_this();
  AAAsyncResult result = co_await GetRemoteAssetAsync(progress, moveToLocal, true);
  auto legacy = std::make_shared<AAAsycnResult>(result.Success, result.FullPath);
  // Set on success too, so Error() then holds an empty string rather than null; Success() is what
  // tells the outcome.
  legacy->SetError(result.Error);
  co_return legacy;
}

Task<AAAsyncResult> AAFileProvider::GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                        bool updateLocalFileInfo) {
  auto self = shared_from_this();
  AAAsyncResult result = co_await GetRemoteAssetAsyncBackground(progress, moveToLocal);
  if (result.Success) {
    if (moveToLocal && updateLocalFileInfo) UpdateLocalFileInfo();
    // A reused copy produced no chunk reports, so one final report stands in for them: with a
    // listed size of 2048, received, chunk length and speed are all 2048.
    if (!result.Downloaded && progress)
      AssetDownLoading(m_RemoteFileSize, m_RemoteFileSize, m_RemoteFileSize, m_RemoteFile);
  }
  co_return result;
}

Task<AAAsyncResult> AAFileProvider::GetRemoteAssetAsyncBackground(bool progress,
                                                                  bool moveToLocalFile) {
  auto self = shared_from_this();
  // The job is built outside the await: this compiler destroys a capturing lambda written inside
  // an await expression twice.
  auto check = [self, moveToLocalFile] { return self->TryUseValidTempFile(moveToLocalFile); };
  Task<AAAsyncResult> checking = RunOnWorker(std::move(check));
  AAAsyncResult reused = co_await std::move(checking);
  // A failure here covers both an unusable temporary copy and one that could not be installed;
  // either way a download follows, and this result's error is dropped.
  if (reused.Success) co_return reused;

  // The check and the installation run on the thread that completes the download.
  AAAsyncResult result;
  if (progress) {
    result = co_await DownloadOnlineAssetProgressAsync().ResumeOnCompletingThread();
  } else {
    result = co_await DownloadOnlineAssetAsync().ResumeOnCompletingThread();
  }
  // Must precede the installation, since the rename would replace the installed copy with an
  // unverified one. With CheckMd5 off the download result is taken as it stands.
  if (result.Success && CheckMd5 && !CheckTempFileValidOrDelete())
    result = AAAsyncResult(false, true, m_RemoteFile, kMd5Mismatch);
  // The digest describes just this download. Dropping it makes a later check of the temporary file
  // read the bytes again.
  m_StreamedMd5.reset();
  if (result.Success && moveToLocalFile) result = TempAsset2Local(true);
  co_return result;
}

AAAsyncResult AAFileProvider::TryUseValidTempFile(bool moveToLocalFile) {
  if (!CheckTempFileValidOrDelete()) return AAAsyncResult(false, true, "", "");
  if (moveToLocalFile) {
    AAAsyncResult result = TempAsset2Local(true);
    // TempAsset2Local reports Downloaded as true, but no bytes came over the network here, and
    // GetRemoteAssetAsync relies on the flag for its final progress report.
    result.Downloaded = false;
    return result;
  }
  return AAAsyncResult(true, false, m_TempFile, "");
}

// A copy that fails the comparison is deleted, so it is not tested again. An exception while
// reading or deleting also counts as invalid, though the file may then remain.
bool AAFileProvider::CheckTempFileValidOrDelete() {
  ProfilerScope scope("AAFileProvider.CheckTempFileValidOrDelete");
  try {
    if (CheckFileMd5(m_TempFile)) return true;
    DeleteTempAsset();
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

bool AAFileProvider::CheckFileMd5(const std::string& path) {
  ProfilerScope scope("AAFileProvider.CheckFileMd5");
  if (!File::Exists(path)) return false;
  std::int64_t length = File::Length(path);
  if (length == 0) return false;
  // Without an expected MD5, existence and a length above 0 are enough; this relies on downloads
  // taking the temporary name only when whole.
  if (!ListsMd5()) return true;
  // Right after a streamed download the digest of the bytes written is known.
  if (path == m_TempFile && m_StreamedMd5 && length == m_StreamedLength)
    return *m_StreamedMd5 == *TempFileMd5;
  return CalculateMD5(path) == *TempFileMd5;
}

std::string AAFileProvider::CalculateMD5(const std::string& file) {
  return Md5::ComputeFileHex(file);
}

// FullPath names the installed file on success and the temporary one on failure.
AAAsyncResult AAFileProvider::TempAsset2Local(bool deleteTmp) {
  ProfilerScope scope("AAFileProvider.TempAsset2Local");
  try {
    if (!File::Exists(m_TempFile))
      return AAAsyncResult(false, true, m_TempFile, std::string(kTempMissing) + m_TempFile);
    if (deleteTmp) {
      // One rename over the installed copy: deleting it first would lose it to a crash between
      // the two steps.
      File::Replace(m_TempFile, m_LocalFile);
    } else {
      // Leaves the temporary copy in place, where a later fetch can reuse it.
      File::Copy(m_TempFile, m_LocalFile, true);
    }
    return AAAsyncResult(true, true, m_LocalFile, "");
  } catch (const std::exception& e) {
    // Turning the exception into a result lets TryUseValidTempFile's caller fall back to a
    // download.
    return AAAsyncResult(false, true, m_TempFile, FullTextWithStack(e));
  }
}

std::shared_ptr<AAAsycnResult> AAFileProvider::TempAsset2local(bool) {
  return std::make_shared<AAAsycnResult>(false, "");
}

void AAFileProvider::DeleteTempAsset() {
  if (File::Exists(m_TempFile)) File::Delete(m_TempFile);
}

// The cache takes file name and folder separately, both derived from the installed path.
void AAFileProvider::UpdateLocalFileInfo() {
  ProfilerScope scope("AAFileProvider.UpdateFileInfoCache");
  AAMgr::Instance().UpdateFileInfoCache(Path::GetFileName(m_LocalFile),
                                        Path::GetDirectoryName(m_LocalFile));
}

void AAFileProvider::AssetDownLoading(std::int64_t reciveLength, std::int64_t length,
                                      std::int64_t speed, const std::string& name) {
  ProfilerScope scope("AAFileProvider.AssetDownLoading");
  if (OnAssetDownLoading) OnAssetDownLoading(reciveLength, length, speed, name);
}

std::optional<Bytes> AAFileProvider::ReadLocalFile() {
  Log::Info("AAFileProvider.ReadLocal " + m_LocalFile);
  // A missing file gives nullopt, which keeps it distinct from an existing but empty one.
  if (!File::Exists(m_LocalFile)) return std::nullopt;
  return File::ReadAllBytes(m_LocalFile);
}
