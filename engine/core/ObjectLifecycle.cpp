/*
 * Owns the game objects and drives their behaviours through Awake, OnEnable, Start, the updates,
 * OnDisable and OnDestroy. Activity changes first update flags across a whole subtree and then run
 * callbacks, while enabled behaviours wait in a start list before moving to the update list.
 * Callbacks may destroy, disable or create objects at any point, so loops use indexes, weak
 * references or lifetime tokens, and lists are cleared by nulling slots. While an instantiation is
 * open, activation is held back until the outermost one ends.
 */
#include "engine/core/ObjectLifecycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// Defined where GameObject is complete, since m_Objects deletes its objects here. It makes no hook
// calls itself; DestroyAll does that.
ObjectLifecycle::~ObjectLifecycle() = default;

// Logs a standard exception instead of passing it on, so one failing behaviour does not stop the
// others. Nothing reads b after the hook, which may have destroyed it.
void ObjectLifecycle::Call(Behaviour& b, Hook hook) {
  try {
    (b.*hook)();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

// Builds an object with its Transform as the first component, then links it under the parent or as
// a scene root. A given parent decides the scene, and the scene argument is then ignored; with
// neither, the active scene is used.
GameObject* ObjectLifecycle::CreateObject(std::string name, GameObject* parent, Scene* scene) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  auto transform = std::make_unique<Transform>();
  transform->m_GameObject = go;
  go->m_Transform = transform.get();
  go->m_Components.push_back(std::move(transform));
  m_Objects.emplace(go, std::move(owned));
  if (parent) {
    parent->GetTransform().AttachChild(go->m_Transform);
    go->m_Scene = parent->m_Scene;
    go->m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
  } else {
    Scene& target = scene ? *scene : Engine::Current().Scenes().ActiveScene();
    go->m_Scene = &target;
    target.m_Roots.push_back(go);
  }
  return go;
}

// Attaches the component and, on an active object, runs Awake and OnEnable before returning. On an
// inactive object or during instantiation it is only attached, and ActivateObject wakes it later.
Component* ObjectLifecycle::AddComponent(GameObject& go, std::unique_ptr<Component> component) {
  ENGINE_ASSERT(component, "AddComponent needs a component");
  ENGINE_ASSERT(go.IsAlive(), "AddComponent on a destroyed object");
  Component* c = component.get();
  c->m_GameObject = &go;
  go.m_Components.push_back(std::move(component));
  if (m_InstantiateDepth == 0 && go.m_ActiveInHierarchy && !go.m_Destroying) {
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->RunsInCurrentMode()) {
      auto life = b->Lifetime();  // Awake may destroy it (or its object) at once
      b->m_Awoken = true;
      Call(*b, &Behaviour::Awake);
      // Awake may have disabled the behaviour, deactivated the object or already caused OnEnable,
      // so each condition is read again. The token is tested first because b may be gone.
      if (life->alive && b->m_Enabled && go.m_ActiveInHierarchy && !b->m_EnableCalled) Enable(*b);
    }
  }
  return c;
}

void ObjectLifecycle::ActivateObject(GameObject& go) {
  auto goLife = go.Lifetime();  // a callback may destroy the object at once
  // Indexing with a fresh size copes with callbacks that add components, which could invalidate an
  // iterator. The token is checked before go is touched.
  for (size_t i = 0; goLife->alive && i < go.m_Components.size(); ++i) {
    if (!go.m_ActiveInHierarchy || go.m_Destroying) return;
    auto* b = dynamic_cast<Behaviour*>(go.m_Components[i].get());
    if (!b || !b->IsAlive() || !b->RunsInCurrentMode()) continue;
    auto life = b->Lifetime();
    if (!b->m_Awoken) {
      // Set before the call so that a nested activation from inside Awake does not run Awake
      // twice.
      b->m_Awoken = true;
      Call(*b, &Behaviour::Awake);
    }
    if (life->alive && b->m_Enabled && go.m_ActiveInHierarchy && !b->m_EnableCalled) Enable(*b);
  }
}

// Queues the behaviour before calling OnEnable, so an OnEnable that disables it again finds the
// list entry to remove. One that has already started skips the start list and goes straight back
// to updates.
void ObjectLifecycle::Enable(Behaviour& b) {
  b.m_EnableCalled = true;
  if (b.m_Started) {
    AddToUpdateList(b);
  } else if (b.m_StartIndex < 0) {
    b.m_StartIndex = static_cast<int>(m_StartList.size());
    m_StartList.push_back(&b);
  }
  Call(b, &Behaviour::OnEnable);
}

