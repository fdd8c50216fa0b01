// Loopback servers and a recording receiver for the HTTP client's tests.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "tests/support/RunFramesUntil.h"
#include "tests/support/TestEngine.h"

namespace net_test {

// A cpp-httplib server on 127.0.0.1: add routes through ->, then Start().
class TestServer {
 public:
  TestServer() { m_Port = m_Server.bind_to_any_port("127.0.0.1"); }
  ~TestServer() {
    m_Server.stop();
    if (m_Thread.joinable()) m_Thread.join();
  }
  // Returns once the server is accepting: a server stopped before its loop began would never
  // leave it.
  void Start() {
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    while (!m_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  httplib::Server* operator->() { return &m_Server; }
  int Port() const { return m_Port; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
  }

 private:
  httplib::Server m_Server;
  int m_Port = 0;
  std::thread m_Thread;
};

// A bare TCP server: each accepted connection goes to `behaviour` on the server's thread; the
// connection stays open until the server ends or the behaviour resets it.
class RawServer {
 public:
  using Behaviour = std::function<void(RawServer& server, int fd)>;

  explicit RawServer(Behaviour behaviour) : m_Behaviour(std::move(behaviour)) {
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_Listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_Port = ntohs(addr.sin_port);
    m_Thread = std::thread([this] {
      for (;;) {
        int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        {
          std::lock_guard lock(m_Mutex);
          m_Open.push_back(fd);
        }
        m_Behaviour(*this, fd);
      }
    });
  }
  ~RawServer() {
    ::shutdown(m_Listen, SHUT_RDWR);
    m_Thread.join();
    ::close(m_Listen);
    for (int fd : m_Open) ::close(fd);
  }
  // Ends the connection with a reset (RST) instead of an orderly close.
  void Reset(int fd) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    std::lock_guard lock(m_Mutex);
    std::erase(m_Open, fd);
    ::close(fd);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
  }
  // Reads the request head (up to the blank line) and returns it.
  static std::string ReadHead(int fd) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::read(fd, &c, 1) == 1) head += c;
    return head;
  }
  static void Send(int fd, const std::string& text) {
    (void)!::write(fd, text.data(), text.size());
  }

 private:
  Behaviour m_Behaviour;
  int m_Listen = -1;
  int m_Port = 0;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::vector<int> m_Open;
};

// A port nothing listens on.
inline int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Records every call a streaming receiver gets, in order.
class RecordingHandler : public engine::DownloadHandlerScript {
 public:
  struct Record {
    std::vector<std::string> calls;  // "length 123", "data 4096", "complete"
    std::string body;
  };
  explicit RecordingHandler(std::shared_ptr<Record> record) : m_Record(std::move(record)) {}
  std::function<bool(int totalSoFar)> accept;  // optional: false refuses a chunk

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int dataLength) override {
    m_Record->calls.push_back("data " + std::to_string(dataLength));
    m_Record->body.append(reinterpret_cast<const char*>(data.data()), data.size());
    return accept ? accept(static_cast<int>(m_Record->body.size())) : true;
  }
  void ReceiveContentLength(int contentLength) override {
    m_Record->calls.push_back("length " + std::to_string(contentLength));
  }
  void CompleteContent() override { m_Record->calls.push_back("complete"); }

 private:
  std::shared_ptr<Record> m_Record;
};

// A real-time engine (the client's idle waiter in use) running fast frames, with the log captured.
class NetTest : public ::testing::Test {
 protected:
  explicit NetTest(engine::ClockMode mode = engine::ClockMode::RealTime, int fps = 100) {
    engine::EngineOptions options;
    options.clockMode = mode;
    options.app.targetFrameRate = fps;
    m_Engine = std::make_unique<engine::Engine>(std::move(options));
  }
  ~NetTest() override { m_Engine.reset(); }

  engine::Engine& Eng() { return *m_Engine; }
  // Frames until `done` holds (or the request is done); false when `limit` of real time passed
  // first.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::steady_clock::duration limit = testing_support::kWaitLimit) {
    return testing_support::RunFramesUntil(*m_Engine, done, limit);
  }
  bool WaitUntilDone(const engine::WebRequest& request) {
    return WaitUntil([&] { return request.IsDone(); });
  }

  engine::ScopedLogCapture m_Log;
  std::unique_ptr<engine::Engine> m_Engine;
};

}  // namespace net_test
