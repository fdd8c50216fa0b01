#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/startup_ui/StartupFixture.h"
#include "tests/support/PngBytes.h"

using namespace engine;
using Names = std::vector<std::string>;

namespace {

constexpr double kStep = 0.25;

class AAFlashImgTest : public startup_test::StartupTest {
 protected:
  // Boots with `list` as "flashImage" and steps the clock from the splash's start until it has
  // handed over. One line per frame: seconds since the splash started, then the slots whose image
  // is visible (active and not fully transparent); the last line says when it handed over.
  std::string RunSplash(const std::string& list) {
    package.SetResource("flashImage.txt", list);
    Boot();   // the bootstrap starts and shows the splash
    Frame();  // the splash starts
    std::string trace;
    for (double e = 0.0; e <= 8.0; e += kStep) {
      if (e > 0.0) Step(kStep);
      if (!HasScreen("FlashImg")) return trace + "handover " + Seconds(e) + "\n";
      trace += Seconds(e) + ":";
      for (int n = 1; n <= 5; ++n) {
        Image* img = Under<Image>("FlashImg/img_" + std::to_string(n));
        if (img && img->GetGameObject().ActiveSelf() && img->Alpha() > 0.0f)
          trace += " " + std::to_string(n);
      }
      trace += "\n";
    }
    return trace + "no handover\n";
  }
  // What RunSplash gives when the images of `slots` (1-based) show in their lines' seconds: slot n
  // is visible strictly between n - 1 and n seconds.
  static std::string Expected(const std::vector<int>& slots) {
    double handOver = slots.empty() ? 0.0 : slots.back();
    std::string trace;
    for (double e = 0.0; e < handOver; e += kStep) {
      trace += Seconds(e) + ":";
      for (int n : slots)
        if (n - 1 < e && e < n) trace += " " + std::to_string(n);
      trace += "\n";
    }
    return trace + "handover " + Seconds(handOver) + "\n";
  }
  static std::string Seconds(double e) { return std::to_string(static_cast<int>(e * 100)); }

  void AddSprites() {
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
      package.SetResource(std::string(name) + ".png", ui_test::PngBytes(64, 32));
  }
};

}  // namespace

TEST_F(AAFlashImgTest, LinesShowASecondEachAndTheLastShownHandsOver) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"three names", "a\nb\nc", {1, 2, 3}},
      {"empty middle line", "a\n\nc", {1, 3}},
      {"final line end", "a\nb\nc\n", {1, 2, 3}},
      {"carriage returns", "a\r\nb\r\nc\r\n", {1, 2, 3}},
      {"seven names", "a\nb\nc\nd\ne\nf\ng", {1, 2, 3, 4, 5}},
      {"only line ends", "\n\r\n\n", {}},
      {"empty last lines", "a\n\n\n", {1}},
      {"name without a sprite", "a\nnosuch", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshEngine();
    AddSprites();
    EXPECT_EQ(RunSplash(c.list), Expected(c.slots));
    // No video in this package: the loading screen follows the splash.
    EXPECT_EQ(Screens(), (Names{"Loading"}));
    EXPECT_EQ(BridgeEvents(), (Names{"startGame", "showLoadingWindow"}));
  }
}

TEST_F(AAFlashImgTest, AnImageGetsItsSpriteAtItsNativeSizeAndFadesInAndOut) {
  AddSprites();
  package.SetResource("b.png", ui_test::PngBytes(48, 20));
  package.SetResource("flashImage.txt", "a\nb\nnosuch");
  Boot();
  Frame();
  EXPECT_EQ(Screen::SleepTimeout(), Screen::kNeverSleep);
  auto* img = Under<Image>("FlashImg/img_2");
  ASSERT_NE(img, nullptr);
  const glm::vec4 tint = img->GetColor();

  Step(1.0);  // line 2's second begins: sprite, native size, alpha 0, active
  ASSERT_NE(img->GetSprite(), nullptr);
  EXPECT_EQ(img->GetSprite()->Name(), "b");
  EXPECT_EQ(img->GetRectTransform().SizeDelta(), glm::vec2(48, 20));
  EXPECT_TRUE(img->GetGameObject().ActiveSelf());
  EXPECT_EQ(img->Alpha(), 0.0f);
  Step(0.375);
  EXPECT_GT(img->Alpha(), 0.0f);
  EXPECT_LT(img->Alpha(), 1.0f);
  Step(0.375);
  EXPECT_EQ(img->Alpha(), 1.0f);
  Step(0.25);
  EXPECT_EQ(img->Alpha(), 0.0f);
  EXPECT_EQ(glm::vec3(img->GetColor()), glm::vec3(tint)) << "only the alpha changes";

  Step(0.5);  // the last line: a slot without a sprite, shown all the same
  auto* third = Under<Image>("FlashImg/img_3");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetSprite(), nullptr);
  EXPECT_TRUE(third->GetGameObject().ActiveSelf());
  EXPECT_GT(third->Alpha(), 0.0f);
  Step(0.5);
  EXPECT_FALSE(HasScreen("FlashImg"));
  EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
}

TEST_F(AAFlashImgTest, TheSplashHandsOverToTheIntroVideo) {
  AddSprites();
  package.SetResource("flashImage.txt", "a");
  package.SetResource("openCG.txt", "1");
  Boot();
  Frame();
  Step(0.5);
  EXPECT_EQ(Screens(), (Names{"FlashImg"}));
  Step(0.5);  // the intro wakes and starts in the hand-over's frame
  EXPECT_EQ(Screens(), (Names{"FlashCg", "Loading"}));
  ASSERT_NE(GameObject::Find("UI/FlashCg"), nullptr);
  ASSERT_NE(GameObject::Find("UI/FlashCg")->GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(GameObject::Find("UI/FlashCg")->GetComponent<Canvas>()->SortingOrder(), 10);
}

TEST_F(AAFlashImgTest, ABrokenSpriteOrAMissingSlotDoesNotStopTheStart) {
  AddSprites();
  package.SetResource("b.png", "not a png");
  package.SetResource("flashImage.txt", "a\nb");
  EXPECT_EQ(RunSplash("a\nb"), Expected({1, 2}));
  EXPECT_TRUE(m_Log->Contains("[AAFlashImg] ")) << "the broken sprite is reported";

  FreshEngine();
  AddSprites();
  std::string tmpl = startup_test::SampleSource() + "/resources/HotUpdate/FlashImg.prefab.json";
  Json doc = ParseJson(File::ReadAllText(tmpl));
  doc["objects"][0]["children"].erase(1);  // no "img_2"
  package.SetResource("HotUpdate/FlashImg.prefab.json", DumpJson(doc));
  EXPECT_EQ(RunSplash("a\nb\nc"), Expected({1, 3}));
  EXPECT_TRUE(m_Log->Contains("[AAFlashImg] the splash has no image \"img_2\""));
}
