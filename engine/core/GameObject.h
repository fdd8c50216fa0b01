// Game objects: a name, an active flag (its own and in the hierarchy), a layer (0-31), a tag
// ("Untagged" unless set; "MainCamera" marks the main camera), a transform and components. Objects
// are owned by the engine; the system holds raw pointers for the frame and Ref<T> across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  // A new active root object in the active scene.
  static GameObject* Create(std::string name = "New Game Object");
  // The first active object with this name, or with this path from a root ("UI/Canvas").
  static GameObject* Find(std::string_view nameOrPath);

  Transform& GetTransform() const { return *m_Transform; }
  Scene* GetScene() const { return m_Scene; }

  bool ActiveSelf() const { return m_ActiveSelf; }
  bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
  void SetActive(bool active);

  int Layer() const { return m_Layer; }
  void SetLayer(int layer);

  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    return out;
  }
  // This object, then its descendants depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_Transform->Children())
      if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // This object, then its ancestors; inactive objects only when asked.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = m_Transform; t; t = t->Parent()) {
      const GameObject& go = t->GetGameObject();
      if (!includeInactive && !go.m_ActiveInHierarchy) continue;
      if (T* found = go.GetComponent<T>()) return found;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

 protected:
  void OnDestroyRequested(bool immediate) override;

 private:
  friend class ObjectLifecycle;
  friend class SceneManager;
  friend class Transform;
  friend class Component;
  friend class DocumentReader;
  friend class Engine;

  explicit GameObject(std::string name);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : m_Transform->Children())
      child->GetGameObject().CollectInChildren(out, includeInactive);
  }
  int RootIndex() const;
  void SetRootIndex(int index);

  std::vector<std::unique_ptr<Component>> m_Components;  // [0] is the transform
  Transform* m_Transform = nullptr;
  Scene* m_Scene = nullptr;
  int m_Layer = 0;
  std::string m_Tag = "Untagged";
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = true;
  bool m_Destroying = false;
};

template <class T>
T* Component::GetComponent() const {
  return m_GameObject->GetComponent<T>();
}

}  // namespace engine
