#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "boot/AOTCompanions.h"
#include "engine/assets/ApplicationPackage.h"
#include "engine/assets/AssetBundleSettings.h"
#include "engine/assets/Resources.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "tests/boot/BootFixture.h"
#include "tests/support/ZipDamage.h"

using namespace engine;
using GameAOT::AOT;
using Names = std::vector<std::string>;

namespace {

class AOTStartTest : public testing_support::BootTest {};

// Throws an IOException from the log call of a message at `level` that starts with `prefix`: a
// stand-in for a failure inside the step that logs it. Installed for its lifetime.
class ThrowingLogSink : public LogSink {
 public:
  ThrowingLogSink(LogLevel level, std::string prefix)
      : m_Level(level), m_Prefix(std::move(prefix)) {}
  void Write(LogLevel level, std::string_view message) override {
    if (level == m_Level && message.starts_with(m_Prefix))
      throw IOException("the stand-in failed after '" + m_Prefix + "'");
  }

 private:
  LogLevel m_Level;
  std::string m_Prefix;
};

struct ScopedSink {
  explicit ScopedSink(std::shared_ptr<LogSink> s) : sink(std::move(s)) { Log::AddSink(sink); }
  ~ScopedSink() { Log::RemoveSink(sink); }
  std::shared_ptr<LogSink> sink;
};

}  // namespace

TEST_F(AOTStartTest, FirstStartComputesFoldersWipesAndOpensTheLoadingScreen) {
  Write(U("aa/versionconfig.json"), "{}");
  Write(U("aa/bundles/kept.bundle"), "b");
  Write(U("aatemp/bundles/partial.bundle"), "t");
  Directory::CreateDirectory(DataPath() + "/vd");
  Boot();

  const std::string P = DataPath();
  ASSERT_NE(GameObject::Find("Bootstrap"), nullptr);
  EXPECT_EQ(AOT::s_Instance, GameObject::Find("Bootstrap")->GetComponent<AOT>());
  EXPECT_EQ(AssetBundleSettings::MemoryBudgetKB(), 16384);
  EXPECT_TRUE(AOT::openDebug);
  EXPECT_EQ(AOT::android_external, P + "/vd");
  EXPECT_EQ(AOT::s_UpdateDir, P + "/uasset/aa/bundles");
  EXPECT_EQ(AOT::s_PackageDir, Eng().App().dataPath + "!assets/aa/bundles");
  EXPECT_EQ(AOT::BundleLoadPaths(),
            (Names{P + "/vd/csharpdll.bundle", P + "/uasset/aa/bundles/../csharpdll.bundle",
                   Eng().App().streamingAssetsPath + "/csharpdll.bundle"}));

  // Packaged 100 > installed 0: the top-level files go, the bundles stay, the temporary folder
  // goes.
  EXPECT_TRUE(m_Log->Contains("AOT start !"));
  EXPECT_TRUE(
      m_Log->Contains("[AOT] delete file: " + P + "/uasset/aa/bundles/../versionconfig.json"));
  EXPECT_FALSE(File::Exists(U("aa/versionconfig.json")));
  EXPECT_TRUE(File::Exists(U("aa/bundles/kept.bundle")));
  EXPECT_FALSE(Directory::Exists(U("aatemp")));

  EXPECT_EQ(BridgeEvents(), (Names{"startGame", "showLoadingWindow"}));
  EXPECT_EQ(Screens(), (Names{"Loading"}));
  ASSERT_NE(GameObject::Find("UI/Loading"), nullptr);
  auto* canvas = GameObject::Find("UI/Loading")->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->SortingOrder(), 8);
  EXPECT_EQ(canvas->GetRenderMode(), RenderMode::ScreenSpaceCamera);
  ASSERT_NE(GameObject::Find("UI/UICamera"), nullptr);
  EXPECT_EQ(canvas->WorldCamera(), GameObject::Find("UI/UICamera")->GetComponent<Camera>());
  EXPECT_EQ(AOT::s_loadDllFlag, 0);

  // Both the bootstrap and "UI" survive the change to the game's first scene.
  Eng().Scenes().LoadScene(ParseJson(R"({"objects": []})"), "scene_bootstrap",
                           LoadSceneMode::Single);
  EXPECT_NE(GameObject::Find("Bootstrap"), nullptr);
  EXPECT_NE(GameObject::Find("UI/Loading"), nullptr);
}

