#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
std::atomic<int> s_NextInstanceId{0};
}

Object::Object(std::string name)
    : m_Name(std::move(name)),
      m_InstanceId(++s_NextInstanceId),
      m_Lifetime(std::make_shared<ObjectLifetime>()) {}

Object::~Object() { EndLifetime(); }

void Object::OnDestroyRequested(bool immediate) {
  if (immediate || !Engine::HasCurrent()) {
    EndLifetime();
    return;
  }
  Engine::Current().DeferDestroy(this);
}

void Object::Destroy(Object* object) {
  if (!object || !object->IsAlive()) return;
  object->OnDestroyRequested(!Engine::HasCurrent());
}

void Object::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  object->OnDestroyRequested(true);
}

}  // namespace engine
