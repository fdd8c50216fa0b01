#include "apps/gameclient/LoadingDisplay.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "apps/gameclient/TerminalText.h"

namespace gameclient {

namespace {

// What a signal handler needs to put the terminal back: the modes found (valid while
// g_ModesSaved) and whether a drawing is on the screen.
termios g_SavedTerminal;
std::atomic<bool> g_ModesSaved{false};
std::atomic<bool> g_Drawing{false};
std::atomic<bool> g_Resized{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");

void OnResize(int) { g_Resized = true; }

constexpr auto kDrawInterval = std::chrono::milliseconds(50);
constexpr auto kLineInterval = std::chrono::milliseconds(250);
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kDim = "\x1b[2m";
constexpr int kBarColumns = 40;
constexpr int kShortestBar = 10;

// The terminal's width in columns; 0 when it does not say.
int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// A piece of a drawn line and its style (nullptr: none).
struct Piece {
  std::string_view text;
  const char* style = nullptr;
};

// A line of pieces cut to `columns` (0: not cut); a styled piece ends its style itself.
std::string Fit(int columns, std::initializer_list<Piece> pieces) {
  std::string out;
  int left = columns > 0 ? columns : INT_MAX;
  for (const Piece& piece : pieces) {
    int used = 0;
    std::string text = FitColumns(piece.text, left, &used);
    if (piece.style) out += piece.style;
    out += text;
    if (piece.style) out += "\x1b[0m";
    left -= used;
  }
  return out;
}

std::string Bar(float value, int width) {
  int filled = static_cast<int>(std::lround(std::clamp(value, 0.0f, 100.0f) / 100.0f * width));
  std::string bar = "[";
  for (int i = 0; i < width; ++i) bar += i < filled ? "#" : "-";
  return bar + "]";
}

// The status without its figures: a download reports every chunk, and the plain output prints a
// new kind of status at once but the same kind at most four times a second.
std::string StatusKind(const std::string& status) {
  std::string kind;
  for (char c : status)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '/') kind += c;
  return kind;
}

}  // namespace

// Error lines from any thread, kept until the main thread's next drawing writes them.
class LoadingDisplay::Errors : public engine::LogSink {
 public:
  void Write(engine::LogLevel level, std::string_view message) override {
    if (level < engine::LogLevel::Error) return;
    std::lock_guard lock(m_Mutex);
    m_Lines.emplace_back(message);
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(m_Mutex);
    return std::exchange(m_Lines, {});
  }