// Flag and lists are settled before the callback, so OnDisable runs once per OnEnable, and it may
// destroy the behaviour.
void ObjectLifecycle::Disable(Behaviour& b) {
  b.m_EnableCalled = false;
  RemoveFromLists(b);
  Call(b, &Behaviour::OnDisable);
}

void ObjectLifecycle::AddToUpdateList(Behaviour& b) {
  if (b.m_UpdateIndex >= 0) return;
  b.m_UpdateIndex = static_cast<int>(m_UpdateList.size());
  m_UpdateList.push_back(&b);
}

// Nulls the slots instead of erasing them, because the stored indexes of other behaviours and any
// loop over the lists rely on positions staying put.
void ObjectLifecycle::RemoveFromLists(Behaviour& b) {
  if (b.m_UpdateIndex >= 0) {
    m_UpdateList[static_cast<size_t>(b.m_UpdateIndex)] = nullptr;
    b.m_UpdateIndex = -1;
    m_UpdateListHoles = true;
  }
  if (b.m_StartIndex >= 0) {
    m_StartList[static_cast<size_t>(b.m_StartIndex)] = nullptr;
    b.m_StartIndex = -1;
  }
}

// Closes the gaps and renumbers: [A, null, C] becomes [A, C] and C's index goes from 2 to 1.
// Positions shift, so it must run only after the loop over the list has ended.
void ObjectLifecycle::CompactUpdateList() {
  if (!m_UpdateListHoles) return;
  size_t out = 0;
  for (Behaviour* b : m_UpdateList) {
    if (!b) continue;
    b->m_UpdateIndex = static_cast<int>(out);
    m_UpdateList[out++] = b;
  }
  m_UpdateList.resize(out);
  m_UpdateListHoles = false;
}

void ObjectLifecycle::SetEnabled(Behaviour& b, bool enabled) {
  if (b.m_Enabled == enabled) return;
  // Recorded even when no callback follows; a later ActivateObject reads it.
  b.m_Enabled = enabled;
  if (!b.IsAlive() || m_InstantiateDepth > 0) return;
  GameObject& go = b.GetGameObject();
  if (go.m_Destroying) return;
  if (enabled) {
    if (go.m_ActiveInHierarchy && b.m_Awoken && !b.m_EnableCalled && b.RunsInCurrentMode())
      Enable(b);
  } else if (b.m_EnableCalled) {
    Disable(b);
  }
}

// Recomputes the active flag down the tree and lists only objects whose flag flipped, parents
// before children. A child with its own flag off stays inactive when its parent is switched on, so
// it is not listed.
void ObjectLifecycle::RefreshActive(GameObject& go, bool parentActive,
                                    std::vector<GameObject*>& changed) {
  bool now = go.m_ActiveSelf && parentActive;
  if (now != go.m_ActiveInHierarchy) {
    go.m_ActiveInHierarchy = now;
    changed.push_back(&go);
  }
  for (Transform* child : go.GetTransform().Children())
    RefreshActive(child->GetGameObject(), now, changed);
}

void ObjectLifecycle::ApplyActivityChanges(const std::vector<GameObject*>& changed) {
  if (m_InstantiateDepth > 0) return;
  // Weak references, because a callback for one object may destroy another further down the list.
  std::vector<Ref<GameObject>> objects(changed.begin(), changed.end());
  for (auto& ref : objects) {
    GameObject* go = ref.Get();
    if (!go || go->m_Destroying) continue;
    // Uses the current flag, not the direction of the original change, since an earlier callback
    // may have flipped it again.
    if (go->m_ActiveInHierarchy) {
      ActivateObject(*go);
    } else {
      for (size_t i = 0; ref && i < go->m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(go->m_Components[i].get());
        if (b && b->IsAlive() && b->m_EnableCalled && !go->m_ActiveInHierarchy) Disable(*b);
      }
    }
  }
}

void ObjectLifecycle::SetActive(GameObject& go, bool active) {
  if (go.m_ActiveSelf == active) return;
  go.m_ActiveSelf = active;
  Transform* parent = go.GetTransform().Parent();
  std::vector<GameObject*> changed;
  RefreshActive(go, parent ? parent->GetGameObject().m_ActiveInHierarchy : true, changed);
  ApplyActivityChanges(changed);
}

