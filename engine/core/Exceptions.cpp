/*
 * Turns exceptions into readable text and recognises cancellation. The overloads taking an
 * exception_ptr rethrow it to reach the object, then call the reference overloads, so both routes
 * give the same text. Null pointers and objects not derived from std::exception are settled before
 * that hand-over.
 */
#include "engine/core/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Assert.h"

namespace engine {

Exception::Exception(std::string message, std::source_location where)
    : m_Message(std::move(message)), m_Where(where) {}

namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // The demangler returns a buffer from malloc, so std::free must release it, not delete.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string TypeNameOf(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return std::string(own->TypeName());
  return Demangle(typeid(e).name());
}

template <class F>
std::string WithException(std::exception_ptr e, F&& f) {
  // Rethrowing a null exception_ptr is undefined behaviour, so null ends here as an empty string.
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return f(ex);
  } catch (...) {
    return "unknown exception: (no message)";
  }
}

}  // namespace

std::string FullText(const std::exception& e) { return TypeNameOf(e) + ": " + e.what(); }

std::string FullText(std::exception_ptr e) {
  return WithException(e, [](const std::exception& ex) { return FullText(ex); });
}

std::string FullTextWithStack(const std::exception& e) {
  std::string text = FullText(e);
  if (auto* own = dynamic_cast<const Exception*>(&e)) {
    text += "\n  at ";
    text += own->Where().file_name();
    text += ":";
    text += std::to_string(own->Where().line());
  }
  return text;
}

std::string FullTextWithStack(std::exception_ptr e) {
  return WithException(e, [](const std::exception& ex) { return FullTextWithStack(ex); });
}

bool IsCancellation(std::exception_ptr e) {
  if (!e) return false;
  try {
    // The handler catches by base class, so a TaskCanceledException counts as cancellation too.
    std::rethrow_exception(e);
  } catch (const OperationCanceledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace engine
