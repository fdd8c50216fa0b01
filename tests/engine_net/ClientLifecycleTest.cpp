// The client as the engine owns it: the idle wait serves responses between frames, shutdown ends
// what is in flight, and https verifies the server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/async/Delay.h"
#include "engine/async/FrameRoutines.h"
#include "engine/async/PipelinedFileWriter.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Application.h"
#include "engine/core/FileStream.h"
#include "engine/core/GameObject.h"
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
  ASSERT_TRUE(WaitUntil([&] { return completed == 5; }));
  EXPECT_EQ(lastFrame, 1);
  for (auto& r : requests) EXPECT_EQ(r->GetResult(), WebRequestResult::Success);
}

Task<void> Fetch(std::string url, std::vector<std::string>* errors) {
  Live live;
  auto request = WebRequest::Get(url);
  co_await Await(request->SendWebRequest());
  errors->push_back(request->Error());
}

// A streamed download the way the content providers write one: the body goes through a pipelined
// writer, which the download finishes once the request is over.
class WriterHandler : public DownloadHandlerScript {
 public:
  static inline int received = 0;  // chunks, over all handlers
  explicit WriterHandler(PipelinedFileWriter& writer) : m_Writer(writer) {}

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int) override {
    m_Writer.Write(data);
    ++received;
    return true;
  }

 private:
  PipelinedFileWriter& m_Writer;
};

Task<void> StreamToFile(std::string url, std::string path, std::vector<std::string>* trace) {
  Live live;
  auto file = std::make_shared<FileStream>(FileStream::CreateForWriting(path));
  PipelinedFileWriter writer(file, true);
  auto request = std::make_unique<WebRequest>(url);
  request->SetDownloadHandler(std::make_unique<WriterHandler>(writer));
  co_await Await(request->SendWebRequest());
  trace->push_back("request over: " + request->Error());
  PipelinedFileWriter::Outcome written = co_await writer.Finish();
  trace->push_back("written " + std::to_string(written.length));
}

// Answers with a head and the first part of the body, then sends nothing more.
void StallMidBody(RawServer&, int fd) {
  RawServer::ReadHead(fd);
  RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'x'));
}

class ShutdownTest : public NetTest {
 protected:
  ~ShutdownTest() override { Live::count = 0; }
};

TEST_F(ShutdownTest, RequestsInFlightEndWithoutResumingTheirAwaitersAndFreeTheirFrames) {
  RawServer silent([](RawServer&, int fd) { RawServer::ReadHead(fd); });
  std::vector<std::string> errors;
  Fetch(silent.Url("/never"), &errors).Forget();
  Fetch(silent.Url("/never"), &errors).Forget();
  // One more, sent while the engine shuts down (by an object going away): it ends at once, and
  // its completion does not come either.
  struct SendsOnDestroy : Behaviour {
    std::string url;
    std::unique_ptr<WebRequest> request;
    std::vector<std::string>* errors = nullptr;
    void OnDestroy() override {
      request = WebRequest::Get(url);
      request->SendWebRequest().Completed() +=
          [this](AsyncOperation&) { errors->push_back("raised: " + request->Error()); };
      errors->push_back(request->IsDone() ? "ended: " + request->Error() : "pending");
    }
  };
  auto* late = GameObject::Create("late")->AddComponent<SendsOnDestroy>();
  late->url = silent.Url("/late");
  late->errors = &errors;
  // The server never answers; the frames only send the requests.
  Eng().RunUntil(nullptr, 3);
  ASSERT_EQ(Live::count, 2);
  m_Engine.reset();
  EXPECT_EQ(Live::count, 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"ended: Request aborted"}));
}

