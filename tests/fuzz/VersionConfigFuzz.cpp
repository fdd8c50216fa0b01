// The version configuration reader: a configuration or a JsonException, and every bundle name of
// a configuration it accepts is either refused or a file name inside the bundles folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/AAVersionConfig.h"
#include "content/AAVersionConfigProvider.h"
#include "engine/core/Exceptions.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  AAVersionConfig config;
  try {
    config = engine::ParseRecord<AAVersionConfig>(text);
  } catch (const engine::JsonException&) {
    return 0;
  }
  for (auto& [name, info] : config.Bundles) {
    if (!AAVersionConfigProvider::BundleNameProblem(name).empty()) continue;
    AABundleInfo named = info;
    named.SetBundleName(name);
    std::string file = named.GetBundleFileName();
    if (file.find('/') != std::string::npos || file == "..bundle" || file.empty()) std::abort();
  }
  return 0;
}
