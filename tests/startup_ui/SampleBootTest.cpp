// The sample package booted as `gameclient boot` boots it (in-process, on the stepped clock):
// splash images, the intro video with the loading screen behind it, then the loading screen; a
// second boot of the same device shows no video.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "tests/startup_ui/StartupFixture.h"
#include "tests/support/NetTestSupport.h"
#include "tools/BootSession.h"
#include "tools/PackageBuilder.h"

using namespace engine;
using Names = std::vector<std::string>;

namespace {

// The screens under "UI"; the splash with its slots that are at least half visible.
std::string ScreenState() {
  std::string state;
  GameObject* ui = GameObject::Find("UI");
  if (!ui) {
    ADD_FAILURE() << "no object \"UI\"";
    return state;
  }
  for (Transform* child : ui->GetTransform().Children()) {
    const std::string& name = child->GetGameObject().Name();
    if (name == "UICamera") continue;
    state += (state.empty() ? "" : " ") + name;
    for (int n = 1; name == "FlashImg" && n <= 5; ++n) {
      Transform* slot = child->Find("img_" + std::to_string(n));
      Image* img = slot ? slot->GetGameObject().GetComponent<Image>() : nullptr;
      if (img && img->GetGameObject().ActiveSelf() && img->Alpha() >= 0.5f)
        state += " " + std::to_string(n);
    }
  }
  return state;
}

struct BootRun {
  tools::BootResult result;
  Names states;                     // each change of ScreenState
  std::vector<double> changeTimes;  // game time of each change
};

BootRun Boot(const std::string& package, const std::string& data) {
  BootRun run;
  tools::BootOptions options;
  options.packagePath = package;
  options.dataPath = data;
  options.manualClock = true;
  options.maxSeconds = 9;
  options.errorsToStandardError = false;
  options.afterFrame = [&run] {
    std::string state = ScreenState();
    if (!run.states.empty() && run.states.back() == state) return;
    run.states.push_back(state);
    run.changeTimes.push_back(Engine::Current().GetClock().Time());
  };
  run.result = tools::BootSession::Run(options);
  return run;
}

}  // namespace

TEST(SampleBootTest, SplashThenIntroWithTheLoadingScreenBehindItAndTheIntroOnlyOnce) {
  testing_support::TempDir dir;
  tools::PackageBuildOptions build;
  build.sourceDir = startup_test::SampleSource();
  build.outFile = dir / "sample.apk";
  // Nothing answers the intro's request: the video plays on. With updates off the loading screen
  // does not ask the version service either.
  build.sets = {
      {"AssetServerUrl", "http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/version"},
      {"OpenHotUpdate", "false"}};
  tools::BuildPackage(build);

  const Names splash{"FlashImg", "FlashImg 1", "FlashImg", "FlashImg 2",
                     "FlashImg", "FlashImg 3", "FlashImg"};
  BootRun first = Boot(build.outFile, dir / "device");
  EXPECT_EQ(first.result.exitCode, tools::kBootLoaded) << "the road runs on to the game scene";
  Names expected = splash;
  expected.insert(expected.end(), {"FlashCg Loading", "Loading"});
  ASSERT_EQ(first.states, expected);
  // The splash hands over after its three seconds; the clip (4 s after 0.25 s of preparation)
  // then plays to its end.
  EXPECT_NEAR(first.changeTimes[7], 3.0, 0.05);
  EXPECT_NEAR(first.changeTimes[8], 7.27, 0.05);
  EXPECT_EQ(File::ReadAllText(dir / "device/uasset/playedCg.txt"), "1");

  BootRun second = Boot(build.outFile, dir / "device");
  expected = splash;
  expected.push_back("Loading");
  EXPECT_EQ(second.states, expected);
}
