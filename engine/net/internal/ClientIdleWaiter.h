// The frame loop's idle wait while the HTTP client exists: it sleeps in libcurl's poll (so socket
// activity ends it), no longer than the nearest request time-out, and not at all while a handler
// has work ready. Posted work wakes it through libcurl's wakeup. Not for use outside engine/net.
#pragma once

#include "engine/core/IdleWaiter.h"

namespace engine {

class HttpClient;

namespace internal {

class ClientIdleWaiter final : public IdleWaiter {
 public:
  explicit ClientIdleWaiter(HttpClient& client) : m_Client(client) {}
  void Wait(std::chrono::nanoseconds timeout) override;
  void Wake() override;

 private:
  HttpClient& m_Client;
};

}  // namespace internal
}  // namespace engine
