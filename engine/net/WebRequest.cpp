/*
 * Holds the state of one request and guards its life cycle, while the client does the transfer.
 * Setters work until SendWebRequest hands the request to the client; Conclude or Abandon then
 * stores the outcome. Only Conclude finishes the operation normally.
 */
#include "engine/net/WebRequest.h"

#include "engine/async/Dispatcher.h"
#include "engine/core/Assert.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"

namespace engine {

float WebRequestAsyncOperation::Progress() const {
  return IsDone() ? 1.0f : m_Request.DownloadProgress();
}

WebRequest::WebRequest(std::string url) : m_Url(std::move(url)) {}

WebRequest::~WebRequest() {
  if (m_Client) m_Client->Detach(*this);
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url, std::size_t bodyLimit) {
  auto request = std::make_unique<WebRequest>(std::move(url));
  request->m_Handler = std::make_unique<DownloadHandlerBuffer>(bodyLimit);
  return request;
}

// Disposal is tested first, so a request both sent and disposed reports the disposal.
void WebRequest::ThrowIfSent(const char* what) const {
  if (m_Disposed) throw InvalidOperationException(std::string(what) + ": the request was disposed");
  if (m_Sent) throw InvalidOperationException(std::string(what) + ": the request was already sent");
}

void WebRequest::SetTimeout(int seconds) {
  ThrowIfSent("SetTimeout");
  m_Timeout = seconds;
}

void WebRequest::SetRedirectLimit(int limit) {
  ThrowIfSent("SetRedirectLimit");
  // A negative limit becomes 0, so libcurl never sees -1, which it takes as unlimited.
  m_RedirectLimit = limit < 0 ? 0 : limit;
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  ThrowIfSent("SetDownloadHandler");
  m_Handler = std::move(handler);
}

WebRequestAsyncOperation& WebRequest::SendWebRequest() {
  ENGINE_ASSERT(Dispatcher::IsMainThread(), "web requests are sent on the main thread");
  ThrowIfSent("SendWebRequest");
  m_Sent = true;
  if (HttpClient* client = HttpClient::Acquire()) {
    client->Start(*this);
  } else {
    // The engine is shutting down: nothing will ever poll this request, and nothing may go on
    // from its completion.
    Abandon();
  }
  return m_Operation;
}

void WebRequest::Abort() {
  if (m_Client) m_Client->Abort(*this);
}

void WebRequest::Dispose() {
  Abort();
  m_Handler.reset();
  // From here ThrowIfSent rejects the setters and SendWebRequest, even if the request was never
  // sent.
  m_Disposed = true;
}

float WebRequest::DownloadProgress() const {
  if (IsDone()) return 1.0f;
  // With an unknown (-1) or zero length there is nothing to divide by, so progress stays 0 until
  // the request is done. Otherwise 512 of 2048 bytes gives 0.25.
  if (m_ContentLength <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(m_Downloaded) /
                            static_cast<double>(m_ContentLength));
}

void WebRequest::Abandon() {
  m_Client = nullptr;
  // IsDone turns true here as well, although completion is not raised.
  m_Result = WebRequestResult::ConnectionError;
  m_Error = net_errors::kRequestAborted;
  m_Operation.Abandon();
}

void WebRequest::Conclude(WebRequestResult result, std::string error) {
  // Client, result and error are all set before Finish, so completion handlers read the final
  // state.
  m_Client = nullptr;
  m_Result = result;
  m_Error = std::move(error);
  // Raising may end this request's life (the awaiter resumes and drops it): nothing after it.
  m_Operation.Finish();
}

}  // namespace engine
