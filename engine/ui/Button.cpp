/*
 * Lets a click through to the listeners only after the state checks pass, and keeps their
 * exceptions from reaching the caller.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
  return m_Interactable && CanvasGroup::AllowsInteraction(GetGameObject());
}

bool Button::Click() {
  if (!IsActive() || !IsInteractable()) return false;
  try {
    m_OnClick.Invoke();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  // Also reached after a listener threw, since the click did get to the listeners.
  return true;
}

}  // namespace engine
