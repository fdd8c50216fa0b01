/*
 * Turns the live scene into a plain snapshot of the loading screen, and turns a chosen dialog
 * answer into a click on the matching button. Both directions start from the "UI" object and look
 * nodes up by path, so the path strings must match the scene's node names. A missing object or
 * component is never an error here: it leaves the field's default, an empty string or false.
 * Nothing is cached between calls, so each snapshot and each click works on the scene as it
 * stands.
 */
#include "tools/LoadingView.h"

#include <fmt/format.h>
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include "engine/media/VideoPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "startup_ui/AAFlashCg.h"
#include "startup_ui/AAFlashImg.h"
#include "startup_ui/AALoading.h"

using namespace engine;

namespace tools {

namespace {

AALoading* FindScreen() {
  GameObject* ui = GameObject::Find("UI");
  return ui ? ui->GetComponentInChildren<AALoading>(true) : nullptr;
}

// Null covers both a path that does not resolve and a node without the component, so callers need
// one check.
template <class T>
T* At(Transform& root, std::string_view path) {
  Transform* node = root.Find(path);
  return node ? node->GetGameObject().GetComponent<T>() : nullptr;
}

// A missing text and an empty one both come back as "".
std::string TextAt(Transform& root, std::string_view path) {
  Text* text = At<Text>(root, path);
  return text ? text->GetText() : "";
}

GameObject* ShownDialog(AALoading& screen) {
  GameObject* dialog = screen.ConfigDialog();
  return dialog && dialog->ActiveInHierarchy() ? dialog : nullptr;
}

// A splash found under "UI" wins over an intro video, since it is looked for first.
std::string FrontScreen() {
  GameObject* ui = GameObject::Find("UI");
  if (!ui) return "";
  if (AAFlashImg* splash = ui->GetComponentInChildren<AAFlashImg>()) {
    // The slot most visible now.
    std::string shown;
    // The comparison is strict and starts at zero, so a fully transparent slot is never picked and
    // a tie stays with the lower number. With img_2 at alpha 0.3 and img_3 at 0.7, the name is
    // that of img_3's sprite.
    float best = 0.0f;
    for (int n = 1; n <= 5; ++n) {
      Image* img = At<Image>(splash->GetTransform(), "img_" + std::to_string(n));
      if (img && img->GetGameObject().ActiveInHierarchy() && img->Alpha() > best &&
          img->GetSprite()) {
        best = img->Alpha();
        shown = img->GetSprite()->Name();
      }
    }
    return shown.empty() ? "splash" : "splash: " + shown;
  }
  if (AAFlashCg* intro = ui->GetComponentInChildren<AAFlashCg>()) {
    VideoPlayer* player = intro->GetGameObject().GetComponent<VideoPlayer>();
    if (!player) return "intro video";
    if (!player->IsPlaying()) return "intro video (preparing)";
    return fmt::format("intro video {:.1f} s / {:.1f} s", player->Time(), player->Length());
  }
  return "";
}

}  // namespace

std::optional<DialogAnswer> ParseDialogAnswer(const std::string& text) {
  if (text == "confirm") return DialogAnswer::Confirm;
  if (text == "cancel") return DialogAnswer::Cancel;
  if (text == "close") return DialogAnswer::Close;
  return std::nullopt;
}

const char* DialogAnswerName(DialogAnswer answer) {
  switch (answer) {
    case DialogAnswer::Confirm:
      return "confirm";
    case DialogAnswer::Cancel:
      return "cancel";
    case DialogAnswer::Close:
      return "close";
  }
  return "";
}

LoadingView LoadingView::Read() {
  LoadingView view;
  view.front = FrontScreen();
  AALoading* screen = FindScreen();
  if (!screen) return view;
  view.present = true;
  Transform& root = screen->GetTransform();
  // Taken from the effective alpha, so a screen can be present and still not visible.
  view.visible = CanvasGroup::EffectiveAlpha(screen->GetGameObject()) > 0.0f;
  view.status = TextAt(root, "txt_desc");
  if (Slider* slider = At<Slider>(root, "node_slider")) {
    view.barShown = slider->GetGameObject().ActiveInHierarchy();
    // The value is read even while the slider is inactive; barShown tells whether it counts.
    view.bar = slider->Value();
  }
  if (Text* label = At<Text>(root, "txt_percent");
      label && label->GetGameObject().ActiveInHierarchy())
    view.label = label->GetText();
  view.version = TextAt(root, "txt_info");
  // Without an active dialog the whole dialog part keeps its defaults, so two snapshots do not
  // differ by the texts of a hidden dialog.
  if (GameObject* dialog = ShownDialog(*screen)) {
    Transform& d = dialog->GetTransform();
    view.dialog.shown = true;
    view.dialog.title = TextAt(d, "title");
    view.dialog.body = TextAt(d, "desc");
    Button* confirm = At<Button>(d, "node_btn_layout/btn_confirm");
    // The confirm button alone decides this flag; the cancel button's state is not looked at.
    view.dialog.buttons = confirm && confirm->GetGameObject().ActiveInHierarchy();
    view.dialog.cancel = TextAt(d, "node_btn_layout/btn_cancel/text");
    view.dialog.confirm = TextAt(d, "node_btn_layout/btn_confirm/text");
  }
  return view;
}

bool LoadingView::Answer(DialogAnswer answer) {
  AALoading* screen = FindScreen();
  GameObject* dialog = screen ? ShownDialog(*screen) : nullptr;
  if (!dialog) return false;
  const char* path = answer == DialogAnswer::Confirm  ? "node_btn_layout/btn_confirm"
                     : answer == DialogAnswer::Cancel ? "node_btn_layout/btn_cancel"
                                                      : "btn_close";
  Button* button = At<Button>(dialog->GetTransform(), path);
  // Finding the button is not enough for true: the result is then whatever the click reports.
  return button && button->Click();
}

}  // namespace tools
