// Whole-process runs of `gameclient boot` on a pseudo-terminal, stopped by a signal: Ctrl-C typed
// at the splash, during a download and during the install, SIGTERM and SIGHUP during a download,
// and a second Ctrl-C while the run stops. The boot reads its keys from the terminal, so it turns
// off line editing and echo there; whatever stops it, the terminal must have its modes back, the
// drawn view must end with a line feed, the exit code must be 128 + the signal's number, nothing
// may be reported by the sanitizers, and the next boot must reach the new version.
//
// The install is held at its first move by the change tracer (ChangeTracer.h), which is also why
// those runs go one at a time: the tracer waits for any child of the test.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "tests/reliability/ChangeTracer.h"
#include "tests/reliability/TerminalFixture.h"
#include "tests/support/RunFramesUntil.h"

using namespace reliability;
using namespace std::chrono_literals;

namespace {

const std::string kBundles = "/cdn/Android/bundles/";
constexpr auto kDeadline = 60s;

struct TerminalRun {
  int exitCode = -1;
  bool exited = false;  // ended by exit, not by a signal's default action
  std::string err;
  std::string output;
  termios before{};
  termios after{};
};

// The signal's name as the system spells it ("SIGINT").
std::string SignalName(int signal) { return std::string("SIG") + ::sigabbrev_np(signal); }

// Ctrl-C is typed on the terminal; the others are sent as a process manager would.
void Send(int signal, PseudoTerminal& terminal, pid_t pid) {
  if (signal == SIGINT)
    terminal.Type("\x03");
  else
    ::kill(pid, signal);
}

bool Eventually(const std::function<bool()>& done) {
  return testing_support::PollUntil(done, kDeadline, 10ms);
}

bool Stalled(FaultServer& server) {
  for (const std::string& request : server.Requests())
    if (request.ends_with(" stall")) return true;
  return false;
}

// A move of the install: a verified temporary copy into the installed content.
bool IsMove(const TerminalBoot& boot, const FileChange& change) {
  const std::string data = boot.Device() + "/uasset/";
  return change.call == "rename" && change.path.starts_with(data + "aatemp/") &&
         change.to.starts_with(data + "aa/");
}

// The run was stopped by `signal`: the first one (the clean road) or a second one (at once).
void ExpectStoppedBy(int signal, const TerminalRun& run, bool atOnce) {
  EXPECT_TRUE(SameModes(run.before, run.after))
      << "before: " << DescribeModes(run.before) << "\nafter:  " << DescribeModes(run.after);
  EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
  ExpectNoSanitizerReport(run.err);
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(run.output.back(), '\n') << "the drawn view ends with a line feed";
  const std::string said = atOnce ? std::string("gameclient: stopped at once by ")
                                  : std::string("gameclient: stopped by ");
  EXPECT_NE(run.err.find(said + SignalName(signal) + "\n"), std::string::npos) << run.err;
}

// A boot on its own terminal until its end: `drive` gets the terminal and the process.
TerminalRun RunOnTerminal(TerminalBoot& boot, const std::vector<std::string>& options,
                          const std::function<void(PseudoTerminal&, pid_t)>& drive) {
  PseudoTerminal terminal(80);
  TerminalRun run;
  run.before = terminal.Modes();
  pid_t pid = terminal.Spawn(boot.Args(options), boot.Folder() + "/err.txt");
  if (pid <= 0) {
    ADD_FAILURE() << "gameclient did not start";
    return run;
  }
  if (drive) drive(terminal, pid);
  int status = WaitForEnd(pid, kDeadline);
  EXPECT_NE(status, -1) << "the run did not end";
  run.exited = status != -1 && WIFEXITED(status);
  run.exitCode = status == -1 ? -1 : tools::ExitCodeOf(status);
  run.after = terminal.Modes();
  run.output = terminal.Output();
  run.err = tools::ReadWholeFile(boot.Folder() + "/err.txt");
  return run;
}

// A traced boot on its own terminal (LeakSanitizer cannot work under the tracer); `onChange`
// decides at each change of the device's folder and may type on the terminal.
TerminalRun RunTracedOnTerminal(TerminalBoot& boot, PseudoTerminal& terminal,
                                std::function<Verdict(const FileChange&)> onChange,
                                const std::function<void(pid_t)>& started = nullptr,
                                const std::vector<std::string>& environment = {}) {
  TerminalRun run;
  run.before = terminal.Modes();
  TraceOptions options;
  options.args = boot.Args({"--skip-video"});
  options.environment = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.root = boot.Device();
  engine::Directory::CreateDirectory(boot.Device());
  options.outputFolder = boot.Folder();
  options.terminal = terminal.Slave();
  options.started = started;
  options.onChange = [&](const FileChange& change, int) { return onChange(change); };
  TracedRun traced = RunTraced(options);
  run.exitCode = traced.exitCode;
  run.after = terminal.Modes();
  run.output = terminal.Output();
  run.err = traced.err;
  return run;
}

// Where a run is stopped: what to wait for, and the signal.
struct StopPoint {
  std::string name;
  PackageChanges package;
  std::vector<std::string> options;
  std::function<void(FaultServer&)> faults;
  std::function<bool(TerminalBoot&, PseudoTerminal&)> reached;
  int signal = SIGINT;
};

class BootSignalTest : public TerminalFixture {};

}  // namespace

