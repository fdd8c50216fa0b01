/*
 * Drives WebRequest over real sockets against servers on this machine and checks the result, error
 * text, status and body it reports. Ordinary answers come from a shared HTTP server with fixed
 * routes, while raw socket servers supply silence, resets and bodies without a length. A request
 * makes progress only while engine frames run, so a test sends, runs frames until the request is
 * done, and then looks at the outcome. Bodies are either buffered by the handler that Get installs
 * or streamed into a record shared with the test. The engine has to go before the servers, since
 * its cached connections would keep their workers waiting.
 */
#include <gtest/gtest.h>

#include <condition_variable>

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Exceptions.h"
#include "tests/support/NetTestSupport.h"

using namespace engine;
using namespace net_test;

namespace {

// Letters that step by 7 and repeat after 26, with a further shift by one every 4096 bytes. The
// text starts "ah", and offset 4096 holds 'v' where the plain cycle would give 'u', so lost or
// swapped blocks do not compare equal.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return s;
}

// Builds a request whose handler writes into a record that the test also holds, so the calls can
// be read whatever becomes of the handler. A new record replaces the caller's old one, which lets
// one variable serve several requests in turn.
std::unique_ptr<WebRequest> Streamed(const std::string& url,
                                     std::shared_ptr<RecordingHandler::Record>* record) {
  *record = std::make_shared<RecordingHandler::Record>();
  auto request = std::make_unique<WebRequest>(url);
  request->SetDownloadHandler(std::make_unique<RecordingHandler>(*record));
  return request;
}

class WebRequestTest : public NetTest {
 protected:
  // The routes are registered before the server starts, so a request cannot arrive ahead of its
  // handler.
  WebRequestTest() {
    m_Server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    m_Server->Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(m_Big, "application/octet-stream");
    });
    // The path chooses the status: "/status/404" answers 404. The body is the same 10 characters
    // whatever the code.
    m_Server->Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/html");
    });
    m_Server->Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      // Declares 100000 bytes but writes 4000, so the client sees the connection end with 96000
      // still owed.
      res.set_content_provider(100000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 std::string part(4000, 'x');
                                 sink.write(part.data(), part.size());
                                 return false;  // the server gives up mid-body
                               });
    });
    // "/hop1" reaches "/hello" in exactly two redirects, the second with another status code. The
    // redirect limit test relies on that count.
    m_Server->Get("/hop1", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hop2");
    });
    m_Server->Get("/hop2", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hello", 301);
    });
    m_Server->Get("/to404", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/status/404");
    });
    // Redirects to itself, so nothing but the redirect limit can end the chase.
    m_Server->Get("/loop", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/loop");
    });
    m_Server.Start();
  }
  // The client's cached connections close first, so the server's workers are not left waiting.
  ~WebRequestTest() override { m_Engine.reset(); }

  // Declared before the server because members are destroyed in reverse order: the "/big" handler
  // reads this string, so it has to outlive the server. The size is 3 MiB, 3145728 bytes.
  std::string m_Big = Pattern(3 << 20);
  TestServer m_Server;
};

TEST_F(WebRequestTest, BufferedGetHoldsTheBody) {
  auto request = WebRequest::Get(m_Server.Url("/hello"));
  request->SetTimeout(10);
  request->SendWebRequest();
  EXPECT_FALSE(request->IsDone()) << "completion comes from the poll, not from the send";
  ASSERT_TRUE(WaitUntilDone(*request));
  EXPECT_EQ(request->GetResult(), WebRequestResult::Success);
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->ResponseCode(), 200);
  // "hello world" has 11 characters, so the declared length and the bytes counted must agree.
  EXPECT_EQ(request->ContentLength(), 11);
  EXPECT_EQ(request->DownloadedBytes(), 11u);
  ASSERT_NE(request->GetDownloadHandler(), nullptr);
  EXPECT_EQ(request->GetDownloadHandler()->Text(), "hello world");
  EXPECT_TRUE(request->GetDownloadHandler()->IsDone());
}

