// The inspector's range marker: a numeric field edited with a slider between min and max. Metadata
// only; values outside the range (set in the asset's file) are read as they are.
#pragma once

#include "engine/core/PropertyAttribute.h"

namespace engine {

class RangeAttribute : public PropertyAttribute {
 public:
  RangeAttribute(float minValue, float maxValue) : min(minValue), max(maxValue) {}
  const float min;
  const float max;
  std::string_view TypeName() const override { return "RangeAttribute"; }
  int ValidOn() const override { return static_cast<int>(AttributeTargets::Field); }
  bool Inherited() const override { return true; }
};

}  // namespace engine
