// The buffered and the streamed download of a provider's remote copy, its time-out, and the read of
// its packaged copy.
#include "content/AADownloader.h"
#include "content/AAFileProvider.h"
#include "content/ExtensionMethods.h"
#include "engine/net/WebRequest.h"

#include <fmt/format.h>

#include <algorithm>

using namespace engine;

int AAFileProvider::CaculateTimeout() const {
  int timeout = m_RemoteFileSize / k_AvgDownloadSpeedPerSecond + k_BaseTimeout;
  // A size from the server's configuration can be negative; a time-out of zero or less would leave
  // the request without any deadline, and one hung request would stall the update for ever.
  return timeout < 1 ? k_BaseTimeout : timeout;
}

Task<std::optional<Bytes>> AAFileProvider::FetchWholeAsync(std::string url, int timeout) {
  std::unique_ptr<WebRequest> request = WebRequest::Get(url);
  if (timeout > 0) request->SetTimeout(timeout);
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  if (request->GetResult() != WebRequestResult::Success) co_return std::nullopt;
  auto* buffer = static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler());
  co_return buffer->TakeData();
}

Task<Bytes> AAFileProvider::ReadStreamingFileAsync() {
  auto self = shared_from_this();
  std::unique_ptr<WebRequest> request = WebRequest::Get(m_StreamingFile);
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  auto* buffer = static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler());
  co_return buffer->TakeData();
}

bool AAFileProvider::ListsMd5() const { return TempFileMd5 && !TempFileMd5->empty(); }

std::string AAFileProvider::WholeBodyError(long status, std::int64_t announced,
                                           std::int64_t received) const {
  // Any other status below 400 (no content, not modified, a part, a choice of others) does not
  // carry the file.
  if (status != 200) return fmt::format("Unexpected HTTP status {0} (200 expected)", status);
  if (announced >= 0 && received != announced)
    return fmt::format("Received {0} bytes of the {1} announced", received, announced);
  // Without an MD5 the listed size is all that tells the file from a short or encoded body.
  if (m_RemoteFileSize > 0 && !ListsMd5() && received != m_RemoteFileSize)
    return fmt::format("Received {0} bytes where the listed size is {1}", received,
                       m_RemoteFileSize);
  return "";
}

void AAFileProvider::DeletePartialFile() {
  try {
    File::Delete(PartialFile(m_TempFile));
  } catch (const std::exception&) {
    // Never taken for a copy; the next download of the file writes over it.
  }
}

void AAFileProvider::TakeTempName(const std::string& partial) {
  try {
    // A copy without an MD5 is reused on its name alone, so its bytes reach the disk first: a
    // power cut must not leave a torn file under that name. A copy with an MD5 is checked when
    // it is used, and is synced with the install.
    if (!ListsMd5()) File::Sync(partial);
    File::Replace(partial, m_TempFile);
  } catch (...) {
    DeletePartialFile();
    throw;
  }
}

Task<AAAsyncResult> AAFileProvider::DownloadOnlineAssetAsync() {
  auto self = shared_from_this();
  std::unique_ptr<WebRequest> request = WebRequest::Get(m_RemoteFile);
  request->SetTimeout(CaculateTimeout());
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  if (request->GetResult() != WebRequestResult::Success)
    co_return AAAsyncResult(false, true, m_RemoteFile, request->Error());
  auto* buffer = static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler());
  Bytes body = buffer->TakeData();
  std::string wrong = WholeBodyError(request->ResponseCode(), request->ContentLength(),
                                     static_cast<std::int64_t>(body.size()));
  if (!wrong.empty()) co_return AAAsyncResult(false, true, m_RemoteFile, wrong);
  const std::string partial = PartialFile(m_TempFile);
  try {
    File::WriteAllBytes(partial, body);
  } catch (...) {
    DeletePartialFile();
    throw;
  }
  TakeTempName(partial);
  if (CheckMd5 && ListsMd5()) {
    m_StreamedMd5 = Md5::ComputeHex(body);
    m_StreamedLength = static_cast<std::int64_t>(body.size());
  }
  co_return AAAsyncResult(true, true, m_TempFile, "");
}