TEST_F(WebRequestTest, StreamingReceiverGetsLengthChunksInOrderAndCompletion) {
  // Three bodies at once, well past what one poll hands over, so transfers pause and resume.
  std::shared_ptr<RecordingHandler::Record> records[3];
  std::unique_ptr<WebRequest> requests[3];
  for (int i = 0; i < 3; ++i) {
    requests[i] = Streamed(m_Server.Url("/big"), &records[i]);
    requests[i]->SendWebRequest();
  }
  // One loop drives the three transfers together, since a frame polls the client for the requests
  // in flight and not for a single one.
  ASSERT_TRUE(WaitUntil([&] {
    return std::all_of(std::begin(requests), std::end(requests),
                       [](auto& r) { return r->IsDone(); });
  }));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto& calls = records[i]->calls;
    EXPECT_EQ(requests[i]->GetResult(), WebRequestResult::Success);
    // Four calls are the length, at least two chunks and the completion.
    ASSERT_GE(calls.size(), 4u) << "a large body arrives in several chunks";
    EXPECT_EQ(calls.front(), "length " + std::to_string(m_Big.size()));
    EXPECT_EQ(calls.back(), "complete");
    // Between the first and the last call there may be nothing but data, so a second length or an
    // early completion would be caught.
    for (size_t c = 1; c + 1 < calls.size(); ++c) EXPECT_EQ(calls[c].rfind("data ", 0), 0u) << c;
    EXPECT_TRUE(records[i]->body == m_Big) << "chunks arrive whole and in order";
  }
}

// An HTTP failure is still a complete answer: the body reaches the receiver and its completion is
// called. That sets it apart from a connection error, where the completion stays out.
TEST_F(WebRequestTest, FailureStatusesAreProtocolErrorsWithTheirBody) {
  for (int status : {404, 500, 503}) {
    SCOPED_TRACE(status);
    std::shared_ptr<RecordingHandler::Record> record;
    auto request = Streamed(m_Server.Url("/status/" + std::to_string(status)), &record);
    request->SendWebRequest();
    ASSERT_TRUE(WaitUntilDone(*request));
    EXPECT_EQ(request->GetResult(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), status);
    EXPECT_EQ(request->Error(), ProtocolErrorText(status));
    EXPECT_EQ(record->body, "error page");
    ASSERT_FALSE(record->calls.empty());
    EXPECT_EQ(record->calls.back(), "complete");
  }
  EXPECT_EQ(ProtocolErrorText(404), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(ProtocolErrorText(500), "HTTP/1.1 500 Internal Server Error");
  // 599 has no standard reason phrase, so the text ends after the code.
  EXPECT_EQ(ProtocolErrorText(599), "HTTP/1.1 599");
}

TEST_F(WebRequestTest, BrokenTransfersAreConnectionErrorsWithoutCompletion) {
  // Promises 100000 bytes, sends 3000 and then resets the connection.
  RawServer resetter([](RawServer& server, int fd) {
    RawServer::ReadHead(fd);
    RawServer::Send(fd,
                    "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'r'));
    ::usleep(50 * 1000);  // let the partial body reach the client before the reset
    server.Reset(fd);
  });
  // The truncated and the reset case both stop in the middle of a body but must give different
  // errors, so the way the connection ended has to be kept apart. The refused case uses a port on
  // which nothing listens.
  struct Case {
    std::string name, url;
    std::string_view error;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",
       net_errors::kCannotConnect},
      {"truncated", m_Server.Url("/truncated"), net_errors::kTruncatedBody},
      {"reset", resetter.Url("/reset"), net_errors::kReceiveFailed},
      {"redirect loop", m_Server.Url("/loop"), net_errors::kRedirectLimit},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<RecordingHandler::Record> record;
    auto request = Streamed(c.url, &record);
    request->SendWebRequest();
    ASSERT_TRUE(WaitUntilDone(*request));
    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), c.error);
    // A refused connection may leave the record empty, and calling back() on an empty vector is
    // undefined, so emptiness is tested first.
    EXPECT_TRUE(record->calls.empty() || record->calls.back() != "complete");
  }
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndTheFinalStatusDecides) {
  auto request = WebRequest::Get(m_Server.Url("/hop1"));
  request->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*request));
  EXPECT_EQ(request->GetResult(), WebRequestResult::Success);
  ASSERT_NE(request->GetDownloadHandler(), nullptr);
  EXPECT_EQ(request->GetDownloadHandler()->Text(), "hello world");

  std::shared_ptr<RecordingHandler::Record> record;
  auto toMissing = Streamed(m_Server.Url("/to404"), &record);
  toMissing->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*toMissing));
  // The redirect itself succeeded; the result follows from the 404 at its end.
  EXPECT_EQ(toMissing->GetResult(), WebRequestResult::ProtocolError);
  EXPECT_EQ(toMissing->ResponseCode(), 404);
  ASSERT_FALSE(record->calls.empty());
  EXPECT_EQ(record->calls.front(), "length 10") << "only the final response reaches the receiver";

  auto limited = WebRequest::Get(m_Server.Url("/hop1"));
  // One redirect allowed covers "/hop1" to "/hop2"; the second one, to "/hello", goes past the
  // limit although the target exists.
  limited->SetRedirectLimit(1);
  limited->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*limited));
  EXPECT_EQ(limited->Error(), net_errors::kRedirectLimit);
}

