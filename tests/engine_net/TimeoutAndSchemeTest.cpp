// Time-outs on the stepped clock, file:// and registered schemes: a manual-clock engine, so time
// moves only when the test says.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "tests/support/NetTestSupport.h"

using namespace engine;
using namespace net_test;

namespace {

// Gives two ways to run frames: Step moves the clock and runs one frame, Pump runs frames while
// the clock stands still. Tests use Pump to let sockets or files make progress without bringing a
// time-out nearer.
class ManualNetTest : public NetTest {
 protected:
  ManualNetTest() : NetTest(ClockMode::Manual) {}
  // The clock moves first, so the frame that follows already works with the new time.
  void Step(double seconds) {
    Eng().GetClock().Advance(seconds);
    Eng().RunFrame();
  }
  // Frames (no time passes) until `done`, giving real I/O a moment between them.
  bool Pump(const std::function<bool()>& done) {
    // The condition is tested before the sleep, so one that already holds costs no wait. The
    // millisecond is real time and does not move the engine's clock.
    return WaitUntil([&] {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    });
  }
  testing_support::TempDir m_Dir;
};

TEST_F(ManualNetTest, SilentServerTimesOutOnTheSteppedClock) {
  // Atomic because the server's handler adds to it while the test reads it.
  std::atomic<int> heard{0};
  RawServer silent([&](RawServer&, int fd) {
    RawServer::ReadHead(fd);
    ++heard;  // and never answers
  });
  // Both rounds take the same steps, so what differs at the end comes from the time-out value.
  for (int timeout : {5, 0}) {
    SCOPED_TRACE(timeout);
    auto request = WebRequest::Get(silent.Url("/never"));
    request->SetTimeout(timeout);
    int completions = 0;
    request->SendWebRequest().Completed() += [&](AsyncOperation&) { ++completions; };
    // Read before a frame has run, when the request has not gone out yet. The counter spans both
    // rounds: the second starts from 1 and waits for 2.
    int before = heard;
    ASSERT_TRUE(Pump([&] { return heard > before; })) << "the request reached the server";

    // Four steps of 1 and one of 0.999 make 4.999 seconds, just short of the time-out of 5. The
    // next 0.001 reaches it, which pins the limit to the millisecond.
    for (int i = 0; i < 4; ++i) Step(1);
    Step(0.999);
    EXPECT_FALSE(request->IsDone());
    Step(0.001);
    if (timeout == 0) {
      Step(24 * 3600);
      EXPECT_FALSE(request->IsDone()) << "0 is no time-out";
      // With no time-out and a silent server nothing else ends this request. Aborting runs its
      // completion while the counter it refers to still exists.
      request->Abort();
      continue;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), net_errors::kRequestTimeout);
  }
  ASSERT_NE(HttpClient::Acquire(), nullptr);
  // The timed-out request and the aborted one must both have left the client.
  EXPECT_EQ(HttpClient::Acquire()->InFlight(), 0u);
}

TEST_F(ManualNetTest, FileUrlStreamsTheFileInSlicesAcrossPolls) {
  // Too large for one poll to read, and the odd 123 bytes leave a tail that is not a round block.
  const size_t size = 6 * 1024 * 1024 + 123;
  std::string content(size, '\0');
  // i * 31 alone would repeat after 256 bytes. The slow term i / 1000 shifts the pattern, so
  // offset 0 holds 0 but offset 1024 holds 1, and a slice delivered twice or out of place shows up
  // in the comparison.
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 31 + i / 1000);
  std::string path = m_Dir / "big.bin";
  // The stream is a temporary that closes at the end of this statement, so the file is completely
  // written before a request opens it.
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(size));

  // An empty host and localhost both mean this machine.
  for (std::string url : {"file://" + path, "file://localhost" + path}) {
    SCOPED_TRACE(url);
    auto record = std::make_shared<RecordingHandler::Record>();
    WebRequest request(url);
    request.SetDownloadHandler(std::make_unique<RecordingHandler>(record));
    request.SendWebRequest();
    Eng().RunFrame();
    EXPECT_FALSE(request.IsDone()) << "one poll reads a bounded slice, not the whole file";
    EXPECT_GT(record->body.size(), 0u);
    ASSERT_TRUE(Pump([&] { return request.IsDone(); }));
    EXPECT_EQ(request.GetResult(), WebRequestResult::Success);
    // A file that was read reports 200, so callers can treat it like a web response.
    EXPECT_EQ(request.ResponseCode(), 200);
    ASSERT_FALSE(record->calls.empty());
    EXPECT_EQ(record->calls.front(), "length " + std::to_string(size));
    EXPECT_EQ(record->calls.back(), "complete");
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 6 MB.
    EXPECT_TRUE(record->body == content);
  }
}

