/*
 * Builds a time-sorted list of steps and plays it through Seek, which Tween::Goto calls with the
 * clamped position. Adding a tween marks it as nested and may lengthen the sequence; from then on
 * it moves only as Seek passes it a local time.
 */
#include "engine/media/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace engine {

void Sequence::CheckOpen() const {
  ENGINE_ASSERT(!HasStarted() && IsActive(), "steps are added to a sequence before it first plays");
}

void Sequence::Add(double at, std::shared_ptr<Tween> tween) {
  CheckOpen();
  ENGINE_ASSERT(tween, "a sequence step needs a tween");
  ENGINE_ASSERT(tween.get() != this, "a sequence cannot contain itself");
  ENGINE_ASSERT(!tween->m_Nested && !tween->m_Started && tween->IsActive(),
                "a tween joins a sequence before it plays, and only one sequence");
  tween->m_Nested = true;
  m_LastStart = at;
  // Appending 2 s and then 3 s starts the second tween at 2 and ends the sequence at 5; joining a
  // 1 s tween also starts at 2 and leaves the end at 5.
  SetDuration(std::max(Duration(), at + tween->Duration()));
  Step step;
  step.at = at;
  step.tween = std::move(tween);
  // After every step at the same time or earlier: steps at one time run in the order added.
  auto it = std::upper_bound(m_Steps.begin(), m_Steps.end(), at,
                             [](double t, const Step& s) { return t < s.at; });
  m_Steps.insert(it, std::move(step));
}

Sequence& Sequence::Append(std::shared_ptr<Tween> tween) {
  Add(Duration(), std::move(tween));
  return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> tween) {
  Add(m_LastStart, std::move(tween));
  return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
  CheckOpen();
  // m_LastStart stays put, so a Join after an interval still lines up with the step before it.
  if (std::isfinite(seconds) && seconds > 0.0) SetDuration(Duration() + seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  CheckOpen();
  Step step;
  step.at = Duration();
  step.callback = std::move(callback);
  m_LastStart = step.at;
  // No search needed: no step starts later than Duration(), so the end keeps the order.
  m_Steps.push_back(std::move(step));
  return *this;
}

void Sequence::Seek(double position) {
  for (size_t i = 0; i < m_Steps.size() && IsActive(); ++i) {
    Step& step = m_Steps[i];
    if (step.done) continue;
    // Steps are sorted by time, so none after this one is due either.
    if (position < step.at) break;
    if (!step.tween) {
      // Marked before the call, so a callback that completes the sequence, and so re-enters Seek,
      // does not run again.
      step.done = true;
      // A copy: the callback may end the sequence and its steps with it.
      auto callback = step.callback;
      if (callback) callback();
      continue;
    }
    Tween& tween = *step.tween;
    if (!tween.IsActive() || tween.TargetDestroyed()) {
      step.done = true;
      continue;
    }
    // At position 5 a step placed at 2 is sent to 3; Goto clamps to the tween's own duration, so
    // an overshoot lands on its end.
    tween.Goto(position - step.at);
    if (!tween.IsActive()) step.done = true;
  }
}

}  // namespace engine
