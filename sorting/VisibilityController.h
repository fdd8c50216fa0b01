// Shows and hides a list of scene objects with its own enabled state: enabling the component
// activates every listed object in list order, disabling it deactivates them in list order.
//
// The list may hold an object more than once (each entry is visited) and may hold entries that are
// missing or were destroyed since; those are passed over, so the rest of the list is still shown or
// hidden.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Infra::HierarchySortingLayer {

class VisibilityController : public engine::Behaviour {
 public:
  // Appends without checking for duplicates or null.
  void AddChildNode(engine::GameObject* child) { childObjects.emplace_back(child); }
  const std::vector<engine::Ref<engine::GameObject>>& ChildObjects() const { return childObjects; }

  void OnEnable() override { SetAllActive(true); }
  void OnDisable() override { SetAllActive(false); }

  static void DescribeFields(engine::FieldTable<VisibilityController>& f) {
    f.Field("childObjects", &VisibilityController::childObjects);
  }

 private:
  void SetAllActive(bool active);

  std::vector<engine::Ref<engine::GameObject>> childObjects;
};

}  // namespace Infra::HierarchySortingLayer