TEST_F(AOTStartTest, WipeRunsOnlyWhenThePackagedVersionIsNewer) {
  struct Case {
    const char* name;
    int packaged;
    const char* installed;  // nullptr: no version file
    bool wiped;
  };
  const Case cases[] = {
      {"first start", 100, nullptr, true},    {"packaged 0, no file", 0, nullptr, false},
      {"equal", 100, "100", false},           {"one greater", 100, "99", true},
      {"installed newer", 100, "101", false}, {"not a number", 100, "1o0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    package.SetResource("assetconfig.json", R"({"VersionId": )" + std::to_string(c.packaged) + "}");
    Write(U("aa/top.txt"), "x");
    if (c.installed) Write(U("localVersionId.txt"), c.installed);
    Boot();
    EXPECT_EQ(!File::Exists(U("aa/top.txt")), c.wiped);
    EXPECT_EQ(!File::Exists(U("localVersionId.txt")), c.wiped || !c.installed);
  }
}

TEST_F(AOTStartTest, TheChainOfScreens) {
  struct Case {
    const char* name;
    const char* flashImage;  // nullptr: missing
    const char* openCG;
    bool usr, played;
    Names screens;
    Names events;
  };
  const Names loading{"startGame", "showLoadingWindow"};
  const Case cases[] = {
      {"no resources", nullptr, nullptr, false, false, {"Loading"}, loading},
      {"empty resources", "", "", false, false, {"Loading"}, loading},
      {"splash", "img_1\nimg_2", "", false, false, {"FlashImg"}, {"startGame"}},
      {"video", "", "cg", false, false, {"FlashCg"}, {"startGame"}},
      {"video, usr folder", "", "cg", true, false, {"Loading"}, loading},
      {"video already played", "", "cg", false, true, {"Loading"}, loading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    package.Remove("resources/flashImage.txt");
    package.Remove("resources/openCG.txt");
    if (c.flashImage) package.SetResource("flashImage.txt", c.flashImage);
    if (c.openCG) package.SetResource("openCG.txt", c.openCG);
    if (c.usr) Directory::CreateDirectory(DataPath() + "/usr");
    if (c.played) Write(U("playedCg.txt"), "1");
    Boot();
    EXPECT_EQ(Screens(), c.screens);
    EXPECT_EQ(BridgeEvents(), c.events);
    if (c.screens[0] != "Loading") {
      int order = c.screens[0] == "FlashImg" ? 9 : 10;
      ASSERT_NE(GameObject::Find("UI/" + c.screens[0]), nullptr);
      ASSERT_NE(GameObject::Find("UI/" + c.screens[0])->GetComponent<Canvas>(), nullptr);
      EXPECT_EQ(GameObject::Find("UI/" + c.screens[0])->GetComponent<Canvas>()->SortingOrder(),
                order);
    }
  }
}

TEST_F(AOTStartTest, VideoStartOpensTheLoadingScreenHiddenAndMarksItPlayed) {
  package.SetResource("openCG.txt", "cg");
  Boot();
  ASSERT_EQ(Screens(), (Names{"FlashCg"}));
  AOT::LoadUpdatePrefab(true);
  AOT::MakePlayedCgFile();
  EXPECT_EQ(AOT::s_loadDllFlag, AOT::WaitCg);
  EXPECT_EQ(Screens(), (Names{"FlashCg", "Loading"}));
  EXPECT_EQ(File::ReadAllText(U("playedCg.txt")), "1");
  EXPECT_FALSE(File::Exists(U("playedCg.txt.tmp")));
}

TEST_F(AOTStartTest, StartStopsWithOneClearErrorWhenItCannotGoOn) {
  struct Case {
    const char* name;
    std::function<void(testing_support::PackageFixture&)> change;
    const char* scene;
    const char* reason;
  };
  const char* noUi = R"({"objects": [{"name": "Bootstrap", "components": [{"type": "AOT"}]}]})";
  const char* noCamera = R"({"objects": [{"name": "Bootstrap", "components": [{"type": "AOT"}]},
                                         {"name": "UI"}]})";
  const Case cases[] = {
      {"no assetconfig", [](auto& p) { p.Remove("resources/assetconfig.json"); },
       testing_support::kFirstScene, "\"assetconfig\" is missing"},
      {"assetconfig not JSON",
       [](auto& p) {
         p.SetResource("assetconfig.json", R"({"CenterSecret": "canary-secret-xyz987")");
       },
       testing_support::kFirstScene, "\"assetconfig\" is not a valid configuration"},
      {"assetconfig wrong type",
       [](auto& p) { p.SetResource("assetconfig.json", R"({"VersionId": "100"})"); },
       testing_support::kFirstScene, "field 'VersionId'"},
      {"assetconfig text key a number",
       [](auto& p) { p.SetResource("assetconfig.json", R"({"TDAppId": 5})"); },
       testing_support::kFirstScene, "(field 'TDAppId': expected a string, got number)"},
      {"no UI", [](auto&) {}, noUi, "no object \"UI\""},
      {"no camera", [](auto&) {}, noCamera, "\"UI\" has no camera"},
      {"no template", [](auto& p) { p.Remove("resources/HotUpdate/Loading.prefab.json"); },
       testing_support::kFirstScene, "template \"HotUpdate/Loading\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Engine.reset();
    m_Log->Clear();
    EngineOptions options;
    options.clockMode = ClockMode::Manual;
    options.app.persistentDataPath = DataPath();
    m_Engine = std::make_unique<Engine>(options);
    AOT::ResetStatics();
    testing_support::PackageFixture fresh;
    for (const char* name : {"Loading"})
      fresh.SetResource(
          std::string("HotUpdate/") + name + ".prefab.json",
          R"({"objects": [{"name": "Loading", "components": [{"type": "Canvas"}]}]})");
    c.change(fresh);
    fresh.Install();
    tools::SimulatedDevice::Install(device);
    Eng().Scenes().LoadScene(ParseJson(c.scene), "Launch", LoadSceneMode::Single);
    Frame();
    auto errors = m_Log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_TRUE(Eng().QuitRequested());
    EXPECT_EQ(Eng().ExitCode(), GameAOT::kStartFailureExitCode);
    for (auto& e : m_Log->Entries()) EXPECT_EQ(e.message.find("canary"), std::string::npos);
  }
}

