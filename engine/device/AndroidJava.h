// Android platform calls: static fields and methods of named Java classes and methods of Java
// objects, as the engine's Java bridge offers them. There is no Java runtime here: the calls reach
// a simulated environment that the program and tests fill with the classes a device would have. A
// call to a class, field or method that is not there throws AndroidJavaException, with the Java
// exception's name in the message, as the bridge does on a device.
//
// Main-thread calls (the registry itself is thread-safe).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {

ENGINE_DECLARE_EXCEPTION(AndroidJavaException, Exception);

class AndroidJavaObject;
using JavaObjectPtr = std::shared_ptr<AndroidJavaObject>;
// null, boolean, int, long, double, String, object
using JavaValue =
    std::variant<std::monostate, bool, int, std::int64_t, double, std::string, JavaObjectPtr>;
using JavaArgs = std::vector<JavaValue>;
using JavaMethod = std::function<JavaValue(const JavaArgs&)>;

namespace internal {

[[noreturn]] void ThrowJavaConversion(const std::string& what);

template <class R>
R FromJava(JavaValue value, const std::string& what) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, std::string>) {
    // A Java null String reads as empty text.
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    ThrowJavaConversion(what);
  } else if constexpr (std::is_same_v<R, JavaObjectPtr>) {
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    if (auto* o = std::get_if<JavaObjectPtr>(&value)) return *o;
    ThrowJavaConversion(what);
  } else {
    if (auto* v = std::get_if<R>(&value)) return *v;
    ThrowJavaConversion(what);
  }
}

template <class A>
JavaValue ToJava(A&& arg) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
    return std::string(arg);
  else
    return JavaValue(std::forward<A>(arg));
}

}  // namespace internal

class AndroidJavaObject {
 public:
  AndroidJavaObject(std::string className, std::map<std::string, JavaMethod> methods = {})
      : m_ClassName(std::move(className)), m_Methods(std::move(methods)) {}

  const std::string& ClassName() const { return m_ClassName; }
  void SetMethod(const std::string& name, JavaMethod method) {
    m_Methods[name] = std::move(method);
  }

  template <class R = void, class... A>
  R Call(const std::string& method, A&&... args) {
    JavaValue v = Invoke(method, {internal::ToJava(std::forward<A>(args))...});
    return internal::FromJava<R>(std::move(v), m_ClassName + "." + method);
  }

 private:
  JavaValue Invoke(const std::string& method, const JavaArgs& args);
  std::string m_ClassName;
  std::map<std::string, JavaMethod> m_Methods;
};

struct JavaClassDefinition {
  std::string name;
  std::map<std::string, JavaValue> staticFields;
  std::map<std::string, JavaMethod> staticMethods;
};

// The classes the simulated device has.
class JavaEnvironment {
 public:
  static void DefineClass(JavaClassDefinition definition);
  static void RemoveClass(const std::string& name);
  static void Reset();
  static std::shared_ptr<const JavaClassDefinition> Find(const std::string& name);
};

class AndroidJavaClass {
 public:
  // Throws AndroidJavaException ("java.lang.ClassNotFoundException: <name>") when the class is not
  // there.
  explicit AndroidJavaClass(std::string name);

  template <class R>
  R GetStatic(const std::string& field) {
    return internal::FromJava<R>(GetStaticValue(field), m_Name + "." + field);
  }
  template <class R = void, class... A>
  R CallStatic(const std::string& method, A&&... args) {
    JavaValue v = InvokeStatic(method, {internal::ToJava(std::forward<A>(args))...});
    return internal::FromJava<R>(std::move(v), m_Name + "." + method);
  }

 private:
  JavaValue GetStaticValue(const std::string& field);
  JavaValue InvokeStatic(const std::string& method, const JavaArgs& args);
  std::string m_Name;
  std::shared_ptr<const JavaClassDefinition> m_Definition;
};

}  // namespace engine
