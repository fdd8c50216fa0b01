// The active and enabled components of one type in every loaded scene (and the scene kept across
// loads), in hierarchy order: how the render layer finds its cameras, lights and renderers.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

template <class T>
std::vector<T*> ActiveComponentsInLoadedScenes() {
  std::vector<T*> out;
  if (!Engine::HasCurrent()) return out;
  SceneManager& scenes = Engine::Current().Scenes();
  std::vector<Scene*> list = scenes.LoadedScenes();
  if (Scene* s = scenes.FindDontDestroyOnLoadScene()) list.push_back(s);
  for (Scene* s : list)
    for (GameObject* root : s->RootGameObjects())
      for (T* c : root->GetComponentsInChildren<T>())
        if (c->IsActiveAndEnabled()) out.push_back(c);
  return out;
}

}  // namespace engine