TEST_F(AOTStartTest, LeftoverTemporaryRecordsAreRemovedAtStart) {
  Write(U("localVersionId.txt.tmp"), "10");
  Write(U("playedCg.txt.tmp"), "");
  Write(U("localVersionId.txt"), "100");
  Boot();
  EXPECT_FALSE(File::Exists(U("localVersionId.txt.tmp")));
  EXPECT_FALSE(File::Exists(U("playedCg.txt.tmp")));
  EXPECT_EQ(File::ReadAllText(U("localVersionId.txt")), "100");
  EXPECT_EQ(GameAOT::MD5Helper::ComputeFileHash(U("localVersionId.txt")), "");
  EXPECT_EQ(GameAOT::MD5Helper::ComputeHash(U("localVersionId.txt")), "");
}

TEST_F(AOTStartTest, DeleteAssetFolderBeforeTheFoldersAreKnownDeletesNothing) {
  // Without a start the content folder is unknown; relative to the working directory, the wipe
  // would reach its parent, a temporary folder two levels up and a version file there.
  Write(U("aa/versionconfig.json"), "{}");
  Write(U("localVersionId.txt"), "100");
  const std::string cwd = DataPath() + "/a/b";
  Write(DataPath() + "/a/top.txt", "x");
  Write(DataPath() + "/aatemp/bundles/partial.bundle", "t");
  Write(DataPath() + "/localVersionId.txt", "100");
  Directory::CreateDirectory(cwd);
  {
    struct WorkingDirectory {
      std::filesystem::path previous = std::filesystem::current_path();
      ~WorkingDirectory() { std::filesystem::current_path(previous); }
    } restore;
    std::filesystem::current_path(cwd);
    AOT::ResetStatics();
    AOT::DeleteAssetFolder();
  }

  for (const std::string& kept :
       {U("aa/versionconfig.json"), U("localVersionId.txt"), DataPath() + "/a/top.txt",
        DataPath() + "/aatemp/bundles/partial.bundle", DataPath() + "/localVersionId.txt"})
    EXPECT_TRUE(File::Exists(kept)) << kept;
  auto errors = m_Log->Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("DeleteAssetFolder"), std::string::npos) << errors[0];
  EXPECT_FALSE(m_Log->Contains("delete file"));
}

