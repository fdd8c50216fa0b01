// What the loading screen shows, read from the running scene, and the clicks that answer its
// dialog: the boot session's view of the screen for the program's terminal view, its plain status
// lines and `--dialog-answer`.
#pragma once

#include <optional>
#include <string>

namespace tools {

enum class DialogAnswer { Confirm, Cancel, Close };

std::optional<DialogAnswer> ParseDialogAnswer(const std::string& text);
const char* DialogAnswerName(DialogAnswer answer);

struct DialogView {
  bool shown = false;
  std::string title;
  std::string body;
  bool buttons = false;  // confirm and cancel shown (otherwise only the close button)
  std::string cancel;
  std::string confirm;

  bool operator==(const DialogView&) const = default;
};

struct LoadingView {
  // The start-up screen in front: "splash: <sprite>" while a splash image shows, "splash" between
  // images, "intro video 1.5 s / 4 s" while the intro plays, "" otherwise.
  std::string front;
  bool present = false;  // the loading screen exists
  bool visible = false;  // not hidden behind the intro video
  std::string status;
  bool barShown = false;
  float bar = 0;  // 0 to 100
  std::string label;
  std::string version;
  DialogView dialog;

  bool operator==(const LoadingView&) const = default;

  // The screen as the current engine's scene holds it.
  static LoadingView Read();
  // Clicks the dialog's button for `answer`; false when no dialog is up or the button is hidden.
  static bool Answer(DialogAnswer answer);
};

}  // namespace tools