TEST_F(ShutdownTest, AStreamedDownloadStalledMidBodyEndsWithoutFinishingItsFile) {
  // Finishing the file needs the workers, which are gone by the time the client ends.
  testing_support::TempDir dir;
  RawServer stalled(StallMidBody);
  std::vector<std::string> trace;
  WriterHandler::received = 0;
  StreamToFile(stalled.Url("/bundle"), dir / "part", &trace).Forget();
  ASSERT_TRUE(WaitUntil([] { return WriterHandler::received > 0; }));
  m_Engine.reset();
  EXPECT_EQ(Live::count, 0);
  EXPECT_TRUE(trace.empty()) << trace.front();
  EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ShutdownTest, ApplicationQuitByGameCodeWithWorkPendingEndsTheRunCleanly) {
  // Game code quits in an update of a scene object while its own tasks wait on a request, a
  // delay, a frame routine and a move on a worker.
  RawServer silent([](RawServer&, int fd) { RawServer::ReadHead(fd); });
  std::vector<std::string> trace;
  // The move runs until the game has quit, however the machine schedules the frames; shared, so a
  // failed assertion cannot leave the worker writing to this frame.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto moved = std::make_shared<std::atomic<bool>>(false);
  struct Game : Behaviour {
    std::function<void()> onFirstUpdate;
    void Update() override {
      if (onFirstUpdate) std::exchange(onFirstUpdate, nullptr)();
      if (Engine::Current().GetClock().FrameCount() == 3) Application::Quit();
    }
  };
  auto waitFor = [&trace](std::function<Task<void>()> pending) -> Task<void> {
    Live live;
    try {
      co_await pending();
      trace.push_back("resumed");
    } catch (...) {
      trace.push_back("caught");
    }
  };
  Game* game = GameObject::Create("game")->AddComponent<Game>();
  game->onFirstUpdate = [&] {
    Fetch(silent.Url("/never"), &trace).Forget();
    waitFor([] { return Delay(60.0); }).Forget();
    waitFor([game] {
      return [](Game& owner) -> Task<void> { co_await WaitSeconds(60.0, owner); }(*game);
    }).Forget();
    waitFor([release, moved] {
      auto move = [release, moved] {
        testing_support::PollUntil([&] { return release->load(); });
        *moved = true;
      };
      return RunOnWorker(move);
    }).Forget();
  };
  EXPECT_EQ(Eng().RunUntil(nullptr, 100), RunResult::Quit);
  EXPECT_EQ(Eng().ExitCode(), 0);
  const int pending = Live::count;
  *release = true;  // it ends before or while the engine shuts down; its waiter never resumes
  ASSERT_EQ(pending, 4);
  m_Engine.reset();
  EXPECT_TRUE(*moved);
  EXPECT_EQ(Live::count, 0);
  EXPECT_TRUE(trace.empty()) << trace.front();
  EXPECT_TRUE(m_Log->Entries().empty());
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
  // An assertion that ends the test early still stops the server and joins its thread.
  struct StopAtExit {
    httplib::SSLServer& server;
    std::thread& thread;
    ~StopAtExit() {
      if (!thread.joinable()) return;
      server.stop();
      thread.join();
    }
  } stopAtExit{server, thread};
  std::string url = "https://127.0.0.1:" + std::to_string(port) + "/secure";

  auto untrusted = WebRequest::Get(url);
  untrusted->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*untrusted));
  EXPECT_EQ(untrusted->GetResult(), WebRequestResult::ConnectionError);
  EXPECT_EQ(untrusted->Error(), net_errors::kSslCertificate);

  ASSERT_NE(HttpClient::Acquire(), nullptr);
  HttpClient::Acquire()->SetCertificateAuthorityFile(m_Cert);
  auto trusted = WebRequest::Get(url);
  trusted->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*trusted));
  EXPECT_EQ(trusted->GetResult(), WebRequestResult::Success);
  ASSERT_NE(trusted->GetDownloadHandler(), nullptr);
  EXPECT_EQ(trusted->GetDownloadHandler()->Text(), "secret-free");

  m_Engine.reset();
  server.stop();
  thread.join();
}

}  // namespace