std::shared_ptr<FileStream> AAFileProvider::WriteFileStart(const std::string& fileName) {
  if (File::Exists(fileName)) File::Delete(fileName);
  _fs = std::make_shared<FileStream>(FileStream::CreateForWriting(fileName));
  m_Writer = std::make_unique<PipelinedFileWriter>(_fs, CheckMd5 && ListsMd5());
  m_StreamedMd5.reset();
  return _fs;
}

Task<AAAsyncResult> AAFileProvider::DownloadOnlineAssetProgressAsync() {
  auto self = shared_from_this();
  // The body is written under the partial name and takes the temporary copy's name only once it
  // has arrived whole, so whatever ends this download (a failure, the end of the run, a kill)
  // leaves nothing under that name that a later fetch could take for the file.
  DeleteTempAsset();
  WriteFileStart(PartialFile(m_TempFile));
  m_StreamedBytes = 0;
  m_StreamError.clear();
  auto request = std::make_unique<WebRequest>(m_RemoteFile);
  auto downloader = std::make_unique<AADownloader>(m_RemoteFile);
  downloader->OnReceiveData = [this](std::span<const std::uint8_t> data, int length,
                                     const std::string& name) {
    OnReceiveData(data, length, name);
  };
  downloader->OnCompleteContent = [this](const std::string& name) { OnCompleteContent(name); };
  downloader->OnReceiveContentLength = [this](int length) { OnReceiveContentLength(length); };
  request->SetDownloadHandler(std::move(downloader));
  request->SetTimeout(CaculateTimeout());
  m_Request = request.get();
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  m_Request = nullptr;
  std::exception_ptr handlerError = request->HandlerException();
  // A download stopped for its length keeps that reason.
  bool received = m_StreamError.empty() && request->GetResult() == WebRequestResult::Success;
  std::string error = m_StreamError.empty() ? request->Error() : m_StreamError;
  long status = request->ResponseCode();
  std::int64_t announced = request->ContentLength();
  request.reset();
  // The file is complete (and closed) once the workers have written the last block; the caller's
  // check goes on from there.
  Task<PipelinedFileWriter::Outcome> finishing = m_Writer->Finish();
  m_Writer.reset();
  PipelinedFileWriter::Outcome written = co_await std::move(finishing).ResumeOnCompletingThread();
  // A chunk that could not be written (a full disk, a size limit) fails the task with its error.
  if (handlerError || written.error) {
    DeletePartialFile();
    std::rethrow_exception(handlerError ? handlerError : written.error);
  }
  if (received) error = WholeBodyError(status, announced, written.length);
  if (!received || !error.empty()) {
    DeletePartialFile();
    co_return AAAsyncResult(false, true, m_RemoteFile, error);
  }
  TakeTempName(PartialFile(m_TempFile));
  m_StreamedLength = written.length;
  m_StreamedMd5 = written.md5;
  co_return AAAsyncResult(true, true, m_TempFile, "");
}

void AAFileProvider::OnReceiveContentLength(int contentLength) {
  _reciveLength = 0;
  if (OnAssetContentLength) OnAssetContentLength(contentLength);
}

void AAFileProvider::OnReceiveData(std::span<const std::uint8_t> data, int length,
                                   const std::string&) {
  if (data.empty() || length <= 0 || !m_StreamError.empty()) return;
  // A body past what it can be ends the download at once: a broken or hostile server could
  // otherwise fill the disk until the time-out.
  m_StreamedBytes += length;
  std::int64_t announced = m_Request ? m_Request->ContentLength() : -1;
  if (m_RemoteFileSize > 0 && m_StreamedBytes > m_RemoteFileSize)
    m_StreamError = fmt::format("The body passed its listed size of {0} bytes", m_RemoteFileSize);
  else if (announced >= 0 && m_StreamedBytes > announced)
    m_StreamError = fmt::format("The body passed the announced length of {0} bytes", announced);
  if (!m_StreamError.empty()) {
    if (m_Request) m_Request->Abort();
    return;
  }
  // A 32-bit running total, as the receiver reports it; it wraps past 2 GiB.
  _reciveLength = static_cast<int>(static_cast<std::uint32_t>(_reciveLength) +
                                   static_cast<std::uint32_t>(length));
  auto chunk = data.first(std::min(static_cast<size_t>(length), data.size()));
  m_Writer->Write(chunk);
  AssetDownLoading(_reciveLength, length, 0, m_RemoteFile);
}

// The whole body has arrived; the download closes the file once the workers have written it.
void AAFileProvider::OnCompleteContent(const std::string&) {}
