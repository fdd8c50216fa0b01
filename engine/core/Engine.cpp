#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/BuiltInComponents.h"
#include "engine/core/GameObject.h"

namespace engine {

Engine::Engine(EngineOptions options)
    : m_Clock(options.clockMode),
      m_App(std::move(options.app)),
      m_Device(std::move(options.device)),
      m_Objects(std::make_unique<ObjectLifecycle>()),
      m_Workers(std::make_unique<WorkerPool>(options.workerThreads)) {
  s_Current = this;
  m_Dispatcher.SetWaker(m_Waiter);
  RegisterBuiltInComponents();
}

Engine::~Engine() { Shutdown(); }

Engine& Engine::Current() {
  ENGINE_ASSERT(s_Current, "no engine is running");
  return *s_Current;
}

void Engine::Shutdown() {
  // From the first step on no task continuation runs: whatever is still pending (a request, a
  // delay, a routine, a worker's result) is abandoned, so no code resumes into the services and
  // objects that go below, and every coroutine frame is freed. Work already queued on the workers
  // finishes (a file move is not cut short); its continuations are abandoned like the rest.
  // Services go before the objects, so what they end (requests in flight, whose completion
  // handlers are released unrun) is freed with the rest. From the first step on there are no
  // workers for new work either (WorkersIfRunning is null): what the services and objects still
  // do (an OnDestroy writing a file) runs on this thread.
  m_ShuttingDown = true;
  m_Dispatcher.Stop();
  m_Workers.reset();
  while (!m_Services.empty()) {
    std::unique_ptr<EngineService> service = std::move(m_Services.back());
    m_Services.pop_back();
    service.reset();
  }
  DropPending();
  m_Objects->DestroyAll();
  DropPending();
  m_Dispatcher.SetWaker(nullptr);
  s_Current = nullptr;
}

void Engine::DropPending() {
  // Freeing a frame can let go of what held other work (a completion source's last copy).
  for (int round = 0; round < 16; ++round) {
    size_t dropped = m_Dispatcher.DropPending() + m_Timers.DropAll() + m_Routines.DropAll() +
                     internal::CompletionWaiters::AbandonAll();
    if (dropped == 0) break;
  }
}

void Engine::RunFrame() {
  std::chrono::nanoseconds frameStart = m_Clock.RealtimeNanos();
  m_LastFrame.start = frameStart;
  m_LastFrame.due = m_NextDue.count() > 0 ? std::min(m_NextDue, frameStart) : frameStart;
  m_NextDue = std::chrono::nanoseconds(0);
  m_Clock.BeginFrame();
  m_Dispatcher.RunPending();
  m_Timers.RunDue(m_Clock.RealtimeNanos());
  RunPollHooks();
  m_Objects->RunStartsAndUpdates();
  m_Routines.RunFrameRoutines(m_Clock.FrameCount(), m_Clock.Time());
  m_Objects->RunLateUpdates();
  if (m_RenderHook) m_RenderHook();
  m_Routines.RunEndOfFrame();
  m_Objects->RunDeferredDestruction();
  m_LastFrame.workEnd = m_Clock.RealtimeNanos();
  if (m_Clock.Mode() == ClockMode::RealTime) WaitForNextFrame(frameStart);
}

void Engine::WaitForNextFrame(std::chrono::nanoseconds frameStart) {
  int fps = m_App.targetFrameRate;
  if (fps <= 0) return;
  auto deadline = frameStart + std::chrono::nanoseconds(1'000'000'000LL / fps);
  m_NextDue = deadline;
  for (;;) {
    auto now = m_Clock.RealtimeNanos();
    if (now >= deadline) break;
    m_Waiter->Wait(deadline - now);
    m_Dispatcher.RunPending();
    RunPollHooks();
  }
}

RunResult Engine::RunUntil(const std::function<bool()>& done, int frameLimit) {
  for (int frames = 0; frameLimit < 0 || frames < frameLimit; ++frames) {
    if (done && done()) return RunResult::Satisfied;
    if (m_QuitRequested) return RunResult::Quit;
    RunFrame();
  }
  if (done && done()) return RunResult::Satisfied;
  return m_QuitRequested ? RunResult::Quit : RunResult::FrameLimit;
}

void Engine::RequestQuit(int exitCode) {
  m_QuitRequested = true;
  m_ExitCode = exitCode;
}

HookId Engine::AddPollHook(std::function<void()> hook) {
  m_PollHooks.emplace_back(++m_NextHookId, std::move(hook));
  return m_NextHookId;
}

void Engine::RemovePollHook(HookId id) {
  std::erase_if(m_PollHooks, [id](const auto& h) { return h.first == id; });
}

void Engine::RunPollHooks() {
  if (m_PollHooks.empty()) return;
  auto hooks = m_PollHooks;  // a hook may remove itself
  for (auto& [id, hook] : hooks) hook();
}

void Engine::SetIdleWaiter(IdleWaiter* waiter) {
  m_Waiter = waiter ? waiter : &m_DefaultWaiter;
  m_Dispatcher.SetWaker(m_Waiter);
}

}  // namespace engine
