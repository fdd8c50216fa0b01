#include "sorting/VisibilityController.h"

namespace Infra::HierarchySortingLayer {

void VisibilityController::SetAllActive(bool active) {
  // By index: an activation may run code that adds to the list; the added entries are visited too.
  for (size_t i = 0; i < childObjects.size(); ++i)
    if (engine::GameObject* go = childObjects[i].Get()) go->SetActive(active);
}

}  // namespace Infra::HierarchySortingLayer
