/*
 * Checks the update manager from its first Init to the end of a download: getters, start-up files,
 * the completed flag, and the order in which log lines, events and tracked calls come out. The
 * tests build on UpdateTest, which supplies a package at version 100, a content server and a list
 * of recorded events; where a pass needs frames, Pump drives it. Two tests add a Trace, which
 * gathers three sources in one list so that their relative order can be compared. The server and
 * its hit counts last for a whole test, so table rows reset the manager and data folder and
 * compare hit differences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/device/AndroidJava.h"
#include "tests/content/UpdateFixture.h"

using namespace engine;

namespace {

// The trace is set up on demand. A test that wants it calls TraceRaisers after any ResetInstance
// and before Init, because Init itself already tracks an event.
class UpdateManagerTest : public content_test::UpdateTest {
 protected:
  // The log sink and the bridge class are registered globally, so they are taken away here;
  // otherwise later tests would still write into this trace. A test without a trace registered
  // neither.
  ~UpdateManagerTest() override {
    if (!m_Trace) return;
    Log::RemoveSink(m_Trace);
    JavaEnvironment::Reset();
  }

  // One trace, in the order they happen, of the raisers' log lines ("log ..."), the manager's
  // events ("event ...") and the calls of the application's tracking bridge ("track name json").
  class Trace : public LogSink {
   public:
    // Only messages with one of these prefixes get in, which keeps ordinary logging out and lets a
    // test compare the trace line by line. The text after the prefix is kept, figures included.
    void Write(LogLevel, std::string_view message) override {
      static constexpr std::string_view kRaiserLines[] = {
          "AAMgr.AssetInitStart",       "AAMgr.VersionCheckStart",  "AAMgr.VersionCheckError",
          "AAMgr.VersionCheckComplete", "AAMgr AssetComplete",      "AAMgr.BundleDownloadStart",
          "AAMgr.AssetUpdateError",     "AAMgr.AssetUpdateComplete"};
      for (std::string_view prefix : kRaiserLines)
        if (message.starts_with(prefix)) Add("log " + std::string(message));
    }
    // The sink, the event listeners and the bridge all append here under one lock, so the list
    // holds their lines in order of arrival.
    void Add(std::string line) {
      std::lock_guard lock(m_Mutex);
      m_Lines.push_back(std::move(line));
    }
    // The lines from the first that starts with `first` on.
    std::vector<std::string> From(std::string_view first) const {
      std::lock_guard lock(m_Mutex);
      // An empty `first` matches the very first line and so returns the whole trace. A prefix that
      // no line has gives an empty list, not an error.
      auto it = std::find_if(m_Lines.begin(), m_Lines.end(),
                             [&](const std::string& l) { return l.starts_with(first); });
      return {it, m_Lines.end()};
    }

   private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
  };

  // On the current manager; replaces an earlier trace.
  void TraceRaisers() {
    // Without this the earlier trace would stay registered as a sink beside the new one.
    if (m_Trace) Log::RemoveSink(m_Trace);
    m_Trace = std::make_shared<Trace>();
    Log::AddSink(m_Trace);
    JavaClassDefinition bridge{GameAOT::AOT::kBridgeClass, {}, {}};
    // Joins the text arguments with spaces and skips arguments of other types: an event name and
    // "{}" become "track startUpdateAssets {}". The handler holds its own share of the trace, so
    // it does not depend on the fixture's pointer.
    bridge.staticMethods["TrackEvent"] = [trace = m_Trace](const JavaArgs& args) -> JavaValue {
      std::string line = "track";
      for (const JavaValue& arg : args)
        if (auto* text = std::get_if<std::string>(&arg)) line += " " + *text;
      trace->Add(std::move(line));
      return JavaValue();
    };
    JavaEnvironment::DefineClass(std::move(bridge));
    // The listeners attach to the instance that is current now. After ResetInstance this method
    // must run again, or the new manager's events go unrecorded.
    AAMgr& m = AAMgr::Instance();
    std::shared_ptr<Trace> t = m_Trace;
    m.OnAssetInitStart += [t] { t->Add("event OnAssetInitStart"); };
    m.OnVersionCheckStart += [t] { t->Add("event OnVersionCheckStart"); };
    m.OnVersionCheckError += [t](std::string msg, AAMgr::Callback, AAMgr::Callback) {
      t->Add("event OnVersionCheckError " + msg);
    };
    m.OnVersionCheckComplete += [t](int count, std::int64_t size) {
      t->Add("event OnVersionCheckComplete " + std::to_string(count) + " " + std::to_string(size));
    };
    m.OnAssetUpdateStart += [t] { t->Add("event OnAssetUpdateStart"); };
    m.OnAssetUpdateError += [t](std::string msg) { t->Add("event OnAssetUpdateError " + msg); };
    m.OnAssetUpdateComplete += [t] { t->Add("event OnAssetUpdateComplete"); };
    m.OnAssetComplete += [t] { t->Add("event OnAssetComplete"); };
  }

  // Null until TraceRaisers has run; the destructor uses that to tell whether there is anything to
  // undo.
  std::shared_ptr<Trace> m_Trace;
};

}  // namespace

// Before Init the getters return built-in defaults. Init replaces those that the package
// configuration sets, here platform, version and language; the game id has no key there and keeps
// its default.
TEST_F(UpdateManagerTest, GettersBeforeInitAndTheSingleInstance) {
  AAMgr& viaAux = AAMgrAux::Mgr();
  EXPECT_EQ(&viaAux, &AAMgr::Instance());
  EXPECT_EQ(viaAux.GetPlatformId(), "10001");
  EXPECT_EQ(viaAux.GetVersionId(), "100001");
  EXPECT_EQ(viaAux.GetGameId(), "11111");
  EXPECT_EQ(viaAux.GetGameVersionNO(), "100001");
  EXPECT_EQ(viaAux.GetPackageLanuage(), "zh_tw");
  EXPECT_EQ(viaAux.GetUpdateExtInfo(), "");
  EXPECT_FALSE(viaAux.CanUpdate());

  InstallPackage({{"OpenHotUpdate", false}, {"Language", "en"}});
  viaAux.Init();
  EXPECT_EQ(viaAux.GetPlatformId(), "7");
  EXPECT_EQ(viaAux.GetVersionId(), "100");
  EXPECT_EQ(viaAux.GetGameVersionNO(), "100");
  EXPECT_EQ(viaAux.GetGameId(), "11111");
  EXPECT_EQ(viaAux.GetPackageLanuage(), "en");
}

// With no request and no file copy to wait for, the whole pass runs inside Init, so the events are
// checked right after the call without running a frame.
TEST_F(UpdateManagerTest, WithBothSwitchesOffThePassCompletesAtOnceWithoutARequest) {
  InstallPackage({{"OpenHotUpdate", false}, {"OpenSmallPacket", false}});
  AAMgr& m = AAMgr::Instance();
  Record();
  std::vector<bool> completedInsideListener;
  // Samples the flag from inside the event: it is still false there and turns true only after the
  // listeners have run.
  m.OnAssetComplete += [&] { completedInsideListener.push_back(m.IsLoadAssetCompleted()); };
  // Init's log line comes after the pass's first events.
  std::vector<size_t> initLinesAtStart;
  m.OnAssetInitStart += [&] { initLinesAtStart.push_back(m_Log->Count("[AAMgr] Init ok")); };

  m.Init();
  EXPECT_EQ(events, (std::vector<std::string>{"InitStart", "AssetComplete"}));
  EXPECT_EQ(completedInsideListener, std::vector<bool>{false});
  EXPECT_TRUE(m.IsLoadAssetCompleted());
  EXPECT_TRUE(
      m_Log->Contains("[AAMgr] Init ok, GameVersion=1.0.0 CanUpdate=False smallPacket=False"));
  EXPECT_TRUE(m_Log->Contains("AAMgr.CreateInitConfigTask 0"));
  for (const char* folder : {"uasset", "uasset/aatemp/bundles", "uasset/aa/bundles"})
    EXPECT_TRUE(Directory::Exists(DataPath() + "/" + folder)) << folder;
  EXPECT_FALSE(File::Exists(U("aa/versionconfig.json")));

  // A second Init does nothing at all.
  const size_t logLines = m_Log->Entries().size();
  m.Init();
  // The condition never holds, so this runs frames until the clock has moved just over one second,
  // giving late work from the second Init time to show itself.
  Pump([] { return false; }, 1);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(m_Log->Entries().size(), logLines);
  EXPECT_EQ(server.TotalHits(), 0);

  // After Dispose the manager initialises again in full.
  m.Dispose();
  EXPECT_FALSE(m.CanUpdate());
  m.Init();
  // The listeners survive Dispose: the same ones record the second pass, which takes the list from
  // two events to four.
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(m_Log->Count("[AAMgr] Init ok"), 2u);
  // The first pass started before any "Init ok" line, the second when only the first Init's line
  // was there.
  EXPECT_EQ(initLinesAtStart, (std::vector<size_t>{0, 1}));
}

TEST_F(UpdateManagerTest, TheStartUpFilesFollowTheSwitches) {
  struct Case {
    bool update, smallPack;
    std::vector<std::string> installed, absent;
    int requests;
  };
  // With only the small pack on, the version configuration alone is copied and nothing is
  // requested. With updates on, the settings and catalog are copied too and one request goes out,
  // the version check; its answer of 100 is not above the packaged 100, so nothing more is
  // fetched.
  const Case cases[] = {
      {false, true, {"aa/versionconfig.json"}, {"aa/settings.json", "aa/catalog.bundle"}, 0},
      {true, false, {"aa/versionconfig.json", "aa/settings.json", "aa/catalog.bundle"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update ? "updates on" : "small pack only");
    // StartAndSettle subscribes the recorder anew for each row. On a manager kept from the row
    // before, every event would be recorded twice.
    AAMgr::ResetInstance();
    events.clear();
    // Files left by the previous row would make the checks for absent files meaningless.
    Directory::Delete(DataPath(), true);
    Directory::CreateDirectory(DataPath());
    InstallPackage({{"OpenHotUpdate", c.update}, {"OpenSmallPacket", c.smallPack}});
    Answer("100");
    const int hitsBefore = server.TotalHits();
    StartAndSettle();
    for (const std::string& f : c.installed) EXPECT_TRUE(File::Exists(U(f))) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(File::Exists(U(f))) << f;
    EXPECT_EQ(server.TotalHits() - hitsBefore, c.requests);
    EXPECT_TRUE(Saw("AssetComplete"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "InitStart");
  }
  // The installed copies are the packaged ones, and the base copy was written beside them.
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig.json")), base.Config());
  // These checks read the folder as the last row, with updates on, left it.
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig_base.json")), base.Config());
  EXPECT_EQ(File::ReadAllText(U("aa/catalog.bundle")), base.catalog);
}

TEST_F(UpdateManagerTest, EachPassResetsTheCompletedFlag) {
  InstallPackage();
  Answer("100");
  StartAndSettle();
  AAMgr& m = AAMgr::Instance();
  ASSERT_TRUE(m.IsLoadAssetCompleted());
  bool sawFalseAtStart = false;
  // Attached after the first pass has ended, so it sees the second start only.
  m.OnAssetInitStart += [&] { sawFalseAtStart = !m.IsLoadAssetCompleted(); };
  // The first pass left an "AssetComplete" in the list; if it stayed, Pump would return before the
  // second pass had run a frame.
  events.clear();
  m.InitAssetAsync().Forget();
  ASSERT_TRUE(Pump([this] { return Saw("AssetComplete"); }));
  EXPECT_TRUE(sawFalseAtStart);
  EXPECT_TRUE(m.IsLoadAssetCompleted());
}

// Follows a full update from 100 to 101 and compares the entire trace. The order of log line,
// event and tracked call differs between raisers, so each one's order is pinned separately.
TEST_F(UpdateManagerTest, EachRaiserKeepsItsOrderOfLogLineEventAndTrackedEventThroughAnUpdate) {
  content_test::ContentVersion newer = base;
  newer.bundles[0].bytes = "ui-2";
  Serve(101, newer);
  Answer("101");
  InstallPackage();
  TraceRaisers();
  StartAndSettle();
  RunUpdate();
  // The loading screen's answer to the completion: a new pass, which finds the content current.
  AAMgr::Instance().InitAssetAsync().Forget();
  // The first pass ended with an update to fetch and raised no "AssetComplete", so this one can
  // only come from the new pass and the list needs no clearing.
  ASSERT_TRUE(Pump([this] { return Saw("AssetComplete"); }));
  // One changed bundle also brings in the catalog and settings, which add to the bytes but not to
  // the count: 4 for "ui-2", 9 and 10 make 23, reported with a count of 1.
  const std::string size = std::to_string(4 + base.catalog.size() + base.settings.size());
  const std::vector<std::string> expected = {
      // Init tracks its event once the start-up files' first copy has paused it, so before the
      // first pass begins.
      "track startLoadingMainAssetsBundle {}",
      "log AAMgr.AssetInitStart  正在初始化资源",
      "event OnAssetInitStart",
      // The check's start raises first, then logs and tracks.
      "event OnVersionCheckStart",
      "log AAMgr.VersionCheckStart 资源下载检查开始 ",
      "track check_update_assets {}",
      "log AAMgr.VersionCheckComplete 资源版本检查完毕 需更新 1 总字节 " + size,
      "event OnVersionCheckComplete 1 " + size,
      "log AAMgr.BundleDownloadStart Bundle下载开始 ",
      "event OnAssetUpdateStart",
      "track startUpdateAssets {}",
      "log AAMgr.AssetUpdateComplete 资源下载完毕 ",
      "event OnAssetUpdateComplete",
      "track startUpdateAssetsEnd {}",
      "log AAMgr.AssetInitStart  正在初始化资源",
      "event OnAssetInitStart",
      "log AAMgr AssetComplete 资源已就绪 加载热更逻辑",
      "event OnAssetComplete",
  };
  EXPECT_EQ(m_Trace->From(""), expected);
}

// Covers the ends that the full update does not reach: a check that fails, a check that finds
// nothing to fetch, and a download that gives up.
TEST_F(UpdateManagerTest, EveryEndOfTheCheckAndOfTheDownloadKeepsItsRaisersOrder) {
  struct Case {
    const char* what;
    std::function<void(content_test::ContentServer&, content_test::ContentVersion&)> setUp;
    bool download;
    std::vector<std::string> tail;  // the trace after the check's start
  };
  // The same three lines open every row, so the table holds only what follows them.
  const std::string checkStart[] = {"event OnVersionCheckStart",
                                    "log AAMgr.VersionCheckStart 资源下载检查开始 ",
                                    "track check_update_assets {}"};
  const std::string configUrl = server.Url("Android/101_versionconfig.json");
  const std::string tooMany = "[] FastFollow RunUpdateAssetTask Retry Too Many Times";
  // In the second row version 101 has the same contents as the base: the number is higher but no
  // file differs, so the check goes straight to the update's completion without raising
  // OnVersionCheckComplete.
  const Case cases[] = {
      {"the server's version configuration cannot be fetched",
       [](auto& s, auto&) { s.Fail("Android/101_versionconfig.json", 500); },
       false,
       {"log AAMgr.VersionCheckError 资源下载发生错误 [" + configUrl +
            "] HTTP/1.1 500 Internal Server Error",
        "event OnVersionCheckError [" + configUrl + "] HTTP/1.1 500 Internal Server Error"}},
      {"nothing to fetch",
       [](auto&, auto&) {},
       false,
       {"log AAMgr.AssetUpdateComplete 资源下载完毕 ", "event OnAssetUpdateComplete",
        "track startUpdateAssetsEnd {}"}},
      {"a download that always fails",
       [](auto& s, auto& v) {
         // Only the Lua file changes, so the total is its 5 bytes; with no bundle changed, catalog
         // and settings are not counted.
         v.lua = "lua-2";
         s.Fail("Android/101_gamelogic.script.bundle", 500);
       },
       true,
       {"log AAMgr.VersionCheckComplete 资源版本检查完毕 需更新 1 总字节 5",
        "event OnVersionCheckComplete 1 5", "log AAMgr.BundleDownloadStart Bundle下载开始 ",
        "event OnAssetUpdateStart", "track startUpdateAssets {}",
        "log AAMgr.AssetUpdateError 资源下载发生错误 " + tooMany,
        "event OnAssetUpdateError " + tooMany}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    events.clear();
    server.Fail("Android/101_versionconfig.json", 500, 0);  // the first row's failure is over
    Directory::Delete(DataPath(), true);
    Directory::CreateDirectory(DataPath());
    content_test::ContentVersion newer = base;
    // Runs before Serve because it may change the version about to be served. A failure set here
    // still applies after Serve has put the file.
    c.setUp(server, newer);
    Serve(101, newer);
    Answer("101");
    InstallPackage();
    TraceRaisers();
    StartAndSettle();
    // The other two rows have already come to rest inside StartAndSettle.
    if (c.download) RunUpdate();
    // A few more frames, so that a raiser firing a second time would still land in the trace.
    Frame(5);
    std::vector<std::string> expected(std::begin(checkStart), std::end(checkStart));
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // Starting at the check leaves out the lines from Init and the start of the pass, which are
    // the same for all rows.
    EXPECT_EQ(m_Trace->From("event OnVersionCheckStart"), expected);
  }
}
