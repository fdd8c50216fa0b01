#include "engine/core/BuiltInComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RegisterUiComponents() { ComponentRegistry::Global().Register<Canvas>("Canvas"); }

}  // namespace engine
