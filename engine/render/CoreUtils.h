// Object helpers for render features: destruction that follows the play mode, as features do
// when they free what they made (materials, textures).
#pragma once

namespace engine {

class Object;

class CoreUtils {
 public:
  // Destroys the object at the end of the frame in play mode, at once outside it (no engine, or
  // an engine whose application is not playing). Null and destroyed objects are ignored.
  static void Destroy(Object* object);
};

}  // namespace engine
