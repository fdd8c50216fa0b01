/*
 * Filters out null and dead objects first, so the play-mode test and both destroy calls see live
 * ones.
 */
#include "engine/render/CoreUtils.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace engine {

void CoreUtils::Destroy(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (Application::IsPlaying())
    Object::Destroy(object);
  else
    Object::DestroyImmediate(object);
}

}  // namespace engine
