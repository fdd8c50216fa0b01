// The result of a scene load by content key: the scene's name and, once it is activated, the
// engine scene. A scene loaded with activation deferred keeps its document until Activate().
#pragma once

#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace engine {

class SceneAsset;
namespace internal {
class SceneLoadOperation;
}

class SceneInstance {
 public:
  SceneInstance() = default;

  // Empty for a default instance.
  const std::string& Name() const;
  bool IsActivated() const { return m_State && m_State->activated; }
  // The loaded scene; null before activation or after the scene was unloaded.
  Scene* GetScene() const;
  // Instantiates a scene whose load deferred activation (in the load's mode; single mode replaces
  // the loaded scenes); returns the scene, the same one when it is already active. Throws
  // JsonException for a document the scene reader rejects (no object of it is left).
  Scene* Activate() const;

 private:
  friend class internal::SceneLoadOperation;
  struct State {
    std::string name;
    std::shared_ptr<SceneAsset> asset;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool activated = false;
    int handle = -1;
  };
  std::shared_ptr<State> m_State;
};

}  // namespace engine
