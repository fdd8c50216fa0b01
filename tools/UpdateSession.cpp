/*
 * Runs one update from start to finish by chaining the manager's events: the version check starts
 * the download, the finished download starts another initialisation, and asset completion ends the
 * run. The handlers only record figures and set a shared done flag, which the engine's run loop
 * tests before each frame. Wall-clock times give the durations, while the engine clock decides
 * which frames belong to the update.
 */
#include "tools/UpdateSession.h"

#include <chrono>
#include <memory>

#include "content/AAMgr.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tools/BootSession.h"
#include "tools/ProcessReset.h"
#include "tools/SimulatedDevice.h"

using namespace engine;
using SteadyClock = std::chrono::steady_clock;

namespace tools {

namespace {

double Seconds(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

UpdateSessionResult UpdateSession::Run(const UpdateSessionOptions& options) {
  UpdateSessionResult result;
  // Declared before the package and the engine, so it is destroyed after them and resets the
  // process state once the engine is gone.
  ProcessScope state;
  std::shared_ptr<ApplicationPackage> package;
  try {
    package = ApplicationPackage::Open(options.packagePath);
    Directory::CreateDirectory(options.dataPath);
  } catch (const std::exception& e) {
    // A package that does not open or a data folder that cannot be made is reported in the result,
    // not thrown.
    result.error = e.what();
    return result;
  }
  if (!options.logPath.empty()) state.AddSink(std::make_shared<FileLogSink>(options.logPath));

  EngineOptions engineOptions = PackageEngineOptions(*package, options.dataPath);
  engineOptions.app.targetFrameRate = options.targetFrameRate;
  Engine engine(std::move(engineOptions));
  SimulatedDeviceOptions device;
  device.androidId = options.androidId;
  SimulatedDevice::Install(device);
  Resources::SetPackage(package);

  AAMgr& mgr = AAMgr::Instance();
  bool done = false;
  SteadyClock::time_point start = SteadyClock::now(), updateStart{};
  // The update's span on the engine clock, for the frames it covers.
  std::chrono::nanoseconds updateFrom{-1}, updateTo{-1};
  // The first failure is kept; anything reported after the session is done is ignored.
  auto fail = [&](const std::string& error) {
    if (done) return;
    result.error = error;
    done = true;
  };
  mgr.OnVersionCheckError.Add(
      [&](const std::string& msg, AAMgr::Callback, AAMgr::Callback) { fail(msg); });
  mgr.OnAssetUpdateError.Add([&](const std::string& msg) { fail(msg); });
  mgr.OnVersionCheckComplete.Add([&](int count, std::int64_t size) {
    result.fileCount = count;
    result.byteCount = size;
    if (options.onUpdateStart) options.onUpdateStart();
    // Taken after the caller's hook, so the time spent in the hook is not counted in
    // updateSeconds.
    updateStart = SteadyClock::now();
    updateFrom = engine.GetClock().RealtimeNanos();
    mgr.UpdateAssetAsync().Forget();
  });
  mgr.OnAssetUpdateComplete.Add([&] {
    // The figures are recorded once, and only if a version check started an update; the
    // initialisation below runs either way.
    if (updateStart != SteadyClock::time_point{} && !result.updated) {
      result.updated = true;
      result.updateSeconds = Seconds(updateStart, SteadyClock::now());
      updateTo = engine.GetClock().RealtimeNanos();
      if (options.onUpdateEnd) options.onUpdateEnd();
    }
    mgr.InitAssetAsync().Forget();
  });
  mgr.OnAssetComplete.Add([&] {
    if (done) return;
    result.completed = true;
    result.seconds = Seconds(start, SteadyClock::now());
    done = true;
  });

  SteadyClock::time_point lastFrame{};
  engine.SetRenderHook([&] {
    SteadyClock::time_point now = SteadyClock::now();
    // The first frame has no predecessor, so gaps are measured from the second one on.
    if (lastFrame != SteadyClock::time_point{})
      result.longestFrameMs = std::max(result.longestFrameMs, Seconds(lastFrame, now) * 1000.0);
    lastFrame = now;
    ++result.frames;
  });
  // Started only after all handlers are in place, so an event raised during the call is not
  // missed.
  mgr.Init();
  int timedFrames = 0;
  engine.RunUntil([&] {
    // Called before each frame: the frame just run is the engine's last.
    const FrameTiming& frame = engine.LastFrameTiming();
    // The render hook raises the frame count, so this holds once per rendered frame and not before
    // the first.
    if (result.frames > timedFrames) {
      timedFrames = result.frames;
      // A frame counts when it overlaps the update at all. For an update from 100 to 250 ms, a
      // frame due at 90 whose work ends at 105 is included and one due at 260 is not. While
      // updateTo is negative the update is still open and has no upper bound.
      bool covered = updateFrom.count() >= 0 && frame.workEnd >= updateFrom &&
                     (updateTo.count() < 0 || frame.due <= updateTo);
      if (covered)
        result.updateFrameMs.push_back(
            std::chrono::duration<double, std::milli>(frame.workEnd - frame.due).count());
    }
    // Tested only between frames, so a long frame can carry the run past the limit.
    if (!done && Seconds(start, SteadyClock::now()) > options.maxSeconds)
      fail("the time limit passed before the content was complete");
    return done;
  });
  // The hook refers to locals of this function, so it is removed before they go.
  engine.SetRenderHook(nullptr);
  // Read here because the scope's reset runs when the function returns.
  result.installedVersionId = mgr.GetVersionId();
  return result;
}

}  // namespace tools
