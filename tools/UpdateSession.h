// One content update of an application package, driven in-process the way the loading screen
// drives it: the update manager starts (folders, packaged start-up files, version check); when the
// check reports files to fetch the download and installation run; after the installation the
// asset initialisation runs again and finds the content current. The session ends at the
// manager's asset completion, at its first error event, or at the time limit, and reports the
// run's figures. For the benchmark and the tests; the manager is the reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct UpdateSessionOptions {
  std::string packagePath;
  std::string dataPath;
  std::string androidId = "9774d56d682e549c";
  std::string logPath;  // the engine log ("" for none)
  int targetFrameRate = 60;
  double maxSeconds = 600;
  // Called on the main thread as the download starts and as the update completes (a benchmark
  // measures its memory there).
  std::function<void()> onUpdateStart;
  std::function<void()> onUpdateEnd;
};

struct UpdateSessionResult {
  bool completed = false;  // the manager reached its asset completion
  std::string error;       // the first error event's text, or why the session stopped
  bool updated = false;    // a download and installation ran
  int fileCount = 0;       // as the check reported them
  std::int64_t byteCount = 0;
  double seconds = 0;         // from the manager's start to its asset completion
  double updateSeconds = 0;   // from the download's start to the installation's end
  double longestFrameMs = 0;  // the longest gap between two frames' render phases
  int frames = 0;
  // Every frame that ran while the update ran: from when it was due to the end of its work, in
  // milliseconds (engine/core/Engine.h, FrameTiming).
  std::vector<double> updateFrameMs;
  std::string installedVersionId;  // the manager's installed version id at the end
};

class UpdateSession {
 public:
  static UpdateSessionResult Run(const UpdateSessionOptions& options);
};

}  // namespace tools