TEST_F(AOTStartTest, ANullTextKeyOfTheConfigurationCountsAsAbsent) {
  struct Case {
    const char* name;
    const char* config;
    bool analytics;
  };
  const Case cases[] = {
      {"every text key null",
       R"({"VersionId": 100, "PlatformId": null, "TDAppId": null, "TDServerUrl": null})", false},
      {"only the server null", R"({"VersionId": 100, "TDAppId": "td", "TDServerUrl": null})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    engine::AnalyticsClient::Instance().Reset();
    package.SetResource("assetconfig.json", c.config);
    Boot();
    EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
    EXPECT_FALSE(Eng().QuitRequested());
    EXPECT_EQ(Screens(), (Names{"Loading"}));
    EXPECT_EQ(AOT::IsEnableTDSDK(), c.analytics);
    const auto& calls = engine::AnalyticsClient::Instance().Calls();
    if (c.analytics) {
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(DumpJson(calls.front()), R"({"call":"init","app_id":"td","server":""})");
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(AOTStartTest, AnExceptionInTheWipeIsLoggedAtInfoAndTheStartGoesOn) {
  Write(U("aa/a.txt"), "x");
  Write(U("aa/b.txt"), "x");
  Write(U("aatemp/bundles/partial.bundle"), "t");
  Write(U("localVersionId.txt"), "99");
  ScopedSink failing(std::make_shared<ThrowingLogSink>(LogLevel::Info, "[AOT] delete file: "));
  Boot();

  const std::string text = "IOException: the stand-in failed after '[AOT] delete file: '";
  auto infos = m_Log->Messages(LogLevel::Info);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), text), 1);
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
  // The wipe stopped at its first file: the folders stay as they are.
  EXPECT_TRUE(File::Exists(U("aa/a.txt")));
  EXPECT_TRUE(File::Exists(U("aa/b.txt")));
  EXPECT_TRUE(Directory::Exists(U("aatemp")));
  EXPECT_EQ(File::ReadAllText(U("localVersionId.txt")), "99");
  EXPECT_EQ(BridgeEvents(), (Names{"startGame", "showLoadingWindow"}));
  EXPECT_EQ(Screens(), (Names{"Loading"}));
  EXPECT_FALSE(Eng().QuitRequested());
}

TEST_F(AOTStartTest, AnExceptionThatEscapesAStepEndsTheStartWithOneLineAndItsCode) {
  struct Case {
    const char* name;
    std::function<void(testing_support::PackageFixture&)> change;
    const char* damaged;    // the package entry whose bytes are damaged, or nullptr
    bool failingAnalytics;  // the analytics start throws
    bool splashEnds;        // the test ends the splash as the splash screen would
    std::string text;       // the exception's full text; "<apk>" stands for the package path
  };
  const std::string damaged = "IOException: '<apk>': entry 'resources/";
  const Case cases[] = {
      {"analytics start",
       [](auto& p) { p.SetResource("assetconfig.json", R"({"VersionId": 1, "TDAppId": "td"})"); },
       nullptr, true, false, "IOException: the stand-in failed after 'NullReferenceException'"},
      {"configuration unreadable", [](auto&) {}, "resources/assetconfig.json", false, false,
       damaged + "assetconfig.json' is damaged"},
      {"splash list unreadable", [](auto& p) { p.SetResource("flashImage.txt", "img_1"); },
       "resources/flashImage.txt", false, false, damaged + "flashImage.txt' is damaged"},
      {"splash template unreadable", [](auto& p) { p.SetResource("flashImage.txt", "img_1"); },
       "resources/HotUpdate/FlashImg.prefab.json", false, false,
       damaged + "HotUpdate/FlashImg.prefab.json' is damaged"},
      {"intro switch unreadable", [](auto& p) { p.SetResource("openCG.txt", "cg"); },
       "resources/openCG.txt", false, false, damaged + "openCG.txt' is damaged"},
      {"intro switch unreadable at the splash's end",
       [](auto& p) {
         p.SetResource("flashImage.txt", "img_1");
         p.SetResource("openCG.txt", "cg");
       },
       "resources/openCG.txt", false, true, damaged + "openCG.txt' is damaged"},
      {"loading template unreadable", [](auto&) {}, "resources/HotUpdate/Loading.prefab.json",
       false, false, damaged + "HotUpdate/Loading.prefab.json' is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    m_Log->Clear();
    testing_support::PackageFixture fresh;
    fresh.entries = package.entries;
    c.change(fresh);
    std::shared_ptr<ApplicationPackage> installed = fresh.Install();
    if (c.damaged) {
      testing_support::DamageZipEntry(installed->Path(), c.damaged);
      Resources::SetPackage(ApplicationPackage::Open(installed->Path()));
    }
    device.activityMissing = c.failingAnalytics;
    tools::SimulatedDevice::Install(device);
    std::optional<ScopedSink> failing;
    if (c.failingAnalytics)
      failing.emplace(
          std::make_shared<ThrowingLogSink>(LogLevel::Warning, "NullReferenceException"));
    Eng().Scenes().LoadScene(ParseJson(testing_support::kFirstScene), "Launch",
                             LoadSceneMode::Single);
    Frame();
    if (c.splashEnds) {
      ASSERT_EQ(Screens(), (Names{"FlashImg"}));
      EXPECT_FALSE(Eng().QuitRequested());
      AOT::LoadCgPrefab();
    }

    std::string text = c.text;
    if (size_t at = text.find("<apk>"); at != std::string::npos)
      text.replace(at, 5, installed->Path());
    EXPECT_EQ(m_Log->Messages(LogLevel::Error), Names{"[AOT] the start cannot go on: " + text});
    EXPECT_TRUE(Eng().QuitRequested());
    EXPECT_EQ(Eng().ExitCode(), GameAOT::kStartFailureExitCode);
  }
}
