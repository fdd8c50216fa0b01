#include "engine/assets/WebContentDownloader.h"

#include "engine/async/Dispatcher.h"
#include "engine/core/Exceptions.h"
#include "engine/core/FileStream.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {

class FileReceiver final : public DownloadHandlerScript {
 public:
  explicit FileReceiver(FileStream stream) : m_Stream(std::move(stream)) {}
  void Close() { m_Stream.Close(); }

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int) override {
    m_Stream.Write(data);
    return true;
  }

 private:
  FileStream m_Stream;
};

}  // namespace

void WebContentDownloader::Download(const std::string& url, const std::string& destinationPath,
                                    Done done) {
  FileStream stream;
  try {
    stream = FileStream::CreateForWriting(destinationPath);
  } catch (const std::exception& e) {
    done({false, FullText(e)});
    return;
  }
  auto request = std::make_unique<WebRequest>(url);
  auto receiver = std::make_unique<FileReceiver>(std::move(stream));
  FileReceiver* file = receiver.get();
  request->SetDownloadHandler(std::move(receiver));
  WebRequest* key = request.get();
  m_Requests.emplace(key, std::move(request));
  std::weak_ptr<WebContentDownloader> self = weak_from_this();
  key->SendWebRequest().Completed().Add([self, key, file, done](AsyncOperation&) {
    ContentDownloadResult result;
    try {
      file->Close();
      if (std::exception_ptr e = key->HandlerException()) std::rethrow_exception(e);
      result.success = key->GetResult() == WebRequestResult::Success;
      if (!result.success) result.error = key->Error();
    } catch (const std::exception& e) {
      result = {false, FullText(e)};
    }
    // The request goes away after its completion raise has finished.
    if (auto owner = self.lock()) {
      auto it = owner->m_Requests.find(key);
      if (it != owner->m_Requests.end()) {
        std::shared_ptr<WebRequest> finished(std::move(it->second));
        owner->m_Requests.erase(it);
        if (Dispatcher* d = Dispatcher::Current()) d->Post([finished] {});
      }
    }
    done(result);
  });
}

}  // namespace engine
