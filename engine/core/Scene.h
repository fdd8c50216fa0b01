// Scenes hold root objects. Loading a scene document in single mode destroys the objects of every
// other loaded scene, except those marked to survive scene loads (kept in the "DontDestroyOnLoad"
// scene), then instantiates the document; additive mode only adds. New objects go to the active
// scene, which is the last scene loaded in single mode (or an "Untitled" scene made on demand).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Json.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& Name() const { return m_Name; }
  int Handle() const { return m_Handle; }
  bool IsLoaded() const { return m_Loaded; }
  const std::vector<GameObject*>& RootGameObjects() const { return m_Roots; }

 private:
  friend class SceneManager;
  friend class ObjectLifecycle;
  friend class GameObject;
  Scene(std::string name, int handle) : m_Name(std::move(name)), m_Handle(handle) {}

  std::string m_Name;
  int m_Handle;
  bool m_Loaded = true;
  std::vector<GameObject*> m_Roots;
};

class SceneManager {
 public:
  SceneManager() = default;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  Scene& ActiveScene();
  void SetActiveScene(Scene& scene);
  Scene& CreateScene(std::string name);
  Scene* GetSceneByName(std::string_view name) const;
  // Loaded scenes in load order, without the survivors' scene.
  std::vector<Scene*> LoadedScenes() const;
  Scene* FindDontDestroyOnLoadScene() const { return m_Survivors.get(); }

  // Marks the object's root to survive scene loads.
  void DontDestroyOnLoad(GameObject& go);

  // Instantiates a scene document (see Documents.h); errors leave no object of the document.
  Scene& LoadScene(const Json& document, const std::string& name, LoadSceneMode mode);
  // Destroys the scene's objects now and forgets the scene.
  void UnloadScene(Scene& scene);

  Event<Scene*, LoadSceneMode> SceneLoaded;

 private:
  std::vector<std::unique_ptr<Scene>> m_Scenes;
  std::unique_ptr<Scene> m_Survivors;
  Scene* m_Active = nullptr;
  int m_NextHandle = 0;
};

}  // namespace engine