// Changes only the links and the scene, with no callbacks; AfterReparent brings activity up to
// date and notifies. Without a new parent the object becomes a root of the scene it is already in.
void ObjectLifecycle::Reparent(GameObject& go, GameObject* newParent) {
  Transform& t = go.GetTransform();
  if (t.Parent()) {
    t.DetachFromParent();
  } else if (go.m_Scene) {
    std::erase(go.m_Scene->m_Roots, &go);
  }
  if (newParent) {
    newParent->GetTransform().AttachChild(&t);
    std::vector<GameObject*> subtree;
    Collect(go, subtree);
    for (GameObject* o : subtree) o->m_Scene = newParent->m_Scene;
  } else if (go.m_Scene) {
    go.m_Scene->m_Roots.push_back(&go);
  }
}

void ObjectLifecycle::AfterReparent(GameObject& go, bool wasActiveInHierarchy) {
  (void)wasActiveInHierarchy;
  Transform* parent = go.GetTransform().Parent();
  std::vector<GameObject*> changed;
  RefreshActive(go, parent ? parent->GetGameObject().m_ActiveInHierarchy : true, changed);
  ApplyActivityChanges(changed);
  if (m_InstantiateDepth > 0) return;
  // Gathered only after the activity callbacks, which may have reshaped the tree. Disabled
  // behaviours are notified too, provided they have awoken and their object is active.
  std::vector<GameObject*> subtree;
  Collect(go, subtree);
  std::vector<Ref<Behaviour>> targets;
  for (GameObject* o : subtree) {
    if (!o->m_ActiveInHierarchy) continue;
    for (auto& c : o->m_Components)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->m_Awoken && b->RunsInCurrentMode())
        targets.emplace_back(b);
  }
  for (auto& ref : targets)
    if (Behaviour* b = ref.Get()) Call(*b, &Behaviour::OnTransformParentChanged);
}

void ObjectLifecycle::Collect(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* child : go.GetTransform().Children()) Collect(child->GetGameObject(), out);
}

// Runs every OnDisable in the subtree, then every OnDestroy, and only then unlinks and frees the
// objects.
void ObjectLifecycle::DestroyObject(GameObject& root) {
  if (!root.IsAlive() || root.m_Destroying) return;
  std::vector<GameObject*> subtree;
  Collect(root, subtree);
  // Marked before any callback, so callbacks can neither start a second destruction of these
  // objects nor activate them again.
  for (GameObject* go : subtree) go->m_Destroying = true;
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->m_Components.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->m_Components[i].get()); b && b->m_EnableCalled)
        Disable(*b);
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->m_Components.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go->m_Components[i].get()); b && b->m_Awoken) {
        b->m_Awoken = false;
        Call(*b, &Behaviour::OnDestroy);
      }
  // Callbacks may have moved the subtree; detach whatever parent it has now.
  Transform& t = root.GetTransform();
  if (t.Parent())
    t.DetachFromParent();
  else if (root.m_Scene)
    std::erase(root.m_Scene->m_Roots, &root);
  // Collected afresh because callbacks may have added or moved children.
  subtree.clear();
  Collect(root, subtree);
  // Reverse order handles children before their parents. All lifetimes end before the first object
  // is freed, so weak references to the whole subtree already read as null.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = *it;
    for (auto& c : go->m_Components) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RemoveFromLists(*b);
      c->EndLifetime();
    }
    go->EndLifetime();
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) m_Objects.erase(*it);
}

void ObjectLifecycle::DestroyComponent(Component& component) {
  if (!component.IsAlive()) return;
  GameObject& go = component.GetGameObject();
  // Every object needs its Transform, so it can go only together with the object.
  if (&component == &go.GetTransform()) {
    Log::Warning("Can't destroy Transform component of '" + go.Name() +
                 "'. If you want to destroy the game object, please call 'Destroy' on the game "
                 "object instead.");
    return;
  }
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->m_EnableCalled) Disable(*b);
    if (b->m_Awoken) {
      b->m_Awoken = false;
      Call(*b, &Behaviour::OnDestroy);
    }
    RemoveFromLists(*b);
  }
  component.EndLifetime();
  auto& list = go.m_Components;
  auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& c) {
    return c.get() == &component;
  });
  if (it != list.end()) list.erase(it);
}

// The shared token outlives the object, so the queue can tell whether the raw pointer is still
// usable. Queueing an object twice is harmless: the second entry finds the token dead.
void ObjectLifecycle::DeferDestroy(Object* object) {
  m_Deferred.emplace_back(object, object->Lifetime());
}

void ObjectLifecycle::RunDeferredDestruction() {
  // Destruction calls may destroy more; those go in the same phase.
  for (int round = 0; round < 64 && !m_Deferred.empty(); ++round) {
    // Taken out of the member first, because destruction may append to m_Deferred during the loop.
    // Anything still queued after 64 rounds waits for the next call.
    auto batch = std::move(m_Deferred);
    m_Deferred.clear();
    for (auto& [object, lifetime] : batch)
      if (lifetime->alive.load(std::memory_order_relaxed)) Object::DestroyImmediate(object);
  }
}

