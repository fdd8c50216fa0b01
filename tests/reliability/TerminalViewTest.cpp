// The loading screen drawn in place on a narrow terminal (a split pane of 40 columns), with the
// Chinese texts of the fallback language, which take two columns a character: no line of the
// drawing may be wider than the terminal, and each redraw must move the cursor up by the rows the
// drawing before it took, or every frame leaves its old lines behind. A terminal made narrower
// while the boot runs gets a drawing of its new width.
#include <locale.h>
#include <clocale>
#include <cwchar>
#include <future>

#include "engine/core/Json.h"
#include "tests/reliability/TerminalFixture.h"

using namespace reliability;
using namespace std::chrono_literals;

namespace {

constexpr auto kDeadline = 60s;
constexpr int kNarrow = 40;

// The drawing as a terminal `columns` wide took it: each frame starts where the view clears the
// screen below the cursor ("\x1b[J"), after moving up ("\x1b[<n>F") over the frame before.
struct Drawing {
  std::vector<std::vector<std::string>> frames;  // each frame's lines, escape sequences removed
  std::vector<int> frameWidest;                  // each frame's widest line, in columns
  std::vector<std::string> wrongMoves;           // each redraw that moved up by other rows
};

// Display columns of UTF-8 text, as the C library counts them (wide characters take two).
int Columns(const std::string& text) {
  static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  locale_t previous = ::uselocale(utf8);
  std::mbstate_t state{};
  int columns = 0;
  for (size_t i = 0; i < text.size();) {
    wchar_t c = 0;
    size_t n = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (n == 0 || n > text.size() - i) {  // a bad byte counts as one column
      columns += 1;
      state = {};
      ++i;
      continue;
    }
    int width = ::wcwidth(c);
    columns += width > 0 ? width : 0;
    i += n;
  }
  ::uselocale(previous);
  return columns;
}

Drawing Read(const std::string& output, int columns) {
  Drawing drawing;
  int rows = 0;  // rows taken since the last clear
  int movedUp = -1;
  std::string line;
  auto endLine = [&] {
    int width = Columns(line);
    rows += width == 0 ? 1 : (width + columns - 1) / columns;
    if (!drawing.frames.empty()) {
      drawing.frames.back().push_back(line);
      drawing.frameWidest.back() = std::max(drawing.frameWidest.back(), width);
    }
    line.clear();
  };
  for (size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      size_t end = i + 2;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7e)) ++end;
      if (end == output.size()) break;
      const std::string params = output.substr(i + 2, end - i - 2);
      if (output[end] == 'F') {
        movedUp = params.empty() ? 1 : std::stoi(params);
      } else if (output[end] == 'J') {
        if (movedUp != (rows == 0 ? -1 : rows))
          drawing.wrongMoves.push_back("frame " + std::to_string(drawing.frames.size()) +
                                       ": moved up " + std::to_string(movedUp) + " over " +
                                       std::to_string(rows) + " rows");
        rows = 0;
        movedUp = -1;
        drawing.frames.emplace_back();
        drawing.frameWidest.push_back(0);
      }
      i = end;
    } else if (c == '\n') {
      endLine();
    } else if (c != '\r') {
      line += c;
    }
  }
  return drawing;
}

std::string Show(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "|" + line + "|\n";
  return text;
}

// A boot on a terminal: its width at the start, the boot's options, and what the test does while
// it runs (waits for a screen, answers, resizes).
struct ViewRun {
  std::string name;
  unsigned short columns = kNarrow;
  std::vector<std::string> options;
  std::function<void(PseudoTerminal&)> drive;
  int exitCode = 0;
  bool everyFrame = true;  // every frame is checked at 40 columns, or only the last one
  // The texts of the language in use in place of the sample's ("": the sample's), and the start
  // of a drawn line that is cut and must fill the width but for a wide character.
  std::string texts;
  std::string filled;
};

class TerminalViewTest : public TerminalFixture {};

}  // namespace

