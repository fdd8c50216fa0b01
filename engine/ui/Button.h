// A button: click listeners and an interactable switch. Click() is what a pointer click through the
// event system does: nothing unless the button is active and enabled and interactable (its own
// switch and every canvas group that applies to it); otherwise the listeners run in the order
// added. As under the event system, an exception from a listener is logged with its full text
// (error level) and ends that click; OnClick().Invoke() calls the listeners directly and lets it
// pass.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Button final : public UIBehaviour {
 public:
  Event<>& OnClick() { return m_OnClick; }

  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool value) { m_Interactable = value; }
  // Its own switch and every canvas group that applies to its object.
  bool IsInteractable() const;

  // True when the click reached the listeners.
  bool Click();

  static void DescribeFields(FieldTable<Button>& f) {
    f.Field("m_Interactable", &Button::m_Interactable);
  }

 private:
  bool m_Interactable = true;
  Event<> m_OnClick;
};

}  // namespace engine
