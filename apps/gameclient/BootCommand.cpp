#include <unistd.h>

#include <memory>

#include "apps/gameclient/Commands.h"
#include "apps/gameclient/LoadingDisplay.h"
#include "apps/gameclient/StopSignals.h"
#include "tools/BootSession.h"

namespace gameclient {

namespace {

struct BootCommandOptions {
  tools::BootOptions boot;
  std::string advertisingId = "none";
  std::string network = "wifi";
  std::string dialogAnswer;
  bool skipVideo = false;
};

}  // namespace

void AddBootCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("boot", "Boot an application package headless");
  auto o = std::make_shared<BootCommandOptions>();
  cmd->add_option("--package", o->boot.packagePath, "Application package (.apk zip)")->required();
  cmd->add_option("--data", o->boot.dataPath, "Persistent data folder of the device")->required();
  cmd->add_option("--log", o->boot.logPath, "Write the engine log to FILE");
  cmd->add_option("--bridge-log", o->boot.bridgeLogPath,
                  "Install the app's bridge class and record its TrackEvent calls in FILE");
  cmd->add_option("--analytics-log", o->boot.analyticsLogPath,
                  "Record the analytics client's calls in FILE");
  cmd->add_option("--android-id", o->boot.device.androidId, "The device's Android id")
      ->capture_default_str();
  cmd->add_option("--advertising-id", o->advertisingId,
                  "The advertising id; 'none' answers null, 'fail' makes the call throw")
      ->capture_default_str();
  cmd->add_option("--network", o->network, "Network reachability")
      ->check(CLI::IsMember({"wifi", "carrier", "none"}))
      ->capture_default_str();
  cmd->add_option("--max-seconds", o->boot.maxSeconds, "Stop with exit code 4 after N seconds");
  cmd->add_flag("--debug-build", o->boot.debugBuild, "Run as a development build");
  cmd->add_option("--dialog-answer", o->dialogAnswer, "Answer every dialog this way")
      ->check(CLI::IsMember({"confirm", "cancel", "close"}));
  cmd->add_flag("--skip-video", o->skipVideo, "Press the intro video's skip button at once");
  cmd->footer(
      "Exit codes: 0 \"scene_bootstrap\" loaded; 1 failure; 2 usage error; 3 the application quit; "
      "4 the time limit passed; 5 the managed code failed to load; 6 a dialog needed an answer; "
      "7 the start could not go on; 128 + N when signal N stopped the run (130 SIGINT from Ctrl-C, "
      "143 SIGTERM, 129 SIGHUP: a clean shutdown, then the terminal put back; a second one while "
      "it stops ends it at once).");
  cmd->callback([o] {
    if (o->advertisingId == "none") {
      o->boot.device.advertising = tools::AdvertisingIdMode::None;
    } else if (o->advertisingId == "fail") {
      o->boot.device.advertising = tools::AdvertisingIdMode::Fail;
    } else {
      o->boot.device.advertising = tools::AdvertisingIdMode::Id;
      o->boot.device.advertisingId = o->advertisingId;
    }
    o->boot.network =
        o->network == "carrier" ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
        : o->network == "none"  ? engine::NetworkReachability::NotReachable
                                : engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    o->boot.skipVideo = o->skipVideo;
    o->boot.dialogAnswer = tools::ParseDialogAnswer(o->dialogAnswer);

    // Before the terminal's modes change, so that no stop signal finds them changed and unhandled.
    StopSignals signals(&LoadingDisplay::RestoreTerminalAtOnce);
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // Keys answer dialogs only when no answer was given and both ends are a terminal.
    const bool keys = terminal && !o->boot.dialogAnswer && ::isatty(STDIN_FILENO) == 1;
    LoadingDisplay display(terminal, keys);
    if (terminal) {
      o->boot.errorsToStandardError = false;
      o->boot.extraSink = display.ErrorSink();
    }
    o->boot.onView = [&display](const tools::LoadingView& view) { display.Show(view); };
    o->boot.afterFrame = [&display] { display.Tick(); };
    if (display.ReadsKeys())
      o->boot.askDialog = [&display](const tools::LoadingView&) { return display.PollKey(); };
    // The run leaves at the first signal it is given, so the view tells it once.
    o->boot.stopSignal = [&signals, &display] {
      const int signal = signals.Received();
      if (signal != 0) display.Stopping(StopSignals::Name(signal));
      return signal;
    };
    tools::BootResult result = tools::BootSession::Run(o->boot);
    display.Finish();
    if (result.exitCode != kExitOk) ExitWith(result.exitCode, result.message);
  });
}

}  // namespace gameclient
