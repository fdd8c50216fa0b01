/*
 * Plays complete updates from content version 100 to 101 against a local server and checks the
 * events, log lines, requests and installed files. A test first describes the new version with
 * Offer(), then lets the manager find it with CheckFor101(), and finally downloads and installs it
 * with RunUpdate(). Failures and delays are set on the server before the run, and files are
 * planted on disk after the check, so that they meet the downloads or the moves. Expected contents
 * are read back from the version object that Offer() filled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Profiler.h"
#include "tests/content/UpdateFixture.h"

using namespace engine;

namespace {

class UpdateDownloadTest : public content_test::UpdateTest {
 protected:
  // Version 101 on the server: `change(v)` edits a copy of the base version.
  template <class F>
  void Offer(F change) {
    // Starting from a copy of the base means that only what the callback touches differs from the
    // installed version. The change has to be made before the version is served, since the server
    // is given the finished object.
    newer = base;
    change(newer);
    Serve(101, newer);
    Answer("101");
  }
  // Expects Offer() to have run, because the manager looks for a newer version while it starts.
  // Afterwards the last event tells how the check ended.
  void CheckFor101() {
    InstallPackage();
    StartAndSettle();
  }
  std::vector<std::string> LogLines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const auto& e : m_Log->Entries())
      if (e.message.rfind(prefix, 0) == 0) lines.push_back(e.message);
    return lines;
  }
  static std::string Bytes(size_t size, char seed) {
    std::string s(size, ' ');
    // The pattern repeats every 37 bytes and starts at the seed, so files with different seeds
    // have different MD5s. From 'a' it climbs to 97 + 36 = 133, beyond ASCII, so the result is to
    // be treated as bytes, not text.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 37);
    return s;
  }
  // The id and the configuration are saved separately, so an unfinished update must leave both at
  // the old version.
  void ExpectNothingInstalled() {
    EXPECT_EQ(InstalledId(), "100");
    EXPECT_EQ(File::ReadAllText(U("aa/versionconfig.json")), base.Config());
  }

  content_test::ContentVersion newer;
};

}  // namespace

TEST_F(UpdateDownloadTest, AManagedCodeBundleThatAlwaysFailsIsTriedTwelveTimes) {
  // Only the managed code differs, so the check reports one file and its 2000 bytes, with nothing
  // added for catalog or settings.
  Offer([](auto& v) { v.csharp = std::string(2000, 'c'); });
  server.Fail("Android/101_csharpdll.bundle", 500);
  CheckFor101();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "CheckComplete 1 2000");
  EXPECT_EQ(AAMgr::Instance().UpdateFileCnt(), 1);
  EXPECT_EQ(AAMgr::Instance().UpdateFileSize(), 2000);

  RunUpdate();
  // One first attempt and 11 retries make 12 requests.
  EXPECT_EQ(server.Hits("Android/101_csharpdll.bundle"), 12);
  const std::string url = server.Url("Android/101_csharpdll.bundle");
  std::vector<std::string> retries = LogLines("FastFollow RunUpdateAssetTask Retry Download ");
  ASSERT_EQ(retries.size(), 11u);
  // The number in the log counts down, from 11 at the first retry to 1 at the last.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(retries[i], "FastFollow RunUpdateAssetTask Retry Download " + url +
                              ", retry count: " + std::to_string(11 - i));
  EXPECT_EQ(LogLines("FastFollow RunUpdateAssetTask Download " + url + " Failed, reason: ").size(),
            12u);
  // The brackets hold no path: giving up is reported for the run as a whole, not for a particular
  // file.
  EXPECT_EQ(events.back(), "UpdateError [] FastFollow RunUpdateAssetTask Retry Too Many Times");
  EXPECT_TRUE(m_Log->Contains(
      "AAMgr.AssetUpdateError 资源下载发生错误 [] FastFollow RunUpdateAssetTask Retry Too Many "
      "Times"));
  ExpectNothingInstalled();
  EXPECT_FALSE(File::Exists(AAPath::CSharpBundleLocalFile()));
}

TEST_F(UpdateDownloadTest, TwoChangedBundlesCountTheCatalogAndSettingsBytesAndComeFirst) {
  Offer([](auto& v) {
    v.bundles = {{"ui", std::string(100, 'u')}, {"hero", std::string(200, 'h')}};
    v.catalog = std::string(30, 'k');
    v.settings = std::string(5, 's');
  });
  CheckFor101();
  ASSERT_FALSE(events.empty());
  // The count covers the two bundles only, while the size is that of all four downloads: 100 + 200
  // + 30 + 5 = 335.
  EXPECT_EQ(events.back(), "CheckComplete 2 335");

  // Every download fails once: the first batch's failures are logged in download-list order.
  for (const char* p : {"Android/bundles/ui.bundle", "Android/bundles/hero.bundle",
                        "Android/101_settings.json", "Android/101_catalog.bundle"})
    server.Fail(p, 503, 1);
  // The failures are limited to one for each path, so the retries succeed and the run still
  // completes.
  RunUpdate();
  // Retry lines continue with "Retry" where this prefix has "Download", so only the four failures
  // are collected.
  std::vector<std::string> failed = LogLines("FastFollow RunUpdateAssetTask Download ");
  ASSERT_EQ(failed.size(), 4u);
  const char* order[] = {"bundles/ui.bundle", "bundles/hero.bundle", "101_settings.json",
                         "101_catalog.bundle"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(failed[i].find(server.Url(std::string("Android/") + order[i]) + " Failed"),
              std::string::npos)
        << failed[i];
  EXPECT_TRUE(m_Log->Contains("tovrek DownloadStart allsize = 335"));
  EXPECT_EQ(events.back(), "UpdateComplete");
  EXPECT_EQ(InstalledId(), "101");
  EXPECT_EQ(File::ReadAllText(U("aa/bundles/ui.bundle")), newer.bundles[0].bytes);
  EXPECT_EQ(File::ReadAllText(U("aa/bundles/hero.bundle")), newer.bundles[1].bytes);
  EXPECT_EQ(File::ReadAllText(U("aa/catalog.bundle")), newer.catalog);
  EXPECT_EQ(File::ReadAllText(U("aa/settings.json")), newer.settings);
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig.json")), newer.Config());
  // The script did not change in this version, so it must not be requested.
  EXPECT_EQ(server.Hits("Android/101_gamelogic.script.bundle"), 0);
}

TEST_F(UpdateDownloadTest, AFailedFileWithoutAnMd5IsFetchedAgainRatherThanTakenFromItsLeftovers) {
  Offer([](auto& v) {
    v.bundles[0].bytes = "ui-2";
    v.catalog = "catalog-2";
    v.lua = "lua-2";
  });
  // The server's configuration expects no MD5 of the bundle, the catalog or the script.
  Json config = ParseJson(newer.Config());
  config["Bundles"]["ui"]["HashCode"] = "";
  config.erase("AddressableCatalogMd5");
  config["LuaFileMd5"] = "";
  // Replaces the configuration that Offer() has already published. It has to happen before the
  // check, which is when the manager downloads it.
  server.Put("Android/101_versionconfig.json", config.dump());
  CheckFor101();
  ASSERT_FALSE(events.empty());
  // The two counted files are the bundle and the script; the catalog is fetched along with the
  // bundle but adds only its size.
  ASSERT_EQ(events.back().rfind("CheckComplete 2 ", 0), 0u) << events.back();

  // Each first answer is an error page, which the streamed download writes as it comes.
  const std::vector<std::string> paths = {BundlePath("ui"), "Android/101_catalog.bundle",
                                          "Android/101_gamelogic.script.bundle"};
  for (const std::string& path : paths)
    server.Fail(path, 503, 1, "<html>503 Service Unavailable</html>");
  RunUpdate();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "UpdateComplete");
  // One failed request and one repeat. Had the error page been accepted as a temporary copy, the
  // second request would be missing and the page would be installed.
  for (const std::string& path : paths) EXPECT_EQ(server.Hits(path), 2) << path;
  EXPECT_EQ(File::ReadAllText(U("aa/bundles/ui.bundle")), "ui-2");
  EXPECT_EQ(File::ReadAllText(U("aa/catalog.bundle")), "catalog-2");
  EXPECT_EQ(File::ReadAllText(AAPath::LuaScriptLocalFile()), "lua-2");
  EXPECT_EQ(InstalledId(), "101");
}

TEST_F(UpdateDownloadTest, NothingToUpdateSavesTheIdAndAnEmptyRunCompletesAtOnce) {
  Offer([](auto&) {});
  CheckFor101();
  // The check itself announces completion here: there is no CheckComplete and no update has been
  // started.
  EXPECT_EQ(events, (std::vector<std::string>{"InitStart", "CheckStart", "UpdateComplete"}));
  EXPECT_TRUE(m_Log->Contains("[AAMgr] 资源版本检查完毕 不需更新 "));
  EXPECT_EQ(InstalledId(), "101");
  // The downloaded copy stays in the temporary folder; the installed one is untouched.
  EXPECT_EQ(File::ReadAllText(U("aatemp/versionconfig.json")), newer.Config());
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig.json")), base.Config());

  // Clearing leaves only the events of the run below in the list.
  events.clear();
  const int hits = server.TotalHits();
  RunUpdate();
  EXPECT_EQ(events, (std::vector<std::string>{"UpdateStart", "UpdateComplete"}));
  // With an empty download list the run ends without contacting the server at all.
  EXPECT_EQ(server.TotalHits(), hits);
  EXPECT_TRUE(m_Log->Contains("tovrek RunTemp2localTask start 0"));
  EXPECT_FALSE(m_Log->Contains("tovrek RunTemp2localTask finish "));
}

TEST_F(UpdateDownloadTest, TwentyFilesGoInBatchesOfEightAndAFailureJoinsTheEndOfTheQueue) {
  Offer([](auto& v) {
    // Removes the bundles of the base version from the list, so that the twenty new ones fill the
    // batches alone.
    v.bundles.clear();
    for (int i = 1; i <= 20; ++i)
      v.bundles.push_back({"b" + std::to_string(i), "bytes" + std::to_string(i)});
  });
  CheckFor101();
  server.Fail(BundlePath("b1"), 500, 1);
  // The check has already made requests of its own; this position lets them be cut off, leaving
  // only those of the run.
  const size_t before = server.Order().size();
  RunUpdate();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back(), "UpdateComplete");
  std::vector<std::string> order = server.Order();
  order.erase(order.begin(), order.begin() + static_cast<long>(before));
  ASSERT_EQ(order.size(), 23u);  // 20 bundles, settings, catalog and the retried b1
  // Requests of one batch are under way together and may arrive in any order, so each batch is
  // compared as a set.
  auto batch = [&](size_t from, size_t to) {
    return std::set<std::string>(order.begin() + static_cast<long>(from),
                                 order.begin() + static_cast<long>(to));
  };
  std::set<std::string> first, second, third;
  for (int i = 1; i <= 8; ++i) first.insert(BundlePath("b" + std::to_string(i)));
  for (int i = 9; i <= 16; ++i) second.insert(BundlePath("b" + std::to_string(i)));
  for (int i = 17; i <= 20; ++i) third.insert(BundlePath("b" + std::to_string(i)));
  // The list has 22 files, so the third batch starts with six. The retried b1 becomes the seventh
  // and still fits under the limit of eight. Had it been put at the front of the queue, it would
  // show up in the second batch.
  third.insert({"Android/101_settings.json", "Android/101_catalog.bundle", BundlePath("b1")});
  SCOPED_TRACE(testing::PrintToString(order) +
               testing::PrintToString(LogLines("FastFollow RunUpdateAssetTask Download ")));
  EXPECT_EQ(batch(0, 8), first);
  EXPECT_EQ(batch(8, 16), second);
  EXPECT_EQ(batch(16, 23), third);
  // The first retry shows 32 for 22 files, and the test with a single file shows 11. Both fit 10
  // plus the number of files in the download list.
  EXPECT_EQ(LogLines("FastFollow RunUpdateAssetTask Retry Download "),
            std::vector<std::string>{"FastFollow RunUpdateAssetTask Retry Download " +
                                     server.Url(BundlePath("b1")) + ", retry count: 32"});
  EXPECT_EQ(InstalledId(), "101");
}

TEST_F(UpdateDownloadTest, NoFileOfTheNextBatchStartsBeforeTheSlowestOfItsBatchHasEnded) {
  Offer([](auto& v) {
    v.bundles.clear();
    for (int i = 1; i <= 20; ++i)
      v.bundles.push_back({"b" + std::to_string(i), "bytes" + std::to_string(i)});
  });
  CheckFor101();
  // A window sliding over the queue would start files 9 and on while the slow one is held back.
  server.Delay(BundlePath("b2"), std::chrono::milliseconds(500));
  const size_t before = server.Order().size();
  RunUpdate();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back(), "UpdateComplete");
  const std::vector<std::string> order = server.Order();
  // This is a position in the same arrival list as Order(), so the two can be compared: the
  // requests between the start of the run and this position came in while b2 was waiting.
  const size_t answered = server.ArrivedBeforeAnswer(BundlePath("b2"));
  // At least b2 itself must have arrived, otherwise the range below would be empty and the subset
  // check would pass without proving anything.
  ASSERT_GT(answered, before);
  ASSERT_LE(answered, order.size());
  const std::set<std::string> early(order.begin() + static_cast<long>(before),
                                    order.begin() + static_cast<long>(answered));
  std::set<std::string> first;
  for (int i = 1; i <= 8; ++i) first.insert(BundlePath("b" + std::to_string(i)));
  EXPECT_TRUE(early.contains(BundlePath("b2")));
  // Only a subset is demanded, since the other files of the batch need not all arrive within the
  // delay. std::includes needs sorted ranges, which the sets provide.
  EXPECT_TRUE(std::includes(first.begin(), first.end(), early.begin(), early.end()))
      << "arrived while the slow file was held back: " << testing::PrintToString(early);
  EXPECT_EQ(InstalledId(), "101");
}

TEST_F(UpdateDownloadTest, ValidTemporaryCopiesAreReusedAndTheSpeedWindowLastsOverASecond) {
  Offer([](auto& v) {
    v.bundles = {{"ui", Bytes(4000, 'a')}, {"hero", Bytes(4000, 'b')}, {"map", Bytes(4000, 'c')}};
    v.catalog = Bytes(4000, 'd');
    v.settings = Bytes(4000, 'e');
  });
  // The check comes before the copies are planted, so they are first seen by the download step.
  CheckFor101();
  // An earlier, interrupted run left every bundle and the catalog complete in the temporary folder.
  for (auto& b : newer.bundles)
    File::WriteAllText(U("aatemp/bundles/" + b.name + ".bundle"), b.bytes);
  File::WriteAllText(U("aatemp/catalog.bundle"), newer.catalog);

  struct Report {
    std::int64_t received, all, speed;
  };
  std::vector<Report> reports;
  std::vector<std::int64_t> lengths;
  std::int64_t firstTicks = 0;
  AAMgr::Instance().OnAssetUpdating +=
      [&](std::int64_t received, std::int64_t all, std::int64_t speed, const std::string&) {
        // The manager reports a running total over all files, so the size of a single step is the
        // difference from the previous report.
        lengths.push_back(received - (reports.empty() ? 0 : reports.back().received));
        reports.push_back({received, all, speed});
        // Exactly one second after the first report, then one tick more.
        if (reports.size() == 1) firstTicks = GetClock().WallTicks();
        // The new time takes effect for the next report: the third one sees exactly one second,
        // and the fourth sees one tick more.
        if (reports.size() == 2) GetClock().SetWallTicks(firstTicks + 10'000'000);
        if (reports.size() == 3) GetClock().SetWallTicks(firstTicks + 10'000'001);
      };
  // Frames without moving the clock: only the listener moves the wall time.
  AAMgr::Instance().UpdateAssetAsync().Forget();
  // Waiting for either ending lets a failed update stop the wait instead of running to the limit.
  ASSERT_TRUE(
      WaitUntil([this] { return Saw("UpdateComplete") || Saw("UpdateError"); }, kPassLimit));
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back(), "UpdateComplete");
  for (auto& b : newer.bundles) EXPECT_EQ(server.Hits(BundlePath(b.name)), 0) << b.name;
  EXPECT_EQ(server.Hits("Android/101_catalog.bundle"), 0);
  EXPECT_EQ(server.Hits("Android/101_settings.json"), 1);  // its provider always fetches

  // Four reused copies give one report each and the settings download gives at least one more.
  ASSERT_GE(reports.size(), 5u);
  EXPECT_EQ(reports.back().received, 20000);
  EXPECT_EQ(reports.back().all, 20000);
  // A reused copy reports its whole size at once.
  EXPECT_GE(std::count(lengths.begin(), lengths.end(), 4000), 4);
  EXPECT_EQ(reports[0].speed, lengths[0]);  // the first report closes the initial window
  EXPECT_EQ(reports[1].speed, lengths[0]);
  EXPECT_EQ(reports[2].speed, lengths[0]);  // exactly one second is not more than one
  // The second window covers the three steps since the first report. If the four copies report
  // first, the speeds read 4000, 4000, 4000 and then 12000.
  EXPECT_EQ(reports[3].speed, lengths[1] + lengths[2] + lengths[3]);
  EXPECT_EQ(InstalledId(), "101");
  for (auto& b : newer.bundles)
    EXPECT_EQ(File::ReadAllText(U("aa/bundles/" + b.name + ".bundle")), b.bytes);
}

namespace {

// Counts the moves of each installation chunk and, after each move, whether the installed
// version configuration is already the new one.
class InstallListener : public ProfilerListener {
 public:
  InstallListener(std::string configPath, std::string newConfig)
      : m_ConfigPath(std::move(configPath)), m_NewConfig(std::move(newConfig)) {}
  // A chunk's sample opens a new counter, and the moves that begin after it are added there. The
  // test for an empty list keeps a move outside any chunk from touching a counter that does not
  // exist.
  void BeginSample(std::string_view name) override {
    std::lock_guard lock(m_Mutex);
    if (name == "AAMgr.RunTemp2localTask") chunks.push_back(0);
    if (name == "AAFileProvider.TempAsset2Local" && !chunks.empty()) ++chunks.back();
  }
  void EndSample(std::string_view name) override {
    if (name != "AAFileProvider.TempAsset2Local") return;
    // When the sample ends the move is over, so the file shows the state an interruption at this
    // point would leave. It is read before the lock is taken, which keeps file access out of the
    // guarded part.
    bool isNew = File::ReadAllText(m_ConfigPath) == m_NewConfig;
    std::lock_guard lock(m_Mutex);
    configIsNewAfterMove.push_back(isNew);
  }
  // Guards both lists, as samples may arrive from worker threads. The test reads them without it,
  // but only after the run has ended and the listener has been removed.
  std::mutex m_Mutex;
  std::vector<int> chunks;
  std::vector<bool> configIsNewAfterMove;

 private:
  std::string m_ConfigPath, m_NewConfig;
};

}  // namespace

TEST_F(UpdateDownloadTest, OneHundredTwentyFilesAreInstalledInChunksWithTheConfigurationLast) {
  Offer([](auto& v) {
    v.bundles.clear();
    for (int i = 0; i < 117; ++i)
      v.bundles.push_back({"n" + std::to_string(i), "x" + std::to_string(i)});
  });
  CheckFor101();
  // Takes the text of the new configuration now, so Offer() must have filled the version before.
  InstallListener listener(U("aa/versionconfig.json"), newer.Config());
  Profiler::SetListener(&listener);
  RunUpdate();
  Profiler::SetListener(nullptr);
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back(), "UpdateComplete");
  // The 117 bundles, the settings, the catalog and the version configuration make 120 files, moved
  // as 50, 50 and 20.
  EXPECT_EQ(listener.chunks, (std::vector<int>{50, 50, 20}));
  ASSERT_EQ(listener.configIsNewAfterMove.size(), 120u);
  EXPECT_EQ(
      std::count(listener.configIsNewAfterMove.begin(), listener.configIsNewAfterMove.end(), true),
      1);
  // Together with the count of one above, this proves that the configuration is the very last
  // move. Until then the old one stays in place, so a broken installation never passes for the new
  // version.
  EXPECT_TRUE(listener.configIsNewAfterMove.back());
  EXPECT_TRUE(m_Log->Contains("tovrek RunTemp2localTask start 120"));
  EXPECT_TRUE(m_Log->Contains("tovrek RunTemp2localTask finish "));
  for (auto& b : newer.bundles)
    ASSERT_EQ(File::ReadAllText(U("aa/bundles/" + b.name + ".bundle")), b.bytes);
  EXPECT_EQ(InstalledId(), "101");
  ASSERT_NE(AAMgr::Instance().AAVersionConfig(), nullptr);
  ASSERT_TRUE(AAMgr::Instance().AAVersionConfig()->Config().has_value());
  // The manager's copy in memory has to follow the installed file, not just the file itself.
  EXPECT_EQ(AAMgr::Instance().AAVersionConfig()->Config()->Bundles.size(), 117u);
}

TEST_F(UpdateDownloadTest, AFailedMoveStopsTheInstallationAndKeepsTheOldId) {
  Offer([](auto& v) {
    v.bundles[0].bytes = "ui-2";
    v.bundles[1].bytes = "hero-2";
  });
  CheckFor101();
  // Something in the way of the second bundle: a folder with a file in it.
  Directory::CreateDirectory(U("aa/bundles/hero.bundle"));
  // A folder that is not empty cannot be replaced by a moved file, so the download succeeds and
  // only the installation fails.
  File::WriteAllText(U("aa/bundles/hero.bundle/keep"), "x");
  RunUpdate();
  ASSERT_TRUE(Saw("UpdateError"));
  ASSERT_FALSE(events.empty());
  // The event names the temporary file that could not be moved, not its destination.
  EXPECT_EQ(events.back().rfind("UpdateError [" + U("aatemp/bundles/hero.bundle") + "] ", 0), 0u)
      << events.back();
  EXPECT_FALSE(Saw("UpdateComplete"));
  ExpectNothingInstalled();
  // Moves already made are not undone. The old id and configuration remain, which is what marks
  // the update as unfinished.
  EXPECT_EQ(File::ReadAllText(U("aa/bundles/ui.bundle")), "ui-2");  // moved before the failure
  EXPECT_TRUE(File::Exists(U("aatemp/bundles/hero.bundle")));       // left for the retry
  EXPECT_TRUE(File::Exists(U("aatemp/versionconfig.json")));
  ASSERT_NE(AAMgr::Instance().AAVersionConfig(), nullptr);
  ASSERT_TRUE(AAMgr::Instance().AAVersionConfig()->Config().has_value());
  ASSERT_NE(AAMgr::Instance().AAVersionConfig()->Config()->Bundles.Find("hero"), nullptr);
  // The configuration in memory must still describe the old bundle, just as the one on disk does.
  EXPECT_EQ(AAMgr::Instance().AAVersionConfig()->Config()->Bundles.Find("hero")->HashCode,
            content_test::ContentVersion::Md5("hero-1"));
}

TEST_F(UpdateDownloadTest, ABundleNameLeavingItsFolderFailsTheCheckAndWritesNothing) {
  Offer([](auto& v) { v.bundles.push_back({"../evil", "evil"}); });
  // The file is placed where "bundles/../evil" leads once the path is resolved, so a request for
  // it would succeed and be counted. Zero hits below therefore mean that none was made.
  server.Put("Android/evil.bundle", "evil");
  CheckFor101();
  ASSERT_TRUE(Saw("CheckError"));
  ASSERT_FALSE(events.empty());
  const std::string& error = events.back();
  EXPECT_EQ(error.rfind("CheckError [" + U("aatemp/versionconfig.json") + "] ", 0), 0u) << error;
  EXPECT_FALSE(Saw("CheckComplete"));
  EXPECT_EQ(server.Hits("Android/evil.bundle"), 0);
  // These are the places outside the bundle folders where the name could have led, from the local
  // and the temporary side and one level higher.
  for (const char* p : {"uasset/aa/evil.bundle", "uasset/aatemp/evil.bundle", "uasset/evil.bundle"})
    EXPECT_FALSE(File::Exists(DataPath() + "/" + p)) << p;
  EXPECT_EQ(InstalledId(), "100");
}

TEST_F(UpdateDownloadTest, BundleNamesWithBracesDownloadFromTheirOwnUrlAndInstall) {
  // The remote pattern's "{0}" is replaced as text: a brace in a name is neither an argument
  // index nor a second placeholder.
  const std::vector<std::string> names = {"a{1}b", "{0}x", "{", "}{}"};
  // The names are added to the base bundles, which stay unchanged and need no download, so the
  // check counts four.
  Offer([&](auto& v) {
    for (const std::string& name : names) v.bundles.push_back({name, "bytes of " + name});
  });
  CheckFor101();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back().rfind("CheckComplete 4 ", 0), 0u) << events.back();
  RunUpdate();
  EXPECT_EQ(events.back(), "UpdateComplete");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Putting "{0}x" in the placeholder must leave "{0}x" in the URL. A second replacement would
    // turn it into "{0}xx", and this path would get no hit.
    EXPECT_EQ(server.Hits(BundlePath(name)), 1);
    EXPECT_EQ(File::ReadAllText(U("aa/bundles/" + name + ".bundle")), "bytes of " + name);
  }
  EXPECT_EQ(InstalledId(), "101");
}
