// Tweens: values that move over time on the engine clock's game time. A tween is made by a Tweens
// factory (Tweens.h), plays from the frame after the one it was made in, and is driven once per
// frame from the frame loop's poll phase; its position counts game time from the frame it was made
// in. When it reaches its end it applies its end value, calls its completion callback and is
// removed from the engine's tweens. A tween with a target is killed (silently: no end value, no
// callback) once the target is destroyed, and Tweens::Kill(target) kills it on request.
//
// Handles are shared: the engine keeps a playing tween alive, the caller may keep its handle to
// query or control it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

namespace internal {
class TweenRunner;
}
class Sequence;

// Easing curves over normalised time t in [0, 1].
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine
};
// The eased fraction for t (t is clamped to [0, 1]).
float EvaluateEase(Ease ease, double t);
// What value tweens use unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Seconds from start to end.
  double Duration() const { return m_Duration; }
  // Seconds played, within [0, Duration].
  double Position() const { return m_Position; }
  // Neither complete nor killed.
  bool IsActive() const { return !m_Completed && !m_Killed; }
  bool IsComplete() const { return m_Completed; }
  bool IsPlaying() const { return IsActive() && !m_Paused; }
  // Part of a sequence, which drives it.
  bool IsNested() const { return m_Nested; }

  // Ties the tween to an object: it is killed when the object is destroyed.
  Tween& SetTarget(const Object& target);
  bool HasTarget(const Object& target) const;
  // Called once, after the end value is applied.
  Tween& OnComplete(std::function<void()> callback);

  void Pause() { m_Paused = true; }
  void Play() { m_Paused = false; }
  // Jumps to the end now: end values, callbacks on the way, the completion callback.
  void Complete();
  // Stops the tween for good; with `complete`, it first jumps to the end.
  void Kill(bool complete = false);

 protected:
  explicit Tween(double duration);
  void SetDuration(double duration) { m_Duration = duration; }
  bool HasStarted() const { return m_Started; }
  // Applies the state at `position` (seconds, within [0, Duration]).
  virtual void Seek(double position) = 0;

 private:
  friend class internal::TweenRunner;
  friend class Sequence;
  // Moves to `position` (clamped) and completes the tween when it reached the end.
  void Goto(double position);
  bool TargetDestroyed() const;

  double m_Duration;
  double m_Position = 0.0;
  bool m_Started = false;
  bool m_Completed = false;
  bool m_Killed = false;
  bool m_Paused = false;
  bool m_Nested = false;
  std::shared_ptr<ObjectLifetime> m_Target;
  std::function<void()> m_OnComplete;
  // Kept by the engine's runner: the frame the tween was made in and the game time it last
  // counted.
  int m_CreatedFrame = 0;
  double m_LastTime = 0.0;
};

// A value moving from what it is when the tween starts to an end value, along an easing curve.
// V is float or a glm vector.
template <class V>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<V()>;
  using Setter = std::function<void(const V&)>;

  // Made by the Tweens factories, which register it with the engine.
  ValueTween(Getter getter, Setter setter, V end, double duration)
      : Tween(duration),
        m_Getter(std::move(getter)),
        m_Setter(std::move(setter)),
        m_End(end),
        m_Start(end) {}

  ValueTween& SetEase(Ease ease) {
    m_Ease = ease;
    return *this;
  }
  Ease GetEase() const { return m_Ease; }
  const V& EndValue() const { return m_End; }
  // The value it started from (the end value until it started).
  const V& StartValue() const { return m_Start; }

 protected:
  void Seek(double position) override {
    // The start value is read when the tween first moves, so a sequence's earlier steps (such as a
    // callback that sets the alpha to 0) decide where a later step starts from.
    if (!m_HasStart) {
      m_Start = m_Getter();
      m_HasStart = true;
    }
    if (position >= Duration()) {
      m_Setter(m_End);
      return;
    }
    float e = EvaluateEase(m_Ease, position / Duration());
    m_Setter(m_Start + (m_End - m_Start) * e);
  }

 private:
  Getter m_Getter;
  Setter m_Setter;
  V m_End;
  V m_Start;
  bool m_HasStart = false;
  Ease m_Ease = kDefaultEase;
};

}  // namespace engine
