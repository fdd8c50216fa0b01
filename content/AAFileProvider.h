// One content file in its four places: packaged (a "jar:file://" URL inside the application
// package), installed (under "uasset/aa"), temporary (under "uasset/aatemp", where every download
// lands first) and remote (on the content server), with the expected size and MD5. It copies the
// packaged copy at a first start, brings the remote copy into the temporary place (reusing a valid
// earlier temporary copy), verifies it, and installs it.
//
// Called on the main thread. The check of an existing temporary copy (MD5, delete, move) runs on a
// worker; a fresh streamed download is written and hashed on workers as it arrives, and its check
// continues on the worker that finished the file. A provider runs at most one fetch at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/AAAsyncResult.h"
#include "engine/async/PipelinedFileWriter.h"
#include "engine/async/Task.h"
#include "engine/core/FileStream.h"
#include "engine/core/Files.h"
#include "engine/core/Md5.h"

namespace engine {
class WebRequest;
}

class AAFileProvider : public std::enable_shared_from_this<AAFileProvider> {
 public:
  static constexpr int k_AvgDownloadSpeedPerSecond = 10240;
  static constexpr int k_BaseTimeout = 20;
  // A download is written under its temporary copy's name with this suffix, and takes that name
  // only once its body has arrived whole. No temporary copy's name ends so (they end in ".bundle"
  // or ".json"), so a cut download is never taken for a copy.
  static constexpr std::string_view kPartialSuffix = ".part";
  static std::string PartialFile(const std::string& tempFile) {
    return tempFile + std::string(kPartialSuffix);
  }

  AAFileProvider(std::string streamingFile, std::string localFile, std::string remoteFile,
                 std::string tempFile, bool downloadedDecode);
  virtual ~AAFileProvider();
  AAFileProvider(const AAFileProvider&) = delete;
  AAFileProvider& operator=(const AAFileProvider&) = delete;

  const std::string& StreamingFile() const { return m_StreamingFile; }
  const std::string& LocalFile() const { return m_LocalFile; }
  const std::string& RemoteFile() const { return m_RemoteFile; }
  const std::string& TempFile() const { return m_TempFile; }
  bool DownloadedDecode() const { return m_DownloadedDecode; }
  int RemoteFileSize() const { return m_RemoteFileSize; }
  void SetRemoteFile(std::string remoteFile) { m_RemoteFile = std::move(remoteFile); }
  void SetRemoteFileSize(int size) { m_RemoteFileSize = size; }

  // Expected MD5 in its text form; null or empty: no comparison.
  std::optional<std::string> TempFileMd5;
  // Verify a fresh download against TempFileMd5.
  bool CheckMd5 = false;
  // (bytes received so far, chunk length, speed, name)
  std::function<void(std::int64_t, std::int64_t, std::int64_t, const std::string&)>
      OnAssetDownLoading;
  std::function<void(int)> OnAssetContentLength;

  // Copies the packaged copy to the installed place when there is no installed copy.
  virtual engine::Task<void> InitAssetAsync();
  // Legacy: the three-argument form with updateLocalFileInfo true, as an older result.
  virtual engine::Task<std::shared_ptr<AAAsycnResult>> GetRemoteAssetAsync(bool progress,
                                                                           bool moveToLocal);
  // Brings the remote copy into the temporary place (streamed with per-chunk reports when
  // `progress`), verifies it when CheckMd5, installs it when `moveToLocal`, and registers the
  // installed file with the manager's file-info cache when `updateLocalFileInfo` too. A download
  // succeeds only with status 200, the announced length and, without an expected MD5, the listed
  // size (when above 0); a streamed one stops as soon as it passes the listed size or the
  // announced length. It is written under PartialFile (TempFile) and renamed to TempFile only then,
  // so a failed attempt leaves nothing under the temporary name.
  virtual engine::Task<AAAsyncResult> GetRemoteAssetAsync(bool progress, bool moveToLocal,
                                                          bool updateLocalFileInfo);

  // Installs the temporary copy: with deleteTmp it replaces the installed copy in one rename, else
  // it copies over it. Never throws; a failure is in the result.
  AAAsyncResult TempAsset2Local(bool deleteTmp = true);
  // Legacy: does nothing but return a failed result.
  std::shared_ptr<AAAsycnResult> TempAsset2local(bool deleteTmp = true);
  void DeleteTempAsset();

  bool CheckFileMd5(const std::string& path);
  bool CheckTmpFileMd5() { return CheckFileMd5(m_TempFile); }
  std::optional<engine::Bytes> ReadLocalFile();
  engine::Task<engine::Bytes> ReadStreamingFileAsync();
  // RemoteFileSize / 10240 + 20 seconds; 20 when that is below one second (a negative size).
  int CaculateTimeout() const;

 protected:
  void SetStreamingFile(std::string path) { m_StreamingFile = std::move(path); }
  void SetLocalFile(std::string path) { m_LocalFile = std::move(path); }
  void SetTempFile(std::string path) { m_TempFile = std::move(path); }
  void AssetDownLoading(std::int64_t reciveLength, std::int64_t length, std::int64_t speed,
                        const std::string& name);
  static std::string CalculateMD5(const std::string& file);
  // A GET of a packaged (or any) URL into memory with no time-out; nullopt on failure.
  static engine::Task<std::optional<engine::Bytes>> FetchWholeAsync(std::string url, int timeout);

 private:
  engine::Task<void> StreamingAsset2local();
  engine::Task<AAAsyncResult> GetRemoteAssetAsyncBackground(bool progress, bool moveToLocalFile);
  AAAsyncResult TryUseValidTempFile(bool moveToLocalFile);
  bool CheckTempFileValidOrDelete();
  void UpdateLocalFileInfo();

  // An expected MD5 is set (TempFileMd5 neither null nor empty).
  bool ListsMd5() const;
  // Why a received answer is not the whole file ("" when it is): another status than 200, a body
  // of another length than announced, or one of another size than listed for a file without MD5.
  std::string WholeBodyError(long status, std::int64_t announced, std::int64_t received) const;
  void DeletePartialFile();
  // The whole body, written under `partial`, takes the temporary copy's name.
  void TakeTempName(const std::string& partial);
  engine::Task<AAAsyncResult> DownloadOnlineAssetAsync();
  engine::Task<AAAsyncResult> DownloadOnlineAssetProgressAsync();
  void OnReceiveContentLength(int contentLength);
  void OnReceiveData(std::span<const std::uint8_t> data, int length, const std::string& name);
  void OnCompleteContent(const std::string& name);
  std::shared_ptr<engine::FileStream> WriteFileStart(const std::string& fileName);

  std::string m_StreamingFile;
  std::string m_LocalFile;
  std::string m_RemoteFile;
  std::string m_TempFile;
  bool m_DownloadedDecode;
  int m_RemoteFileSize = 0;

  std::shared_ptr<engine::FileStream> _fs;
  int _reciveLength = 0;
  // A streamed download's chunks are written to `_fs` and hashed (when an MD5 is expected) on
  // workers as they arrive; the digest of what was written spares its check a second read of the
  // file, and the check continues on the worker that finished the file.
  std::unique_ptr<engine::PipelinedFileWriter> m_Writer;
  std::optional<std::string> m_StreamedMd5;
  std::int64_t m_StreamedLength = 0;
  // The streamed download in flight, its bytes so far, and why it was stopped (empty: it was not).
  engine::WebRequest* m_Request = nullptr;
  std::int64_t m_StreamedBytes = 0;
  std::string m_StreamError;
};
