// A GET request through the engine's HTTP client (HttpClient.h), shaped after the platform's web
// request: set the time-out and the download handler, SendWebRequest, then wait for the operation's
// completion event and read the result, the error text and the response code.
//
//   auto request = WebRequest::Get(url);
//   request->SetTimeout(30);
//   WebRequestAsyncOperation& op = request->SendWebRequest();
//   op.Completed() += [](AsyncOperation&) { ... };
//
// Main thread only. Receiver calls and completion come from the frame loop's poll, never from
// inside SendWebRequest. The time-out counts whole seconds of the engine clock's real time from
// SendWebRequest; 0 or less means none. Redirects are followed (the final response decides) up to
// the redirect limit. Destroying a request in flight cancels it without raising the event. A
// request still in flight when the engine shuts down, or sent while it shuts down, ends at once as
// "Request aborted" without raising it either: its completion never comes, and its handlers are
// released unrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "engine/async/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/WebRequestResult.h"

namespace engine {

class WebRequest;
class HttpClient;

class WebRequestAsyncOperation : public AsyncOperation {
 public:
  explicit WebRequestAsyncOperation(WebRequest& request) : m_Request(request) {}
  WebRequest& Request() const { return m_Request; }
  float Progress() const override;

 private:
  friend class WebRequest;
  using AsyncOperation::Abandon;
  using AsyncOperation::Finish;
  WebRequest& m_Request;
};

class WebRequest {
 public:
  static constexpr int kDefaultRedirectLimit = 32;

  // A request without a download handler (the body is counted and dropped).
  explicit WebRequest(std::string url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // A GET with the in-memory receiver (DownloadHandlerBuffer), which holds at most `bodyLimit`
  // bytes of the body.
  static std::unique_ptr<WebRequest> Get(
      std::string url, std::size_t bodyLimit = DownloadHandlerBuffer::kDefaultLimit);

  const std::string& Url() const { return m_Url; }
  const char* Method() const { return "GET"; }
  int Timeout() const { return m_Timeout; }
  void SetTimeout(int seconds);
  int RedirectLimit() const { return m_RedirectLimit; }
  void SetRedirectLimit(int limit);
  // The request owns its handler.
  DownloadHandler* GetDownloadHandler() const { return m_Handler.get(); }
  void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);

  // Starts the request; throws InvalidOperationException when it was sent already or disposed.
  WebRequestAsyncOperation& SendWebRequest();
  // Ends a request in flight as ConnectionError "Request aborted" and raises completion; does
  // nothing otherwise.
  void Abort();
  // Aborts it when in flight and releases the download handler.
  void Dispose();

  bool IsDone() const { return m_Result != WebRequestResult::InProgress; }
  WebRequestResult GetResult() const { return m_Result; }
  // Empty on success; the texts are listed in docs/ENGINE.md.
  const std::string& Error() const { return m_Error; }
  // The final response's status; 0 when none arrived.
  long ResponseCode() const { return m_ResponseCode; }
  std::uint64_t DownloadedBytes() const { return m_Downloaded; }
  // The body's declared length; -1 until known or when unknown.
  std::int64_t ContentLength() const { return m_ContentLength; }
  float DownloadProgress() const;
  // The exception the download handler threw, which failed the request; nullptr otherwise.
  std::exception_ptr HandlerException() const { return m_HandlerException; }
  bool IsSent() const { return m_Sent; }

 private:
  friend class HttpClient;
  friend class internal::RequestSink;
  void ThrowIfSent(const char* what) const;
  void Conclude(WebRequestResult result, std::string error);
  // Ends the request as aborted; its completion never comes. Releasing the handlers may end the
  // request's life: nothing after it.
  void Abandon();

  std::string m_Url;
  int m_Timeout = 0;
  int m_RedirectLimit = kDefaultRedirectLimit;
  std::unique_ptr<DownloadHandler> m_Handler;
  bool m_Sent = false;
  bool m_Disposed = false;
  HttpClient* m_Client = nullptr;  // while in flight
  WebRequestResult m_Result = WebRequestResult::InProgress;
  std::string m_Error;
  long m_ResponseCode = 0;
  std::uint64_t m_Downloaded = 0;
  std::int64_t m_ContentLength = -1;
  std::exception_ptr m_HandlerException;
  WebRequestAsyncOperation m_Operation{*this};
};

}  // namespace engine
