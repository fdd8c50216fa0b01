/*
 * Runs http and https transfers on one libcurl multi handle, driven by Poll. Start configures an
 * easy handle and adds it to the multi handle, or queues it when called from inside a libcurl
 * callback. Poll reports start failures, resumes paused transfers, lets libcurl move data into the
 * sinks through OnWrite, then finishes what ended. A byte budget per poll bounds the body data
 * handed out in one go. Destroying a transfer releases its easy handle for reuse.
 */
#include "engine/net/internal/CurlTransport.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

#include "engine/core/Assert.h"

namespace engine::internal {

namespace {

constexpr size_t kMaxSpareHandles = 16;
// The connection cache; larger than any batch the system runs, so connections outlive a batch.
constexpr long kMaxCachedConnections = 64;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Maps a libcurl code to the client's stable error texts. Codes without a text of their own get
// the network prefix plus libcurl's description.
TransferOutcome FailureOf(CURLcode code) {
  using R = WebRequestResult;
  auto fail = [](std::string_view text) {
    return TransferOutcome::Failed(R::ConnectionError, std::string(text));
  };
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return fail(net_errors::kUnsupportedProtocol);
    case CURLE_URL_MALFORMAT:
      return fail(net_errors::kMalformedUrl);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return fail(net_errors::kCannotResolve);
    case CURLE_COULDNT_CONNECT:
      return fail(net_errors::kCannotConnect);
    case CURLE_OPERATION_TIMEDOUT:
      return fail(net_errors::kRequestTimeout);
    case CURLE_TOO_MANY_REDIRECTS:
      return fail(net_errors::kRedirectLimit);
    case CURLE_SSL_CONNECT_ERROR:
      return fail(net_errors::kSslConnect);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return fail(net_errors::kSslCertificate);
    case CURLE_PARTIAL_FILE:
      return fail(net_errors::kTruncatedBody);
    case CURLE_RECV_ERROR:
      return fail(net_errors::kReceiveFailed);
    case CURLE_SEND_ERROR:
      return fail(net_errors::kSendFailed);
    case CURLE_GOT_NOTHING:
      return fail(net_errors::kEmptyReply);
    case CURLE_WRITE_ERROR:
      // Only the sink stops a write; it has failed the request with its own reason already.
      return TransferOutcome::Failed(R::DataProcessingError,
                                     std::string(net_errors::kHandlerStopped));
    default:
      return fail(std::string(net_errors::kNetworkErrorPrefix) + curl_easy_strerror(code));
  }
}

}  // namespace

class CurlTransfer final : public Transfer {
 public:
  CurlTransfer(CurlTransport& owner, CURL* easy, TransferSink& sink)
      : m_Owner(owner), m_Easy(easy), m_Sink(sink) {}
  ~CurlTransfer() override { m_Owner.Release(this); }

  static size_t OnWrite(char* data, size_t size, size_t count, void* user) noexcept {
    auto* self = static_cast<CurlTransfer*>(user);
    size_t bytes = size * count;
    try {
      // Comes before the budget check, so the sink learns the status even if the first chunk has
      // to wait.
      self->Respond();
      if (bytes == 0) return 0;
      CurlTransport& owner = self->m_Owner;
      if (owner.m_Budget == 0) {
        // libcurl keeps the chunk and hands it over again once the next poll resumes the transfer.
        owner.m_Paused.push_back(self);
        return CURL_WRITEFUNC_PAUSE;
      }
      // A chunk larger than what is left is still delivered whole: with 10000 bytes left, a chunk
      // of 16000 passes and the budget stops at 0 instead of wrapping round. The next chunk then
      // pauses.
      owner.m_Budget -= std::min(bytes, owner.m_Budget);
      auto chunk = std::span(reinterpret_cast<const std::uint8_t*>(data), bytes);
      // Returning fewer bytes than were offered makes libcurl end the transfer with
      // CURLE_WRITE_ERROR.
      return self->m_Sink.OnData(chunk) ? bytes : 0;
    } catch (...) {
      return 0;  // nothing may unwind through libcurl
    }
  }

  // The final response's status and declared length, once, before its first chunk. libcurl hands
  // only the final response's body to the write callback, so a redirect never gets here.
  void Respond() {
    if (m_Responded) return;
    m_Responded = true;
    long code = 0;
    // Stays -1 when the server declares no length, which is also the sink's value for unknown.
    curl_off_t length = -1;
    curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    m_Sink.OnResponse(code, length);
  }

  CurlTransport& m_Owner;
  CURL* m_Easy;
  TransferSink& m_Sink;
  bool m_Added = false;
  bool m_Responded = false;
  TransferOutcome m_StartFailure;
};

