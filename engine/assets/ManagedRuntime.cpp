/*
 * Keeps the process's record of loaded assemblies, loaded metadata and the built-in assemblies
 * that metadata can be checked against. The two load functions parse the image before taking the
 * lock, then test and append under it, so two threads cannot both add the same name. A load that
 * fails a check records nothing. The mutex is not recursive, so code holding it must not call
 * another public function here.
 */
#include "engine/assets/ManagedRuntime.h"

#include <map>
#include <mutex>

namespace engine {

namespace {

struct RuntimeState {
  std::mutex mutex;
  std::vector<LoadedAssembly> assemblies;
  std::vector<LoadedMetadata> metadata;
  std::map<std::string, std::string, std::less<>> builtIn;  // name → payload MD5
};

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

}  // namespace

LoadImageErrorCode ManagedRuntime::LoadMetadataForAOTAssembly(std::span<const std::uint8_t> image,
                                                              MetadataMode mode) {
  if (mode != MetadataMode::Consistent && mode != MetadataMode::SuperSet)
    return LoadImageErrorCode::InvalidMode;
  AssemblyImage parsed;
  if (auto code = AssemblyImage::Parse(image, parsed); code != LoadImageErrorCode::OK) return code;
  RuntimeState& state = State();
  std::lock_guard lock(state.mutex);
  // Names are compared before content, so a second image with a loaded name gives AlreadyLoaded
  // even if its MD5 differs.
  for (auto& m : state.metadata)
    if (m.name == parsed.name) return LoadImageErrorCode::AlreadyLoaded;
  // Consistent needs the name registered through RegisterBuiltInAssembly beforehand, with the same
  // payload MD5; SuperSet skips both tests.
  if (mode == MetadataMode::Consistent) {
    auto it = state.builtIn.find(parsed.name);
    if (it == state.builtIn.end()) return LoadImageErrorCode::AotAssemblyNotFound;
    if (it->second != parsed.payloadMd5) return LoadImageErrorCode::InconsistentImage;
  }
  // The list's size is read before the push, so the last field numbers the records from 0.
  state.metadata.push_back(
      {parsed.name, image.size(), mode, static_cast<int>(state.metadata.size())});
  return LoadImageErrorCode::OK;
}

AssemblyLoadResult ManagedRuntime::LoadAssembly(std::span<const std::uint8_t> image) {
  AssemblyImage parsed;
  if (auto code = AssemblyImage::Parse(image, parsed); code != LoadImageErrorCode::OK)
    return {code, {}};
  RuntimeState& state = State();
  std::lock_guard lock(state.mutex);
  for (auto& a : state.assemblies)
    if (a.name == parsed.name) return {LoadImageErrorCode::AlreadyLoaded, parsed.name};
  state.assemblies.push_back({parsed.name, image.size(), parsed.payload.size(), parsed.payloadMd5,
                              static_cast<int>(state.assemblies.size())});
  return {LoadImageErrorCode::OK, parsed.name};
}

std::vector<LoadedAssembly> ManagedRuntime::LoadedAssemblies() {
  std::lock_guard lock(State().mutex);
  return State().assemblies;
}

std::vector<LoadedMetadata> ManagedRuntime::Metadata() {
  std::lock_guard lock(State().mutex);
  return State().metadata;
}

bool ManagedRuntime::IsAssemblyLoaded(std::string_view name) {
  std::lock_guard lock(State().mutex);
  for (auto& a : State().assemblies)
    if (a.name == name) return true;
  return false;
}

// Registering a name again replaces its MD5; metadata already loaded is not checked again.
void ManagedRuntime::RegisterBuiltInAssembly(std::string name, std::string payloadMd5) {
  std::lock_guard lock(State().mutex);
  State().builtIn[std::move(name)] = std::move(payloadMd5);
}

void ManagedRuntime::Reset() {
  std::lock_guard lock(State().mutex);
  State().assemblies.clear();
  State().metadata.clear();
  State().builtIn.clear();
}

}  // namespace engine
