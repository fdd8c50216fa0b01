// Process-wide state: what the engine and the libraries above it keep for the whole process
// (singletons, caches, static request flags, the installed package), and the one way to put all of
// it back to a fresh process's values, between two boots in one process and around each test.
//
// Each library registers one function that resets its own state, after registering the libraries
// it builds on; ResetAll runs the resets newest first, so a library is reset while those it uses
// still hold their state, and the engine's own state (always registered, as "engine") goes last.
// It sits at the top of the engine, beside no facility, because the engine's own reset spans
// them all. Registrations last for the process. Type registries (components, asset, renderer and
// feature types, shaders) are process set-up, not state: no reset clears them. Every writable
// static of the project has a line in tests/tools/process_state.txt naming its reset or why it
// stays; a test holds that list to the statics the build defines. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace engine {

class ProcessState {
 public:
  using ResetFunction = void (*)();

  // Adds a library's reset under its name; a name registered before keeps its first function and
  // its place.
  static void Register(std::string name, ResetFunction reset);
  // Runs every registered reset, the last registered first.
  static void ResetAll();
  // The registered names in the order of registration, "engine" first.
  static std::vector<std::string> Names();
};

}  // namespace engine
