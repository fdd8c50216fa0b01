// The loading screen on the bootstrap's first scene: the sample package's loading and dialog
// templates and texts, a package whose update switch is off (the manager completes inside the
// screen's start), and the manager's events raised by the test.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "content/AAMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup_ui/AALoading.h"
#include "startup_ui/AAShaderWarmup.h"
#include "tests/startup_ui/StartupFixture.h"

using namespace engine;
using GameAOT::AOT;

namespace {

class AALoadingTest : public startup_test::StartupTest {
 protected:
  AALoadingTest() {
    for (const char* name : {"HotUpdate/Loading.prefab.json", "HotUpdate/Hot_Confirm.prefab.json",
                             "lang_en.json", "lang_zh_tw.json"})
      package.SetResource(name,
                          File::ReadAllText(startup_test::SampleSource() + "/resources/" + name));
    SetConfig(R"("OpenHotUpdate": false, "Language": "en")");
  }
  void SetConfig(const std::string& fields) {
    package.SetResource("assetconfig.json",
                        R"({"AssetServerUrl": "http://127.0.0.1:1/version", "PlatformId": "7",
                            "VersionId": 100, )" +
                            fields + "}");
  }

  // The bootstrap starts and opens the loading screen, which starts on the next frame. Unless
  // asked, the managed code is held back as while the intro video plays (the test package has
  // none to load). It asserts what the helpers below read: the screen with its texts, the status
  // line, the bar and its label. Call it through ASSERT_NO_FATAL_FAILURE.
  void BootScreen(bool loadManagedCode = false) {
    if (!loadManagedCode) AOT::s_loadDllFlag = AOT::WaitCg;
    Boot();
    Frame();
    ASSERT_NE(Loading(), nullptr);
    ASSERT_NE(Loading()->Texts(), nullptr);
    ASSERT_NE(Under<Text>("Loading/txt_desc"), nullptr);
    ASSERT_NE(Under<Slider>("Loading/node_slider"), nullptr);
    ASSERT_NE(Under<Text>("Loading/txt_percent"), nullptr);
  }
  // The screen the bootstrap opened; null when it did not open.
  AALoading* Loading() { return Under<AALoading>("Loading"); }
  std::string Status() { return Under<Text>("Loading/txt_desc")->GetText(); }
  float Bar() { return Under<Slider>("Loading/node_slider")->Value(); }
  bool BarShown() { return Under<Slider>("Loading/node_slider")->GetGameObject().ActiveSelf(); }
  std::string Label() { return Under<Text>("Loading/txt_percent")->GetText(); }
  const LoadingTxtCfg& T() { return *Loading()->Texts(); }

  // The open dialog, or null.
  GameObject* Dialog() {
    GameObject* d = Loading()->ConfigDialog();
    return d && d->ActiveInHierarchy() ? d : nullptr;
  }
  // A component of the open dialog's node at `path`; a failure of the test, and null, when the
  // dialog is closed or lacks the node.
  template <class C>
  C* InDialog(const std::string& path) {
    GameObject* d = Dialog();
    Transform* node = d ? d->GetTransform().Find(path) : nullptr;
    C* component = node ? node->GetGameObject().GetComponent<C>() : nullptr;
    if (!component) ADD_FAILURE() << "the open dialog has no " << path;
    return component;
  }
  std::string DialogText(const std::string& path) {
    Text* text = InDialog<Text>(path);
    return text ? text->GetText() : std::string();
  }
  bool Click(const std::string& which) {
    Button* button =
        InDialog<Button>(which == "close" ? "btn_close" : "node_btn_layout/btn_" + which);
    return button && button->Click();
  }
  AAMgr& Mgr() { return AAMgr::Instance(); }
  long Bridged(const std::string& name) {
    std::vector<std::string> events = BridgeEvents();
    return std::count(events.begin(), events.end(), name);
  }
};

}  // namespace

TEST(AALoadingFormat, SizeTextsAndPercentValues) {
  const std::pair<std::int64_t, const char*> sizes[] = {
      {0, "0B"},          {512, "512B"},       {1023, "1023B"},       {1024, "1KB"},
      {1152, "1.12KB"},   {1536, "1.5KB"},     {1048575, "1024KB"},   {1048576, "1MB"},
      {5767168, "5.5MB"}, {1073741824, "1GB"}, {1610612736, "1.5GB"}, {-5, "-5B"},
      {1126, "1.1KB"},  // 1.099609375 rounds to 1.1
  };
  for (auto [length, text] : sizes)
    EXPECT_EQ(AALoading::CalculateFileSizeStr(length), text) << length;

  EXPECT_EQ(AALoading::PercentValue(1, 3), 33);
  EXPECT_EQ(AALoading::PercentValue(2, 3), 66);
  EXPECT_EQ(AALoading::PercentValue(3, 3), 100);
  EXPECT_EQ(AALoading::PercentValue(0, 0), INT_MIN);
  EXPECT_EQ(AALoading::PercentValue(5, 0), INT_MIN);
}

