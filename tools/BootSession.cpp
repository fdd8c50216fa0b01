/*
 * Boots an application package in a headless engine and reports how the boot ended. Run opens the
 * package, attaches the log sinks, constructs the engine, installs the simulated device, services
 * and component types, and loads the first scene; then it loops, testing the stop conditions
 * before a frame and handling dialogs after it. A failure during set-up returns early with a
 * message, while the loop's endings break out to the common tail, which records the last view and
 * the loaded assemblies while the engine still exists.
 */
#include "tools/BootSession.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "boot/AOT.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/assets/Resources.h"
#include "engine/assets/WebContentDownloader.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"
#include "sorting/SortingComponents.h"
#include "startup_ui/AAFlashCg.h"
#include "startup_ui/StartupUiComponents.h"
#include "tools/ProcessReset.h"

using namespace engine;

namespace tools {

namespace {

constexpr const char* kGameSceneName = "scene_bootstrap";

// Clicks the skip button beside the intro video, once there is one; true when it was clicked.
bool PressSkipButton() {
  // Any link of the chain may be missing while the screen is still being built; the result is then
  // false and the caller tries again before the next frame. The button is looked up from the
  // intro's parent, as it sits beside the intro.
  GameObject* ui = GameObject::Find("UI");
  AAFlashCg* intro = ui ? ui->GetComponentInChildren<AAFlashCg>() : nullptr;
  Transform* parent = intro ? intro->GetTransform().Parent() : nullptr;
  Transform* skip = parent ? parent->Find("btn_skip") : nullptr;
  Button* button = skip ? skip->GetGameObject().GetComponent<Button>() : nullptr;
  return button && button->Click();
}

// "stopped by SIGINT", from the C library's abbreviation.
std::string StoppedBy(int signal) {
  // sigabbrev_np gives the name without "SIG", and null for a number it has no name for, which is
  // then written as "signal N".
  const char* abbreviation = sigabbrev_np(signal);
  return "stopped by " +
         (abbreviation ? "SIG" + std::string(abbreviation) : "signal " + std::to_string(signal));
}

}  // namespace

EngineOptions PackageEngineOptions(const ApplicationPackage& package, const std::string& dataPath) {
  EngineOptions options;
  options.app.identifier = package.Info().identifier;
  options.app.version = package.Info().version;
  options.app.platform = package.Info().platform;
  options.app.productName = package.Info().productName;
  // Two different data paths: the engine's `dataPath` is the package file, while this function's
  // `dataPath` argument becomes the persistent folder, made absolute against the current directory
  // at the time of the call.
  options.app.dataPath = package.Path();
  options.app.streamingAssetsPath = package.StreamingAssetsUrl();
  options.app.persistentDataPath = std::filesystem::absolute(dataPath).lexically_normal().string();
  return options;
}

BootResult BootSession::Run(const BootOptions& options) {
  BootResult result;
  // Declared before the engine, so on every return the engine is destroyed first and this scope
  // after it.
  ProcessScope state;
  std::shared_ptr<ApplicationPackage> package;
  try {
    package = ApplicationPackage::Open(options.packagePath);
    Directory::CreateDirectory(options.dataPath);
  } catch (const std::exception& e) {
    // The exit code stays at its initial kBootFailure. The run's sinks are not attached yet, so
    // the error is reported only through the message.
    result.message = e.what();
    return result;
  }

  if (!options.logPath.empty()) state.AddSink(std::make_shared<FileLogSink>(options.logPath));
  if (options.errorsToStandardError)
    state.AddSink(std::make_shared<ConsoleLogSink>(LogLevel::Error));
  if (options.extraSink) state.AddSink(options.extraSink);

  EngineOptions engineOptions = PackageEngineOptions(*package, options.dataPath);
  engineOptions.clockMode = options.manualClock ? ClockMode::Manual : ClockMode::RealTime;
  engineOptions.app.isDebugBuild = options.debugBuild;
  engineOptions.app.internetReachability = options.network;
  Engine engine(std::move(engineOptions));

  try {
    SimulatedDeviceOptions device = options.device;
    // Overwrites whatever `options.device.bridge` says: the bridge is present only with
    // `forceBridge` or a bridge log path.
    device.bridge = options.forceBridge || !options.bridgeLogPath.empty();
    device.bridgeLogPath = options.bridgeLogPath;
    SimulatedDevice::Install(device);
    if (!options.analyticsLogPath.empty())
      AnalyticsClient::Instance().SetLogFile(options.analyticsLogPath);
    Resources::SetPackage(package);
    ContentAddressing::SetDownloader(std::make_shared<WebContentDownloader>());
    package->ApplyProjectSettings(engine.Layers(), engine.SortingLayers());
    GameAOT::RegisterBootComponents();
    RegisterStartupUiComponents();
    Infra::HierarchySortingLayer::RegisterSortingComponents();
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }

  bool loaded = false;
  // Added before LoadScene so that no load is missed. The flag is read at the top of the loop, so
  // the frame in which the scene loads still runs its callbacks and dialog handling.
  engine.Scenes().SceneLoaded.Add([&](Scene* scene, LoadSceneMode) {
    if (scene->Name() == kGameSceneName) loaded = true;
  });
  try {
    Json first = package->FirstScene();
    engine.Scenes().LoadScene(first, first.value("name", std::string("0")), LoadSceneMode::Single);
  } catch (const std::exception& e) {
    Log::Error("the first scene cannot be loaded: " + std::string(e.what()));
    result.exitCode = GameAOT::kStartFailureExitCode;
    result.message = e.what();
    return result;
  }

  Clock& clock = engine.GetClock();
  // Real time is counted from here, so opening the package and the set-up above do not use up the
  // limit.
  const auto realStart = std::chrono::steady_clock::now();
  bool skipPending = options.skipVideo;
  LoadingView shown;
  for (;;) {
    if (skipPending && PressSkipButton()) skipPending = false;
    // The order of the tests decides when several hold at once: a loaded scene wins over a quit, a
    // quit over a signal, and a signal over the time limits.
    if (loaded) {
      result.exitCode = kBootLoaded;
      break;
    }
    if (engine.QuitRequested()) {
      // A quit with code 0 becomes kBootQuit (3), since 0 means that the scene loaded; any other
      // code is passed on unchanged.
      result.exitCode = engine.ExitCode() == 0 ? kBootQuit : engine.ExitCode();
      break;
    }
    const int signal = options.stopSignal ? options.stopSignal() : 0;
    if (signal > 0) {
      // Signal 2 gives 130, the shell's convention for a process ended by a signal.
      result.exitCode = kBootSignalBase + signal;
      result.message = StoppedBy(signal);
      break;
    }
    // A limit of 0 has passed at the first test, so the run ends before any frame; a negative one
    // is off.
    const bool realLimit =
        options.realSecondsLimit >= 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count() >=
            options.realSecondsLimit;
    if (realLimit ||
        (options.maxSeconds >= 0 && clock.RealtimeSinceStartup() >= options.maxSeconds)) {
      result.exitCode = kBootTimeLimit;
      result.message =
          "the time limit passed before \"" + std::string(kGameSceneName) + "\" loaded";
      break;
    }
    // While workers are busy, frames still run but the manual clock does not move, so `maxSeconds`
    // cannot end the run then; `realSecondsLimit` can.
    if (options.manualClock && WorkerPool::Current().Busy() == 0) {
      // Game time stands still while background work (checks, moves, the sync) runs, and goes at
      // most about 30 times as fast as real time while requests are in flight, so an answer
      // from a loaded loopback server is not taken for a time-out.
      HttpClient* http = engine.FindService<HttpClient>();
      // A step of 1/60 s is about 16.7 ms of game time against at least 0.5 ms of sleep, hence a
      // ratio of at most about 33.
      if (http && http->InFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
      clock.Advance(1.0 / 60.0);
    }
    engine.RunFrame();
    ++result.frames;
    if (options.afterFrame) options.afterFrame();

    LoadingView view = LoadingView::Read();
    if (!(view == shown)) {
      shown = view;
      if (options.onView) options.onView(view);
    }
    // After a quit request the dialog is left alone, and the next pass ends the run with the
    // quit's exit code.
    if (view.dialog.shown && !engine.QuitRequested()) {
      std::optional<DialogAnswer> answer = options.dialogAnswer;
      if (!answer && options.askDialog) answer = options.askDialog(view);
      // When `askDialog` is set but has no answer yet, frames go on and it is asked again after
      // the next one, with the time limits still in force.
      if (!answer && !options.askDialog) {
        result.exitCode = kBootDialogNeedsAnswer;
        result.message = "a dialog needs an answer (--dialog-answer): " + view.dialog.title + ": " +
                         view.dialog.body;
        break;
      }
      // An answer without a matching button ends the run; a fixed `dialogAnswer` would otherwise
      // be tried again in vain on later frames.
      if (answer && !LoadingView::Answer(*answer)) {
        result.exitCode = kBootDialogNeedsAnswer;
        result.message = std::string("the dialog has no button to ") + DialogAnswerName(*answer) +
                         ": " + view.dialog.title + ": " + view.dialog.body;
        break;
      }
    }
  }
  result.lastView = LoadingView::Read();
  // Name and MD5 are added in pairs, so equal indexes in the two lists belong to the same
  // assembly.
  for (const LoadedAssembly& assembly : ManagedRuntime::LoadedAssemblies()) {
    result.assemblies.push_back(assembly.name);
    result.assemblyMd5s.push_back(assembly.payloadMd5);
  }
  return result;
}

}  // namespace tools
