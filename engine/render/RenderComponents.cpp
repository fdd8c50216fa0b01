/*
 * Registers the render component types under the names by which the component registry knows them.
 * It has to run before anything looks these names up, and a renamed string no longer matches data
 * that uses the old one.
 */
#include "engine/core/BuiltInComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

void RegisterRenderComponents() {
  ComponentRegistry& r = ComponentRegistry::Global();
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<MeshFilter>("MeshFilter");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<LineRenderer>("LineRenderer");
  r.Register<SortingGroup>("SortingGroup");
  r.Register<VirtualCamera>("VirtualCamera");
}

}  // namespace engine
