/*
 * Builds ready-made tweens and hands each one to the running engine's TweenRunner, which holds a
 * shared pointer beside the caller's and drives it. The widget and transform factories pass
 * through MakeOn, which ties the tween to its target, while To takes the caller's own callbacks.
 * The control and query calls forward to the same runner, so every call here needs a running
 * engine.
 */
#include "engine/media/Tweens.h"

#include "engine/core/Transform.h"
#include "engine/media/internal/TweenRunner.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

template <class T>
std::shared_ptr<T> Register(std::shared_ptr<T> tween) {
  internal::TweenRunner::Current().Add(tween);
  return tween;
}

// Getter and setter through a weak reference, so a destroyed target is never touched even by a
// nested step that the sequence has not yet skipped.
template <class T, class V, class Get, class Set>
std::shared_ptr<ValueTween<V>> MakeOn(T& target, V to, double seconds, Get get, Set set) {
  Ref<T> ref(&target);
  auto tween = std::make_shared<ValueTween<V>>(
      [ref, get]() -> V {
        T* t = ref.Get();
        return t ? get(*t) : V{};
      },
      [ref, set](const V& v) {
        if (T* t = ref.Get()) set(*t, v);
      },
      to, seconds);
  // The runner checks this target to drop the tween once the object is destroyed, and Kill and
  // IsTweening match on it. The weak reference alone would leave the tween playing on to no
  // effect.
  tween->SetTarget(target);
  return Register(std::move(tween));
}

}  // namespace

std::shared_ptr<Sequence> Tweens::NewSequence() { return Register(std::make_shared<Sequence>()); }

std::shared_ptr<ValueTween<float>> Tweens::Fade(CanvasGroup& group, float to, double seconds) {
  return MakeOn(
      group, to, seconds, [](CanvasGroup& g) { return g.Alpha(); },
      [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

std::shared_ptr<ValueTween<float>> Tweens::Fade(Graphic& graphic, float to, double seconds) {
  return MakeOn(
      graphic, to, seconds, [](Graphic& g) { return g.Alpha(); },
      [](Graphic& g, float a) { g.SetAlpha(a); });
}

std::shared_ptr<ValueTween<glm::vec3>> Tweens::Scale(Transform& transform, const glm::vec3& to,
                                                     double seconds) {
  return MakeOn(
      transform, to, seconds, [](Transform& t) { return t.LocalScale(); },
      [](Transform& t, const glm::vec3& s) { t.SetLocalScale(s); });
}

std::shared_ptr<ValueTween<glm::vec3>> Tweens::Scale(Transform& transform, float to,
                                                     double seconds) {
  // One factor for all three axes: 2 becomes (2, 2, 2).
  return Scale(transform, glm::vec3(to), seconds);
}

std::shared_ptr<ValueTween<float>> Tweens::To(std::function<float()> getter,
                                              std::function<void(float)> setter, float to,
                                              double seconds) {
  ENGINE_ASSERT(getter && setter, "a tween needs a getter and a setter");
  // No target is set here, so nothing ties the tween to the objects its callbacks use: whatever
  // they capture must stay valid while it plays.
  return Register(std::make_shared<ValueTween<float>>(
      std::move(getter), [setter = std::move(setter)](const float& v) { setter(v); }, to, seconds));
}

int Tweens::Kill(const Object& target, bool complete) {
  return internal::TweenRunner::Current().Kill(target, complete);
}

int Tweens::KillAll(bool complete) { return internal::TweenRunner::Current().KillAll(complete); }

int Tweens::ActiveCount() { return internal::TweenRunner::Current().ActiveCount(); }

bool Tweens::IsTweening(const Object& target) {
  return internal::TweenRunner::Current().IsTweening(target);
}

}  // namespace engine
