/*
 * Checks how PNG bytes become a sprite and how an image takes its size from one. The fixture's
 * package supplies named resources, which can be loaded once it is installed. A load reads the
 * pixel size from the bytes, and the image copies that size into its RectTransform on request.
 * Malformed bytes are refused with an exception, while a missing resource gives null.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/PngBytes.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class SpriteTest : public testing_support::EngineTest {
 protected:
  testing_support::PackageFixture m_Package;
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST_F(SpriteTest, ImageTakesTheNativeSizeOfAPackagedPng) {
  m_Package.SetResource("ageTip.png", ui_test::PngBytes(37, 21));
  m_Package.SetResource("splash/logo.png", ui_test::PngBytes(640, 360));
  m_Package.Install();

  GameObject* go = GameObject::Create("img_1");
  auto* image = go->AddComponent<Image>();
  auto& rt = RectTransform::Of(*go);
  // The anchors start apart on purpose. With stretched anchors the size delta is added to a share
  // of the parent, so native sizing has to bring the maximum anchor onto the minimum before 37 x
  // 21 can be the real size.
  rt.SetAnchorMin({0.25f, 0.5f});
  rt.SetAnchorMax({1.0f, 1.0f});
  image->SetNativeSize();  // no sprite: nothing changes
  EXPECT_EQ(rt.SizeDelta(), glm::vec2(100.0f, 100.0f));

  std::shared_ptr<Sprite> sprite = Sprite::Load("ageTip");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->Name(), "ageTip");
  EXPECT_EQ(sprite->PixelWidth(), 37);
  EXPECT_EQ(sprite->PixelHeight(), 21);
  image->SetSprite(sprite);
  image->SetNativeSize();
  EXPECT_EQ(rt.SizeDelta(), glm::vec2(37.0f, 21.0f));
  EXPECT_EQ(rt.AnchorMax(), rt.AnchorMin());
  EXPECT_EQ(rt.Rect().Size(), glm::vec2(37.0f, 21.0f));

  auto logo = Sprite::Load("splash/logo");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->PixelWidth(), 640);
  EXPECT_EQ(logo->PngBytes().size(), ui_test::PngBytes(640, 360).size());
  EXPECT_EQ(Sprite::Load("missing"), nullptr);
}

TEST_F(SpriteTest, BytesThatAreNotAPngAreRejected) {
  std::string good = ui_test::PngBytes(4, 3);
  auto patched = [&](size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The offsets follow the PNG layout: 8 signature bytes, the chunk length, the chunk type at 12,
  // then the big-endian width at 16 to 19 and the height from 20. Cutting at 20 bytes therefore
  // loses the height, and 0x80 at offset 16 turns width 4 into 0x80000004, above the limit.
  const Case cases[] = {
      {"empty", ""},
      {"truncated header", good.substr(0, 20)},
      {"not a PNG signature", patched(1, 'Q')},
      {"first chunk not IHDR", patched(12, 'X')},
      {"zero width", patched(19, 0) /* width 4 -> 0 */},
      {"width beyond 2^31-1", patched(16, '\x80')},
      {"a text file", "{\"text\": \"hello world, not an image\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Sprite::FromPng("bad", ToBytes(c.bytes));
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find("sprite 'bad' is not a PNG image"), std::string::npos);
    }
  }
  // The unpatched bytes load, so the patched cases fail because of their one changed byte.
  EXPECT_EQ(Sprite::FromPng("ok", ToBytes(good))->PixelHeight(), 3);

  // A packaged resource with such bytes fails its load, naming it.
  m_Package.SetResource("broken.png", "GIF89a....................................");
  m_Package.Install();
  EXPECT_THROW(Sprite::Load("broken"), ArgumentException);
}
