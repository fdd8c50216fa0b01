#include "engine/ui/Slider.h"

#include <cmath>

namespace engine {

float Slider::ClampValue(float value) const {
  // Low end first, so an inverted range (min above max) still gives one defined answer.
  if (std::isnan(value) || value < m_MinValue)
    value = m_MinValue;
  else if (value > m_MaxValue)
    value = m_MaxValue;
  // Whole numbers round half to even, as the platform's rounding does.
  return m_WholeNumbers ? std::nearbyint(value) : value;
}

void Slider::Set(float value, bool notify) {
  float clamped = ClampValue(value);
  if (clamped == Value()) return;
  m_Value = clamped;
  if (notify) m_OnValueChanged.Invoke(clamped);
}

float Slider::NormalizedValue() const {
  float range = m_MaxValue - m_MinValue;
  if (range == 0.0f || std::isnan(range)) return 0.0f;
  return (Value() - m_MinValue) / range;
}

template <class Change>
void Slider::ChangeRange(Change change) {
  float before = Value();
  change();
  float after = Value();
  m_Value = after;
  if (after != before) m_OnValueChanged.Invoke(after);
}

void Slider::SetMinValue(float value) {
  ChangeRange([&] { m_MinValue = value; });
}

void Slider::SetMaxValue(float value) {
  ChangeRange([&] { m_MaxValue = value; });
}

void Slider::SetWholeNumbers(bool value) {
  ChangeRange([&] { m_WholeNumbers = value; });
}

}  // namespace engine