CurlTransport::CurlTransport() {
  GlobalInit();
  m_Multi = curl_multi_init();
  ENGINE_ASSERT(m_Multi, "libcurl could not create a multi handle");
  curl_multi_setopt(m_Multi, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
}

CurlTransport::~CurlTransport() {
  // Each transfer holds a reference to its transport and calls Release on destruction, so none may
  // outlive it.
  ENGINE_ASSERT(m_Live.empty(), "every transfer ends before its transport");
  for (CURL* easy : m_Spare) curl_easy_cleanup(easy);
  curl_multi_cleanup(m_Multi);
}

std::unique_ptr<Transfer> CurlTransport::Start(const TransferRequest& request, TransferSink& sink) {
  CURL* easy = nullptr;
  // Spare handles were reset in Release, so no option of an earlier request carries over.
  if (!m_Spare.empty()) {
    easy = m_Spare.back();
    m_Spare.pop_back();
  } else {
    easy = curl_easy_init();
    ENGINE_ASSERT(easy, "libcurl could not create an easy handle");
  }
  auto transfer = std::make_unique<CurlTransfer>(*this, easy, sink);
  m_Live.insert(transfer.get());

  // Lets Poll get from a finished easy handle back to its transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  // Keeps libcurl from using signals, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.redirectLimit));
  // This handler serves http and https only; a redirect cannot lead it to another scheme.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Read at each start, so a changed file applies to later transfers only.
  if (!m_CaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, m_CaFile.c_str());

  CURLcode code = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  if (code != CURLE_OK) {
    // Any refusal of the URL other than lack of memory counts as malformed. It is queued for Poll
    // because Start must not call the sink.
    transfer->m_StartFailure = FailureOf(code == CURLE_OUT_OF_MEMORY ? code : CURLE_URL_MALFORMAT);
    m_Failed.push_back(transfer.get());
  } else if (m_InPerform) {
    // libcurl rejects adding a handle from inside its callbacks, so Poll adds it after the perform
    // step.
    m_ToAdd.push_back(transfer.get());
  } else {
    Add(transfer.get());
  }
  return transfer;
}

void CurlTransport::Add(CurlTransfer* transfer) {
  CURLMcode code = curl_multi_add_handle(m_Multi, transfer->m_Easy);
  if (code == CURLM_OK) {
    transfer->m_Added = true;
    return;
  }
  transfer->m_StartFailure = TransferOutcome::Failed(
      WebRequestResult::ConnectionError,
      std::string(net_errors::kNetworkErrorPrefix) + curl_multi_strerror(code));
  // Reported by a later Poll, like a URL failure.
  m_Failed.push_back(transfer);
}

void CurlTransport::Release(CurlTransfer* transfer) {
  ENGINE_ASSERT(!m_InPerform, "a transfer is never destroyed inside libcurl's callbacks");
  m_Live.erase(transfer);
  // Removes the pointer from every list, so a later Poll cannot touch a destroyed transfer.
  std::erase(m_ToAdd, transfer);
  std::erase(m_Failed, transfer);
  std::erase(m_Paused, transfer);
  // Must precede the reset or cleanup below. The flag is already false if Finish has removed the
  // handle.
  if (transfer->m_Added) curl_multi_remove_handle(m_Multi, transfer->m_Easy);
  if (m_Spare.size() < kMaxSpareHandles) {
    curl_easy_reset(transfer->m_Easy);
    m_Spare.push_back(transfer->m_Easy);
  } else {
    curl_easy_cleanup(transfer->m_Easy);
  }
}

bool CurlTransport::Poll() {
  if (!m_Failed.empty()) {
    // Swapped out first, so a transfer that fails to start during these reports lands in the fresh
    // list and does not disturb the loop.
    auto failed = std::exchange(m_Failed, {});
    for (CurlTransfer* t : failed) t->m_Sink.OnFinished(t->m_StartFailure);
  }
  if (m_Live.empty()) return false;

  int running = 0;
  m_Budget = kPollBudget;
  // Covers both the resume loop and the perform call, since either can run OnWrite. The paused
  // list is swapped out for the loop because a transfer that finds the budget spent adds itself
  // again.
  m_InPerform = true;
  // Resuming delivers the chunk each paused transfer was holding, from inside curl_easy_pause.
  for (CurlTransfer* t : std::exchange(m_Paused, {})) curl_easy_pause(t->m_Easy, CURLPAUSE_CONT);
  curl_multi_perform(m_Multi, &running);
  m_InPerform = false;
  for (CurlTransfer* t : std::exchange(m_ToAdd, {})) Add(t);

  // Collect first: finishing reports to sinks, and nothing may change the message queue meanwhile.
  std::vector<std::pair<CurlTransfer*, CURLcode>> done;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_Multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    // The result is copied because the message does not survive removal of its handle in Finish.
    done.emplace_back(static_cast<CurlTransfer*>(priv), msg->data.result);
  }
  // An earlier report may have ended another transfer in this batch, hence the lookup in m_Live
  // before each use.
  for (auto& [transfer, code] : done)
    if (m_Live.count(transfer)) Finish(transfer, code);
  // Paused transfers have data waiting: poll again rather than sleep on the sockets.
  return !m_Paused.empty();
}

void CurlTransport::Finish(CurlTransfer* transfer, CURLcode code) {
  curl_multi_remove_handle(m_Multi, transfer->m_Easy);
  // Stops Release from removing the handle a second time.
  transfer->m_Added = false;
  long connects = 0;
  curl_easy_getinfo(transfer->m_Easy, CURLINFO_NUM_CONNECTS, &connects);
  // libcurl counts the new connections of the whole transfer: 0 when one was reused, 2 when a
  // redirect led to a second new one.
  m_ConnectionsOpened += static_cast<std::uint64_t>(std::max(0L, connects));
  if (code == CURLE_OK) {
    // A response without a body may never reach OnWrite, so its status is delivered here. An HTTP
    // error such as 404 also ends as CURLE_OK; the status tells it apart.
    transfer->Respond();
    transfer->m_Sink.OnFinished(TransferOutcome::Completed());
  } else {
    transfer->m_Sink.OnFinished(FailureOf(code));
  }
}

void CurlTransport::Wait(std::chrono::nanoseconds limit) {
  // Rounds up, so a wait of 0.3 ms becomes 1 ms rather than 0, which would spin the loop. The
  // clamp turns negative limits into 0 and keeps long ones within int.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
  int timeoutMs = static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
  // Sleeps for the full time-out even with no sockets open, unless there is activity or a wakeup.
  curl_multi_poll(m_Multi, nullptr, 0, timeoutMs, nullptr);
}

// libcurl allows this call from any thread; a wakeup sent before the wait begins makes the next
// wait return at once.
void CurlTransport::Wake() { curl_multi_wakeup(m_Multi); }

}  // namespace engine::internal
