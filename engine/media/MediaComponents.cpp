/*
 * Adds the audio source and video player components to the global registry, each under its class
 * name.
 */
#include "engine/core/BuiltInComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"

namespace engine {

void RegisterMediaComponents() {
  ComponentRegistry& r = ComponentRegistry::Global();
  r.Register<AudioSource>("AudioSource");
  r.Register<VideoPlayer>("VideoPlayer");
}

}  // namespace engine