 private:
  std::mutex m_Mutex;
  std::vector<std::string> m_Lines;
};

std::shared_ptr<engine::LogSink> LoadingDisplay::ErrorSink() {
  if (!m_Errors) m_Errors = std::make_shared<Errors>();
  return m_Errors;
}

void LoadingDisplay::FlushErrors() {
  if (!m_Errors) return;
  std::vector<std::string> lines = m_Errors->Take();
  if (lines.empty()) return;
  if (m_DrawnLines > 0) std::printf("\x1b[%dF\x1b[J", m_DrawnLines);
  std::fflush(stdout);
  for (const std::string& line : lines)
    std::fprintf(stderr, "error: %s\n", engine::Log::Escape(line).c_str());
  std::fflush(stderr);
  m_DrawnLines = 0;
}

LoadingDisplay::LoadingDisplay(bool terminal, bool keys) : m_Terminal(terminal), m_Keys(keys) {
  if (m_Terminal) {
    struct sigaction action = {};
    action.sa_handler = OnResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    g_Resized = false;
    m_ResizeHandler = ::sigaction(SIGWINCH, &action, &m_PreviousResize) == 0;
    m_Columns = TerminalColumns();
  }
  if (m_Keys && tcgetattr(STDIN_FILENO, &g_SavedTerminal) == 0) {
    termios raw = g_SavedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_ModesSaved = true;
    m_RawMode = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    if (!m_RawMode) g_ModesSaved = false;
  }
}

LoadingDisplay::~LoadingDisplay() {
  RestoreTerminal();
  g_Drawing = false;
  if (m_ResizeHandler) ::sigaction(SIGWINCH, &m_PreviousResize, nullptr);
}

void LoadingDisplay::RestoreTerminal() {
  if (m_RawMode) tcsetattr(STDIN_FILENO, TCSANOW, &g_SavedTerminal);
  g_ModesSaved = false;
  m_RawMode = false;
  m_Keys = false;
}

void LoadingDisplay::RestoreTerminalAtOnce() {
  if (g_ModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &g_SavedTerminal);
  if (g_Drawing) {
    // A drawing may have been cut mid-line, in a style: end both.
    static constexpr char kEnd[] = "\x1b[0m\x1b[?25h\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kEnd, sizeof kEnd - 1);
    (void)ignored;
  }
}

bool LoadingDisplay::ReadWidth() {
  if (!g_Resized.exchange(false)) return false;
  int columns = TerminalColumns();
  if (columns == m_Columns) return false;
  m_Columns = columns;
  return m_DrawnLines > 0;
}

void LoadingDisplay::Show(const tools::LoadingView& view) {
  if (!m_Terminal) {
    PrintLines(view);
    m_Last = view;
    return;
  }
  m_Last = view;
  auto now = std::chrono::steady_clock::now();
  FlushErrors();
  const bool resized = ReadWidth();
  // A dialog is drawn at once; progress at most twenty times a second.
  if (!resized && !view.dialog.shown && now - m_LastDraw < kDrawInterval) {
    m_Pending = true;
    return;
  }
  Draw(view);
  m_LastDraw = now;
  m_Pending = false;
}

void LoadingDisplay::Tick() {
  if (!m_Terminal) return;
  int drawn = m_DrawnLines;
  FlushErrors();
  bool erased = drawn != m_DrawnLines;
  if (ReadWidth()) erased = true;  // drawn again at the new width at once
  if (erased || (m_Pending && std::chrono::steady_clock::now() - m_LastDraw >= kDrawInterval)) {
    Draw(m_Last);
    m_LastDraw = std::chrono::steady_clock::now();
    m_Pending = false;
  }
}

void LoadingDisplay::Stopping(const std::string& signal) {
  const std::string afterwards = "; a second Ctrl-C ends at once";
  m_Stopping = "Stopping (" + signal + ")" + afterwards;
  if (!m_Terminal) {
    std::printf("[stopping] %s%s\n", signal.c_str(), afterwards.c_str());
    std::fflush(stdout);
    return;
  }
  FlushErrors();
  ReadWidth();
  Draw(m_Last);
  m_LastDraw = std::chrono::steady_clock::now();
  m_Pending = false;
}

void LoadingDisplay::Finish() {
  if (m_Terminal) {
    bool hadErrors = m_Errors != nullptr;
    int drawn = m_DrawnLines;
    FlushErrors();
    if (m_Pending || (hadErrors && drawn != m_DrawnLines)) Draw(m_Last);
  }
  if (!m_Terminal && m_Pending) std::printf("[loading] %s\n", m_Last.status.c_str());
  std::fflush(stdout);
  g_Drawing = false;  // every drawn line ends with its line feed
  RestoreTerminal();
}

void LoadingDisplay::Draw(const tools::LoadingView& view) {
  std::string out;
  // Back to the first line drawn last time, then clear to the end of the screen. Every line is cut
  // to the width, so each took one row.
  if (m_DrawnLines > 0) out += fmt::format("\x1b[{}F", m_DrawnLines);
  out += "\x1b[J";
  int lines = 0;
  auto line = [&](std::initializer_list<Piece> pieces) {
    out += Fit(m_Columns, pieces) + "\n";
    ++lines;
  };
  if (!view.front.empty()) line({{" " + view.front, kBold}});
  if (view.present) line({{" Loading", kBold}, {view.visible ? "" : "  (behind the intro video)"}});
  line({{" " + view.status}});
  if (view.barShown) {
    // The bar gives up columns first, down to its shortest; the line is cut after that.
    int bar = kBarColumns;
    if (m_Columns > 0) {
      int label = 0;
      FitColumns(view.label, INT_MAX, &label);
      bar = std::clamp(m_Columns - 9 - label, kShortestBar, kBarColumns);
    }
    line({{fmt::format(" {} {:3.0f}  {}", Bar(view.bar, bar), view.bar, view.label)}});
  } else {
    line({});
  }
  line({{" "}, {view.version, kDim}});
  if (view.dialog.shown) {
    line({});
    line({{" +-- " + view.dialog.title}});
    line({{" |   " + view.dialog.body}});
    if (view.dialog.buttons)
      line({{fmt::format(" |   [n] {}   [Enter] {}   [Esc] close", view.dialog.cancel,
                         view.dialog.confirm)}});
    else
      line({{" |   [Esc] close"}});
    line({{" +--"}});
  }
  if (!m_Stopping.empty()) line({{" " + m_Stopping, kBold}});
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
  m_DrawnLines = lines;
  g_Drawing = true;
}

void LoadingDisplay::PrintLines(const tools::LoadingView& view) {
  auto now = std::chrono::steady_clock::now();
  // The front screen by kind (a playing video's clock is not a change).
  std::string front = view.front;
  if (front.rfind("intro video ", 0) == 0 && front.find("preparing") == std::string::npos)
    front = "intro video";
  if (!front.empty() && front != m_LastFront) std::printf("[screen] %s\n", view.front.c_str());
  m_LastFront = front;
  if (!view.status.empty() && view.status != m_Last.status) {
    std::string kind = StatusKind(view.status);
    m_Pending = true;
    if (kind != m_LastStatusKind || now - m_LastLine >= kLineInterval) {
      m_Pending = false;
      if (view.barShown)
        std::printf("[loading] %s (%.0f%%)\n", view.status.c_str(), view.bar);
      else
        std::printf("[loading] %s\n", view.status.c_str());
      m_LastStatusKind = kind;
      m_LastLine = now;
    }
  }
  if (view.dialog.shown && !(view.dialog == m_Last.dialog && m_DialogPrinted)) {
    std::printf("[dialog] %s: %s", view.dialog.title.c_str(), view.dialog.body.c_str());
    if (view.dialog.buttons)
      std::printf(" [cancel: %s] [confirm: %s]", view.dialog.cancel.c_str(),
                  view.dialog.confirm.c_str());
    std::printf(" [close]\n");
    m_DialogPrinted = true;
  }
  if (!view.dialog.shown) m_DialogPrinted = false;
  std::fflush(stdout);
}

std::optional<tools::DialogAnswer> LoadingDisplay::PollKey() {
  if (!m_Keys) return std::nullopt;
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (::poll(&fd, 1, 0) <= 0) return std::nullopt;
  char c = 0;
  if (::read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
  switch (c) {
    case '\n':
    case '\r':
    case 'y':
    case 'Y':
      return tools::DialogAnswer::Confirm;
    case 'n':
    case 'N':
      return tools::DialogAnswer::Cancel;
    case 27:
    case 'q':
    case 'Q':
      return tools::DialogAnswer::Close;
    default:
      return std::nullopt;
  }
}

}  // namespace gameclient