void ObjectLifecycle::DestroyAll() {
  // OnDestroy may create new objects, so the sweep repeats, up to 16 times.
  for (int round = 0; round < 16 && !m_Objects.empty(); ++round) {
    // Roots are listed first because DestroyObject erases from m_Objects, which must not happen
    // while it is being walked.
    std::vector<Ref<GameObject>> roots;
    for (auto& [ptr, owned] : m_Objects)
      if (!owned->GetTransform().Parent()) roots.emplace_back(owned.get());
    for (auto& r : roots)
      if (GameObject* go = r.Get()) DestroyObject(*go);
  }
  m_Deferred.clear();
}

void ObjectLifecycle::EndInstantiate(const std::vector<GameObject*>& roots) {
  ENGINE_ASSERT(m_InstantiateDepth > 0, "EndInstantiate without BeginInstantiate");
  m_PendingActivation.insert(m_PendingActivation.end(), roots.begin(), roots.end());
  // Inner instantiations only add their roots. With depth 2 the first end leaves 1 and returns;
  // the second reaches 0 and activates the roots of both.
  if (--m_InstantiateDepth > 0) return;
  std::vector<Ref<GameObject>> pending(m_PendingActivation.begin(), m_PendingActivation.end());
  // Emptied before callbacks run, so an instantiation started from Awake begins with a clean list.
  m_PendingActivation.clear();
  for (auto& ref : pending) {
    GameObject* root = ref.Get();
    if (!root) continue;
    std::vector<GameObject*> subtree;
    Collect(*root, subtree);
    std::vector<Ref<GameObject>> objects(subtree.begin(), subtree.end());
    for (auto& o : objects)
      if (GameObject* go = o.Get(); go && go->m_ActiveInHierarchy) ActivateObject(*go);
  }
}

// Undoes an instantiation: the roots leave the pending list and are destroyed. Behaviours that
// never awoke get no OnDisable or OnDestroy. The instantiation depth is left unchanged.
void ObjectLifecycle::DiscardInstantiated(const std::vector<GameObject*>& roots) {
  for (GameObject* root : roots) {
    std::erase(m_PendingActivation, root);
    DestroyObject(*root);
  }
}

void ObjectLifecycle::RunStartsAndUpdates() {
  const bool playing = Application::IsPlaying();
  // Starts: behaviours enabled before this phase began. Outside play mode one that is not marked
  // run-always stays in the list (it was enabled in play mode) and starts once play resumes.
  size_t starts = m_StartList.size();
  for (size_t i = 0; i < starts; ++i) {
    Behaviour* b = m_StartList[i];
    if (!b || !(playing || b->ExecuteAlways())) continue;
    // The slot is released before Start, which may disable or destroy the behaviour.
    m_StartList[i] = nullptr;
    b->m_StartIndex = -1;
    if (!b->m_EnableCalled || b->m_Started) continue;
    b->m_Started = true;
    auto life = b->Lifetime();
    Call(*b, &Behaviour::Start);
    // A behaviour disabled within Start is left out; since m_Started is set, its next Enable puts
    // it on the update list directly.
    if (life->alive && b->m_EnableCalled) AddToUpdateList(*b);
  }
  // Erasing moves the remaining entries, so their indexes must be rewritten: in [null, null, X], X
  // goes from 2 to 0.
  std::erase(m_StartList, nullptr);
  for (size_t i = 0; i < m_StartList.size(); ++i)
    m_StartList[i]->m_StartIndex = static_cast<int>(i);

  // Taken after the starts, so a behaviour that has just started gets its first Update in this
  // same call. Ones added during the loop wait for a later pass.
  size_t count = m_UpdateList.size();
  for (size_t i = 0; i < count; ++i)
    if (Behaviour* b = m_UpdateList[i]; b && (playing || b->ExecuteAlways()))
      Call(*b, &Behaviour::Update);
  CompactUpdateList();
}

// Walks the same update list, so behaviours added to it during the preceding Update pass are
// included here.
void ObjectLifecycle::RunLateUpdates() {
  const bool playing = Application::IsPlaying();
  size_t count = m_UpdateList.size();
  for (size_t i = 0; i < count; ++i)
    if (Behaviour* b = m_UpdateList[i]; b && (playing || b->ExecuteAlways()))
      Call(*b, &Behaviour::LateUpdate);
  CompactUpdateList();
}

}  // namespace engine
