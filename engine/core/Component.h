// Components live on game objects; a Behaviour has an enabled flag and the lifecycle calls, in the
// engine's usual order:
//   Awake      when its object is first active in the hierarchy (also when the behaviour is
//   disabled) OnEnable   when it is enabled and its object active Start      once, before its first
//   Update (in the next update phase after it was enabled) Update, LateUpdate   every frame while
//   enabled and active (all updates before all late updates) OnDisable  when disabled, deactivated
//   or destroyed OnDestroy  at destruction, when it had woken OnTransformParentChanged  when its
//   object's (or an ancestor's) parent changed OnWillRenderObject        when a camera is about to
//   render it (called by the render layer)
// An exception from a lifecycle call is logged and the frame goes on, as in the engine.
// Outside play mode (Application::IsPlaying() false, an editor session) only the behaviours
// marked run-always (ExecuteAlways) get these calls. OnDisable and OnDestroy still follow every
// OnEnable and Awake that ran, so a behaviour woken in play mode is taken down in either mode.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class ObjectLifecycle;

class Component : public Object {
 public:
  GameObject& GetGameObject() const { return *m_GameObject; }
  Transform& GetTransform() const;
  // A component's name is its object's.
  const std::string& Name() const;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;
  void OnDestroyRequested(bool immediate) override;

 private:
  friend class GameObject;
  friend class ObjectLifecycle;
  GameObject* m_GameObject = nullptr;
};

class Behaviour : public Component {
 public:
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnWillRenderObject() {}

  // The run-always marker: a class that also works while a scene is edited, outside play mode,
  // returns true.
  virtual bool ExecuteAlways() const { return false; }
  // Whether the lifecycle calls reach it now: every behaviour in play mode, outside it only those
  // marked run-always.
  bool RunsInCurrentMode() const;

  bool HasAwoken() const { return m_Awoken; }
  bool HasStarted() const { return m_Started; }

 private:
  friend class ObjectLifecycle;
  bool m_Enabled = true;
  bool m_Awoken = false;
  bool m_Started = false;
  bool m_EnableCalled = false;  // OnEnable ran and OnDisable has not
  int m_UpdateIndex = -1;       // slot in the runner's update list
  int m_StartIndex = -1;        // slot in the runner's pending-start list
};

}  // namespace engine
