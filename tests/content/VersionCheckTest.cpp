/*
 * Tests how the manager asks the version service for a content version, reads the answer and acts
 * on it. The fixture serves versions 101 and 102 with equal contents above a packaged 100, and the
 * answer names one as intranet and the other as extranet, so the version configuration that gets
 * requested shows which was chosen. A failed attempt is repeated up to three in a series before
 * one error event is raised; that event hands over a callback that starts a new series. The later
 * tests cover the switches in the answer's config and the dialog that holds a pass until
 * SetWaitComplete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "content/DeserializeStr.h"
#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "engine/net/HttpClient.h"
#include "tests/content/UpdateFixture.h"

using namespace engine;

namespace {

// Unlike the base fixture's Answer, the answers here name two different versions and are built as
// JSON that a test can damage before serving it.
class VersionCheckTest : public content_test::UpdateTest {
 protected:
  // The base constructor has already filled `base`, so the copy differs in the "ui" bundle alone.
  // Both versions must hold the same bundles, because bundle paths carry no version number and the
  // second Serve overwrites the first.
  VersionCheckTest() {
    newer = base;
    newer.bundles[0].bytes = "ui-2";
    Serve(101, newer);
    Serve(102, newer);
  }
  // Puts the answer on the server as it stands, with missing or odd keys intact.
  std::string ServedText(const Json& answer) {
    server.Put("version", answer.dump());
    return answer.dump();
  }
  // A complete, valid answer. With is_allow true it leads to 101, otherwise to 102.
  Json Standard(const Json& config = "") {
    return {{"resultCode", 200},
            {"message", "ok"},
            {"data",
             {{"intranet", "101"},
              {"extranet", "102"},
              {"patch_link", server.Root()},
              {"is_allow", true},
              {"app_info", {{"config", config}}}}}};
  }
  // The content version the pass went for: its version configuration was requested.
  int Chosen() {
    if (server.Hits("Android/101_versionconfig.json") > 0) return 101;
    if (server.Hits("Android/102_versionconfig.json") > 0) return 102;
    return 0;
  }

  content_test::ContentVersion newer;
};

}  // namespace

TEST_F(VersionCheckTest, TheAnswerChoosesTheVersionAndTheSixRemoteNames) {
  struct Case {
    const char* what;
    Json isAllow;
    int chosen;
  };
  // Only the JSON boolean true selects intranet. The text "true" is not converted and counts as
  // not allowed.
  const Case cases[] = {
      {"JSON true selects intranet", true, 101},
      {"the string \"true\" selects extranet", "true", 102},
      {"false selects extranet", false, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    events.clear();
    Json answer = Standard();
    answer["data"]["is_allow"] = c.isAllow;
    ServedText(answer);
    InstallPackage();
    // Earlier rows have already requested these files, so only an increase says anything about
    // this row.
    const int before101 = server.Hits("Android/101_versionconfig.json");
    const int before102 = server.Hits("Android/102_versionconfig.json");
    StartAndSettle();
    const int chosen = server.Hits("Android/101_versionconfig.json") > before101   ? 101
                       : server.Hits("Android/102_versionconfig.json") > before102 ? 102
                                                                                   : 0;
    EXPECT_EQ(chosen, c.chosen);
    ASSERT_FALSE(events.empty());
    // 4 bytes of "ui-2" plus 9 of catalog and 10 of settings: "CheckComplete 1 23" whichever
    // version was chosen. The pass stops here without downloading, so the next row again starts
    // below both versions.
    EXPECT_EQ(events.back(), "CheckComplete 1 " +
                                 std::to_string(4 + newer.catalog.size() + newer.settings.size()));
    AAMgr& m = AAMgr::Instance();
    ASSERT_NE(m.AACatalog(), nullptr);
    ASSERT_NE(m.AAVersionConfig(), nullptr);
    ASSERT_NE(m.LuaScript(), nullptr);
    ASSERT_NE(m.AASettings(), nullptr);
    ASSERT_NE(m.CSharpBundle(), nullptr);
    ASSERT_NE(m.MultiLanguageManifest(), nullptr);
    ASSERT_NE(m.AAAssetConfig(), nullptr);
    // The files are named by version in one shared folder, for example
    // "/Android/101_catalog.bundle", while the asset configuration's remote folder has no version
    // in it. Serve puts no language manifest, so for that one the name alone is checked.
    const std::string root = server.Root() + "/Android/" + std::to_string(c.chosen) + "_";
    EXPECT_EQ(m.AACatalog()->RemoteFile(), root + "catalog.bundle");
    EXPECT_EQ(m.AAVersionConfig()->RemoteFile(), root + "versionconfig.json");
    EXPECT_EQ(m.LuaScript()->RemoteFile(), root + "gamelogic.script.bundle");
    EXPECT_EQ(m.AASettings()->RemoteFile(), root + "settings.json");
    EXPECT_EQ(m.CSharpBundle()->RemoteFile(), root + "csharpdll.bundle");
    EXPECT_EQ(m.MultiLanguageManifest()->RemoteFile(), root + "asset_language_manifest.json");
    EXPECT_EQ(m.AAAssetConfig()->RemoteAADir(), server.Root() + "/Android");
  }
}

TEST_F(VersionCheckTest, TheRequestIsSignedAndTheTokenNeverLogged) {
  Answer("100");
  InstallPackage();
  StartAndSettle();
  const std::string device = GameAOT::AOT::GetDeviceId();
  // The token is the MD5 of the secret, the platform id and the device id, joined in that order
  // without separators.
  const std::string token =
      Md5::ComputeHex(std::string_view("canary-secret-xyz987" + std::string("7") + device));
  // The logged address ends after the device id, although the request itself also carries the
  // token.
  const std::string logged =
      "tovrek CheckVersionAsync url " + server.Url("version") + "?app_id=7&device=" + device;
  EXPECT_TRUE(m_Log->Contains(logged));
  // Goes through the entire log, not just the request's line, so a token or secret written by any
  // other step fails the test too.
  for (const auto& entry : m_Log->Entries()) {
    EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("canary-secret-xyz987"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("&token="), std::string::npos) << entry.message;
  }
  EXPECT_EQ(server.Hits("version"), 1);
}

TEST_F(VersionCheckTest, EveryAttemptSendsTheSameSignedToken) {
  // Without a count the failure persists: the first series uses three requests and the retry three
  // more, which makes the six expected below.
  server.Fail("version", 500);
  InstallPackage();
  StartAndSettle();
  ASSERT_TRUE(lastRetry);
  lastRetry();
  ASSERT_TRUE(Pump([this] { return server.Hits("version") == 6; }));
  Frame(5);
  const std::string device = GameAOT::AOT::GetDeviceId();
  // Rules out an empty device id, with which the comparisons below would prove little.
  ASSERT_EQ(device.size(), 32u);
  // MD5 of the secret, the platform id and the device id, the same for both series of attempts.
  const std::string token =
      Md5::ComputeHex(std::string_view("canary-secret-xyz987" + std::string("7") + device));
  EXPECT_EQ(server.Query("version", "token"), std::vector<std::string>(6, token));
  EXPECT_EQ(server.Query("version", "app_id"), std::vector<std::string>(6, "7"));
  EXPECT_EQ(server.Query("version", "device"), std::vector<std::string>(6, device));
}

// Each attempt is tested just before and just after its limits: still in flight at 29.9 s and gone
// at 30.1 s, then no new request 0.9 s into the pause and one after 1.1 s.
TEST_F(VersionCheckTest, AnAttemptTimesOutAfterThirtySecondsAndTheNextFollowsOneSecondLater) {
  std::atomic<int> requests{0};
  // Reads the request and writes no answer, so only the client's time-out can end it. The counter
  // is atomic because the handler may run on another thread than the test.
  net_test::RawServer silent([&requests](net_test::RawServer&, int fd) {
    net_test::RawServer::ReadHead(fd);
    ++requests;
  });
  InstallPackage({{"AssetServerUrl", silent.Url("/version")}});
  Record();
  // StartAndSettle would not do here: Pump holds the clock while a request is in flight, so the
  // time-out would never come and Pump would use up its real-time limit.
  AAMgr::Instance().Init();
  auto inFlight = [] { return HttpClient::Acquire()->InFlight(); };
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ASSERT_TRUE(WaitUntil([&] { return requests == attempt && inFlight() == 1; }));
    // The clock stands still until the request has gone out, so its time-out counts from here.
    GetClock().Advance(29.9);
    Frame(50);
    EXPECT_EQ(inFlight(), 1u);
    EXPECT_TRUE(events == std::vector<std::string>{"InitStart"}) << testing::PrintToString(events);
    GetClock().Advance(0.2);
    ASSERT_TRUE(WaitUntil([&] { return inFlight() == 0; }));
    // No pause follows the third failure; the error is raised instead.
    if (attempt == 3) break;
    // These frames let the manager notice the failure and begin its pause before the clock moves;
    // otherwise the 0.9 s might not count towards it.
    Frame(50);
    GetClock().Advance(0.9);
    Frame(50);
    EXPECT_EQ(requests, attempt);
    EXPECT_EQ(inFlight(), 0u);
    GetClock().Advance(0.2);
  }
  // Lets the last failure travel up to the error event.
  Frame(50);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "CheckError CheckVersion Error");
  EXPECT_EQ(requests, 3);
}

// The bound is 1048576 bytes. An answer of exactly that size is read at the first attempt; one
// byte more fails the attempt, and since the answer stays the same, all three attempts fail.
TEST_F(VersionCheckTest, AnAnswerOfItsBoundIsReadAndOneByteMoreIsAFailedAttempt) {
  struct Case {
    const char* what;
    size_t size;
    bool read;
  };
  const Case cases[] = {
      {"the bound", DeserializeStr::kMaxAnswerBytes, true},
      {"one byte past", DeserializeStr::kMaxAnswerBytes + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    events.clear();
    // JSON allows trailing white space: the padded answer is the standard one.
    std::string text = Standard().dump();
    // The resize below must lengthen the text; if it cut it short, the JSON would be broken and
    // the first row would fail for the wrong reason.
    ASSERT_LT(text.size(), c.size);
    text.resize(c.size, ' ');
    server.Put("version", text);
    InstallPackage();
    const int hits = server.Hits("version");
    StartAndSettle();
    ASSERT_FALSE(events.empty());
    if (c.read) {
      EXPECT_EQ(events.back().rfind("CheckComplete", 0), 0u) << events.back();
      EXPECT_EQ(server.Hits("version") - hits, 1);
      continue;
    }
    EXPECT_EQ(events.back(), "CheckError CheckVersion Error");
    EXPECT_EQ(server.Hits("version") - hits, 3);
    EXPECT_EQ(
        m_Log->Count("tovrek CheckVersionAsync failed: Body exceeds the limit of 1048576 bytes"),
        3u);
  }
}

// The parser is first tried directly on damaged answers: a missing key at the top, a null value, a
// missing nested object, a result code that is not a number, and text that is not JSON.
TEST_F(VersionCheckTest, UnreadableAnswersAreFailedAttempts) {
  Json noMessage = Standard();
  noMessage.erase("message");
  Json nullKey = Standard();
  nullKey["data"]["patch_link"] = nullptr;
  Json noAppInfo = Standard();
  noAppInfo["data"].erase("app_info");
  Json textCode = Standard();
  textCode["resultCode"] = "2x";
  for (const Json& answer : {noMessage, nullKey, noAppInfo, textCode})
    EXPECT_FALSE(DeserializeStr::GetMainVerisonConfig(answer.dump())) << answer.dump();
  EXPECT_FALSE(DeserializeStr::GetMainVerisonConfig("not json"));

  // Values are read in their text form.
  Json numbers = Standard(Json{{"a", 1}});
  // A number where text is expected, and below it text where a number is expected, are both
  // accepted: 101 reads as "101" and "200" as 200. A config object becomes its compact JSON text.
  numbers["data"]["intranet"] = 101;
  numbers["resultCode"] = "200";
  std::optional<MainVersionConfig> read = DeserializeStr::GetMainVerisonConfig(numbers.dump());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->resultCode, 200);
  EXPECT_EQ(read->data.intranet, "101");
  EXPECT_EQ(read->data.app_info.config, R"({"a":1})");
  EXPECT_TRUE(read->data.is_allow);

  // Through the manager, an answer that arrives but cannot be read uses up attempts like a failed
  // request: three hits, one error, and no version configuration requested.
  ServedText(noMessage);
  InstallPackage();
  StartAndSettle();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "CheckError CheckVersion Error");
  EXPECT_EQ(server.Hits("version"), 3);
  EXPECT_EQ(Chosen(), 0);
}

// Each retry runs nested in the attempt before it, and that attempt writes its line once the
// nested one has returned. Three attempts therefore leave two lines, and the last attempt raises
// the error event.
TEST_F(VersionCheckTest, ThreeFailuresGiveOneErrorAndTwoLinesAndRetryStartsAFreshSeries) {
  server.Fail("version", 500);
  InstallPackage();
  StartAndSettle();
  Frame(5);
  EXPECT_EQ(server.Hits("version"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "CheckError CheckVersion Error"), 1);
  EXPECT_EQ(m_Log->Count("CheckVersionAsync error "), 2u);
  // The two lines follow the error event's raiser line as the nesting unwinds.
  const auto entries = m_Log->Entries();
  // Keeps the last position of each message, so the comparison below places the final line after
  // the error.
  size_t raiser = 0, lastLine = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].message.rfind("AAMgr.VersionCheckError 资源下载发生错误 CheckVersion Error",
                                 0) == 0)
      raiser = i;
    if (entries[i].message == "CheckVersionAsync error ") {
      lastLine = i;
      EXPECT_EQ(entries[i].level, LogLevel::Error);
    }
  }
  EXPECT_LT(raiser, lastLine);
  ASSERT_TRUE(lastRetry);

  // The old "CheckError" has to go, or the wait below would end before the new series had run.
  events.clear();
  lastRetry();
  ASSERT_TRUE(Pump([this] { return Saw("CheckError"); }));
  Frame(5);
  EXPECT_EQ(server.Hits("version"), 6);
  EXPECT_EQ(m_Log->Count("CheckVersionAsync error "), 4u);
  // The retry repeats the check only; it does not begin a new pass.
  EXPECT_FALSE(Saw("InitStart"));
}

TEST_F(VersionCheckTest, OneFailureThenSuccessWritesOneLineAfterThePass) {
  // The count of 1 makes just the first request fail; the second gets the answer set below.
  server.Fail("version", 500, 1);
  Answer("100");
  InstallPackage();
  StartAndSettle();
  // StartAndSettle returns as soon as the completion event is seen. The first attempt's line is
  // written only after the nested attempt has returned, which these frames allow for.
  Frame(5);
  EXPECT_EQ(server.Hits("version"), 2);
  EXPECT_TRUE(Saw("AssetComplete"));
  EXPECT_FALSE(Saw("CheckError"));
  EXPECT_EQ(m_Log->Count("CheckVersionAsync error "), 1u);
  const auto entries = m_Log->Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().message, "CheckVersionAsync error ");
}

TEST_F(VersionCheckTest, AChosenIdNotAboveTheInstalledOneCompletesWithoutDownload) {
  Answer("100");
  InstallPackage();
  Directory::CreateDirectory(U(""));
  // The line break lets the later check tell a file written again, "100", from one left untouched.
  File::WriteAllText(U("localVersionId.txt"), "100\n");
  StartAndSettle();
  EXPECT_EQ(events, (std::vector<std::string>{"InitStart", "AssetComplete"}));
  EXPECT_EQ(InstalledId(), "100");  // written again
  EXPECT_EQ(Chosen(), 0);

  // The package and the id file stay as they are; only the manager is new, so the different
  // outcome comes from the answer alone.
  AAMgr::ResetInstance();
  events.clear();
  Answer("abc");
  StartAndSettle();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "CheckError CheckVersion Error");
  EXPECT_TRUE(m_Log->Contains("chose a content version that is not an integer"));
}

// Runs every switch of the answer's config against packaged version 100 with 101 on offer, and
// compares the events, the choice and the state left behind.
TEST_F(VersionCheckTest, TheConfigurationSwitches) {
  struct Case {
    const char* what;
    Json config;
    bool configAsText;
    int installed;  // 0: the packaged version
    std::vector<std::string> events;
    int chosen;
    bool appleReview;
  };
  const std::vector<std::string> toDownload = {"InitStart", "CheckStart", "CheckComplete"};
  // Points to note: minVersion applies only when above 100, so 101 asks and 100 does not.
  // rebootVersion 105 applies with 101 installed but not with the packaged 100. skipUpgrade must
  // equal 100, as 99 has no effect. A switch that is no integer is ignored by itself, and the
  // appleReview beside it still counts.
  const Case cases[] = {
      {"empty config", "", false, 0, toDownload, 101, false},
      {"object and text behave alike (object)", Json{{"appleReview", 100}}, false, 0, toDownload,
       101, true},
      {"object and text behave alike (text)", Json{{"appleReview", "100"}}, true, 0, toDownload,
       101, true},
      {"minVersion 0 never applies", Json{{"minVersion", 0}}, false, 0, toDownload, 101, false},
      {"minVersion equal does not apply", Json{{"minVersion", 100}}, false, 0, toDownload, 101,
       false},
      {"minVersion above waits",
       Json{{"minVersion", 101}},
       false,
       0,
       {"InitStart", "Confirm 1"},
       0,
       false},
      {"rebootVersion with installed = packaged", Json{{"rebootVersion", 105}}, false, 0,
       toDownload, 101, false},
      {"rebootVersion applies",
       Json{{"rebootVersion", 105}},
       false,
       101,
       {"InitStart", "Confirm 2"},
       0,
       false},
      {"skipUpgrade equal",
       Json{{"skipUpgrade", 100}},
       false,
       0,
       {"InitStart", "AssetComplete"},
       0,
       false},
      {"skipUpgrade other", Json{{"skipUpgrade", 99}}, false, 0, toDownload, 101, false},
      {"a switch that is no integer", Json{{"appleReview", 100}, {"minVersion", "x"}}, false, 0,
       toDownload, 101, true},
      {"a config that is no object", "[1,2]", false, 0, toDownload, 101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    events.clear();
    // Clears the installed id and files of the row before, which would change what rebootVersion
    // sees.
    Directory::Delete(DataPath(), true);
    Directory::CreateDirectory(DataPath());
    GameAOT::AOT::s_UpdateDir = DataPath() + "/uasset/aa/bundles";
    // Dumping the object and wrapping it again makes a JSON string that contains JSON, the second
    // form in which the service may send the config.
    Json config = c.configAsText ? Json(c.config.dump()) : c.config;
    ServedText(Standard(config));
    InstallPackage();
    // Makes content 101 look installed before the manager starts; the bundle file is there to show
    // what a reboot leaves alone.
    if (c.installed != 0) {
      Directory::CreateDirectory(U("aa/bundles"));
      File::WriteAllText(U("localVersionId.txt"), std::to_string(c.installed));
      File::WriteAllText(U("aa/bundles/old.bundle"), "old");
    }
    const int hits101 = server.Hits("Android/101_versionconfig.json");
    StartAndSettle();
    // The search for a blank starts at index 9, past the one in "Confirm 1", so the dialog's code
    // is kept, while "CheckComplete 1 23" is cut at index 13.
    std::vector<std::string> got;
    // "CheckComplete" without its figures.
    for (const std::string& e : events) got.push_back(e.substr(0, e.find(' ', 9)));
    EXPECT_EQ(got, c.events);
    EXPECT_EQ(server.Hits("Android/101_versionconfig.json") > hits101, c.chosen == 101);
    EXPECT_EQ(AAMgr::Instance().appleReview, c.appleReview);
    if (std::string(c.what) == "rebootVersion applies") {
      EXPECT_FALSE(File::Exists(U("localVersionId.txt")));
      EXPECT_TRUE(File::Exists(U("aa/bundles/old.bundle")));  // only the folder's own files go
    }
    // Even a skipped upgrade sets the remote folder and records the installed id, though nothing
    // is downloaded.
    if (std::string(c.what) == "skipUpgrade equal") {
      ASSERT_NE(AAMgr::Instance().AAAssetConfig(), nullptr);
      EXPECT_EQ(AAMgr::Instance().AAAssetConfig()->RemoteAADir(), server.Root() + "/Android");
      EXPECT_EQ(InstalledId(), "100");
    }
    // The config is kept in text form whether it came as an object or as text, so one expected
    // value serves both. The row with an empty config is left out.
    if (!c.config.is_string() || !c.config.get<std::string>().empty()) {
      EXPECT_EQ(AAMgr::Instance().GetUpdateExtInfo(),
                c.config.is_string() ? c.config.get<std::string>() : c.config.dump());
    }
  }
}

TEST_F(VersionCheckTest, CancelOnTheMinimumVersionDialogGoesOnToTheDecision) {
  // With the dialog shown, skipUpgrade and rebootVersion are not looked at.
  ServedText(Standard(Json{{"minVersion", 101}, {"skipUpgrade", 100}}));
  // By itself skipUpgrade 100 would complete the pass, as the table above shows, so going on to
  // the download check proves that it was passed over.
  InstallPackage();
  StartAndSettle();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back(), "Confirm 1");
  EXPECT_EQ(Chosen(), 0);
  // Releases the wait the way the dialog's cancel does; until then no version configuration has
  // been requested.
  AAMgr::Instance().SetWaitComplete(true);
  ASSERT_TRUE(Pump([this] { return Saw("CheckComplete"); }));
  EXPECT_EQ(Chosen(), 101);
  EXPECT_FALSE(Saw("AssetComplete"));
  // A second release of the same wait is refused.
  EXPECT_ANY_THROW(AAMgr::Instance().SetWaitComplete(true));
}

// The release has already let the pass go on when the exception arrives, so handling the exception
// must not end or continue the pass a second time.
TEST_F(VersionCheckTest, AConfirmListenerThatReleasesTheWaitAndThrowsEndsThePassOnce) {
  ServedText(Standard(Json{{"minVersion", 101}}));
  InstallPackage();
  // Added before StartAndSettle attaches the recorder, so it is the first listener in line.
  AAMgr::Instance().OnShowConfirm += [](int) {
    AAMgr::Instance().SetWaitComplete(true);
    throw std::runtime_error("listener failed after the release");
  };
  StartAndSettle();
  ASSERT_TRUE(Pump([this] { return Saw("CheckComplete"); }));
  // Extra frames give a doubled continuation the chance to report a second "CheckComplete" before
  // the count.
  Frame(5);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("CheckComplete", 0) == 0; }),
            1);
  EXPECT_EQ(Chosen(), 101);
  EXPECT_TRUE(m_Log->Contains("listener failed after the release"));
  // The exception's text is logged, but not at error level.
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}
