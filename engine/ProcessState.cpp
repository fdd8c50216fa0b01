#include "engine/ProcessState.h"

#include <algorithm>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleSettings.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/assets/Resources.h"
#include "engine/core/Assert.h"
#include "engine/core/Profiler.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/device/AndroidJava.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderWarmup.h"

namespace engine {

namespace {

// The engine's own state, across its facilities. Content addressing goes first, so its loads
// release the bundles they hold before every bundle left is unloaded.
void ResetEngineState() {
  ContentAddressing::Reset();
  AssetBundle::UnloadAllAssetBundles(true);
  ManagedRuntime::Reset();
  Resources::SetPackage(nullptr);
  AssetBundleSettings::SetMemoryBudgetKB(0);
  JavaEnvironment::Reset();
  AnalyticsClient::Instance().Reset();
  ShaderWarmup::ClearRecords();
  LightmapSettings::Reset();
  Shader::DetachedGlobalKeywords().Clear();
  RenderAssets::Global().Clear();
  Display::Main() = Display();  // the default size, no back buffer, no sRGB copy
  Profiler::SetListener(nullptr);
  RenderSettings::SetSun(nullptr);
}

struct Entry {
  std::string name;
  ProcessState::ResetFunction reset;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> s_Entries{{"engine", &ResetEngineState}};
  return s_Entries;
}

}  // namespace

void ProcessState::Register(std::string name, ResetFunction reset) {
  ENGINE_ASSERT(reset, "a process-state reset needs a function");
  std::vector<Entry>& entries = Entries();
  auto same = [&](const Entry& e) { return e.name == name; };
  if (std::find_if(entries.begin(), entries.end(), same) == entries.end())
    entries.push_back({std::move(name), reset});
}

void ProcessState::ResetAll() {
  // A copy: a reset may register a library that was not registered yet.
  const std::vector<Entry> entries = Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->reset();
}

std::vector<std::string> ProcessState::Names() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace engine
