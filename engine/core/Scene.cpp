/*
 * Creates, loads and unloads scenes and tracks which one is active. Loading in single mode first
 * unloads every listed scene, then creates the new one, instantiates the document into it and
 * announces it. Unloading hands the roots to the object lifecycle for destruction before the scene
 * itself is freed. The survivors' scene is held apart from the scene list, which is why neither
 * the unload loop nor a lookup by name reaches it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Documents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene& SceneManager::ActiveScene() {
  if (!m_Active) m_Active = &CreateScene("Untitled");
  return *m_Active;
}

void SceneManager::SetActiveScene(Scene& scene) { m_Active = &scene; }

Scene& SceneManager::CreateScene(std::string name) {
  m_Scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), ++m_NextHandle)));
  return *m_Scenes.back();
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (auto& s : m_Scenes)
    if (s->Name() == name) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : m_Scenes) out.push_back(s.get());
  return out;
}

void SceneManager::DontDestroyOnLoad(GameObject& go) {
  GameObject& root = go.GetTransform().Root().GetGameObject();
  if (!m_Survivors)
    m_Survivors = std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad", ++m_NextHandle));
  if (root.m_Scene == m_Survivors.get()) return;
  // Only roots are listed in a scene, so the root moves between the two lists, while the walk
  // below updates the scene pointer of every object in its hierarchy.
  if (root.m_Scene) std::erase(root.m_Scene->m_Roots, &root);
  m_Survivors->m_Roots.push_back(&root);
  std::vector<Transform*> stack{&root.GetTransform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->GetGameObject().m_Scene = m_Survivors.get();
    for (Transform* c : t->Children()) stack.push_back(c);
  }
}

void SceneManager::UnloadScene(Scene& scene) {
  ObjectLifecycle& objects = Engine::Current().Objects();
  // Destroying objects can run code that adds new roots to this scene, so the list is taken again,
  // for at most 16 passes.
  for (int round = 0; round < 16 && !scene.m_Roots.empty(); ++round) {
    // A copy is needed because destruction edits the root list; the Ref is checked before use
    // since destroying one root may already have destroyed a later one.
    std::vector<Ref<GameObject>> roots(scene.m_Roots.begin(), scene.m_Roots.end());
    for (auto& r : roots)
      if (GameObject* go = r.Get()) objects.DestroyObject(*go);
  }
  scene.m_Loaded = false;
  // With no active scene, the next ActiveScene call creates an "Untitled" one.
  if (m_Active == &scene) m_Active = nullptr;
  // This frees the scene, so the caller's reference is dangling afterwards.
  std::erase_if(m_Scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
}

Scene& SceneManager::LoadScene(const Json& document, const std::string& name, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // UnloadScene erases from the scene list, so the loop runs over a separate copy.
    std::vector<Scene*> old = LoadedScenes();
    for (Scene* s : old) UnloadScene(*s);
  }
  Scene& scene = CreateScene(name);
  // Objects that the new scene's wake calls create belong to it.
  if (mode == LoadSceneMode::Single || !m_Active) m_Active = &scene;
  try {
    Documents::Instantiate(document, name, nullptr, &scene);
  } catch (...) {
    // Removes whatever was instantiated before the error. Scenes unloaded for single mode are not
    // brought back.
    UnloadScene(scene);
    throw;
  }
  SceneLoaded.Invoke(&scene, mode);
  return scene;
}

}  // namespace engine
