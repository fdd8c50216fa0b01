#include "engine/media/internal/TweenRunner.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::internal {

namespace {

// The runner of the engine that is running; the engine's poll hook holds it.
std::weak_ptr<TweenRunner> s_Runner;

}  // namespace

TweenRunner& TweenRunner::Current() {
  ENGINE_ASSERT(Engine::HasCurrent(), "tweens run on the engine's clock; no engine is running");
  if (auto runner = s_Runner.lock()) return *runner;
  auto runner = std::make_shared<TweenRunner>();
  s_Runner = runner;
  Engine::Current().AddPollHook([runner] { runner->Update(); });
  return *runner;
}

void TweenRunner::Add(std::shared_ptr<Tween> tween) {
  Clock& clock = Engine::Current().GetClock();
  tween->m_CreatedFrame = clock.FrameCount();
  tween->m_LastTime = clock.Time();
  m_Tweens.push_back(std::move(tween));
}

int TweenRunner::ActiveCount() const {
  return static_cast<int>(std::count_if(m_Tweens.begin(), m_Tweens.end(), [](const auto& t) {
    return t->IsActive() && !t->IsNested();
  }));
}

int TweenRunner::Kill(const Object& target, bool complete) {
  int killed = 0;
  // A copy: completing a tween runs callbacks, which may make or kill tweens.
  auto tweens = m_Tweens;
  for (auto& t : tweens) {
    if (!t->IsActive() || t->IsNested() || !t->HasTarget(target)) continue;
    t->Kill(complete);
    ++killed;
  }
  return killed;
}

int TweenRunner::KillAll(bool complete) {
  int killed = 0;
  auto tweens = m_Tweens;
  for (auto& t : tweens) {
    if (!t->IsActive() || t->IsNested()) continue;
    t->Kill(complete);
    ++killed;
  }
  return killed;
}

bool TweenRunner::IsTweening(const Object& target) const {
  return std::any_of(m_Tweens.begin(), m_Tweens.end(), [&](const auto& t) {
    return t->IsActive() && !t->IsNested() && t->HasTarget(target);
  });
}

void TweenRunner::Update() {
  Clock& clock = Engine::Current().GetClock();
  // Poll hooks also run while the loop waits between frames; tweens move once per frame.
  int frame = clock.FrameCount();
  if (frame == m_LastFrame) return;
  m_LastFrame = frame;
  double now = clock.Time();
  // Tweens made during this pass (by a callback) are appended and wait for the next frame; none
  // is removed before the pass ends, so the list's own pointers stay valid throughout.
  size_t count = m_Tweens.size();
  for (size_t i = 0; i < count; ++i) {
    Tween* t = m_Tweens[i].get();
    if (!t->IsActive() || t->IsNested() || frame <= t->m_CreatedFrame) continue;
    if (t->TargetDestroyed()) {
      t->m_Killed = true;
      continue;
    }
    double elapsed = now - t->m_LastTime;
    t->m_LastTime = now;
    if (t->m_Paused) continue;
    try {
      t->Goto(t->Position() + elapsed);
    } catch (const std::exception& e) {
      // As a failing lifecycle call: logged, and the frame goes on without that tween.
      Log::Exception(e);
      t->m_Killed = true;
    }
  }
  std::erase_if(m_Tweens, [](const auto& t) { return !t->IsActive() || t->IsNested(); });
}

}  // namespace engine::internal
