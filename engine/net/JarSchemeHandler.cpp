/*
 * Serves entries of a zip archive as web-request bodies. Start reads the whole entry into the
 * transfer or records why it could not, and Poll later replays that outcome to the sink: response,
 * slices, end. Handler and transfers point at each other, so whichever dies first clears the
 * other's pointer.
 */
#include "engine/net/JarSchemeHandler.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace engine {

std::optional<JarLocation> ParseJarUrl(std::string_view url) {
  constexpr std::string_view kPrefix = "jar:file://";
  if (url.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = url.substr(kPrefix.size());
  size_t bang = rest.find("!/");
  if (bang == std::string_view::npos) return std::nullopt;
  return JarLocation{std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
}

class JarTransfer final : public Transfer {
 public:
  JarTransfer(JarSchemeHandler& owner, TransferSink& sink) : m_Owner(&owner), m_Sink(sink) {}
  ~JarTransfer() override {
    // The owner is null once the handler has been destroyed, and there is then no list left to
    // leave.
    if (m_Owner) std::erase(m_Owner->m_Transfers, this);
  }

  JarSchemeHandler* m_Owner;
  TransferSink& m_Sink;
  Bytes m_Data;
  size_t m_Sent = 0;
  bool m_Responded = false;
  bool m_Done = false;
  TransferOutcome m_Failure = TransferOutcome::Completed();
};

JarSchemeHandler::~JarSchemeHandler() {
  for (JarTransfer* t : m_Transfers) t->m_Owner = nullptr;
}

std::shared_ptr<ZipArchive> JarSchemeHandler::ArchiveFor(const std::string& path) {
  auto it = m_Archives.find(path);
  if (it != m_Archives.end()) return it->second;
  std::shared_ptr<ZipArchive> archive(ZipArchive::Open(path));
  // Reached only when Open returned, so an archive that failed to open is tried again by the next
  // request.
  m_Archives.emplace(path, archive);
  return archive;
}

std::unique_ptr<Transfer> JarSchemeHandler::Start(const TransferRequest& request,
                                                  TransferSink& sink) {
  auto transfer = std::make_unique<JarTransfer>(*this, sink);
  // Listed before anything can fail, because Poll reports failures only for listed transfers.
  m_Transfers.push_back(transfer.get());
  std::optional<JarLocation> location = ParseJarUrl(request.url);
  if (!location) {
    transfer->m_Failure = TransferOutcome::Failed(WebRequestResult::ConnectionError,
                                                  std::string(net_errors::kMalformedUrl));
    return transfer;
  }
  try {
    std::optional<Bytes> data = ArchiveFor(location->archivePath)->Read(location->entry);
    if (!data)
      transfer->m_Failure = TransferOutcome::Failed(WebRequestResult::ConnectionError,
                                                    std::string(net_errors::kFileNotFound));
    else
      transfer->m_Data = std::move(*data);
  } catch (const FileNotFoundException&) {
    transfer->m_Failure = TransferOutcome::Failed(WebRequestResult::ConnectionError,
                                                  std::string(net_errors::kFileNotFound));
  } catch (const std::exception&) {
    transfer->m_Failure = TransferOutcome::Failed(WebRequestResult::ConnectionError,
                                                  std::string(net_errors::kFileRead));
  }
  return transfer;
}

bool JarSchemeHandler::Poll() {
  // Works on a copy, since sink calls may start or end transfers and so change m_Transfers.
  std::vector<JarTransfer*> transfers = m_Transfers;
  bool busy = false;
  for (JarTransfer* t : transfers) {
    // A completion may end other requests (and their transfers) before their turn.
    if (std::find(m_Transfers.begin(), m_Transfers.end(), t) == m_Transfers.end()) continue;
    if (t->m_Done) continue;
    if (!t->m_Failure.completed) {
      t->m_Done = true;
      t->m_Sink.OnFinished(t->m_Failure);
      continue;
    }
    if (!t->m_Responded) {
      t->m_Responded = true;
      t->m_Sink.OnResponse(200, static_cast<std::int64_t>(t->m_Data.size()));
    }
    // An entry of 600 KiB goes out as 256, 256 and 88 KiB over three polls; the first two leave
    // busy true.
    size_t n = std::min(kSliceSize, t->m_Data.size() - t->m_Sent);
    if (n > 0) {
      if (!t->m_Sink.OnData(std::span<const std::uint8_t>(t->m_Data).subspan(t->m_Sent, n))) {
        // The sink refused the chunk, so the transfer goes quiet without OnFinished.
        t->m_Done = true;
        continue;
      }
      t->m_Sent += n;
    }
    // Checked in the same poll as the last slice; an empty entry skips OnData and finishes in its
    // first poll.
    if (t->m_Sent == t->m_Data.size()) {
      t->m_Done = true;
      t->m_Sink.OnFinished(TransferOutcome::Completed());
    } else {
      busy = true;
    }
  }
  return busy;
}

}  // namespace engine
