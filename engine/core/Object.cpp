#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Never put back by the process-state reset: objects outlive it (what a test or the game code
// still holds), and an instance id names one object for the whole process.
std::atomic<int> s_NextInstanceId{0};
}  // namespace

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
