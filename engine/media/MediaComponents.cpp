#include "engine/core/BuiltInComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/media/AudioSource.h"

namespace engine {

void RegisterMediaComponents() { ComponentRegistry::Global().Register<AudioSource>("AudioSource"); }

}  // namespace engine