TEST_F(AALoadingTest, WithUpdatesOffTheFirstPassRunsInsideStart) {
  ASSERT_NO_FATAL_FAILURE(BootScreen(true));
  ASSERT_TRUE(HasScreen("Loading"));
  EXPECT_EQ(Status(), T().TxtInitTip);
  EXPECT_EQ(Bar(), 0.0f);
  // The bar was shown by the completion and stays so.
  EXPECT_TRUE(BarShown());
  Text* info = Under<Text>("Loading/txt_info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetText(), "Android:P7_V100_G1.0.0_H11111_I100");
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::kNeverSleep);
  // No age-tip sprite in the package: the node stays inactive.
  Image* ageTip = Under<Image>("Loading/img_age_tip");
  ASSERT_NE(ageTip, nullptr);
  EXPECT_FALSE(ageTip->GetGameObject().ActiveSelf());
  // Content complete with no video: the managed code loads at once.
  EXPECT_EQ(Bridged("start_update_main_asset"), 1);
  EXPECT_EQ(AOT::s_loadDllFlag, 0);
}

TEST_F(AALoadingTest, ManagerEventsBecomeStatusBarAndLabel) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Mgr().OnAssetInitStart.Invoke();
  EXPECT_EQ(Status(), T().TxtInitResources);
  Mgr().OnAssetIniting.Invoke(1, 3, "aa/settings.json");
  EXPECT_EQ(Status(), "Preparing resources (1/3)");
  EXPECT_EQ(Bar(), 33.0f);
  Mgr().OnAssetInitComplete.Invoke();
  EXPECT_EQ(Bar(), 100.0f);
  Mgr().OnVersionCheckStart.Invoke();
  EXPECT_EQ(Status(), T().TxtVersionCheckStart);
  Mgr().OnAssetUpdateStart.Invoke();
  EXPECT_EQ(Status(), T().TxtUpdateStart);

  // Progress: the tracked event once, when the reported amount first reaches the total.
  auto fifties = [&] { return Bridged("start_update_assets_50"); };
  Mgr().OnAssetUpdating.Invoke(1152, 5767168, 1536, "x");
  EXPECT_EQ(Status(), "Downloading 1.12KB/5.5MB");
  EXPECT_EQ(Label(), "1.5KB/s");
  EXPECT_EQ(Bar(), 0.0f);
  Mgr().OnAssetUpdating.Invoke(5767167, 5767168, 10, "x");
  EXPECT_EQ(fifties(), 0);
  Mgr().OnAssetUpdating.Invoke(5767168 + 900, 5767168, 10, "x");  // retried bytes pass the total
  EXPECT_EQ(fifties(), 1);
  EXPECT_EQ(Status(), "Downloading 5.5MB/5.5MB");
  EXPECT_EQ(Bar(), 100.0f);
  Mgr().OnAssetUpdating.Invoke(5767168, 5767168, 10, "x");
  EXPECT_EQ(fifties(), 1);
  Mgr().OnAssetUpdating.Invoke(0, 0, 0, "x");  // a total of 0 sends nothing and sets the minimum
  EXPECT_EQ(fifties(), 1);

  AOT::s_Instance->OnDllLoad.Invoke(1, 3);
  EXPECT_EQ(Status(), "Loading the game logic 1/3");
  EXPECT_TRUE(m_Log->Contains("[AALoading] dll load 1/3"));
  AAShaderWarmup::Instance().OnShaderWarmup.Invoke(2, 3);
  EXPECT_EQ(Status(), "Warming up shaders 2/3");
  EXPECT_EQ(Bar(), 66.0f);
}

TEST_F(AALoadingTest, InReviewModeTheBarNeverAppears) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Mgr().appleReview = true;
  Under<Slider>("Loading/node_slider")->GetGameObject().SetActive(false);
  Under<Text>("Loading/txt_percent")->GetGameObject().SetActive(false);
  Mgr().OnAssetUpdateStart.Invoke();
  Mgr().OnAssetUpdating.Invoke(10, 20, 10, "x");
  EXPECT_FALSE(BarShown());
  EXPECT_FALSE(Under<Text>("Loading/txt_percent")->GetGameObject().ActiveSelf());
  EXPECT_EQ(Status(), "Downloading 10B/20B");
}

