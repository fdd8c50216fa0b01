/*
 * Enters the two component types in the global registry under literal names, so a class renamed
 * here keeps its registered name until the string changes.
 */
#include "sorting/SortingComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "sorting/HierarchySortingLayer.h"
#include "sorting/VisibilityController.h"

namespace Infra::HierarchySortingLayer {

void RegisterSortingComponents() {
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
  registry.Register<HierarchySortingLayer>("HierarchySortingLayer");
  registry.Register<VisibilityController>("VisibilityController");
}

}  // namespace Infra::HierarchySortingLayer