TEST_F(WebRequestTest, RefusingOrThrowingReceiverFailsTheRequest) {
  std::shared_ptr<RecordingHandler::Record> record;
  auto refused = Streamed(m_Server.Url("/big"), &record);
  ASSERT_NE(refused->GetDownloadHandler(), nullptr);
  // The cast is valid because Streamed installed a RecordingHandler. This one refuses the first
  // chunk it is offered.
  static_cast<RecordingHandler*>(refused->GetDownloadHandler())->accept = [](int) { return false; };
  refused->SendWebRequest();
  ASSERT_TRUE(WaitUntilDone(*refused));
  EXPECT_EQ(refused->GetResult(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(refused->Error(), net_errors::kHandlerStopped);
  // The two calls are the length and the refused chunk, which is recorded as well.
  EXPECT_EQ(record->calls.size(), 2u) << "nothing after the refused chunk";

  auto throwing = Streamed(m_Server.Url("/big"), &record);
  ASSERT_NE(throwing->GetDownloadHandler(), nullptr);
  static_cast<RecordingHandler*>(throwing->GetDownloadHandler())->accept = [](int total) -> bool {
    // Lets the number it is given grow to 100000 before it throws, so the failure comes after the
    // transfer has begun.
    if (total > 100000) throw IOException("disk full");
    return true;
  };
  throwing->SendWebRequest();
  // The exception does not come out of the frame loop. It ends this request and is kept there for
  // the caller to look at.
  ASSERT_TRUE(WaitUntilDone(*throwing));
  EXPECT_EQ(throwing->GetResult(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(throwing->Error(), "Download handler failed: IOException: disk full");
  ASSERT_TRUE(throwing->HandlerException());
  // The stored exception keeps its type, so code that needs more than the text can rethrow it and
  // catch an IOException.
  EXPECT_THROW(std::rethrow_exception(throwing->HandlerException()), IOException);
}

TEST_F(WebRequestTest, TheInMemoryReceiverFailsABodyPastItsLimitAtOnce) {
  // "/bytes/N" answers N bytes without a declared length, then ends the body by closing its side;
  // "/bytes/0" sends until the client goes.
  RawServer unlengthed([](RawServer&, int fd) {
    std::string head = RawServer::ReadHead(fd);
    size_t at = head.find("/bytes/");
    // "/bytes/" is 7 characters long, and stoull stops at the first character that is not a digit,
    // so the rest of the request line after the number does no harm.
    size_t size = at == std::string::npos ? 0 : std::stoull(head.substr(at + 7));
    // Without a Content-Length the body lasts until the connection closes, so the client cannot
    // know beforehand that it will pass the limit.
    std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const std::string block(64 * 1024, 'z');
    // The client hangs up once the limit is passed. Without MSG_NOSIGNAL, writing to the closed
    // connection would raise SIGPIPE and end the whole test process; with it, send returns -1 and
    // the loop stops.
    bool open = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) > 0;
    for (size_t sent = 0; open && (size == 0 || sent < size);) {
      // The last block is cut to what is left, so the body has exactly the requested size: 65537
      // bytes go out as 65536 and then 1.
      size_t n = size == 0 ? block.size() : std::min(block.size(), size - sent);
      ssize_t written = ::send(fd, block.data(), n, MSG_NOSIGNAL);
      open = written > 0;
      // send may take fewer bytes than offered, so the count grows by what was really written.
      if (open) sent += static_cast<size_t>(written);
    }
    ::shutdown(fd, SHUT_WR);
  });
  auto bytes = [&](size_t size) { return unlengthed.Url("/bytes/" + std::to_string(size)); };
  constexpr size_t kDefault = DownloadHandlerBuffer::kDefaultLimit;
  // A chunk from libcurl holds at most this much: the request ends with the first chunk past the
  // limit.
  constexpr size_t kChunk = 256 * 1024;
  struct Case {
    std::string name, url;
    size_t limit;  // 0: the default of WebRequest::Get
    // True where the body just fits and must arrive in full, false where the request must fail.
    bool whole;
  };
  // The edge is tested from both sides, with and without a declared length: a body equal to the
  // limit fits, and one byte more does not.
  const Case cases[] = {
      {"a declared body of the limit", m_Server.Url("/big"), m_Big.size(), true},
      {"a declared body one byte past the limit", m_Server.Url("/big"), m_Big.size() - 1, false},
      {"a declared body far past the limit", m_Server.Url("/big"), 1000, false},
      {"a body without a length of the limit", bytes(m_Big.size()), m_Big.size(), true},
      {"a body without a length one byte past", bytes(m_Big.size()), m_Big.size() - 1, false},
      {"a body without end", bytes(0), 1 << 20, false},
      {"the default limit, reached", bytes(kDefault), 0, true},
      {"the default limit, passed", bytes(kDefault + 1), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t limit = c.limit ? c.limit : kDefault;
    // The default is tested through the call without a limit, so it is the value Get applies by
    // itself that counts here.
    auto request = c.limit ? WebRequest::Get(c.url, c.limit) : WebRequest::Get(c.url);
    // Should the limit fail to stop the endless body, the time-out ends the request and the error
    // check below reports it.
    request->SetTimeout(30);
    request->SendWebRequest();
    ASSERT_TRUE(WaitUntilDone(*request));
    ASSERT_NE(request->GetDownloadHandler(), nullptr);
    const size_t held = request->GetDownloadHandler()->Data().size();
    if (c.whole) {
      EXPECT_EQ(request->GetResult(), WebRequestResult::Success) << request->Error();
      // In the cases marked whole the body is exactly as long as the limit, so this also checks
      // that no byte is missing.
      EXPECT_EQ(held, limit);
      continue;
    }
    EXPECT_EQ(request->GetResult(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request->Error(), net_errors::BodyLimitText(limit));
    // What the handler holds stays within the limit, while the byte count may include the chunk
    // that went past it. For a limit of 1048576 that allows up to 1310720 bytes.
    EXPECT_LE(held, limit);
    EXPECT_LE(request->DownloadedBytes(), limit + kChunk) << "nothing after the first chunk past";
    EXPECT_FALSE(request->GetDownloadHandler()->IsDone());
  }
  EXPECT_EQ(net_errors::BodyLimitText(1 << 20), "Body exceeds the limit of 1048576 bytes");
}

TEST_F(WebRequestTest, CompletionHandlersRunOnceAndAtOnceWhenAttachedLate) {
  auto request = WebRequest::Get(m_Server.Url("/hello"));
  WebRequestAsyncOperation& op = request->SendWebRequest();
  std::vector<std::string> calls;
  // Handlers receive the base type. The cast down is valid because this operation came from
  // SendWebRequest, and it gives access to the request with its result already set.
  op.Completed() += [&](AsyncOperation& done) {
    calls.push_back("early " +
                    std::string(WebRequestResultName(
                        static_cast<WebRequestAsyncOperation&>(done).Request().GetResult())));
  };
  ASSERT_TRUE(WaitUntilDone(*request));
  ASSERT_EQ(calls, std::vector<std::string>{"early Success"});
  EXPECT_TRUE(op.IsDone());
  EXPECT_EQ(op.Progress(), 1.0f);

  auto id = op.Completed().Add([&](AsyncOperation&) { calls.push_back("late"); });
  // The operation is over, so the handler runs within Add and is not stored; the id 0 says there
  // is nothing to remove.
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"early Success", "late"})) << "ran inside Add";
  // Zero also shows that the early handler was dropped after its run.
  EXPECT_EQ(op.Completed().Count(), 0u);
}

TEST_F(WebRequestTest, ManyRequestsAreInFlightAtOnceAndReuseConnections) {
  // The handler holds each request until eight are inside it together: served one after another,
  // they would never all arrive.
  std::mutex mutex;
  // The server handles the requests on several threads, so the counter is touched only under the
  // mutex, and the condition variable wakes those already waiting when another arrives.
  std::condition_variable arrived;
  int inside = 0;
  TestServer gate;
  gate->Get("/gate", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    ++inside;
    arrived.notify_all();
    // The wait gives up the mutex, so other handlers can enter and count themselves. If 20 seconds
    // pass with fewer than eight inside, it returns false and the answer is "alone".
    bool all = arrived.wait_for(lock, std::chrono::seconds(20), [&] { return inside >= 8; });
    res.set_content(all ? "together" : "alone", "text/plain");
  });
  gate.Start();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      // The count has to be zero before the next batch is sent. Left at 8, it would let the first
      // request of the second round straight through and prove nothing.
      std::lock_guard lock(mutex);
      inside = 0;
    }
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 8; ++i) {
      requests.push_back(WebRequest::Get(gate.Url("/gate")));
      requests.back()->SendWebRequest();
    }
    ASSERT_NE(HttpClient::Acquire(), nullptr);
    // Counted before a frame has run, so the eight requests are in flight from the moment they are
    // sent.
    EXPECT_EQ(HttpClient::Acquire()->InFlight(), 8u);
    // Longer than the gate holds a request, so answers given alone arrive and say so.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); });
        },
        std::chrono::seconds(30)));
    for (auto& r : requests) {
      ASSERT_NE(r->GetDownloadHandler(), nullptr);
      EXPECT_EQ(r->GetDownloadHandler()->Text(), "together");
    }
  }
  // The second batch went over the first batch's connections.
  ASSERT_NE(HttpClient::Acquire(), nullptr);
  // The count covers both rounds: 16 requests went over 8 connections. A client that opened a new
  // one for each request would show 16.
  EXPECT_EQ(HttpClient::Acquire()->GetStatistics().connectionsOpened, 8u);
  m_Engine.reset();  // closes the connections before the gate server stops
}

