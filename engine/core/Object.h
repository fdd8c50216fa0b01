// Engine objects: game objects, components and assets share a name, an instance id and a lifetime
// token. Destroying an object ends its lifetime; Ref<T> holds an object weakly and reads as null
// afterwards, which is how the system's code tests "is it still there".
//
// Main-thread objects: create, use and destroy them on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Assert.h"

namespace engine {

// Shared between an object and everything that refers to it weakly.
struct ObjectLifetime {
  std::atomic<bool> alive{true};
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  int GetInstanceID() const { return m_InstanceId; }
  bool IsAlive() const { return m_Lifetime->alive.load(std::memory_order_relaxed); }
  const std::shared_ptr<ObjectLifetime>& Lifetime() const { return m_Lifetime; }

  // Destroys the object at the end of the current frame (at once outside play mode, that is when
  // no engine runs). Destroying a game object destroys its children.
  static void Destroy(Object* object);
  static void DestroyImmediate(Object* object);

 protected:
  explicit Object(std::string name = {});
  // Called by Destroy/DestroyImmediate; game objects and components override it. The default ends
  // the lifetime (assets owned elsewhere).
  virtual void OnDestroyRequested(bool immediate);
  void EndLifetime() { m_Lifetime->alive.store(false, std::memory_order_relaxed); }

 private:
  friend class ObjectLifecycle;
  std::string m_Name;
  int m_InstanceId;
  std::shared_ptr<ObjectLifetime> m_Lifetime;
};

// A weak reference to an engine object: null once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : m_Object(object), m_Lifetime(object ? object->Lifetime() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const {
    return m_Lifetime && m_Lifetime->alive.load(std::memory_order_relaxed) ? m_Object : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    ENGINE_ASSERT(p, "use of a destroyed or missing object");
    return p;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() {
    m_Object = nullptr;
    m_Lifetime.reset();
  }

 private:
  T* m_Object = nullptr;
  std::shared_ptr<ObjectLifetime> m_Lifetime;
};

}  // namespace engine
