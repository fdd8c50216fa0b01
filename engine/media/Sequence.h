// A sequence: tweens, intervals and callbacks on one timeline, played as one tween. Append places a
// step at the current end, Join places a tween at the start of the step added last, an interval
// extends the end, and a callback runs once when the timeline reaches its place. Each update runs
// the steps whose time has come in timeline order, so a large clock step still runs every callback
// and leaves every tween at its end value. A nested tween's start value is read when the timeline
// reaches it. A nested tween whose own target was destroyed is skipped; the sequence itself is
// killed with its target (SetTarget), so a sequence whose callbacks use an object should target
// it.
//
// Steps are added before the sequence first plays (in the frame it was made in); adding one later,
// or adding a tween that already played or belongs to another sequence, is a programming error.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/media/Tween.h"

namespace engine {

class Sequence final : public Tween {
 public:
  // Made by Tweens::NewSequence, which registers it with the engine.
  Sequence() : Tween(0.0) {}

  Sequence& Append(std::shared_ptr<Tween> tween);
  Sequence& Join(std::shared_ptr<Tween> tween);
  Sequence& AppendInterval(double seconds);
  Sequence& AppendCallback(std::function<void()> callback);

 protected:
  void Seek(double position) override;

 private:
  struct Step {
    double at = 0.0;
    std::shared_ptr<Tween> tween;    // or
    std::function<void()> callback;  // run once
    bool done = false;
  };
  void Add(double at, std::shared_ptr<Tween> tween);
  void CheckOpen() const;

  std::vector<Step> m_Steps;  // sorted by time, then by order of addition
  double m_LastStart = 0.0;
};

}  // namespace engine
