/*
 * Implements the easing curves and the life of a tween. Movement and completion go through Goto,
 * which has the subclass apply the position in Seek before it decides whether the end was reached;
 * a plain Kill bypasses it and only sets a flag.
 */
#include "engine/media/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

float EvaluateEase(Ease ease, double t) {
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  constexpr double kPi = std::numbers::pi;
  double v = t;
  switch (ease) {
    case Ease::Linear:
      break;
    case Ease::InQuad:
      v = t * t;
      break;
    case Ease::OutQuad:
      v = t * (2.0 - t);
      break;
    case Ease::InOutQuad:
      // Two mirrored halves meeting at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      v = t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
      break;
    case Ease::InCubic:
      v = t * t * t;
      break;
    case Ease::OutCubic:
      v = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
      break;
    case Ease::InOutCubic:
      v = t < 0.5 ? 4.0 * t * t * t : 1.0 - 4.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
      break;
    case Ease::InSine:
      v = 1.0 - std::cos(t * kPi / 2.0);
      break;
    case Ease::OutSine:
      v = std::sin(t * kPi / 2.0);
      break;
    case Ease::InOutSine:
      v = 0.5 * (1.0 - std::cos(t * kPi));
      break;
  }
  return static_cast<float>(v);
}

// A negative, infinite or NaN duration becomes 0, so such a tween completes on its first Goto.
Tween::Tween(double duration)
    : m_Duration(std::isfinite(duration) ? std::max(duration, 0.0) : 0.0) {}

Tween& Tween::SetTarget(const Object& target) {
  // Holds the shared lifetime record, not the object, so the alive flag can still be read after
  // the target is gone.
  m_Target = target.Lifetime();
  return *this;
}

bool Tween::HasTarget(const Object& target) const { return m_Target == target.Lifetime(); }

Tween& Tween::OnComplete(std::function<void()> callback) {
  m_OnComplete = std::move(callback);
  return *this;
}

bool Tween::TargetDestroyed() const {
  return m_Target && !m_Target->alive.load(std::memory_order_relaxed);
}

void Tween::Goto(double position) {
  if (!IsActive()) return;
  m_Started = true;
  m_Position = std::clamp(position, 0.0, m_Duration);
  Seek(m_Position);
  // A callback on the way may have killed or completed it.
  if (!IsActive() || m_Position < m_Duration) return;
  // Set before the callback, so a Complete() or Kill(true) made inside it returns early from Goto.
  m_Completed = true;
  if (m_OnComplete) {
    // Moved out so that the callback runs once and its captures are released afterwards, even if
    // the caller keeps the tween's handle.
    auto callback = std::move(m_OnComplete);
    m_OnComplete = nullptr;
    callback();
  }
}

void Tween::Complete() { Goto(m_Duration); }

void Tween::Kill(bool complete) {
  if (complete) Complete();
  m_Killed = true;
}

}  // namespace engine