TEST_F(TerminalViewTest, TheViewFitsAFortyColumnTerminal) {
  auto answerTheDialog = [](PseudoTerminal& terminal) {
    ASSERT_TRUE(terminal.WaitFor("資源檢查", kDeadline));
    terminal.Type("n");  // quit
  };
  auto narrowAtTheDialog = [](PseudoTerminal& terminal) {
    ASSERT_TRUE(terminal.WaitFor("資源檢查", kDeadline));
    const size_t before = terminal.Output().size();
    terminal.Resize(kNarrow);
    EXPECT_TRUE(terminal.WaitFor("\x1b[J", kDeadline, before)) << "no drawing after the resize";
    terminal.Type("n");
  };
  // A title with a line feed and a tab, and a body of 56 wide characters.
  engine::Json texts = engine::ParseJson(
      engine::File::ReadAllText(std::string(SAMPLES_DIR) + "/package/resources/lang_zh_tw.json"));
  texts["TxtCheckResTitle"] = "資源檢查\n第二行\t第三段";
  std::string body;
  for (int i = 0; i < 4; ++i) body += "沒有網路連線，請連線後重試。";
  texts["TxtNoneNetworkDesc"] = body;
  const std::string longTexts = m_Dir / "lang_long.json";
  engine::File::WriteAllText(longTexts, texts.dump());

  const std::vector<ViewRun> runs = {
      {"splash, intro video, download and game start", kNarrow, {}, nullptr, 0},
      {"the no-network dialog", kNarrow, {"--skip-video", "--network", "none"}, answerTheDialog, 3},
      {"made narrow at the dialog",
       120,
       {"--skip-video", "--network", "none"},
       narrowAtTheDialog,
       3,
       false},
      {"long texts with control characters",
       kNarrow,
       {"--skip-video", "--network", "none"},
       answerTheDialog,
       3,
       true,
       longTexts,
       " |   沒有"},
  };
  std::vector<std::future<std::pair<int, std::string>>> results;
  std::vector<std::unique_ptr<TerminalBoot>> boots;
  for (size_t i = 0; i < runs.size(); ++i) {
    PackageChanges package{.splash = true, .sets = {{"Language", "zh_tw"}}};
    if (!runs[i].texts.empty()) package.resources = {{"lang_zh_tw", runs[i].texts}};
    boots.push_back(NewBoot("run" + std::to_string(i), package));
    // The run holds its boot, not the list's entry, which the next push may move.
    TerminalBoot* boot = boots[i].get();
    results.push_back(std::async(std::launch::async, [&runs, boot, i] {
      PseudoTerminal terminal(runs[i].columns);
      pid_t pid = terminal.Spawn(boot->Args(runs[i].options), boot->Folder() + "/err");
      if (pid > 0 && runs[i].drive) runs[i].drive(terminal);
      int status = pid > 0 ? WaitForEnd(pid, kDeadline) : -1;
      return std::make_pair(status == -1 ? -1 : tools::ExitCodeOf(status), terminal.Output());
    }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    auto [exitCode, output] = results[i].get();
    const std::string err = tools::ReadWholeFile(boots[i]->Folder() + "/err");
    EXPECT_EQ(exitCode, runs[i].exitCode) << err;
    ExpectNoSanitizerReport(err);
    Drawing drawing = Read(output, kNarrow);
    ASSERT_FALSE(drawing.frames.empty());
    if (runs[i].everyFrame) {
      for (size_t f = 0; f < drawing.frames.size(); ++f)
        EXPECT_LE(drawing.frameWidest[f], kNarrow) << "frame " << f << ":\n"
                                                   << Show(drawing.frames[f]);
      EXPECT_TRUE(drawing.wrongMoves.empty()) << drawing.wrongMoves.front();
    } else {
      EXPECT_LE(drawing.frameWidest.back(), kNarrow) << Show(drawing.frames.back());
    }
    if (!runs[i].filled.empty()) {
      bool found = false;
      for (const std::vector<std::string>& frame : drawing.frames)
        for (const std::string& line : frame) {
          if (!line.starts_with(runs[i].filled)) continue;
          found = true;
          EXPECT_GE(Columns(line), kNarrow - 1) << line;
        }
      EXPECT_TRUE(found) << Show(drawing.frames.back());
    }
  }
}