TEST_F(BootSignalTest, ASignalAtTheSplashOrDuringADownloadStopsTheRunAndRestoresTheTerminal) {
  auto atSplash = [](TerminalBoot&, PseudoTerminal& terminal) {
    return terminal.WaitFor(" splash: ", kDeadline);
  };
  auto stallBundles = [](FaultServer& server) {
    server.SetPrefixFault(kBundles, {.fault = Fault::Stall});
  };
  auto midBody = [](TerminalBoot& boot, PseudoTerminal&) {
    return Eventually([&] { return Stalled(boot.Server()); });
  };
  const std::vector<StopPoint> points = {
      {"Ctrl-C at the splash", {.splash = true}, {}, nullptr, atSplash, SIGINT},
      {"Ctrl-C mid-body of a download", {}, {"--skip-video"}, stallBundles, midBody, SIGINT},
      {"SIGTERM mid-body of a download", {}, {"--skip-video"}, stallBundles, midBody, SIGTERM},
      {"SIGHUP mid-body of a download", {}, {"--skip-video"}, stallBundles, midBody, SIGHUP},
  };
  std::vector<std::unique_ptr<TerminalBoot>> boots;
  std::vector<std::future<TerminalRun>> runs;
  for (size_t i = 0; i < points.size(); ++i) {
    boots.push_back(NewBoot("run" + std::to_string(i), points[i].package));
    if (points[i].faults) points[i].faults(boots[i]->Server());
    // The run holds its boot, not the list's entry, which the next push may move.
    TerminalBoot* boot = boots[i].get();
    runs.push_back(std::async(std::launch::async, [&points, boot, i] {
      const StopPoint& point = points[i];
      return RunOnTerminal(*boot, point.options, [&](PseudoTerminal& terminal, pid_t pid) {
        if (!point.reached(*boot, terminal)) {
          ADD_FAILURE() << point.name << ": never reached";
          return;
        }
        Send(point.signal, terminal, pid);
      });
    }));
  }
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(points[i].name);
    TerminalRun run = runs[i].get();
    ExpectStoppedBy(points[i].signal, run, false);
    EXPECT_TRUE(run.exited) << "ended by the signal's default action";
    boots[i]->ExpectTheNextBootReachesTheNewVersion();
  }
}

TEST_F(BootSignalTest, CtrlCDuringTheInstallStopsTheRunAndRestoresTheTerminal) {
  std::unique_ptr<TerminalBoot> boot = NewBoot("install");
  PseudoTerminal terminal(80);
  bool typed = false;
  TerminalRun run = RunTracedOnTerminal(*boot, terminal, [&](const FileChange& change) {
    if (!typed && IsMove(*boot, change)) {
      terminal.Type("\x03");
      typed = true;
    }
    return Verdict::Continue;
  });
  ASSERT_TRUE(typed) << "the install never began";
  ExpectStoppedBy(SIGINT, run, false);
  boot->ExpectTheNextBootReachesTheNewVersion();
}

namespace {

// An end at once leaves the program's threads running, as it means to: the thread sanitizer's
// report of them at that exit is no fault of this road, so only that report is off for its run.
std::vector<std::string> AtOnceEnvironment() {
  const char* tsan = std::getenv("TSAN_OPTIONS");
  return {std::string("TSAN_OPTIONS=") + (tsan ? std::string(tsan) + " " : "") +
          "report_thread_leaks=0"};
}

}  // namespace

TEST_F(BootSignalTest, ASecondCtrlCWhileTheRunStopsEndsItAtOnce) {
  // The install's first move is held, so the shutdown waits for it for ever: only the second
  // Ctrl-C can end the process.
  std::unique_ptr<TerminalBoot> boot = NewBoot("held");
  PseudoTerminal terminal(80);
  std::atomic<bool> held{false};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread typist;
  TerminalRun run = RunTracedOnTerminal(
      *boot, terminal,
      [&](const FileChange& change) {
        if (held || !IsMove(*boot, change)) return Verdict::Continue;
        held = true;
        return Verdict::Hold;
      },
      [&](pid_t pid) {
        typist = std::thread([&, pid] {
          // Ends the run when it does not end by itself in time.
          auto endsWithin = [&](std::chrono::seconds wait) {
            std::unique_lock lock(mutex);
            if (!ended.wait_for(lock, wait, [&] { return done; })) ::kill(pid, SIGKILL);
          };
          if (!Eventually([&] { return held.load(); })) return endsWithin(0s);
          const size_t before = terminal.Output().size();
          terminal.Type("\x03");
          if (!terminal.WaitFor("topping", kDeadline, before)) {
            ADD_FAILURE() << "the first Ctrl-C was not taken";
            return endsWithin(0s);
          }
          terminal.Type("\x03");
          endsWithin(10s);
        });
      },
      AtOnceEnvironment());
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_all();
  typist.join();
  ASSERT_TRUE(held) << "the install never began";
  ExpectStoppedBy(SIGINT, run, true);
  boot->ExpectTheNextBootReachesTheNewVersion();
}

TEST_F(BootSignalTest, ARunLeftAloneRestoresTheTerminal) {
  std::unique_ptr<TerminalBoot> boot = NewBoot("alone");
  TerminalRun run = RunOnTerminal(*boot, {"--skip-video"}, nullptr);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(SameModes(run.before, run.after))
      << "before: " << DescribeModes(run.before) << "\nafter:  " << DescribeModes(run.after);
  ExpectNoSanitizerReport(run.err);
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(run.output.back(), '\n');
  EXPECT_EQ(boot->InstalledId(), "101");
}
