// The client's side of one transfer: it passes the body to the request's download handler, keeps
// the first outcome (the transfer's, or the client's own for a time-out or an abort) and tells the
// client when the request has finished. Not for use outside engine/net.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/net/SchemeHandler.h"

namespace engine {

class HttpClient;
class WebRequest;

namespace internal {

class RequestSink final : public TransferSink {
 public:
  RequestSink(HttpClient& client, WebRequest& request) : m_Client(client), m_Request(&request) {}

  void OnResponse(long responseCode, std::int64_t contentLength) override;
  bool OnData(std::span<const std::uint8_t> chunk) override;
  void OnFinished(const TransferOutcome& outcome) override;

  void Fail(WebRequestResult result, std::string_view error) {
    OnFinished(TransferOutcome::Failed(result, std::string(error)));
  }
  // The request is going away: nothing more reaches it.
  void Detach() { m_Request = nullptr; }
  bool Finished() const { return m_Finished; }
  // The request's result from the outcome; runs CompleteContent for a completed body.
  void Apply(WebRequestResult* result, std::string* error);

 private:
  void Respond(long responseCode, std::int64_t contentLength);
  void FailFromHandler(std::exception_ptr e);

  HttpClient& m_Client;
  WebRequest* m_Request;
  bool m_Responded = false;
  bool m_Finished = false;
  TransferOutcome m_Outcome;
};

struct ActiveRequest {
  std::unique_ptr<RequestSink> sink;
  std::unique_ptr<Transfer> transfer;
  std::chrono::nanoseconds deadline{0};
  bool hasDeadline = false;
};

}  // namespace internal
}  // namespace engine
