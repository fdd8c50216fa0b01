// The client as the engine owns it: the idle wait serves responses between frames, shutdown ends
// what is in flight, and https verifies the server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "tests/support/NetTestSupport.h"

using namespace engine;
using namespace net_test;

namespace {

// Awaits an operation the way the system's awaiter does: a completion source completed from the
// operation's event.
Task<void> Await(AsyncOperation& op) {
  TaskCompletionSource<void> done;
  op.Completed() += [done](AsyncOperation&) mutable { done.TrySetResult(); };
  co_await done.GetTask();
}

struct Live {
  static inline int count = 0;
  Live() { ++count; }
  ~Live() { --count; }
};

class SlowFrameTest : public NetTest {
 protected:
  SlowFrameTest() : NetTest(ClockMode::RealTime, 1) {
    m_Server->Get("/n", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("n", "text/plain");
    });
    m_Server.Start();
  }
  ~SlowFrameTest() override { m_Engine.reset(); }
  TestServer m_Server;
};

TEST_F(SlowFrameTest, ResponsesAreServedWhileTheFrameLoopWaits) {
  // Each request starts from the previous one's completion. With one frame a second, the chain
  // can only finish inside the first frame if the loop's idle wait wakes for the sockets.
  std::vector<std::unique_ptr<WebRequest>> requests;
  int completed = 0;
  int lastFrame = -1;
  std::function<void()> next = [&] {
    requests.push_back(WebRequest::Get(m_Server.Url("/n")));
    requests.back()->SendWebRequest().Completed() += [&](AsyncOperation&) {
      if (++completed < 5) return next();
      lastFrame = Eng().GetClock().FrameCount();
    };
  };
  next();
  ASSERT_TRUE(RunUntil([&] { return completed == 5; }, 5));
  EXPECT_EQ(lastFrame, 1);
  for (auto& r : requests) EXPECT_EQ(r->GetResult(), WebRequestResult::Success);
}

Task<void> FetchTwice(std::string url, std::vector<std::string>* errors) {
  Live live;
  auto first = WebRequest::Get(url);
  co_await Await(first->SendWebRequest());
  errors->push_back(first->Error());
  // Sent while the engine shuts down: it fails at once instead of waiting for a poll.
  auto second = WebRequest::Get(url);
  co_await Await(second->SendWebRequest());
  errors->push_back(second->Error());
}

class ShutdownTest : public NetTest {};

TEST_F(ShutdownTest, ShutdownEndsRequestsInFlightAndFreesTheirAwaiters) {
  RawServer silent([](RawServer&, int fd) { RawServer::ReadHead(fd); });
  std::vector<std::string> errors;
  FetchTwice(silent.Url("/never"), &errors).Forget();
  Eng().RunUntil(nullptr, 3);
  ASSERT_EQ(Live::count, 1);
  m_Engine.reset();
  EXPECT_EQ(Live::count, 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"Request aborted", "Request aborted"}));
}

class HttpsTest : public NetTest {
 protected:
  HttpsTest() {
    std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
        " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
        " -keyout " +
        m_Key + " -out " + m_Cert + " >/dev/null 2>&1";
    m_HaveCert = std::system(cmd.c_str()) == 0;
  }
  testing_support::TempDir m_Dir;
  std::string m_Key = m_Dir / "key.pem";
  std::string m_Cert = m_Dir / "cert.pem";
  bool m_HaveCert = false;
};

TEST_F(HttpsTest, ServerCertificateIsVerified) {
  ASSERT_TRUE(m_HaveCert) << "openssl could not make a test certificate";
  httplib::SSLServer server(m_Cert.c_str(), m_Key.c_str());
  server.Get("/secure", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret-free", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  std::string url = "https://127.0.0.1:" + std::to_string(port) + "/secure";

  auto untrusted = WebRequest::Get(url);
  untrusted->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*untrusted));
  EXPECT_EQ(untrusted->GetResult(), WebRequestResult::ConnectionError);
  EXPECT_EQ(untrusted->Error(), net_errors::kSslCertificate);

  HttpClient::Acquire()->SetCertificateAuthorityFile(m_Cert);
  auto trusted = WebRequest::Get(url);
  trusted->SendWebRequest();
  ASSERT_TRUE(RunUntilDone(*trusted));
  EXPECT_EQ(trusted->GetResult(), WebRequestResult::Success);
  EXPECT_EQ(trusted->GetDownloadHandler()->Text(), "secret-free");

  m_Engine.reset();
  server.stop();
  thread.join();
}

}  // namespace