TEST_F(ManualNetTest, FileUrlFailures) {
  // A missing file and a missing directory on the way to it give the same error. A directory does
  // exist, so it fails as a read instead. A foreign host, or a path without the two slashes, is
  // refused as malformed.
  struct Case {
    std::string url;
    std::string_view error;
  } cases[] = {
      {"file://" + (m_Dir / "missing.json"), net_errors::kFileNotFound},
      {"file://" + (m_Dir / "no/such/dir.json"), net_errors::kFileNotFound},
      {"file://" + m_Dir.Path(), net_errors::kFileRead},
      {"file://otherhost/etc/hostname", net_errors::kMalformedUrl},
      {"file:relative.txt", net_errors::kMalformedUrl},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    request->SendWebRequest();
    ASSERT_TRUE(Pump([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_EQ(request->DownloadedBytes(), 0u);
  }
}

// A scheme served by the test: "ok" URLs answer in the next poll, others never do.
class FakeScheme : public SchemeHandler {
 public:
  // The caller of Start owns the transfer, while the scheme keeps a plain pointer to it in
  // pending. Both references must stay valid for as long as the transfer lives.
  struct FakeTransfer : Transfer {
    FakeTransfer(FakeScheme& scheme, TransferSink& transferSink)
        : owner(scheme), sink(transferSink) {}
    // Removes the plain pointer, so a transfer released before it was answered, as by a time-out,
    // is not touched by a later Poll.
    ~FakeTransfer() override {
      ++owner.ended;
      std::erase(owner.pending, this);
    }
    FakeScheme& owner;
    TransferSink& sink;
  };

  // Does not call the sink; the answer is left to Poll. "stuck.txt" does not contain "ok", so that
  // transfer is handed out but stays out of pending.
  std::unique_ptr<Transfer> Start(const TransferRequest& request, TransferSink& sink) override {
    urls.push_back(request.url);
    auto t = std::make_unique<FakeTransfer>(*this, sink);
    if (request.url.find("ok") != std::string::npos) pending.push_back(t.get());
    return t;
  }
  bool Poll() override {
    // The list is taken out before the loop because OnFinished may release the transfer, and its
    // destructor erases from pending. Erasing from the vector being walked would invalidate the
    // loop. For the same reason OnFinished comes last and t is not used after it.
    for (FakeTransfer* t : std::exchange(pending, {})) {
      std::string body = "hello";
      t->sink.OnResponse(200, static_cast<std::int64_t>(body.size()));
      t->sink.OnData(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
      t->sink.OnFinished(TransferOutcome::Completed());
    }
    return false;
  }

  std::vector<std::string> urls;
  std::vector<FakeTransfer*> pending;
  int ended = 0;
};

TEST_F(ManualNetTest, RegisteredSchemeServesBehindTheSameInterface) {
  // Shared with the client, so the test can read the recorded URLs and the counter afterwards.
  auto jar = std::make_shared<FakeScheme>();
  ASSERT_NE(HttpClient::Acquire(), nullptr);
  HttpClient::Acquire()->RegisterScheme("jar", jar);

  // The scheme is matched without regard to case, yet the handler receives the URL exactly as it
  // was written.
  auto ok = WebRequest::Get("JAR:file:///data/app.apk!/assets/ok.txt");
  ok->SendWebRequest();
  Eng().RunFrame();
  EXPECT_EQ(ok->GetResult(), WebRequestResult::Success);
  ASSERT_NE(ok->GetDownloadHandler(), nullptr);
  EXPECT_EQ(ok->GetDownloadHandler()->Text(), "hello");
  EXPECT_EQ(jar->urls, std::vector<std::string>{"JAR:file:///data/app.apk!/assets/ok.txt"});

  // The client's time-out ends a transfer its handler never finishes, and releases it.
  auto stuck = WebRequest::Get("jar:file:///data/app.apk!/assets/stuck.txt");
  stuck->SetTimeout(2);
  stuck->SendWebRequest();
  // One second of the two has passed, so the request must still be open; the next step reaches the
  // limit.
  Step(1);
  EXPECT_FALSE(stuck->IsDone());
  Step(1);
  EXPECT_EQ(stuck->Error(), net_errors::kRequestTimeout);
  // One transfer ended after its answer and one by the time-out. Both were released although the
  // two requests still exist.
  EXPECT_EQ(jar->ended, 2);
}

}  // namespace
