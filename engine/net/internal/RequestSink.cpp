/*
 * Feeds a transfer's response, body and end into the request, and later turns the stored outcome
 * into the request's result. The first call to OnFinished settles the outcome, and whatever comes
 * after it is ignored. Exceptions from the download handler are caught here and become failures,
 * so they do not unwind through the transport that is calling. Apply does the last step, including
 * the handler's completion.
 */
#include "engine/net/internal/RequestSink.h"

#include <limits>

#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"

namespace engine::internal {

void RequestSink::OnResponse(long responseCode, std::int64_t contentLength) {
  if (m_Finished) return;
  Respond(responseCode, contentLength);
}

void RequestSink::Respond(long responseCode, std::int64_t contentLength) {
  // Only the first response counts, and none after Detach.
  if (m_Responded || !m_Request) return;
  m_Responded = true;
  m_Request->m_ResponseCode = responseCode;
  m_Request->m_ContentLength = contentLength;
  DownloadHandler* handler = m_Request->m_Handler.get();
  // The handler takes an int, so an unknown length (-1) or one above 2147483647 is not announced
  // to it, though the request still records it.
  if (!handler || contentLength < 0 || contentLength > std::numeric_limits<int>::max()) return;
  try {
    handler->ReceiveContentLength(static_cast<int>(contentLength));
  } catch (...) {
    FailFromHandler(std::current_exception());
  }
}

bool RequestSink::OnData(std::span<const std::uint8_t> chunk) {
  if (m_Finished || !m_Request) return false;
  // Body data came before any response: record code 0 and an unknown length first.
  if (!m_Responded) Respond(0, -1);
  if (m_Finished || chunk.empty()) return !m_Finished;
  // Counted before the handler runs, so a chunk it refuses is included in both totals.
  m_Request->m_Downloaded += chunk.size();
  m_Client.m_Stats.bytesReceived += chunk.size();
  DownloadHandler* handler = m_Request->m_Handler.get();
  if (!handler) return true;
  // Chunks come from the transport's receive buffer, far below 2 GiB.
  int length = static_cast<int>(chunk.size());
  try {
    if (!handler->ReceiveData(chunk, length)) {
      const std::string& reason = handler->m_StopError;
      Fail(WebRequestResult::DataProcessingError,
           reason.empty() ? net_errors::kHandlerStopped : std::string_view(reason));
      return false;
    }
  } catch (...) {
    FailFromHandler(std::current_exception());
    return false;
  }
  // The handler may have aborted the request meanwhile.
  return !m_Finished;
}

void RequestSink::OnFinished(const TransferOutcome& outcome) {
  if (m_Finished) return;
  // Set before the client is told, so a further Fail or OnFinished made from that call returns at
  // once.
  m_Finished = true;
  m_Outcome = outcome;
  if (m_Request) m_Client.OnSinkFinished(*m_Request);
}

void RequestSink::FailFromHandler(std::exception_ptr e) {
  // Stored before Fail, because Fail may notify the client straight away.
  if (m_Request) m_Request->m_HandlerException = e;
  Fail(WebRequestResult::DataProcessingError,
       std::string(net_errors::kHandlerFailedPrefix) + FullText(e));
}

void RequestSink::Apply(WebRequestResult* result, std::string* error) {
  if (!m_Outcome.completed) {
    *result = m_Outcome.result;
    *error = m_Outcome.error;
    return;
  }
  if (!m_Request) return;
  // A body without a response notice is an empty one.
  if (!m_Responded) Respond(200, 0);
  // Respond just above can make the handler throw after the outcome was settled as completed. Fail
  // then changes nothing, and the stored exception is what reveals the error.
  if (m_Request->m_HandlerException) {
    *result = WebRequestResult::DataProcessingError;
    *error =
        std::string(net_errors::kHandlerFailedPrefix) + FullText(m_Request->m_HandlerException);
    return;
  }
  long code = m_Request->m_ResponseCode;
  // A 404 becomes a ProtocolError, yet the handler below still completes, so the error page's body
  // can be used.
  if (code >= 400) {
    *result = WebRequestResult::ProtocolError;
    *error = ProtocolErrorText(code);
  } else {
    *result = WebRequestResult::Success;
    error->clear();
  }
  DownloadHandler* handler = m_Request->m_Handler.get();
  if (!handler) return;
  try {
    handler->CompleteContent();
    handler->m_Done = true;
  } catch (...) {
    std::exception_ptr e = std::current_exception();
    // A throw here replaces the result chosen above, even a ProtocolError, and leaves m_Done
    // unset.
    m_Request->m_HandlerException = e;
    *result = WebRequestResult::DataProcessingError;
    *error = std::string(net_errors::kHandlerFailedPrefix) + FullText(e);
  }
}

}  // namespace engine::internal
