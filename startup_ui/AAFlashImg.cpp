#include "startup_ui/AAFlashImg.h"

#include <optional>

#include "boot/AOT.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/media/Tweens.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

// Lines separated by "\r\n" or "\n", empty entries kept (a final line end gives a last empty
// line).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (;;) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin));
      return lines;
    }
    size_t stop = end > begin && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(begin, stop - begin));
    begin = end + 1;
  }
}

// A sprite whose bytes are not a PNG shows as no sprite, like a missing one, so one broken file
// cannot stop the start.
std::shared_ptr<Sprite> LoadSplashSprite(const std::string& name) {
  try {
    return Sprite::Load(name);
  } catch (const ArgumentException& e) {
    Log::Error("[AAFlashImg] " + FullText(e));
    return nullptr;
  }
}

}  // namespace

void AAFlashImg::Start() {
  Screen::SetSleepTimeout(Screen::kNeverSleep);

  imgList.clear();
  for (int n = 1; n <= MAXIMGCNT; ++n) {
    std::string name = "img_" + std::to_string(n);
    Transform* child = GetTransform().Find(name);
    Image* img = child ? child->GetGameObject().GetComponent<Image>() : nullptr;
    if (!img) Log::Error("[AAFlashImg] the splash has no image \"" + name + "\"");
    imgList.emplace_back(img);
  }

  std::optional<std::string> text = Resources::LoadText(FlashImgTxtName);
  if (!text || text->empty()) {
    CallLoadFinish();
    return;
  }
  std::vector<std::string> lines = SplitLines(*text);
  // The slots to show, in order; a line without its slot is passed over like an empty one.
  std::vector<int> shown;
  for (int i = 0; i < MAXIMGCNT && i < static_cast<int>(lines.size()); ++i)
    if (!lines[static_cast<size_t>(i)].empty() && imgList[static_cast<size_t>(i)])
      shown.push_back(i);
  if (shown.empty()) {
    CallLoadFinish();
    return;
  }
  for (size_t k = 0; k < shown.size(); ++k) {
    auto slot = static_cast<size_t>(shown[k]);
    ShowImgAni(*imgList[slot], lines[slot], DELAYT * static_cast<float>(shown[k]),
               k + 1 == shown.size());
  }
}

void AAFlashImg::OnDisable() { Screen::SetSleepTimeout(Screen::kSystemSetting); }

void AAFlashImg::ShowImgAni(Image& img, const std::string& imgName, float delay, bool isLast) {
  Ref<Image> image(&img);
  auto appear = [image, imgName] {
    Image* target = image.Get();
    if (!target) return;
    target->SetSprite(LoadSplashSprite(imgName));
    target->SetNativeSize();
    target->GetGameObject().SetActive(true);
    target->SetAlpha(0.0f);
  };
  std::shared_ptr<Sequence> sequence = Tweens::NewSequence();
  sequence->AppendInterval(delay)
      .AppendCallback(appear)
      .Append(Tweens::Fade(img, 1.0f, 0.75))
      .Append(Tweens::Fade(img, 0.0f, 0.25));
  if (isLast) {
    Ref<AAFlashImg> self(this);
    sequence->AppendCallback([self] {
      if (AAFlashImg* splash = self.Get()) splash->CallLoadFinish();
    });
  }
  // The splash's sequences end with it.
  sequence->SetTarget(GetGameObject());
}

void AAFlashImg::CallLoadFinish() {
  GameAOT::AOT::LoadCgPrefab();
  Object::Destroy(&GetGameObject());
}
