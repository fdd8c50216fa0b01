// A slider: a value within [min, max] (whole numbers when asked) and an event raised when the
// value changes. Setting a value clamps it (a NaN becomes the minimum) and raises the event only
// when the clamped value differs from the current one; changing the range re-clamps the value and
// raises the event when that moved it. A document's value outside the range reads clamped.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Slider final : public UIBehaviour {
 public:
  float Value() const { return ClampValue(m_Value); }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // (value - min) / (max - min); 0 for an empty range.
  float NormalizedValue() const;

  float MinValue() const { return m_MinValue; }
  void SetMinValue(float value);
  float MaxValue() const { return m_MaxValue; }
  void SetMaxValue(float value);
  bool WholeNumbers() const { return m_WholeNumbers; }
  void SetWholeNumbers(bool value);
  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool value) { m_Interactable = value; }

  // Raised with the new value.
  Event<float>& OnValueChanged() { return m_OnValueChanged; }

  static void DescribeFields(FieldTable<Slider>& f) {
    f.Field("m_MinValue", &Slider::m_MinValue);
    f.Field("m_MaxValue", &Slider::m_MaxValue);
    f.Field("m_WholeNumbers", &Slider::m_WholeNumbers);
    f.Field("m_Value", &Slider::m_Value);
    f.Field("m_Interactable", &Slider::m_Interactable);
  }

 private:
  float ClampValue(float value) const;
  void Set(float value, bool notify);
  template <class Change>
  void ChangeRange(Change change);

  float m_MinValue = 0.0f;
  float m_MaxValue = 1.0f;
  bool m_WholeNumbers = false;
  float m_Value = 0.0f;
  bool m_Interactable = true;
  Event<float> m_OnValueChanged;
};

}  // namespace engine
