// The loading screen on the program's standard output: drawn in place on a terminal (status line,
// bar with its value, speed label, version line, and the dialog with its title, body and buttons),
// or as plain lines, one per change, without one. On a terminal a key answers a dialog, and each
// line is cut to the terminal's width (read again when the terminal says it changed, SIGWINCH),
// so every line takes one row and a redraw moves up over exactly the rows drawn before.
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

#include "tools/LoadingView.h"

namespace gameclient {

class LoadingDisplay {
 public:
  // `terminal`: standard output is a terminal (draw in place); `keys`: standard input is one too
  // (read dialog answers from it, unbuffered, until the display ends).
  LoadingDisplay(bool terminal, bool keys);
  ~LoadingDisplay();
  LoadingDisplay(const LoadingDisplay&) = delete;
  LoadingDisplay& operator=(const LoadingDisplay&) = delete;

  void Show(const tools::LoadingView& view);
  // After every frame: error lines that arrived, and a drawing held back by the throttle.
  void Tick();
  // A key press that answers the dialog: Enter or y confirms, n cancels, Esc or q closes.
  std::optional<tools::DialogAnswer> PollKey();
  // The run stops because of a signal ("SIGINT"): said at once, below the view.
  void Stopping(const std::string& signal);
  // Draws the last view once more (a terminal's drawing is throttled), leaves the cursor below and
  // gives the terminal its own mode back.
  void Finish();
  // For a signal handler that ends the process at once: the terminal's modes as found, the
  // cursor shown, the drawing ended by a line feed. Async-signal-safe.
  static void RestoreTerminalAtOnce();
  bool ReadsKeys() const { return m_Keys; }
  // On a terminal, error lines go to standard error above the drawing instead of through it.
  std::shared_ptr<engine::LogSink> ErrorSink();

 private:
  class Errors;
  void RestoreTerminal();
  void FlushErrors();
  // Takes a new width when the terminal changed size; true when the drawing must follow.
  bool ReadWidth();
  void Draw(const tools::LoadingView& view);
  void PrintLines(const tools::LoadingView& view);

  bool m_Terminal;
  bool m_Keys;
  bool m_RawMode = false;
  int m_DrawnLines = 0;
  int m_Columns = 0;  // the terminal's width; 0 when it does not say
  struct sigaction m_PreviousResize = {};
  bool m_ResizeHandler = false;
  std::string m_Stopping;
  tools::LoadingView m_Last;
  bool m_Pending = false;
  std::chrono::steady_clock::time_point m_LastDraw{};
  std::string m_LastStatusKind;
  std::string m_LastFront;
  std::chrono::steady_clock::time_point m_LastLine{};
  bool m_DialogPrinted = false;
  std::shared_ptr<Errors> m_Errors;
};

}  // namespace gameclient