TEST_F(AALoadingTest, TheDialogCases) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  int retries = 0, cancels = 0;
  // Version-check error with both actions: cancel, retry and close run them after hiding.
  Mgr().OnVersionCheckError.Invoke(
      "e", [&] { ++cancels; }, [&] { ++retries; });
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(DialogText("title"), T().TxtCheckResTitle);
  EXPECT_EQ(DialogText("desc"), T().TxtUpdateError);
  EXPECT_EQ(DialogText("node_btn_layout/btn_cancel/text"), T().TxtCancel);
  EXPECT_EQ(DialogText("node_btn_layout/btn_confirm/text"), T().TxtRetry);
  ASSERT_NE(Dialog()->GetTransform().Parent(), nullptr);
  EXPECT_EQ(Dialog()->GetTransform().Parent()->GetGameObject().Name(), "UI");
  GameObject* first = Dialog();
  EXPECT_TRUE(Click("confirm"));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(retries, 1);
  Mgr().OnVersionCheckError.Invoke(
      "e", [&] { ++cancels; }, [&] { ++retries; });
  EXPECT_EQ(Dialog(), first);  // reused
  EXPECT_TRUE(Click("close"));
  EXPECT_EQ(cancels, 1);
  // Each case rewires the buttons: the earlier actions are gone.
  Mgr().OnShowConfirm.Invoke(2);
  EXPECT_EQ(DialogText("desc"), T().TxtRebootUpdate);
  EXPECT_EQ(DialogText("node_btn_layout/btn_cancel/text"), T().TxtExitGame);
  EXPECT_FALSE(Eng().QuitRequested());
  EXPECT_TRUE(Click("cancel"));
  EXPECT_TRUE(Eng().QuitRequested());
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(retries, 1);
}

TEST_F(AALoadingTest, MinimumVersionDialogQuitsOrReleasesTheWait) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Mgr().OnShowConfirm.Invoke(3);
  EXPECT_EQ(Loading()->ConfigDialog(), nullptr);

  // Cancel without "forceDownload": the check's wait is released (none exists yet: no effect).
  Mgr().extraInfo = Json{{"downloadUrl", "https://store.example/game"}};
  Mgr().OnShowConfirm.Invoke(1);
  EXPECT_EQ(DialogText("title"), T().TxtTipTitle);
  EXPECT_EQ(DialogText("desc"), T().TxtMinVersionLimit);
  EXPECT_EQ(DialogText("node_btn_layout/btn_confirm/text"), T().TxtComfirm);
  Click("cancel");
  EXPECT_FALSE(Eng().QuitRequested());

  // Confirm opens the download address, then quits.
  Mgr().OnShowConfirm.Invoke(1);
  Click("confirm");
  EXPECT_EQ(Eng().Urls().urls, std::vector<std::string>{"https://store.example/game"});
  EXPECT_TRUE(Eng().QuitRequested());
}

TEST_F(AALoadingTest, ForceDownloadMakesCancelQuit) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Mgr().extraInfo = Json{{"forceDownload", nullptr}};
  Mgr().OnShowConfirm.Invoke(1);
  Click("close");
  EXPECT_TRUE(Eng().QuitRequested());
  EXPECT_TRUE(Eng().Urls().urls.empty());
}

TEST_F(AALoadingTest, WithoutNetworkTheCheckWaitsForRetry) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  int starts = 0;
  Mgr().OnAssetUpdateStart += [&] { ++starts; };
  Mgr().OnVersionCheckComplete.Invoke(3, 300);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(DialogText("desc"), T().TxtNoneNetworkDesc);
  EXPECT_EQ(DialogText("node_btn_layout/btn_cancel/text"), T().TxtExitGame);
  Click("confirm");  // still no network: the dialog comes back
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(starts, 0);
  Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  Click("confirm");
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(starts, 1);  // the download run started
}

TEST_F(AALoadingTest, ADownloadErrorRetriesAfterTwoHundredMilliseconds) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  int starts = 0;
  Mgr().OnAssetUpdateStart += [&] { ++starts; };
  Mgr().OnAssetUpdateError.Invoke("[] failed");
  EXPECT_EQ(DialogText("desc"), T().TxtUpdateError);
  Click("confirm");
  Step(0.19);
  EXPECT_EQ(starts, 0);
  Step(0.02);
  Frame();
  EXPECT_EQ(starts, 1);
}

TEST_F(AALoadingTest, ContentCompletingWhileTheVideoPlaysWaitsForItsEnd) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());  // the video opened the screen hidden
  CanvasGroup* group = Under<CanvasGroup>("Loading");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg | AOT::AssetReady);
  EXPECT_EQ(Bridged("start_update_main_asset"), 0);
  Frame();
  EXPECT_EQ(group->Alpha(), 0.0f);
  AOT::s_loadDllFlag |= AOT::CgDone;
  Frame();
  EXPECT_EQ(group->Alpha(), 1.0f);
  EXPECT_EQ(m_Log->Count("tovrek cg finish or skip, show loading"), 1u);

  // Content completing after the video ended loads at once.
  AOT::s_loadDllFlag = AOT::WaitCg | AOT::CgDone;
  Mgr().OnAssetComplete.Invoke();
  EXPECT_EQ(Bridged("start_update_main_asset"), 1);
}

