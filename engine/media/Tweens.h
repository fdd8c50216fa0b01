// Making and controlling tweens (see Tween.h for how they play). Each factory registers the new
// tween with the running engine; it starts moving in the next frame. The widget and transform
// tweens target what they move, so they end quietly when it is destroyed.
//
//   auto seq = Tweens::NewSequence();
//   seq->AppendInterval(1.0)
//       .AppendCallback([] { ... })
//       .Append(Tweens::Fade(*image, 1.0f, 0.75))
//       .Append(Tweens::Fade(*image, 0.0f, 0.25));
//   seq->SetTarget(gameObject);
#pragma once

#include <glm/vec3.hpp>

#include <functional>
#include <memory>

#include "engine/media/Sequence.h"
#include "engine/media/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Object;
class Transform;

class Tweens {
 public:
  static std::shared_ptr<Sequence> NewSequence();
  // The group's alpha to `to` over `seconds`.
  static std::shared_ptr<ValueTween<float>> Fade(CanvasGroup& group, float to, double seconds);
  // The alpha of the widget's colour (red, green and blue kept) to `to` over `seconds`.
  static std::shared_ptr<ValueTween<float>> Fade(Graphic& graphic, float to, double seconds);
  // The transform's local scale to `to` over `seconds`.
  static std::shared_ptr<ValueTween<glm::vec3>> Scale(Transform& transform, const glm::vec3& to,
                                                      double seconds);
  static std::shared_ptr<ValueTween<glm::vec3>> Scale(Transform& transform, float to,
                                                      double seconds);
  // Any float: `getter` gives the start value when the tween starts, `setter` takes each value.
  static std::shared_ptr<ValueTween<float>> To(std::function<float()> getter,
                                               std::function<void(float)> setter, float to,
                                               double seconds);

  // Kills the playing tweens that target `target` (not those nested in a sequence); with
  // `complete` they first jump to their end. Returns how many.
  static int Kill(const Object& target, bool complete = false);
  static int KillAll(bool complete = false);
  // Top-level tweens still playing or paused.
  static int ActiveCount();
  static bool IsTweening(const Object& target);
};

}  // namespace engine