TEST_F(WebRequestTest, AbortEndsARequestInFlightAtOnce) {
  RawServer silent([](RawServer&, int fd) { RawServer::ReadHead(fd); });
  auto request = WebRequest::Get(silent.Url("/never"));
  int completions = 0;
  request->SendWebRequest().Completed() += [&](AsyncOperation&) { ++completions; };
  // The server never answers: a few frames only send the request, and later ones show that
  // nothing more comes of it.
  Eng().RunUntil(nullptr, 3);
  ASSERT_FALSE(request->IsDone());
  request->Abort();
  // No frame runs between Abort and this check, so the completion was raised inside Abort.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), net_errors::kRequestAborted);
  // A second Abort on a finished request changes nothing, and the frames after it bring no further
  // completion.
  request->Abort();
  Eng().RunUntil(nullptr, 2);
  EXPECT_EQ(completions, 1);
  ASSERT_NE(HttpClient::Acquire(), nullptr);
  EXPECT_EQ(HttpClient::Acquire()->InFlight(), 0u);
}

TEST_F(WebRequestTest, BadUrlsFailFromThePollWithoutReachingATransport) {
  // A scheme has to begin with a letter, which rules out "1http". The ftp URL is well formed but
  // has no transport. The last two start with a valid address and fail because of what follows: a
  // line break, and a zero byte at which a C string would end. That byte is added as a std::string
  // of length 1, since a literal would be cut off there.
  struct Case {
    std::string url;
    std::string_view error;
  } cases[] = {
      {"", net_errors::kMalformedUrl},
      {"no-scheme", net_errors::kMalformedUrl},
      {"1http://127.0.0.1/", net_errors::kMalformedUrl},
      {"ftp://127.0.0.1/x", net_errors::kUnsupportedProtocol},
      {m_Server.Url("/hello\r\nX-Injected: 1"), net_errors::kMalformedUrl},
      {m_Server.Url("/hello") + std::string(1, '\0') + "tail", net_errors::kMalformedUrl},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    request->SendWebRequest();
    // Even an error that is known from the text of the URL is reported by a later frame, so a
    // caller can attach its completion handler after the send.
    EXPECT_FALSE(request->IsDone());
    // Nothing outside the poll is involved, so it fails within frames of its own.
    ASSERT_EQ(Eng().RunUntil([&] { return request->IsDone(); }, 5), RunResult::Satisfied);
    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->Error(), c.error);
  }
}

TEST_F(WebRequestTest, ASentRequestCannotBeChangedOrSentAgain) {
  auto request = WebRequest::Get(m_Server.Url("/hello"));
  request->SendWebRequest();
  // No frame has run yet, so it is the send itself that locks the request, not its completion.
  EXPECT_THROW(request->SendWebRequest(), InvalidOperationException);
  EXPECT_THROW(request->SetTimeout(5), InvalidOperationException);
  EXPECT_THROW(request->SetDownloadHandler(nullptr), InvalidOperationException);
  ASSERT_TRUE(WaitUntilDone(*request));
  request->Dispose();
  // After Dispose the request no longer gives out its handler, so a body that is still needed has
  // to be read before.
  EXPECT_EQ(request->GetDownloadHandler(), nullptr);
}

}  // namespace
