// The running engine's tweens: the top-level ones in the order they were made, driven once per
// frame from a poll hook. The runner belongs to the engine it was made for (the hook owns it), so
// it and every tween still playing go away with that engine; the next engine gets a new one.
#pragma once

#include <memory>
#include <vector>

#include "engine/media/Tween.h"

namespace engine {

class Object;

namespace internal {

class TweenRunner {
 public:
  // The current engine's runner, made on first use.
  static TweenRunner& Current();

  // Plays `tween` from the next frame.
  void Add(std::shared_ptr<Tween> tween);
  // Top-level tweens still active.
  int ActiveCount() const;
  int Kill(const Object& target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(const Object& target) const;

  void Update();

 private:
  std::vector<std::shared_ptr<Tween>> m_Tweens;
  int m_LastFrame = -1;
};

}  // namespace internal

}  // namespace engine
