/*
 * Holds the game object and component code that needs the engine or the scene. Creation,
 * activation, enabling and destruction are passed to the current engine's object registry, so an
 * Engine must exist for them, apart from the destroy paths that test for one. Find walks the
 * scenes' root objects and their children, and the root index methods read and reorder the scene's
 * list of roots.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject* GameObject::Create(std::string name) {
  return Engine::Current().Objects().CreateObject(std::move(name), nullptr, nullptr);
}

namespace {

// Depth first, the object before its children. An inactive object ends the search of its whole
// branch.
GameObject* FindActiveByName(GameObject& go, std::string_view name) {
  if (!go.ActiveInHierarchy()) return nullptr;
  if (go.Name() == name) return &go;
  for (Transform* child : go.GetTransform().Children())
    if (GameObject* found = FindActiveByName(child->GetGameObject(), name)) return found;
  return nullptr;
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  SceneManager& scenes = Engine::Current().Scenes();
  std::vector<Scene*> searched = scenes.LoadedScenes();
  // Objects kept across scene loads live in a scene of their own, searched last, so a match in a
  // loaded scene wins.
  if (Scene* survivors = scenes.FindDontDestroyOnLoadScene()) searched.push_back(survivors);
  if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  for (Scene* scene : searched) {
    for (GameObject* root : scene->RootGameObjects()) {
      if (slash == std::string_view::npos) {
        if (GameObject* found = FindActiveByName(*root, nameOrPath)) return found;
        continue;
      }
      if (root->Name() != nameOrPath.substr(0, slash)) continue;
      // For "UI/Canvas/Title" the slash is at 2: the root must be named "UI", and "Canvas/Title"
      // is looked up below it.
      Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1));
      // An inactive match does not end the search, since a later root may have the same name.
      if (t && t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
    }
  }
  return nullptr;
}

void GameObject::SetActive(bool active) { Engine::Current().Objects().SetActive(*this, active); }

void GameObject::SetLayer(int layer) {
  // Checked before the assignment, so a refused value leaves the old layer in place.
  if (layer < 0 || layer > 31)
    throw ArgumentException(
        "A game object can only be in one layer. The layer needs to be in the "
        "range [0...31]");
  m_Layer = layer;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  return Engine::Current().Objects().AddComponent(*this, std::move(component));
}

void GameObject::OnDestroyRequested(bool immediate) {
  if (!immediate) {
    Engine::Current().Objects().DeferDestroy(this);
    return;
  }
  // With no engine left there is no registry to go through, so the object ends its lifetime
  // itself.
  if (!Engine::HasCurrent()) return EndLifetime();
  Engine::Current().Objects().DestroyObject(*this);
}

int GameObject::RootIndex() const {
  // An object outside any scene has no place among roots and reports 0.
  if (!m_Scene) return 0;
  auto& roots = m_Scene->RootGameObjects();
  return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

void GameObject::SetRootIndex(int index) {
  if (!m_Scene) return;
  auto& roots = m_Scene->m_Roots;
  roots.erase(std::find(roots.begin(), roots.end(), this));
  // The range is taken after the object has left the list, so `index` is its final position. With
  // roots A, B, C, moving A to 2 leaves B, C, allows 0 to 2 and gives B, C, A; an index of 9 gives
  // the same.
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, this);
}

Transform& Component::GetTransform() const { return m_GameObject->GetTransform(); }

const std::string& Component::Name() const { return m_GameObject->Name(); }

void Component::OnDestroyRequested(bool immediate) {
  if (!Engine::HasCurrent()) return EndLifetime();
  if (!immediate) {
    Engine::Current().Objects().DeferDestroy(this);
    return;
  }
  Engine::Current().Objects().DestroyComponent(*this);
}

void Behaviour::SetEnabled(bool enabled) { Engine::Current().Objects().SetEnabled(*this, enabled); }

// Outside play mode, only a behaviour whose ExecuteAlways returns true runs.
bool Behaviour::RunsInCurrentMode() const { return Application::IsPlaying() || ExecuteAlways(); }

bool Behaviour::IsActiveAndEnabled() const {
  return m_Enabled && GetGameObject().ActiveInHierarchy();
}

namespace internal {

Component* FindComponentOn(GameObject* go, bool (*matches)(const Component*)) {
  // The list can still hold components whose lifetime has ended, so they are skipped before
  // `matches` sees them.
  for (auto& c : go->Components())
    if (c->IsAlive() && matches(c.get())) return c.get();
  return nullptr;
}

Transform* TransformOf(GameObject* go) { return &go->GetTransform(); }

void ThrowMissingReference(const ReadContext& ctx, const std::string& field,
                           const std::string& path, bool objectFound) {
  // Tells apart the two ways a reference fails to resolve: the object is there but lacks the
  // component, or the path leads to nothing.
  if (objectFound)
    throw JsonException("document '" + ctx.DocumentName() + "', field '" + field + "': '" + path +
                        "' has no component of the field's type");
  throw JsonException("document '" + ctx.DocumentName() + "', field '" + field +
                      "': no object at '" + path + "'");
}

}  // namespace internal
}  // namespace engine
