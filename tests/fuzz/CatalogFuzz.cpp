// The content catalog reader: a catalog or a JsonException naming the file. A catalog it accepts
// holds what the loads rely on: every bundle has its name and internal id, an MD5 in text form or
// none, a size not below 0; every key is non-empty, listed once and leads to its locations, each of
// which names the bundles it needs among the catalog's own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/ContentCatalog.h"
#include "engine/core/Exceptions.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr const char* kSource = "catalog";
constexpr const char* kRuntimePath = "jar:file:///data/app.apk!/assets/aa";

bool IsMd5Text(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<engine::ContentCatalog> catalog;
  try {
    catalog = engine::ContentCatalog::Parse(text, kSource, kRuntimePath);
  } catch (const engine::JsonException& e) {
    Check(std::string_view(e.what()).starts_with(std::string("'") + kSource + "': "));
    return 0;
  }
  Check(catalog != nullptr);
  Check(!catalog->LocatorId().empty() && catalog->Source() == kSource);
  std::set<const engine::ResourceLocation*> bundles;
  for (const auto& bundle : catalog->Bundles()) {
    Check(bundle && !bundle->primaryKey.empty() && !bundle->internalId.empty());
    Check(bundle->resourceType == engine::LocationResourceType::AssetBundle);
    Check(bundle->md5.empty() || IsMd5Text(bundle->md5));
    Check(bundle->size >= 0);
    bundles.insert(bundle.get());
  }
  std::vector<std::string> keys = catalog->Keys();
  Check(std::set<std::string>(keys.begin(), keys.end()).size() == keys.size());
  for (const std::string& key : keys) {
    Check(!key.empty());
    const auto& locations = catalog->Locate(key);
    Check(!locations.empty());
    for (const auto& location : locations) {
      Check(location && !location->internalId.empty() && !location->assetType.empty());
      Check(!location->dependencies.empty());
      for (const auto& dependency : location->dependencies)
        Check(bundles.count(dependency.get()) == 1);
    }
  }
  Check(catalog->Locate("").empty());
  return 0;
}
