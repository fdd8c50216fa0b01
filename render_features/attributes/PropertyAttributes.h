// Inspector markers for settings fields. They tell an editor how to show a field and carry no
// run-time behaviour: the game reads the marked fields like any other. They live in the field
// metadata of the records that use them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/PropertyAttribute.h"

namespace Property {

// Shows or hides a field depending on the value of another field.
class ConditionalHideAttribute : public engine::PropertyAttribute {
 public:
  static constexpr int kValidOn =
      engine::AttributeTargets::Class | engine::AttributeTargets::Struct |
      engine::AttributeTargets::Property | engine::AttributeTargets::Field;

  explicit ConditionalHideAttribute(std::string conditionalSourceField)
      : ConditionalSourceField(std::move(conditionalSourceField)) {}
  ConditionalHideAttribute(std::string conditionalSourceField, bool hideInInspector)
      : ConditionalSourceField(std::move(conditionalSourceField)),
        HideInInspector(hideInInspector) {}

  // The field whose value governs the display.
  std::string ConditionalSourceField = "";
  // The governed field is hidden in the inspector.
  bool HideInInspector = false;

  std::string_view TypeName() const override { return "ConditionalHideAttribute"; }
  int ValidOn() const override { return kValidOn; }
  bool Inherited() const override { return true; }
};

// The marked field is shown for display only.
class DisplayOnlyAttribute : public engine::PropertyAttribute {
 public:
  static constexpr int kValidOn = ConditionalHideAttribute::kValidOn;
  DisplayOnlyAttribute() = default;
  std::string_view TypeName() const override { return "DisplayOnlyAttribute"; }
  int ValidOn() const override { return kValidOn; }
  bool Inherited() const override { return true; }
};

// An object-layer mask picker.
class LayerMaskAttribute : public engine::PropertyAttribute {
 public:
  static constexpr int kValidOn =
      engine::AttributeTargets::Property | engine::AttributeTargets::Field;
  LayerMaskAttribute() = default;
  std::string_view TypeName() const override { return "LayerMaskAttribute"; }
  int ValidOn() const override { return kValidOn; }
  bool Inherited() const override { return false; }
};

// A rendering-layer mask picker.
class RenderingLayerMaskAttribute : public engine::PropertyAttribute {
 public:
  static constexpr int kValidOn = LayerMaskAttribute::kValidOn;
  RenderingLayerMaskAttribute() = default;
  std::string_view TypeName() const override { return "RenderingLayerMaskAttribute"; }
  int ValidOn() const override { return kValidOn; }
  bool Inherited() const override { return false; }
};

}  // namespace Property
