// The engine's HTTP client: one per engine, created on first use and owned by the engine, which
// destroys it at shutdown before the objects (requests still in flight then end as ConnectionError
// "Request aborted" without raising completion: their handlers are released unrun, and whatever
// waited on them is freed without going on).
//
// It routes each request to the scheme handler of its URL ("http" and "https" on one libcurl multi
// handle, whose connection cache keeps connections to a host open across requests; "file" streams
// local files in slices; RegisterScheme adds more), applies the time-out, and raises completion.
// It polls its handlers from the frame loop (Engine::AddPollHook) and replaces the engine's idle
// waiter with one that sleeps on libcurl's sockets, so a response that arrives while the loop
// waits for its next frame is handled at once rather than in the next frame.
//
// Main thread only, except Wake.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/SchemeHandler.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace internal {
class CurlTransport;
class ClientIdleWaiter;
struct ActiveRequest;
}  // namespace internal

class HttpClient final : public EngineService {
 public:
  struct Statistics {
    std::uint64_t requestsStarted = 0;
    std::uint64_t requestsFinished = 0;
    // New connections libcurl opened (reused connections are not counted).
    std::uint64_t connectionsOpened = 0;
    std::uint64_t bytesReceived = 0;
  };

  // The running engine's client, created on first use; nullptr once the engine shuts down.
  static HttpClient* Acquire();

  explicit HttpClient(Engine& engine);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Routes URLs whose scheme is `scheme` (compared without case, given without ":") to `handler`,
  // in place of any earlier one. Requests already started keep their handler.
  void RegisterScheme(const std::string& scheme, std::shared_ptr<SchemeHandler> handler);
  // https trusts the certificate authorities in this PEM file instead of the system's.
  void SetCertificateAuthorityFile(const std::string& path);

  size_t InFlight() const { return m_Active.size(); }
  Statistics GetStatistics() const;
  // Any thread: ends the frame loop's idle wait early.
  void Wake();

 private:
  friend class WebRequest;
  friend class internal::RequestSink;
  friend class internal::ClientIdleWaiter;

  void Start(WebRequest& request);
  // Ends a request in flight as aborted, raising completion.
  void Abort(WebRequest& request);
  // Drops a request in flight without raising completion (the request is going away).
  void Detach(WebRequest& request);
  void OnSinkFinished(WebRequest& request);
  void Poll();
  void CheckTimeouts();
  void ProcessFinished();
  // Takes the request out of the active set, ends its transfer, applies its outcome and raises.
  void Conclude(WebRequest& request);
  std::chrono::nanoseconds IdleWaitLimit(std::chrono::nanoseconds wanted) const;
  SchemeHandler* FindHandler(const std::string& url, std::string* error) const;

  Engine& m_Engine;
  std::shared_ptr<internal::CurlTransport> m_Curl;
  std::unique_ptr<internal::ClientIdleWaiter> m_Waiter;
  std::map<std::string, std::shared_ptr<SchemeHandler>> m_Schemes;
  std::vector<std::shared_ptr<SchemeHandler>> m_Handlers;  // every handler ever registered, polled
  std::unordered_map<WebRequest*, std::unique_ptr<internal::ActiveRequest>> m_Active;
  std::vector<WebRequest*> m_Finished;
  // Transfers ended while a handler was polling; destroyed once it has returned.
  std::vector<std::unique_ptr<internal::ActiveRequest>> m_Retired;
  HookId m_PollHook = 0;
  bool m_Polling = false;
  bool m_Busy = false;
  bool m_StartedSincePoll = false;
  bool m_Closing = false;
  Statistics m_Stats;
};

}  // namespace engine
