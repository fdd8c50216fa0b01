/*
 * Boots the startup sequence against a loopback version service and checks how the intro video
 * starts, ends and reports. A test moves the game clock with Step or runs frames without game
 * time, then reads the outcome from the log, the open screens, the bridge events and the flag word
 * AOT::s_loadDllFlag. The answer of the service is awaited with the game clock at rest, so the
 * test, not the speed of the machine, decides whether it comes before or after the video is
 * prepared. Tests that loop over cases rebuild the engine and clear the log each time, while the
 * service lives on through the loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "engine/core/Md5.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "startup_ui/AAFlashCg.h"
#include "tests/startup_ui/StartupFixture.h"
#include "tests/startup_ui/VersionService.h"

using namespace engine;
using GameAOT::AOT;
using startup_test::VersionService;
using Names = std::vector<std::string>;

namespace {

// Binary-exact clock steps: the sample clip prepares in 0.25 s and lasts 4 s.
constexpr double kPrepare = 0.25;
// Sixteen ticks make exactly one second, so sums of ticks reach the clip's end without rounding.
// Two ticks, 0.125 s, are the fewest that pass the 0.1 s delay of the cover.
constexpr double kTick = 0.0625;
// Logged when a skip click or the service's switch ends the intro as well as at the clip's end, so
// its count tells how often the intro ended.
const char* kEnd = "tovrek AAFlashCG  OnVideoLoopPointReached";
const char* kPrepared = "tovrek AAFlashCG  OnVideoPrepared";

class AAFlashCgTest : public startup_test::StartupTest {
 protected:
  // The service is a member and already exists when this body runs, so its address can go into the
  // packaged configuration. That must happen before Boot, which reads the package. The
  // CenterSecret value contains a marker word that the log checks search for.
  AAFlashCgTest() {
    package.SetResource("openCG.txt", "1");
    package.SetResource("assetconfig.json", R"({"AssetServerUrl": ")" + service.Url() +
                                                R"(", "PlatformId": "7", "VersionId": 100,
        "CenterSecret": "canary-secret-xyz987", "OpenHotUpdate": true})");
  }

  // No splash: the intro wakes in the bootstrap's frame and starts (sending its request) in the
  // next one. No game time passes.
  void BootIntro() {
    Boot();
    Frame();
  }
  // These lookups search again on each call. A pointer kept from an earlier call would dangle once
  // the intro has ended and its objects are destroyed.
  AAFlashCg* Intro() const { return Under<AAFlashCg>("FlashCg/video"); }
  VideoPlayer* Player() const { return Under<VideoPlayer>("FlashCg/video"); }
  Image* Cover() const { return Under<Image>("FlashCg/video/cover"); }
  Button* Skip() const { return Under<Button>("FlashCg/btn_skip"); }
  AudioSource* UiAudio() const { return Under<AudioSource>("UICamera"); }

  // Frames without game time, giving the loopback server a moment between them.
  bool Pump(const std::function<bool()>& done) {
    // The condition is tested before the sleep, so one that already holds costs no delay. The
    // sleep is real time and leaves the game clock alone.
    return WaitUntil([&] {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    });
  }
  // Until the answer (or the request's failure) has been handled.
  bool AwaitAnswer() {
    // Searches the whole log, so a line left from an earlier case would end the wait at once;
    // looping tests clear the log first.
    return Pump([this] {
      return m_Log->Contains("tovrek AAFlashCg  Response: ") || m_Log->Contains("Request failed: ");
    });
  }
  // Prepared, told to play, then its first frame shown.
  void PlayToStart() {
    // Two steps are needed: the first completes the preparation and starts playback, the second
    // shows the first frame. The clip's position counts from that frame, so a full 4 s remain
    // afterwards.
    Step(kPrepare);
    Step(kTick);
  }
  int Loads() const {
    // The bridge event stands for one load of the managed code, so the tests can tell "never" from
    // "once" and from "twice".
    int n = 0;
    for (auto& name : BridgeEvents()) n += name == "start_update_main_asset";
    return n;
  }

  // One service per test. Its list of targets grows across the cases of a loop, so those tests
  // compare its size with an earlier count instead of expecting one entry.
  VersionService service;
};

}  // namespace

TEST_F(AAFlashCgTest, WakeRoutesThePlayerAndStartOpensTheLoadingScreenBehindIt) {
  // Boot without a further frame stops between wake and start: the player is wired and the audio
  // plays, but neither the flag nor the played mark is set yet.
  Boot();
  AAFlashCg* intro = Intro();
  ASSERT_NE(intro, nullptr);
  VideoPlayer* player = Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->TargetCamera(), Under<Camera>("UICamera"));
  EXPECT_EQ(player->GetTargetAudioSource(0), UiAudio());
  EXPECT_FALSE(player->PlayOnAwake());
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(player->IsPlaying());
  ASSERT_NE(UiAudio(), nullptr);
  EXPECT_TRUE(UiAudio()->IsPlaying()) << "enabling plays the audio source while the video prepares";
  ASSERT_NE(Cover(), nullptr);
  EXPECT_EQ(Cover()->GetColor(), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(Screens(), (Names{"FlashCg"}));
  EXPECT_EQ(AOT::s_loadDllFlag, 0);
  EXPECT_FALSE(File::Exists(U("playedCg.txt")));

  Frame();  // the intro starts
  EXPECT_EQ(Screens(), (Names{"FlashCg", "Loading"}));
  ASSERT_NE(GameObject::Find("UI/FlashCg"), nullptr);
  ASSERT_NE(GameObject::Find("UI/FlashCg")->GetComponent<Canvas>(), nullptr);
  ASSERT_NE(GameObject::Find("UI/Loading"), nullptr);
  ASSERT_NE(GameObject::Find("UI/Loading")->GetComponent<Canvas>(), nullptr);
  // The higher order draws on top, so the loading screen is open but lies behind the video.
  EXPECT_EQ(GameObject::Find("UI/FlashCg")->GetComponent<Canvas>()->SortingOrder(), 10);
  EXPECT_EQ(GameObject::Find("UI/Loading")->GetComponent<Canvas>()->SortingOrder(), 8);
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg);
  EXPECT_EQ(File::ReadAllText(U("playedCg.txt")), "1") << "marked before anything is shown";
  EXPECT_EQ(BridgeEvents(), (Names{"startGame", "showLoadingWindow"}));

  // The signed request; the token never reaches the log.
  ASSERT_TRUE(Pump([this] { return !service.Targets().empty(); }));
  const std::string deviceId = AOT::GetDeviceId();
  // The signed text is CenterSecret, PlatformId and device id joined without separators, in this
  // order.
  const std::string token =
      Md5::ComputeHex(std::string_view("canary-secret-xyz987" + ("7" + deviceId)));
  EXPECT_EQ(service.Targets(), (Names{"/version?app_id=7&device=" + deviceId + "&token=" + token}));
  // The logged address ends before the token. The count below compares whole messages, so a line
  // with anything appended would not match.
  const std::string urlLine =
      "tovrek AAFlashCg url " + service.Url() + "?app_id=7&device=" + deviceId;
  const std::vector<std::string> info = m_Log->Messages(LogLevel::Info);
  EXPECT_EQ(std::count(info.begin(), info.end(), urlLine), 1);
  // Waiting for the answer brings the response line into the scan below as well.
  ASSERT_TRUE(AwaitAnswer());
  for (auto& e : m_Log->Entries()) {
    EXPECT_EQ(e.message.find(token), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("canary"), std::string::npos) << e.message;
  }
}

TEST_F(AAFlashCgTest, ThePlayedVideoClearsItsCoverAndEndsTheIntroOnce) {
  BootIntro();
  ASSERT_TRUE(AwaitAnswer());
  ASSERT_NE(Player(), nullptr);
  EXPECT_TRUE(Intro() && Player()->IsPlaying() == false) << "an answer without switches";

  Step(kPrepare);
  EXPECT_TRUE(m_Log->Contains(kPrepared));
  EXPECT_TRUE(Player()->IsPlaying());
  ASSERT_NE(Intro(), nullptr);
  Intro()->TryCloseSelf();
  EXPECT_FALSE(m_Log->Contains(kEnd)) << "a playing video is not closed";

  Step(kTick);  // the first frame: the cover clears 0.1 s later
  EXPECT_TRUE(m_Log->Contains("tovrek AAFlashCG  OnVideoStarted"));
  // 0.0625 s after the first frame is short of 0.1 s, so the cover is still opaque; the next tick
  // makes it 0.125 s and clears it.
  Step(kTick);
  ASSERT_NE(Cover(), nullptr);
  EXPECT_EQ(Cover()->Alpha(), 1.0f);
  Step(kTick);
  EXPECT_EQ(Cover()->GetColor(), glm::vec4(0, 0, 0, 0));
  EXPECT_TRUE(m_Log->Contains("tovrek WaitFadePV  sprite.color is zero"));

  // The position counts from the first frame; the clip lasts 4 s.
  Step(4.0 - 3 * kTick);
  // Two ticks had passed since the first frame, so the position is now 0.125 + 3.8125 = 3.9375 s,
  // one tick before the end.
  EXPECT_FALSE(m_Log->Contains(kEnd));
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg);
  Step(kTick);
  EXPECT_EQ(m_Log->Count(kEnd), 1u);
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::CgDone);
  EXPECT_EQ(Loads(), 0) << "the content was not complete: the loading screen loads it later";
  EXPECT_EQ(Screens(), (Names{"Loading"})) << "the whole template instance is gone";
  EXPECT_EQ(m_Log->Count("tovrek AAFlashCG  OnDisable"), 1u);
  EXPECT_EQ(m_Log->Count("tovrek AAFlashCG  OnDestroy"), 1u);
}

TEST_F(AAFlashCgTest, SkipWhilePreparingEndsTheIntroOnceAndStillMarksItPlayed) {
  service.Hold();
  Boot();
  ASSERT_NE(Skip(), nullptr);
  EXPECT_TRUE(Skip()->Click());  // before the intro even started
  // The button stays until the frame ends, so a second click still lands and must not end the
  // intro again.
  EXPECT_TRUE(Skip()->Click());
  EXPECT_EQ(m_Log->Count(kEnd), 1u);
  // WaitCg is missing because the intro's start sets it, and that has not run yet.
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::CgDone);
  Frame();  // the intro still starts, then goes at the end of the frame
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::CgDone);
  EXPECT_EQ(File::ReadAllText(U("playedCg.txt")), "1");
  EXPECT_EQ(Screens(), (Names{"Loading"}));

  // The request in flight went with the intro; a late answer changes nothing.
  service.Release();
  // Twenty ticks are 1.25 s, well past the 0.25 s preparation, so a surviving player would have
  // logged that it was prepared.
  for (int i = 0; i < 20; ++i) Step(kTick);
  EXPECT_EQ(m_Log->Count(kEnd), 1u);
  EXPECT_FALSE(m_Log->Contains(kPrepared));
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::CgDone);
}

TEST_F(AAFlashCgTest, AfterASkipTheInfoRequestRunsToItsEndAndLogsItsOutcome) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    LogLevel level;
    std::string line;
  };
  // This answer would end an intro that is still preparing, so it shows that the late handling
  // leaves the finished one alone.
  const std::string skipping = VersionService::AnswerWith(R"({"skipOpenCg": 1})");
  const Case cases[] = {
      {"an answer", skipping, 200, LogLevel::Info, "tovrek AAFlashCg  Response: " + skipping},
      {"an error status", "busy", 503, LogLevel::Error,
       "Request failed: HTTP/1.1 503 Service Unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    service.Answer(c.body, c.status);
    service.Hold();
    const size_t sent = service.Targets().size();
    BootIntro();
    // The request must have reached the service before the click, or the case would not cover one
    // in flight.
    ASSERT_TRUE(Pump([&] { return service.Targets().size() > sent; }));
    ASSERT_NE(Skip(), nullptr);
    EXPECT_TRUE(Skip()->Click());
    Frame();
    ASSERT_EQ(Screens(), (Names{"Loading"}));
    service.Release();
    ASSERT_TRUE(AwaitAnswer());
    const std::vector<std::string> lines = m_Log->Messages(c.level);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1);
    // Only the component, gone by now, would have been touched.
    EXPECT_EQ(m_Log->Count(kEnd), 1u);
    EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::CgDone);
  }
}

TEST_F(AAFlashCgTest, AnInfoRequestStillRunningAtShutdownWritesNoLine) {
  for (bool skipped : {false, true}) {
    SCOPED_TRACE(skipped ? "after a skip" : "while the video plays");
    FreshEngine();
    m_Log->Clear();
    service.Hold();
    const size_t sent = service.Targets().size();
    BootIntro();
    ASSERT_TRUE(Pump([&] { return service.Targets().size() > sent; }));
    if (skipped) {
      ASSERT_NE(Skip(), nullptr);
      EXPECT_TRUE(Skip()->Click());
      Frame();
    }
    // The engine goes first and the answer is released after it, so the request is still open at
    // shutdown. The log outlives the engine and can be read below.
    m_Engine.reset();
    service.Release();
    EXPECT_FALSE(m_Log->Contains("Request failed: "));
    EXPECT_FALSE(m_Log->Contains("tovrek AAFlashCg  Response: "));
    EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
  }
}

TEST_F(AAFlashCgTest, TheServiceSwitchSkipsOnlyAVideoNotYetPlaying) {
  struct Case {
    const char* name;
    // A raw literal makes this a JSON string holding JSON text, while Json{{...}} makes it an
    // object; the intro accepts the switches in both shapes.
    Json config;
    bool answerBeforePrepared;
    bool skips;
  };
  // The presence of skipOpenCg decides, not its value: false and 0 skip too.
  const Case cases[] = {
      {"false still skips", R"({"skipOpenCg": false})", true, true},
      {"switches as an object", Json{{"skipOpenCg", 0}}, true, true},
      {"after the video started", R"({"skipOpenCg": true})", false, false},
      {"other switches only", R"({"minVersion": 1, "skipUpgrade": 100})", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    service.Answer(VersionService::AnswerWith(c.config));
    // Holding the answer until the first frame is shown makes it meet a playing video, which it
    // must not end.
    if (!c.answerBeforePrepared) service.Hold();
    BootIntro();
    if (!c.answerBeforePrepared) {
      PlayToStart();
      service.Release();
    }
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(m_Log->Count(kEnd), c.skips ? 1u : 0u);
    EXPECT_EQ((AOT::s_loadDllFlag & AOT::CgDone) != 0, c.skips);
    // The end is logged and flagged at once, but the screen leaves only with this frame.
    Frame();
    EXPECT_EQ(HasScreen("FlashCg"), !c.skips);
    if (c.skips) {
      EXPECT_FALSE(m_Log->Contains(kPrepared));
    }
  }
}

TEST_F(AAFlashCgTest, AFailedOrUnusableAnswerLetsTheVideoPlayOn) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    LogLevel level;  // of the line that says why
    const char* says;
  };
  // For the rows that expect only the response prefix, the line proves just that the answer
  // arrived; the checks after it show that it had no effect.
  const Case cases[] = {
      {"error status", "busy", 503, LogLevel::Error,
       "Request failed: HTTP/1.1 503 Service Unavailable"},
      {"not JSON", "<html>", 200, LogLevel::Info, "JSON parse error at byte"},
      {"result code not 200", VersionService::AnswerWith(R"({"skipOpenCg": 1})", 500), 200,
       LogLevel::Info, "tovrek AAFlashCg  Response: "},
      {"no switches", VersionService::AnswerWith(""), 200, LogLevel::Info,
       "tovrek AAFlashCg  Response: "},
      {"switches not JSON", VersionService::AnswerWith("{skipOpenCg"), 200, LogLevel::Error,
       "tovrek AAFlashCg JsonException: JSON parse error at byte"},
      {"switches not an object", VersionService::AnswerWith(R"(["skipOpenCg"])"), 200,
       LogLevel::Error, "tovrek AAFlashCg JsonException: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    service.Answer(c.body, c.status);
    BootIntro();
    ASSERT_TRUE(AwaitAnswer());
    bool said = false;
    for (const std::string& line : m_Log->Messages(c.level))
      said = said || line.find(c.says) != std::string::npos;
    EXPECT_TRUE(said) << c.says;
    EXPECT_FALSE(m_Log->Contains(kEnd));
    Step(kPrepare);
    ASSERT_NE(Player(), nullptr);
    EXPECT_TRUE(Player()->IsPlaying());
  }
}

TEST_F(AAFlashCgTest, AnAnswerLaterThanThreeSecondsIsATimeOut) {
  service.Hold();
  BootIntro();
  ASSERT_TRUE(Pump([this] { return !service.Targets().empty(); }));
  // The limit runs on game time, so no real waiting is needed: at 2.5 s the request is still open,
  // and the next 0.5 s reaches 3.0 s.
  Step(2.5);
  EXPECT_FALSE(m_Log->Contains("Request failed: "));
  Step(0.5);
  auto errors = m_Log->Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Request failed: Request timeout");
  ASSERT_NE(Player(), nullptr);
  // Three seconds are enough to prepare the clip but not to finish its 4 s.
  EXPECT_TRUE(Player()->IsPlaying());
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg);
}

TEST_F(AAFlashCgTest, ManagedCodeIsLoadedOnceByWhicheverOfContentAndVideoEndsSecond) {
  // Content complete during the video: the loading screen adds AssetReady to a lone WaitCg.
  BootIntro();
  PlayToStart();
  ASSERT_EQ(AOT::s_loadDllFlag, AOT::WaitCg);
  AOT::s_loadDllFlag |= AOT::AssetReady;
  ASSERT_NE(Skip(), nullptr);
  // A click ends even a playing video, unlike TryCloseSelf and the service's switch. AssetReady is
  // already set, so the intro itself asks for the load.
  EXPECT_TRUE(Skip()->Click());
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::AssetReady | AOT::CgDone);
  EXPECT_TRUE(Skip()->Click());
  Step(4.0);
  EXPECT_EQ(Loads(), 1) << "a late click and the clip's end find the intro over";

  // Content still running when the video ends: the intro loads nothing.
  FreshEngine();
  BootIntro();
  PlayToStart();
  // PlayToStart has shown the first frame, so this step lands exactly on the clip's end.
  Step(4.0);
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::CgDone);
  EXPECT_EQ(Loads(), 0);
}

TEST_F(AAFlashCgTest, DisablingStopsTheVideoAndEnablingPreparesItAgain) {
  BootIntro();
  PlayToStart();
  // 0.125 s clears the cover, so its return to opaque black on disabling can be seen.
  Step(2 * kTick);
  ASSERT_NE(Cover(), nullptr);
  ASSERT_EQ(Cover()->Alpha(), 0.0f);
  ASSERT_NE(Intro(), nullptr);
  Intro()->SetEnabled(false);
  ASSERT_NE(Player(), nullptr);
  EXPECT_FALSE(Player()->IsPlaying());
  ASSERT_NE(UiAudio(), nullptr);
  EXPECT_FALSE(UiAudio()->IsPlaying());
  EXPECT_EQ(Cover()->GetColor(), glm::vec4(0, 0, 0, 1));
  EXPECT_TRUE(m_Log->Contains("tovrek AAFlashCG  OnDisable"));

  Intro()->SetEnabled(true);
  EXPECT_TRUE(UiAudio()->IsPlaying());
  EXPECT_FALSE(Player()->IsPrepared());
  Step(kPrepare);
  // One line for each enabling: the player had to prepare afresh instead of resuming.
  EXPECT_EQ(m_Log->Count(kPrepared), 2u);
  EXPECT_TRUE(Player()->IsPlaying());
}

TEST_F(AAFlashCgTest, AnUnreadableAssetConfigurationSendsNoRequestAndTheVideoPlaysOn) {
  struct Case {
    const char* name;
    std::function<void(testing_support::PackageFixture&)> change;
    const char* says;
  };
  const Case cases[] = {
      {"not JSON",
       [](auto& p) {
         p.SetResource("assetconfig.json", R"({"CenterSecret": "canary-secret-xyz987", "Asset)");
       },
       "tovrek AAFlashCg JsonException: "},
      {"wrong type",
       [](auto& p) {
         p.SetResource("assetconfig.json",
                       R"({"CenterSecret": "canary-secret-xyz987", "PlatformId": 7})");
       },
       "field 'PlatformId'"},
      {"missing", [](auto& p) { p.Remove("resources/assetconfig.json"); },
       "the packaged resource \"assetconfig\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    // The package outlives FreshEngine, so the good entries are put back after the intro has read
    // the broken ones; otherwise the next case would boot from them.
    const auto saved = package.entries;
    Boot();  // the bootstrap has read the configuration; the intro reads it in the next frame
    c.change(package);
    package.Install();
    Frame();
    package.entries = saved;
    bool said = false;
    // Prefix and reason must stand in the same line, so an error logged by another component does
    // not count.
    for (const std::string& line : m_Log->Messages(LogLevel::Error))
      said = said ||
             (line.rfind("tovrek AAFlashCg ", 0) == 0 && line.find(c.says) != std::string::npos);
    EXPECT_TRUE(said) << c.says;
    EXPECT_FALSE(m_Log->Contains("tovrek AAFlashCg url "));
    Step(kPrepare);
    ASSERT_NE(Player(), nullptr);
    EXPECT_TRUE(Player()->IsPlaying());
    Frame(5);
    EXPECT_TRUE(service.Targets().empty());
    // Two of the broken texts still hold the marker word, so a message quoting the configuration
    // would be caught here.
    for (auto& e : m_Log->Entries())
      EXPECT_EQ(e.message.find("canary"), std::string::npos) << e.message;
  }
}

TEST_F(AAFlashCgTest, ANullTextKeyOfTheConfigurationCountsAsAbsentInTheRequest) {
  Boot();  // the bootstrap has read the configuration; the intro reads it in the next frame
  package.SetResource("assetconfig.json", R"({"AssetServerUrl": ")" + service.Url() +
                                              R"(", "PlatformId": null, "TDAppId": null,
      "VersionId": 100, "CenterSecret": "canary-secret-xyz987"})");
  package.Install();
  Frame();
  ASSERT_TRUE(Pump([this] { return !service.Targets().empty(); }));
  const std::string deviceId = AOT::GetDeviceId();
  // With PlatformId null its part drops out of the signed text, and app_id is sent with an empty
  // value instead of being left out.
  const std::string token = Md5::ComputeHex(std::string_view("canary-secret-xyz987" + deviceId));
  EXPECT_EQ(service.Targets(), (Names{"/version?app_id=&device=" + deviceId + "&token=" + token}));
  ASSERT_TRUE(AwaitAnswer());
  // Null is no error here, whereas the number 7 for the same key is reported as a wrong type in
  // the test above.
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}
