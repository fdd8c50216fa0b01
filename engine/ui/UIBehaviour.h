// Base of the UI system's behaviours. The lifecycle hooks UI code overrides (wake, enable, start,
// parent changed, disable, destroy) are Behaviour's own; this class gives UI components one common
// base and the two queries UI code asks of itself.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class UIBehaviour : public Behaviour {
 public:
  // Enabled and on an object that is active in the hierarchy.
  virtual bool IsActive() const { return IsActiveAndEnabled(); }
  // The component has been destroyed (for code that still holds a pointer within the frame).
  bool IsDestroyed() const { return !IsAlive(); }

 protected:
  UIBehaviour() = default;
};

}  // namespace engine
