/*
 * Keeps a mutex-guarded registry of simulated Java classes and resolves fields and methods by
 * name. An AndroidJavaClass looks its definition up once, when constructed, and works from that
 * shared, immutable copy; objects carry their own method tables and bypass the registry. A failed
 * lookup throws.
 */
#include "engine/device/AndroidJava.h"

#include <mutex>

namespace engine {

namespace {

std::mutex s_Mutex;
// A function-local static, so classes can be defined during static initialisation of other
// translation units.
std::map<std::string, std::shared_ptr<const JavaClassDefinition>>& Classes() {
  static std::map<std::string, std::shared_ptr<const JavaClassDefinition>> classes;
  return classes;
}

}  // namespace

namespace internal {

// Reached when the value's type is not exactly the one asked for: an int read as std::int64_t is
// not widened but ends here.
void ThrowJavaConversion(const std::string& what) {
  throw AndroidJavaException("java.lang.ClassCastException: unexpected result type of " + what);
}

}  // namespace internal

JavaValue AndroidJavaObject::Invoke(const std::string& method, const JavaArgs& args) {
  auto it = m_Methods.find(method);
  if (it == m_Methods.end())
    throw AndroidJavaException("java.lang.NoSuchMethodError: no non-static method with name='" +
                               method + "' in class " + m_ClassName);
  return it->second(args);
}

void JavaEnvironment::DefineClass(JavaClassDefinition definition) {
  std::lock_guard lock(s_Mutex);
  // Copied first because the right side of the assignment below is evaluated before the index,
  // when the definition has already been moved from.
  std::string name = definition.name;
  Classes()[name] = std::make_shared<const JavaClassDefinition>(std::move(definition));
}

void JavaEnvironment::RemoveClass(const std::string& name) {
  std::lock_guard lock(s_Mutex);
  Classes().erase(name);
}

void JavaEnvironment::Reset() {
  std::lock_guard lock(s_Mutex);
  Classes().clear();
}

std::shared_ptr<const JavaClassDefinition> JavaEnvironment::Find(const std::string& name) {
  std::lock_guard lock(s_Mutex);
  auto it = Classes().find(name);
  // Sharing ownership keeps a definition alive for its holders after RemoveClass, Reset or a
  // redefinition. The lock ends here, so methods run without it and may use the registry
  // themselves.
  return it == Classes().end() ? nullptr : it->second;
}

// The lookup reads m_Name, not the moved-from parameter, and so relies on m_Name being declared
// before m_Definition.
AndroidJavaClass::AndroidJavaClass(std::string name)
    : m_Name(std::move(name)), m_Definition(JavaEnvironment::Find(m_Name)) {
  if (!m_Definition) throw AndroidJavaException("java.lang.ClassNotFoundException: " + m_Name);
}

JavaValue AndroidJavaClass::GetStaticValue(const std::string& field) {
  auto it = m_Definition->staticFields.find(field);
  if (it == m_Definition->staticFields.end())
    throw AndroidJavaException("java.lang.NoSuchFieldError: no static field with name='" + field +
                               "' in class " + m_Name);
  return it->second;
}

JavaValue AndroidJavaClass::InvokeStatic(const std::string& method, const JavaArgs& args) {
  auto it = m_Definition->staticMethods.find(method);
  if (it == m_Definition->staticMethods.end())
    throw AndroidJavaException("java.lang.NoSuchMethodError: no static method with name='" +
                               method + "' in class " + m_Name);
  return it->second(args);
}

}  // namespace engine
