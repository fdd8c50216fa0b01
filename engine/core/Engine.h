// The running engine: clock, main-thread dispatcher, workers, timers, frame routines, objects and
// scenes, layers, application and device information, and the frame loop. One engine at a time; the
// thread that creates it is the main thread. Tests create one per test (usually with the manual
// clock); the program creates one for its run.
//
// One frame, in order: frame start (game time fixed), posted main-thread work, due timers and
// delays, poll hooks (the HTTP client), starts and updates, frame routines, late updates, the
// render hook, end-of-frame routines, deferred destruction. In real-time mode the loop then waits
// for the next frame's deadline (target frame rate; -1 runs as fast as possible), serving posted
// work and poll hooks as they arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/async/Delay.h"
#include "engine/async/Dispatcher.h"
#include "engine/async/FrameRoutines.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/IdleWaiter.h"
#include "engine/core/Layers.h"
#include "engine/core/ObjectLifecycle.h"
#include "engine/core/Scene.h"

namespace engine {

struct EngineOptions {
  ClockMode clockMode = ClockMode::RealTime;
  ApplicationInfo app;
  DeviceInfo device;
  int workerThreads = 0;  // 0: the hardware's concurrency, between 2 and 8
};

enum class RunResult { Satisfied, FrameLimit, Quit };

// One frame's times on the clock's real time: when it was due (the previous frame's deadline, or
// its own start when nothing was waiting for a deadline), when it started, and when its work ended
// (before the wait for the next frame). A frame is smooth while workEnd - due stays within the
// frame interval.
struct FrameTiming {
  std::chrono::nanoseconds due{0};
  std::chrono::nanoseconds start{0};
  std::chrono::nanoseconds workEnd{0};
};

// A facility the engine owns for its run (the HTTP client). Services are destroyed at shutdown in
// reverse order of addition, after the workers have stopped and before the objects are destroyed,
// so a service can still end work that objects' tasks wait on. By then no task continuation runs
// (Dispatcher::Stop): what a service ends is freed without going on.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

using HookId = std::uint64_t;

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent() { return s_Current != nullptr; }

  Clock& GetClock() { return m_Clock; }
  Dispatcher& GetDispatcher() { return m_Dispatcher; }
  // While the engine runs (WorkersIfRunning where code may run during shutdown).
  WorkerPool& Workers() {
    ENGINE_ASSERT(m_Workers, "the engine is shutting down: its workers are gone");
    return *m_Workers;
  }
  // Null once the engine has begun to shut down (its workers are gone).
  WorkerPool* WorkersIfRunning() { return m_ShuttingDown ? nullptr : m_Workers.get(); }
  TimerQueue& Timers() { return m_Timers; }
  RoutineScheduler& Routines() { return m_Routines; }
  ObjectLifecycle& Objects() { return *m_Objects; }
  SceneManager& Scenes() { return m_Scenes; }
  LayerTable& Layers() { return m_Layers; }
  SortingLayerTable& SortingLayers() { return m_SortingLayers; }
  ApplicationInfo& App() { return m_App; }
  DeviceInfo& Device() { return m_Device; }
  OpenedUrls& Urls() { return m_Urls; }
  int SleepTimeoutValue() const { return m_SleepTimeout; }
  void SetSleepTimeoutValue(int value) { m_SleepTimeout = value; }

  void RunFrame();
  // The last frame that ran; all zero before the first.
  const FrameTiming& LastFrameTiming() const { return m_LastFrame; }
  // Runs frames until `done` holds (checked before each frame and after the last), the application
  // quits, or `frameLimit` frames have run (< 0: no limit).
  RunResult RunUntil(const std::function<bool()>& done, int frameLimit = -1);

  void RequestQuit(int exitCode);
  bool QuitRequested() const { return m_QuitRequested; }
  int ExitCode() const { return m_ExitCode; }

  // Called once per frame in the poll phase and while the loop waits between frames.
  HookId AddPollHook(std::function<void()> hook);
  void RemovePollHook(HookId id);
  void SetRenderHook(std::function<void()> hook) { m_RenderHook = std::move(hook); }
  // nullptr restores the default waiter. The waiter must outlive its installation.
  void SetIdleWaiter(IdleWaiter* waiter);

  // Takes ownership of a service (not during shutdown) and returns it.
  template <class T>
  T& AddService(std::unique_ptr<T> service) {
    ENGINE_ASSERT(!m_ShuttingDown, "no services are added while the engine shuts down");
    T& ref = *service;
    m_Services.push_back(std::move(service));
    return ref;
  }
  // The first service of type T; nullptr when there is none or it is being destroyed.
  template <class T>
  T* FindService() const {
    for (auto& s : m_Services)
      if (auto* found = dynamic_cast<T*>(s.get())) return found;
    return nullptr;
  }
  bool ShuttingDown() const { return m_ShuttingDown; }

  // Object::Destroy's deferred path.
  void DeferDestroy(Object* object) { m_Objects->DeferDestroy(object); }

 private:
  void RunPollHooks();
  void WaitForNextFrame(std::chrono::nanoseconds frameStart);
  void Shutdown();
  // Abandons the pending continuations and drops the posted work, until none is left.
  void DropPending();

  static inline Engine* s_Current = nullptr;

  Dispatcher m_Dispatcher;  // first: it fixes the main thread
  Clock m_Clock;
  ApplicationInfo m_App;
  DeviceInfo m_Device;
  OpenedUrls m_Urls;
  int m_SleepTimeout = Screen::kSystemSetting;
  LayerTable m_Layers;
  SortingLayerTable m_SortingLayers;
  TimerQueue m_Timers;
  RoutineScheduler m_Routines;
  SceneManager m_Scenes;
  std::unique_ptr<ObjectLifecycle> m_Objects;
  std::unique_ptr<WorkerPool> m_Workers;
  ConditionIdleWaiter m_DefaultWaiter;
  IdleWaiter* m_Waiter = &m_DefaultWaiter;
  std::vector<std::pair<HookId, std::function<void()>>> m_PollHooks;
  HookId m_NextHookId = 0;
  std::function<void()> m_RenderHook;
  FrameTiming m_LastFrame;
  std::chrono::nanoseconds m_NextDue{0};  // the deadline the last wait aimed at; 0: none
  bool m_QuitRequested = false;
  int m_ExitCode = 0;
  bool m_ShuttingDown = false;
  std::vector<std::unique_ptr<EngineService>> m_Services;
};

}  // namespace engine
