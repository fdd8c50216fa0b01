// Owns every game object and runs the component lifecycle: activation (wake and enable walks),
// start, update and late update lists, parent changes, immediate and deferred destruction.
// Reached through Engine::Objects(); the system calls GameObject, Component and Transform instead.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class GameObject;
class Scene;

class ObjectLifecycle {
 public:
  ObjectLifecycle() = default;
  ~ObjectLifecycle();
  ObjectLifecycle(const ObjectLifecycle&) = delete;
  ObjectLifecycle& operator=(const ObjectLifecycle&) = delete;

  // A new object under `parent`, or a root of `scene` (the active scene when null).
  GameObject* CreateObject(std::string name, GameObject* parent, Scene* scene);
  Component* AddComponent(GameObject& go, std::unique_ptr<Component> component);
  void SetActive(GameObject& go, bool active);
  void SetEnabled(Behaviour& b, bool enabled);
  // Hierarchy and scene membership only; AfterReparent makes the lifecycle calls.
  void Reparent(GameObject& go, GameObject* newParent);
  void AfterReparent(GameObject& go, bool wasActiveInHierarchy);

  void DestroyObject(GameObject& go);
  void DestroyComponent(Component& component);
  void DeferDestroy(Object* object);
  void RunDeferredDestruction();
  // Destroys every object (engine shutdown), with the usual disable and destroy calls.
  void DestroyAll();

  // While instantiating, added components do not wake; EndInstantiate wakes the new roots.
  void BeginInstantiate() { ++m_InstantiateDepth; }
  void EndInstantiate(const std::vector<GameObject*>& roots);
  // Drops objects made by a failed instantiation, without lifecycle calls.
  void DiscardInstantiated(const std::vector<GameObject*>& roots);

  void RunStartsAndUpdates();
  void RunLateUpdates();

  size_t ObjectCount() const { return m_Objects.size(); }
  size_t UpdateCount() const { return m_UpdateList.size(); }

 private:
  using Hook = void (Behaviour::*)();
  void Call(Behaviour& b, Hook hook);
  void ActivateObject(GameObject& go);
  void Enable(Behaviour& b);
  void Disable(Behaviour& b);
  // Recomputes active-in-hierarchy below `go`; collects the objects whose state changed.
  void RefreshActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed);
  void ApplyActivityChanges(const std::vector<GameObject*>& changed);
  void AddToUpdateList(Behaviour& b);
  void RemoveFromLists(Behaviour& b);
  void CompactUpdateList();
  void Collect(GameObject& go, std::vector<GameObject*>& out);

  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> m_Objects;
  std::vector<Behaviour*> m_UpdateList;
  bool m_UpdateListHoles = false;
  std::vector<Behaviour*> m_StartList;
  std::vector<std::pair<Object*, std::shared_ptr<ObjectLifetime>>> m_Deferred;
  int m_InstantiateDepth = 0;
  std::vector<GameObject*> m_PendingActivation;
};

}  // namespace engine