TEST_F(AALoadingTest, TheMaskFadesAndTheSceneLoadsOnceAfterHalfASecond) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Image* mask = Under<Image>("Loading/mask");
  ASSERT_NE(mask, nullptr);
  AAShaderWarmup::Instance().OnShaderWarmupComplete.Invoke();
  EXPECT_EQ(Status(), T().TxtInitComplete);
  EXPECT_EQ(Bar(), 100.0f);
  Step(0.25);
  EXPECT_NEAR(mask->Alpha(), 0.5f, 1e-4);
  Step(0.25);  // exactly 0.5 s: not yet
  EXPECT_FALSE(Loading()->DissolveEnded());
  EXPECT_EQ(m_Log->Count("tovrek OnAssetComplete start load bootstrap"), 0u);
  Step(0.01);
  EXPECT_TRUE(Loading()->DissolveEnded());
  EXPECT_EQ(mask->Alpha(), 1.0f);
  EXPECT_EQ(mask->GetColor().r, 0.0f);
  Step(1.0);
  EXPECT_EQ(m_Log->Count("tovrek OnAssetComplete start load bootstrap"), 1u);
}

TEST_F(AALoadingTest, DestructionRemovesTheListenersAndTheDialog) {
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  Mgr().OnShowConfirm.Invoke(2);
  GameObject* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  Ref<GameObject> dialogRef(dialog);
  Object::Destroy(&Loading()->GetGameObject());
  Frame();
  EXPECT_FALSE(dialogRef);
  // Events after the screen is gone reach nobody.
  Mgr().OnAssetInitStart.Invoke();
  Mgr().OnShowConfirm.Invoke(1);
  AAShaderWarmup::Instance().OnShaderWarmupComplete.Invoke();
  AOT::s_Instance->OnDllLoad.Invoke(1, 2);
  Frame();
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::kSystemSetting);
}

TEST_F(AALoadingTest, AMissingLanguageFallsBackToTheDefaultTexts) {
  SetConfig(R"("OpenHotUpdate": false, "Language": "fr")");
  ASSERT_NO_FATAL_FAILURE(BootScreen());
  EXPECT_EQ(Status(), "首次啟動需要較長時間，請耐心等候");
}

TEST_F(AALoadingTest, ABrokenPatternShowsAsItStandsAndAMissingTextAsEmpty) {
  Json texts =
      ParseJson(File::ReadAllText(startup_test::SampleSource() + "/resources/lang_en.json"));
  texts["TxtLoadScript"] = "{x} left {";  // shown when the content completes inside the start
  texts["TxtAssetIniting"] = "({2}/{0})";
  texts["TxtSpeed"] = "}";
  texts.erase("TxtShaderWarmup");
  texts.erase("TxtUpdateSpeed");
  package.SetResource("lang_en.json", texts.dump());
  ASSERT_NO_FATAL_FAILURE(BootScreen(true));
  // The start went on: the managed code was asked for.
  EXPECT_EQ(Bridged("start_update_main_asset"), 1);
  EXPECT_EQ(AOT::s_loadDllFlag, 0);
  EXPECT_TRUE(m_Log->Contains("[AALoading] the text \"{x} left {\" is not a valid pattern"));

  struct Case {
    const char* what;
    std::function<void()> raise;
    std::function<std::string()> shown;
    const char* expected;
  };
  const Case cases[] = {
      {"invalid pattern", [&] { AOT::s_Instance->OnDllLoad.Invoke(1, 3); },
       [&] { return Status(); }, "{x} left {"},
      {"argument out of range", [&] { Mgr().OnAssetIniting.Invoke(1, 3, "x"); },
       [&] { return Status(); }, "({2}/{0})"},
      {"lone closing brace", [&] { Mgr().OnAssetUpdating.Invoke(1, 2, 3, "x"); },
       [&] { return Label(); }, "}"},
      {"missing with arguments", [&] { Mgr().OnAssetUpdating.Invoke(1, 2, 3, "x"); },
       [&] { return Status(); }, ""},
      {"missing, warm-up", [&] { AAShaderWarmup::Instance().OnShaderWarmup.Invoke(2, 3); },
       [&] { return Status(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Under<Text>("Loading/txt_desc")->SetText("before");
    c.raise();
    EXPECT_EQ(c.shown(), c.expected);
  }
}
