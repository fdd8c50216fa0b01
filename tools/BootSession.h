// One headless boot of an application package on a simulated device, as `gameclient boot` runs it:
// the engine with the package's application info and project settings, the persistent data folder,
// the simulated Android side, the analytics client, the first scene, and frames until the scene
// "scene_bootstrap" has loaded, the application quits, or the time limit passes.
#pragma once

#include <string>

#include "engine/core/Application.h"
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
  // Tests: the manual clock, stepped by one frame (1/60 s) per frame; the time limit is then game
  // time.
  bool manualClock = false;
  bool errorsToStandardError = true;
};

// Exit codes of `gameclient boot`.
inline constexpr int kBootLoaded = 0;
inline constexpr int kBootFailure = 1;
inline constexpr int kBootQuit = 3;
inline constexpr int kBootTimeLimit = 4;

struct BootResult {
  int exitCode = kBootFailure;
  std::string message;  // why, for a failure
  int frames = 0;
};

class BootSession {
 public:
  static BootResult Run(const BootOptions& options);
};

}  // namespace tools
