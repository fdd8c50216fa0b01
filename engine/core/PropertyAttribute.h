// The attribute kind that selects an inspector drawer for a field (the engine's property-attribute
// base), with the places an attribute may be put on. Such attributes are metadata only: they live
// in a type's field table and change nothing at run time.
#pragma once

#include "engine/core/Fields.h"

namespace engine {

// Bit set of where an attribute may be placed.
enum class AttributeTargets : int { Class = 4, Struct = 8, Property = 128, Field = 256 };
constexpr int operator|(AttributeTargets a, AttributeTargets b) {
  return static_cast<int>(a) | static_cast<int>(b);
}
constexpr int operator|(int a, AttributeTargets b) { return a | static_cast<int>(b); }

class PropertyAttribute : public FieldAttribute {
 public:
  // Where it may be placed (AttributeTargets bits) and whether subclasses inherit it.
  virtual int ValidOn() const = 0;
  virtual bool Inherited() const = 0;
};

}  // namespace engine
