// The exceptions the engine's file, JSON and argument calls throw, shaped after the managed
// platform the system was written against: each has a type name and a message, and records where it
// was thrown, so "full text" can be formed as "<type>: <message>" with an optional "  at
// FILE:LINE".
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace engine {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message,
                     std::source_location where = std::source_location::current());

  const char* what() const noexcept override { return m_Message.c_str(); }
  const std::string& Message() const noexcept { return m_Message; }
  const std::source_location& Where() const noexcept { return m_Where; }
  virtual std::string_view TypeName() const noexcept { return "Exception"; }

 private:
  std::string m_Message;
  std::source_location m_Where;
};

#define ENGINE_DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                              \
   public:                                                                \
    using Base::Base;                                                     \
    std::string_view TypeName() const noexcept override { return #Name; } \
  }

ENGINE_DECLARE_EXCEPTION(SystemException, Exception);
ENGINE_DECLARE_EXCEPTION(IOException, SystemException);
ENGINE_DECLARE_EXCEPTION(FileNotFoundException, IOException);
ENGINE_DECLARE_EXCEPTION(DirectoryNotFoundException, IOException);
ENGINE_DECLARE_EXCEPTION(UnauthorizedAccessException, SystemException);
ENGINE_DECLARE_EXCEPTION(ArgumentException, SystemException);
ENGINE_DECLARE_EXCEPTION(ArgumentNullException, ArgumentException);
ENGINE_DECLARE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException);
ENGINE_DECLARE_EXCEPTION(IndexOutOfRangeException, SystemException);
ENGINE_DECLARE_EXCEPTION(InvalidOperationException, SystemException);
ENGINE_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException);
ENGINE_DECLARE_EXCEPTION(NotSupportedException, SystemException);
ENGINE_DECLARE_EXCEPTION(NullReferenceException, SystemException);
ENGINE_DECLARE_EXCEPTION(FormatException, SystemException);
ENGINE_DECLARE_EXCEPTION(OverflowException, SystemException);
ENGINE_DECLARE_EXCEPTION(KeyNotFoundException, SystemException);
ENGINE_DECLARE_EXCEPTION(JsonException, Exception);
ENGINE_DECLARE_EXCEPTION(OperationCanceledException, SystemException);
ENGINE_DECLARE_EXCEPTION(TaskCanceledException, OperationCanceledException);

// "<type>: <message>". Engine exceptions give their own type name; other standard exceptions give
// their demangled C++ type name.
std::string FullText(const std::exception& e);
std::string FullText(std::exception_ptr e);
// Full text followed by a line feed and "  at FILE:LINE" of the throw site where it is known.
std::string FullTextWithStack(const std::exception& e);
std::string FullTextWithStack(std::exception_ptr e);

// True for the cancellation the engine uses to stop routines and delays at shutdown.
bool IsCancellation(std::exception_ptr e);

}  // namespace engine
