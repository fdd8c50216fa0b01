#include "tools/LoadingView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup_ui/AALoading.h"

using namespace engine;

namespace tools {

namespace {

AALoading* FindScreen() {
  GameObject* ui = GameObject::Find("UI");
  return ui ? ui->GetComponentInChildren<AALoading>(true) : nullptr;
}

template <class T>
T* At(Transform& root, std::string_view path) {
  Transform* node = root.Find(path);
  return node ? node->GetGameObject().GetComponent<T>() : nullptr;
}

std::string TextAt(Transform& root, std::string_view path) {
  Text* text = At<Text>(root, path);
  return text ? text->GetText() : "";
}

GameObject* ShownDialog(AALoading& screen) {
  GameObject* dialog = screen.ConfigDialog();
  return dialog && dialog->ActiveInHierarchy() ? dialog : nullptr;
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
  AALoading* screen = FindScreen();
  if (!screen) return view;
  view.present = true;
  Transform& root = screen->GetTransform();
  view.visible = CanvasGroup::EffectiveAlpha(screen->GetGameObject()) > 0.0f;
  view.status = TextAt(root, "txt_desc");
  if (Slider* slider = At<Slider>(root, "node_slider")) {
    view.barShown = slider->GetGameObject().ActiveInHierarchy();
    view.bar = slider->Value();
  }
  if (Text* label = At<Text>(root, "txt_percent");
      label && label->GetGameObject().ActiveInHierarchy())
    view.label = label->GetText();
  view.version = TextAt(root, "txt_info");
  if (GameObject* dialog = ShownDialog(*screen)) {
    Transform& d = dialog->GetTransform();
    view.dialog.shown = true;
    view.dialog.title = TextAt(d, "title");
    view.dialog.body = TextAt(d, "desc");
    Button* confirm = At<Button>(d, "node_btn_layout/btn_confirm");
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
  return button && button->Click();
}

}  // namespace tools
