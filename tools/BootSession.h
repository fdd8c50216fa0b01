// One headless boot of an application package on a simulated device, as `gameclient boot` runs it:
// the engine with the package's application info and project settings, the persistent data folder,
// the simulated Android side, the analytics client, the first scene, and frames until the scene
// "scene_bootstrap" has loaded, the application quits, the time limit passes, or a stop signal
// came.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ApplicationPackage.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tools/LoadingView.h"
#include "tools/SimulatedDevice.h"

namespace tools {

struct BootOptions {
  std::string packagePath;
  std::string dataPath;
  std::string logPath;           // the engine log, one line per event ("" for none)
  std::string bridgeLogPath;     // the bridge class is present when set (or when forceBridge)
  std::string analyticsLogPath;  // the analytics client's calls as JSON lines
  bool forceBridge = false;
  SimulatedDeviceOptions device;
  engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  double maxSeconds = -1;  // < 0: no limit
  bool debugBuild = false;
  // Presses the intro video's skip button as soon as it exists.
  bool skipVideo = false;
  // Tests: the manual clock, stepped by one frame (1/60 s) per frame, except while background
  // work runs; the time limit is then game time.
  bool manualClock = false;
  // Tests: a limit in real seconds as well (< 0: none); a manual clock runs far ahead of real time
  // while frames wait for workers or the disk.
  double realSecondsLimit = -1;
  bool errorsToStandardError = true;
  // One more log sink for the run (the program's terminal view takes the error lines itself).
  std::shared_ptr<engine::LogSink> extraSink;
  // Called after every frame, while the boot's engine runs (tests look at the screens here).
  std::function<void()> afterFrame;
  // Called with the loading screen's view whenever it changed (the program draws it).
  std::function<void(const LoadingView&)> onView;
  // How a dialog is answered: this answer for every dialog, or else `askDialog` polled once a
  // frame while the dialog is up (a key press on a terminal; nullopt: not yet). With neither, a
  // dialog ends the run with kBootDialogNeedsAnswer.
  std::optional<DialogAnswer> dialogAnswer;
  std::function<std::optional<DialogAnswer>(const LoadingView&)> askDialog;
  // Read before every frame: a signal number above 0 (the program's SIGINT, SIGTERM or SIGHUP)
  // stops the run as the time limit does, with exit code 128 + that number.
  std::function<int()> stopSignal;
};

// Exit codes of `gameclient boot`.
inline constexpr int kBootLoaded = 0;
inline constexpr int kBootFailure = 1;
inline constexpr int kBootQuit = 3;
inline constexpr int kBootTimeLimit = 4;
inline constexpr int kBootManagedCodeFailed = 5;
inline constexpr int kBootDialogNeedsAnswer = 6;
inline constexpr int kBootSignalBase = 128;  // + the number of the signal that stopped the run

struct BootResult {
  int exitCode = kBootFailure;
  std::string message;  // why, for a failure
  int frames = 0;
  LoadingView lastView;                   // the loading screen as the run left it
  std::vector<std::string> assemblies;    // the managed assemblies loaded, in load order
  std::vector<std::string> assemblyMd5s;  // their payloads' MD5 texts, in the same order
};

// The engine options of a run of `package` on a device whose persistent data folder is `dataPath`:
// the package's application info, its file as the data path, its streaming-assets URL.
engine::EngineOptions PackageEngineOptions(const engine::ApplicationPackage& package,
                                           const std::string& dataPath);

class BootSession {
 public:
  static BootResult Run(const BootOptions& options);
};

}  // namespace tools
