// Registers the sorting components for scene and template documents, under the type names
// "HierarchySortingLayer" and "VisibilityController". Safe to call more than once.
#pragma once

namespace Infra::HierarchySortingLayer {

void RegisterSortingComponents();

}  // namespace Infra::HierarchySortingLayer
