// Precondition checks for broken contracts (a null handle, a call on the wrong thread). They stay
// on in every build: a violated contract is a programming error, reported with its reason and the
// call site, and the process stops. Expected failures never use these; they return result records
// or throw the platform exceptions of Exceptions.h.
#pragma once

#include <source_location>
#include <string_view>

namespace engine {

[[noreturn]] void AssertFailed(std::string_view condition, std::string_view why,
                               const std::source_location& where);

}  // namespace engine

#define ENGINE_ASSERT(cond, why)                                                        \
  do {                                                                                  \
    if (!(cond)) ::engine::AssertFailed(#cond, (why), std::source_location::current()); \
  } while (false)
