/*
 * Runs the asset providers through HTTP exchanges with local servers and checks the result object,
 * the files left on disk and the requests made. Bundle() builds a provider around one 100000-byte
 * body and Fetch() runs its download to the end; many cases change a property in between.
 * Well-formed answers and plain failures come from the fixture's content server, while cut,
 * oversized or absent answers come from raw socket servers. A valid temporary copy makes a bundle
 * fetch skip the network, so what one fetch leaves behind decides what the next one does.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "content/AAPath.h"
#include "content/AAProviders.h"
#include "content/ExtensionMethods.h"
#include "engine/core/Md5.h"
#include "engine/core/Profiler.h"
#include "engine/net/HttpClient.h"
#include "tests/content/ContentTestSupport.h"

using namespace engine;

namespace {

class FileProviderTest : public content_test::ContentTest {
 protected:
  FileProviderTest() {
    Directory::CreateDirectory(U("aa/bundles"));
    Directory::CreateDirectory(U("aatemp/bundles"));
    body = std::string(100000, 'x');
    // The letters cycle from 'a' to 'w' with a period of 23, which no power-of-two chunk size is a
    // multiple of, so a dropped or swapped chunk changes the text. The fill must come before the
    // MD5 and the upload, which both take the finished body.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    md5 = Md5::ComputeHex(std::string_view(body));
    server.Put("b.bundle", body);
  }
  // The client's kept-alive connections close with the engine, before the server stops.
  ~FileProviderTest() override { m_Engine.reset(); }

  // Each call gives a fresh provider, so a test can change its MD5, size or URL without touching
  // the next case. The temporary and local paths are the same for all of them, so files do carry
  // over from one provider to another.
  std::shared_ptr<AABundlerProvider> Bundle(const std::string& remote = "b.bundle") {
    AABundleInfo info;
    info.Size = static_cast<int>(body.size());
    auto p = std::make_shared<AABundlerProvider>(
        info, "jar:file:///none!/assets/aa/bundles/b.bundle", U("aa/bundles/b.bundle"),
        server.Url(remote), U("aatemp/bundles/b.bundle"), false);
    p->SetRemoteFileSize(static_cast<int>(body.size()));
    p->TempFileMd5 = md5;
    p->CheckMd5 = true;
    // The second argument is the length of this chunk, not a running total, so the sum over a
    // whole download equals the body's size. The sum and the names live in the fixture and keep
    // growing across providers until a test resets them.
    p->OnAssetDownLoading = [this](std::int64_t, std::int64_t length, std::int64_t,
                                   const std::string& name) {
      reported += length;
      names.push_back(name);
    };
    return p;
  }
  // Blocks until the task has ended, so the caller may look at the disk straight away. The
  // trailing underscore is needed because register is a reserved word in C++.
  AAAsyncResult Fetch(AAFileProvider& p, bool progress, bool moveToLocal, bool register_ = false) {
    Task<AAAsyncResult> t = p.GetRemoteAssetAsync(progress, moveToLocal, register_);
    return Await(t);
  }

  // Members of this class are destroyed before those of its base, so without the explicit reset in
  // the destructor the server would go first and the engine after it.
  content_test::ContentServer server;
  std::string body, md5;
  std::int64_t reported = 0;
  std::vector<std::string> names;
};

}  // namespace

TEST_F(FileProviderTest, StreamedAndBufferedDownloadsLandInTheTemporaryPlace) {
  for (bool progress : {true, false}) {
    SCOPED_TRACE(progress ? "streamed" : "buffered");
    reported = 0;
    auto p = Bundle();
    AAAsyncResult r = Fetch(*p, progress, false);
    EXPECT_TRUE(r.Success) << r.Error;
    EXPECT_TRUE(r.Downloaded);
    // On success the path names the file on disk; the failure tests below find the remote URL in
    // the same field.
    EXPECT_EQ(r.FullPath, p->TempFile());
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(File::ReadAllText(p->TempFile()), body);
    // The streamed download reports every chunk; the buffered one nothing.
    EXPECT_EQ(reported, progress ? static_cast<std::int64_t>(body.size()) : 0);
    if (progress) {
      ASSERT_FALSE(names.empty());
      EXPECT_EQ(names.back(), p->RemoteFile());
    }
    // Without this the second pass would find a valid copy and send no request, and the hit count
    // below would be 1 instead of 2.
    File::Delete(p->TempFile());
  }
  EXPECT_EQ(server.Hits("b.bundle"), 2);
}

TEST_F(FileProviderTest, FailedDownloadsReportTheClientsErrorText) {
  server.Fail("404.bundle", 404);
  server.Fail("500.bundle", 500);
  // This failure does not wear off: the streamed and the buffered case each request the page once
  // and both must get it.
  server.Fail("page.bundle", 500, -1, "<html>an error page</html>");
  struct Case {
    std::string remote;
    bool progress;
    bool md5Expected;
    std::string error;
  };
  // Whatever the failure, nothing stands under the temporary name afterwards, nor a partial file.
  const Case cases[] = {
      {server.Url("404.bundle"), true, true, "HTTP/1.1 404 Not Found"},
      {server.Url("500.bundle"), false, true, "HTTP/1.1 500 Internal Server Error"},
      {"http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/x", false, true,
       "Cannot connect to destination host"},
      {server.Url("page.bundle"), true, false, "HTTP/1.1 500 Internal Server Error"},
      {server.Url("page.bundle"), false, false, "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote + (c.progress ? " streamed" : " buffered") +
                 (c.md5Expected ? "" : " without an MD5"));
    auto p = Bundle();
    p->SetRemoteFile(c.remote);
    // With no MD5 to compare, the checksum cannot tell the error page from a bundle, so the
    // refusal has to come from elsewhere, here the HTTP status.
    if (!c.md5Expected) p->TempFileMd5.reset();
    AAAsyncResult r = Fetch(*p, c.progress, false);
    EXPECT_FALSE(r.Success);
    // Downloaded says that the network was used rather than a temporary copy, so it is true even
    // though nothing was kept.
    EXPECT_TRUE(r.Downloaded);
    EXPECT_EQ(r.FullPath, c.remote);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_FALSE(File::Exists(p->TempFile()));
    EXPECT_FALSE(File::Exists(AAFileProvider::PartialFile(p->TempFile())));
  }
}

TEST_F(FileProviderTest, AnAnswerThatIsNotTheWholeFileFailsTheAttempt) {
  // The listed size is the body's (100,000 bytes). Each answer closes its connection.
  const std::string ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
  // Leaving this header out makes the end of the connection the end of the body, so 50000 bytes
  // look complete to HTTP and only the listed size shows that half is missing.
  const std::string sized = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  struct Case {
    const char* name;
    std::string answer;
    bool md5Expected;
    std::string streamed;  // the error of each download
    std::string buffered;
  };
  const std::string mismatch = "错误, 下载的文件md5与versionSetting文件匹配不上";
  const std::string past = "The body passed its listed size of 100000 bytes";
  // The two kinds of download notice an oversized body at different moments. The streamed one
  // stops as soon as it passes 100000 bytes, whatever MD5 is expected. The buffered one has all
  // 150000 bytes first, and then an MD5 mismatch is reported ahead of the wrong size.
  const Case cases[] = {
      {"206 with the whole body",
       "HTTP/1.1 206 Partial Content\r\nConnection: close\r\n" + sized + "\r\n" + body, true,
       "Unexpected HTTP status 206 (200 expected)", "Unexpected HTTP status 206 (200 expected)"},
      {"a body without length cut half-way, no MD5", ok + "\r\n" + body.substr(0, 50000), false,
       "Received 50000 bytes where the listed size is 100000",
       "Received 50000 bytes where the listed size is 100000"},
      {"a body without length past the listed size, no MD5",
       ok + "\r\n" + body + body.substr(0, 50000), false, past,
       "Received 150000 bytes where the listed size is 100000"},
      {"a body without length past the listed size, an MD5 expected",
       ok + "\r\n" + body + body.substr(0, 50000), true, past, mismatch},
  };
  // The handler may run beside the test, which swaps the answer between cases, so both sides take
  // this mutex. Mutex and answer are declared before the server so that they outlive its handler.
  std::mutex mutex;
  std::string answer;
  net_test::RawServer raw([&](net_test::RawServer&, int fd) {
    net_test::RawServer::ReadHead(fd);
    // Copying the text lets the send, which can block on a large body, run without holding the
    // lock.
    std::string text;
    {
      std::lock_guard lock(mutex);
      text = answer;
    }
    // The client may close first: no SIGPIPE.
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
  });
  for (const Case& c : cases) {
    for (bool progress : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (progress ? ", streamed" : ", buffered"));
      {
        std::lock_guard lock(mutex);
        answer = c.answer;
      }
      auto p = Bundle();
      p->SetRemoteFile(raw.Url("/b.bundle"));
      if (!c.md5Expected) p->TempFileMd5.reset();
      AAAsyncResult r = Fetch(*p, progress, false);
      EXPECT_FALSE(r.Success);
      EXPECT_EQ(r.FullPath, p->RemoteFile());
      EXPECT_EQ(r.Error, progress ? c.streamed : c.buffered);
      EXPECT_FALSE(File::Exists(p->TempFile()));
      EXPECT_FALSE(File::Exists(AAFileProvider::PartialFile(p->TempFile())));
    }
  }
}

TEST_F(FileProviderTest, AServerThatNeverAnswersTimesOutOnTheSteppedClock) {
  net_test::RawServer silent(
      [](net_test::RawServer&, int fd) { net_test::RawServer::ReadHead(fd); });
  // The seconds are the deadline expected for the size: 100000 / 10240 is 9 in whole numbers, and
  // 20 + 9 = 29. For -204800 the same sum is 20 - 20 = 0, and the base of 20 is used instead.
  struct Case {
    int size;
    int seconds;
  };
  // A negative size from the server's configuration must not take the deadline away.
  const Case cases[] = {{100000, 29}, {-204800, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto p = Bundle();
    p->SetRemoteFile(silent.Url("/b.bundle"));
    p->SetRemoteFileSize(c.size);
    ASSERT_EQ(p->CaculateTimeout(), c.seconds);
    Task<AAAsyncResult> t = p->GetRemoteAssetAsync(true, false, false);
    // The temporary-copy check runs on a worker first; the clock counts from the request's start.
    auto oneInFlight = [] {
      HttpClient* http = HttpClient::Acquire();
      // Acquire can yield a null pointer, so it is tested before the count is read.
      return http && http->InFlight() == 1;
    };
    ASSERT_TRUE(WaitUntil(oneInFlight));
    // The server never answers: only the stepped clock can end the request.
    Eng().RunUntil([&] { return t.IsCompleted(); }, 200);
    // Running the engine does not age the request by itself; the deadline follows the stepped
    // clock, which has not moved yet.
    EXPECT_FALSE(t.IsCompleted());
    // Stops one second short of the deadline, at 28 of 29 or 19 of 20, where the request must
    // still be open. The next step of 1.5 goes half a second past it.
    GetClock().Advance(c.seconds - 1);
    Eng().RunUntil([&] { return t.IsCompleted(); }, 50);
    EXPECT_FALSE(t.IsCompleted());
    GetClock().Advance(1.5);
    AAAsyncResult r = Await(t);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Error, "Request timeout");
  }
}

TEST_F(FileProviderTest, ATruncatedBodyIsFetchedAgainByTheNextFetch) {
  // Promises the full length, sends 1000 bytes and then resets the connection, so the client sees
  // a transfer broken off rather than a short but complete body.
  net_test::RawServer cut([this](net_test::RawServer& s, int fd) {
    net_test::RawServer::ReadHead(fd);
    net_test::RawServer::Send(
        fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body.substr(0, 1000));
    s.Reset(fd);
  });
  for (bool md5Expected : {true, false}) {
    SCOPED_TRACE(md5Expected ? "MD5 expected" : "no MD5 expected");
    auto p = Bundle();
    if (!md5Expected) p->TempFileMd5.reset();
    p->SetRemoteFile(cut.Url("/b.bundle"));
    AAAsyncResult r = Fetch(*p, true, false);
    EXPECT_FALSE(r.Success);
    // Nothing that the next fetch could take for the file.
    EXPECT_FALSE(File::Exists(p->TempFile()));

    // Both passes share the server, so the count is taken relative to this point.
    const int hits = server.Hits("b.bundle");
    // The same provider is pointed at the good server. Its temporary path is unchanged, so a
    // leftover of the broken attempt would be looked at first and could be taken for the file.
    p->SetRemoteFile(server.Url("b.bundle"));
    r = Fetch(*p, true, false);
    EXPECT_TRUE(r.Success) << r.Error;
    EXPECT_TRUE(r.Downloaded);
    EXPECT_EQ(server.Hits("b.bundle"), hits + 1);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 100000 bytes.
    EXPECT_TRUE(File::ReadAllText(p->TempFile()) == body) << "the copy is not the whole file";
    File::Delete(p->TempFile());
  }
}

TEST_F(FileProviderTest, AStreamedDownloadEndingInAnExceptionLeavesNoCopy) {
  for (bool md5Expected : {true, false}) {
    SCOPED_TRACE(md5Expected ? "MD5 expected" : "no MD5 expected");
    auto p = Bundle();
    if (!md5Expected) p->TempFileMd5.reset();
    // A receiver that throws on the first chunk ends the download with its exception.
    p->OnAssetDownLoading = [](std::int64_t, std::int64_t, std::int64_t, const std::string&) {
      throw std::runtime_error("the receiver failed");
    };
    Task<AAAsyncResult> t = p->GetRemoteAssetAsync(true, false, false);
    ASSERT_TRUE(WaitUntil([&] { return t.IsCompleted(); }));
    // The task holds the exception and Result() throws it again. The wait above therefore only
    // asks whether the task has completed, which leaves the throw to happen inside this check.
    EXPECT_THROW(t.Result(), std::runtime_error);
    EXPECT_FALSE(File::Exists(p->TempFile()));
    EXPECT_FALSE(File::Exists(AAFileProvider::PartialFile(p->TempFile())));
  }
}

TEST_F(FileProviderTest, AValidTemporaryCopyIsReusedWithoutARequestAfterAWorkerCheck) {
  // Notes the thread on which each check of a temporary copy begins. Samples can begin on worker
  // threads, so the list is guarded; the test reads it only after the fetch has ended and the
  // listener is removed.
  struct Threads : ProfilerListener {
    std::mutex mutex;
    std::vector<std::thread::id> checks;
    void BeginSample(std::string_view name) override {
      std::lock_guard lock(mutex);
      if (name == "AAFileProvider.CheckTempFileValidOrDelete")
        checks.push_back(std::this_thread::get_id());
    }
    void EndSample(std::string_view) override {}
  } threads;
  // The profiler is given the address of a local object, so it has to be cleared again before this
  // test returns.
  Profiler::SetListener(&threads);
  auto p = Bundle();
  File::WriteAllText(p->TempFile(), body);
  AAAsyncResult r = Fetch(*p, true, false);
  Profiler::SetListener(nullptr);
  EXPECT_TRUE(r.Success);
  EXPECT_FALSE(r.Downloaded);
  EXPECT_EQ(r.FullPath, p->TempFile());
  EXPECT_EQ(server.TotalHits(), 0);
  // One report of the whole file, as if received.
  EXPECT_EQ(reported, static_cast<std::int64_t>(body.size()));
  ASSERT_EQ(threads.checks.size(), 1u);
  EXPECT_NE(threads.checks[0], std::this_thread::get_id());

  // With the installation asked for, the reused copy is moved in.
  r = Fetch(*p, false, true);
  EXPECT_TRUE(r.Success);
  EXPECT_FALSE(r.Downloaded);
  // The path follows the file: once the copy has been moved it names the local place, no longer
  // the temporary one.
  EXPECT_EQ(r.FullPath, p->LocalFile());
  EXPECT_EQ(File::ReadAllText(p->LocalFile()), body);
  EXPECT_FALSE(File::Exists(p->TempFile()));
}

TEST_F(FileProviderTest, InvalidTemporaryCopiesAreDeletedAndFetched) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> expected;  // TempFileMd5
    bool downloadMatches;
  };
  std::string upper = md5;
  // The cast to unsigned char is required because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first two copies are bad but the download that replaces them is good. In the last case the
  // bytes are right and only the letter case of the MD5 differs; the comparison is exact, so the
  // copy is dropped, fetched once more and refused again.
  const Case cases[] = {
      {"wrong bytes", "not the bundle", md5, true},
      {"empty copy, no MD5 expected", "", std::nullopt, true},
      {"upper-case MD5 never matches", body, upper, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = server.Hits("b.bundle");
    auto p = Bundle();
    p->TempFileMd5 = c.expected;
    File::WriteAllText(p->TempFile(), c.content);
    AAAsyncResult r = Fetch(*p, true, false);
    EXPECT_EQ(server.Hits("b.bundle"), before + 1);
    EXPECT_EQ(r.Success, c.downloadMatches);
    EXPECT_TRUE(r.Downloaded);
    if (!c.downloadMatches) {
      EXPECT_EQ(r.Error, "错误, 下载的文件md5与versionSetting文件匹配不上");
      EXPECT_EQ(r.FullPath, p->RemoteFile());
      EXPECT_FALSE(File::Exists(p->TempFile()));
    }
    File::Delete(p->TempFile());
  }
}

TEST_F(FileProviderTest, ADownloadIsVerifiedOnlyWhenAsked) {
  auto p = Bundle();
  p->TempFileMd5 = std::string(32, '0');
  // TempFileMd5 stays at a value the body does not match throughout the test, so this flag alone
  // decides between the success here and the failure below.
  p->CheckMd5 = false;
  AAAsyncResult r = Fetch(*p, true, false);
  EXPECT_TRUE(r.Success);
  p->CheckMd5 = true;
  File::Delete(p->TempFile());
  r = Fetch(*p, false, false);
  EXPECT_FALSE(r.Success);
  EXPECT_FALSE(File::Exists(p->TempFile()));
}

TEST_F(FileProviderTest, InstallationReplacesCopiesOrReportsTheMissingTemporaryCopy) {
  auto p = Bundle();
  File::WriteAllText(p->LocalFile(), "old");
  // The argument chooses between moving (true) and copying (false). The source is looked for
  // first, so a missing one leaves the installed file as it was.
  AAAsyncResult r = p->TempAsset2Local(true);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Error, "错误，临时文件不存在: " + p->TempFile());
  EXPECT_EQ(r.FullPath, p->TempFile());
  EXPECT_EQ(File::ReadAllText(p->LocalFile()), "old");

  File::WriteAllText(p->TempFile(), "new");
  r = p->TempAsset2Local(false);
  EXPECT_TRUE(r.Success);
  EXPECT_EQ(File::ReadAllText(p->LocalFile()), "new");
  EXPECT_TRUE(File::Exists(p->TempFile()));  // a copy leaves the temporary copy

  File::WriteAllText(p->TempFile(), "newer");
  r = p->TempAsset2Local(true);
  EXPECT_TRUE(r.Success);
  EXPECT_EQ(r.FullPath, p->LocalFile());
  EXPECT_EQ(File::ReadAllText(p->LocalFile()), "newer");
  EXPECT_FALSE(File::Exists(p->TempFile()));

  // A failing move is a result, never an exception: the full text with the throw site.
  File::WriteAllText(p->TempFile(), "x");
  // Removing the destination folder makes the move itself fail while the temporary copy still
  // exists, which is a different path from the missing source above.
  Directory::Delete(U("aa/bundles"), true);
  r = p->TempAsset2Local(true);
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.Error.rfind("DirectoryNotFoundException: ", 0), 0u) << r.Error;
  EXPECT_NE(r.Error.find("\n  at "), std::string::npos);
  EXPECT_TRUE(File::Exists(p->TempFile()));

  // This spelling is a separate method that returns the older result type by pointer. It signals
  // the same failure but carries no error text, so callers of it can test Success() only.
  auto legacy = p->TempAsset2local(true);
  ASSERT_NE(legacy, nullptr);
  EXPECT_FALSE(legacy->Success());
  EXPECT_FALSE(legacy->Error().has_value());
}

TEST_F(FileProviderTest, PackagedCopyIsCopiedOnlyWhenNothingIsInstalled) {
  package.entries["assets/aa/settings.json"] = R"({"catalog": "x"})";
  package.Install();
  auto settings = std::make_shared<AASettingsProvider>(
      AAPath::AASettingsStreamingFile(), AAPath::AASettingsLocalFile(), "", "", false);
  Task<void> t = settings->InitAssetAsync();
  Await(t);
  EXPECT_EQ(File::ReadAllText(AAPath::AASettingsLocalFile()), R"({"catalog": "x"})");

  // Different text is written so that a second copy out of the package would show.
  File::WriteAllText(AAPath::AASettingsLocalFile(), "installed");
  Task<void> again = settings->InitAssetAsync();
  // With a file installed the task is already complete on return, before the engine has run at
  // all.
  EXPECT_TRUE(again.IsCompleted());  // no request at all
  EXPECT_EQ(File::ReadAllText(AAPath::AASettingsLocalFile()), "installed");

  auto missing = std::make_shared<AACatalogProvider>(AAPath::AACatalogStreamingFile(),
                                                     AAPath::AACatalogLocalFile(), "", "", false);
  // The package has no catalog entry. The failure is only logged: awaiting the task does not
  // throw, and no file is created.
  Task<void> m = missing->InitAssetAsync();
  Await(m);
  EXPECT_FALSE(File::Exists(AAPath::AACatalogLocalFile()));
  EXPECT_TRUE(m_Log->Contains(
      "[AAFileProvider] StreamingAsset2Local Failed, src: " + AAPath::AACatalogStreamingFile() +
      ", dst: " + AAPath::AACatalogLocalFile()));
}

TEST_F(FileProviderTest, SettingsAreAlwaysFetchedAndTheLegacyFormRegistersTheFile) {
  server.Put("settings.json", "{}");
  auto settings = std::make_shared<AASettingsProvider>(
      "", U("aa/settings.json"), server.Url("settings.json"), U("aatemp/settings.json"), false);
  // A bundle provider would examine such a copy before deciding to download; the settings provider
  // goes to the server regardless.
  File::WriteAllText(settings->TempFile(), "{\"old\": 1}");
  AAAsyncResult r = Fetch(*settings, false, false);
  EXPECT_TRUE(r.Downloaded);
  EXPECT_EQ(server.Hits("settings.json"), 1);

  // The fetch above passed false for registration, so the manager must not know the file yet.
  EXPECT_FALSE(AAMgr::Instance().HasFile(settings->LocalFile()));
  // The overload with two arguments returns the older pointer type. Unlike the call above it ends
  // with the file in its local place and known to the manager.
  Task<std::shared_ptr<AAAsycnResult>> legacy = settings->GetRemoteAssetAsync(false, true);
  auto lr = Await(legacy);
  ASSERT_NE(lr, nullptr);
  EXPECT_TRUE(lr->Success());
  EXPECT_EQ(lr->FullPath(), settings->LocalFile());
  EXPECT_TRUE(AAMgr::Instance().HasFile(settings->LocalFile()));
}

TEST_F(FileProviderTest, TimeoutGrowsWithTheExpectedSize) {
  auto p = Bundle();
  // Below one second the formula would leave no deadline at all: the base time-out applies.
  const std::pair<int, int> cases[] = {{0, 20},
                                       {10239, 20},
                                       {10240, 21},
                                       {1048576, 122},
                                       {-1, 20},
                                       {-10240, 19},
                                       {-194560, 1},
                                       {-204799, 1},
                                       {-204800, 20},
                                       {-215040, 20},
                                       {std::numeric_limits<int>::min(), 20},
                                       {std::numeric_limits<int>::max(), 209735}};
  // The expected values fit 20 + size / 10240 with division truncating towards zero. So 10239 adds
  // nothing and 10240 adds 1, while -204799 gives -19 and leaves 1 second. At -204800 the sum
  // reaches 0 and the result returns to 20.
  for (auto [size, seconds] : cases) {
    p->SetRemoteFileSize(size);
    EXPECT_EQ(p->CaculateTimeout(), seconds) << size;
  }
}
