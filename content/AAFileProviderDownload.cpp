// The buffered and the streamed download of a provider's remote copy, its time-out, and the read of
// its packaged copy.
#include "content/AADownloader.h"
#include "content/AAFileProvider.h"
#include "content/ExtensionMethods.h"
#include "engine/net/WebRequest.h"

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

Task<AAAsyncResult> AAFileProvider::DownloadOnlineAssetAsync() {
  auto self = shared_from_this();
  std::unique_ptr<WebRequest> request = WebRequest::Get(m_RemoteFile);
  request->SetTimeout(CaculateTimeout());
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  if (request->GetResult() != WebRequestResult::Success)
    co_return AAAsyncResult(false, true, m_RemoteFile, request->Error());
  auto* buffer = static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler());
  Bytes body = buffer->TakeData();
  File::WriteAllBytes(m_TempFile, body);
  if (CheckMd5 && TempFileMd5 && !TempFileMd5->empty()) {
    m_StreamedMd5 = Md5::ComputeHex(body);
    m_StreamedLength = static_cast<std::int64_t>(body.size());
  }
  co_return AAAsyncResult(true, true, m_TempFile, "");
}

std::shared_ptr<FileStream> AAFileProvider::WriteFileStart(const std::string& fileName) {
  if (File::Exists(fileName)) File::Delete(fileName);
  _fs = std::make_shared<FileStream>(FileStream::CreateForWriting(fileName));
  bool expectsMd5 = CheckMd5 && TempFileMd5 && !TempFileMd5->empty();
  m_Writer = std::make_unique<PipelinedFileWriter>(_fs, expectsMd5);
  m_StreamedMd5.reset();
  return _fs;
}

Task<AAAsyncResult> AAFileProvider::DownloadOnlineAssetProgressAsync() {
  auto self = shared_from_this();
  WriteFileStart(m_TempFile);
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
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  std::exception_ptr handlerError = request->HandlerException();
  bool received = request->GetResult() == WebRequestResult::Success;
  std::string error = request->Error();
  request.reset();
  // The file is complete (and closed) once the workers have written the last block; the caller's
  // check goes on from there.
  Task<PipelinedFileWriter::Outcome> finishing = m_Writer->Finish();
  m_Writer.reset();
  PipelinedFileWriter::Outcome written = co_await std::move(finishing).ResumeOnCompletingThread();
  // A chunk that could not be written (a full disk, a size limit) fails the task with its error.
  if (handlerError) std::rethrow_exception(handlerError);
  if (written.error) std::rethrow_exception(written.error);
  if (!received) co_return AAAsyncResult(false, true, m_RemoteFile, error);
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
  if (data.empty() || length <= 0) return;
  // A 32-bit running total, as the receiver reports it; it wraps past 2 GiB.
  _reciveLength = static_cast<int>(static_cast<std::uint32_t>(_reciveLength) +
                                   static_cast<std::uint32_t>(length));
  auto chunk = data.first(std::min(static_cast<size_t>(length), data.size()));
  m_Writer->Write(chunk);
  AssetDownLoading(_reciveLength, length, 0, m_RemoteFile);
}

// The whole body has arrived; the download closes the file once the workers have written it.
void AAFileProvider::OnCompleteContent(const std::string&) {}
