// The writable static data of object files, as nm reads it: every variable in a writable section
// (.data, .bss and their thread-local forms), by its demangled name, less what the compiler and
// the libraries add (guard variables, exception-handling references, sanitizer and run-time
// symbols, type information, the standard and third-party libraries' namespaces). Read-only data
// (.rodata, .data.rel.ro, and so the vtables) is not state.
//
// A variable of internal linkage is named "NAME @ FILE" (its source file, relative to the build
// folder as CMake lays out objects), so two of one name in two files stay two; one of external
// linkage is named once, whatever number of objects define it (an inline variable). Names, not
// addresses or sizes, so a sanitizer or release build reads the same.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace process_state_test {

class WritableStatics {
 public:
  // Runs `nm` (a path) on the object files. std::runtime_error when nm fails.
  static std::set<std::string> Read(const std::string& nm, const std::vector<std::string>& objects,
                                    const std::string& buildRoot);
  // The variables of one object's listing (`nm -C --defined-only --format=sysv`, which names the
  // object before its symbols), added to `into`.
  static void Parse(const std::string& listing, const std::string& buildRoot,
                    std::set<std::string>& into);
};

}  // namespace process_state_test
