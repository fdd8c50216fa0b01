// The content-addressing layer's two data files:
//  - the runtime settings "settings.json", which names the catalog to load at start:
//      {"format": 1, "catalog": "{RuntimePath}/catalog.bundle"}
//  - a catalog: a bundle (conventionally "catalog.bundle") whose text asset "catalog" maps content
//    keys to locations:
//      {"format": 1, "locatorId": "main",
//       "bundles": {"scenes": {"internalId": "{RuntimePath}/bundles/scenes.bundle",
//                              "md5": "<32 hex>", "size": 1234}},
//       "entries": [{"keys": ["scene_bootstrap"], "internalId": "scene_bootstrap",
//                    "type": "Scene", "dependencies": ["scenes"]}]}
//    A bundle's key is its name in "bundles"; an entry's "dependencies" name those bundles, the
//    first one holding the asset. "{RuntimePath}" in any internal id stands for the layer's runtime
//    path (the packaged content folder) and is replaced when the file is read, before any
//    transform.
// Both readers validate everything and throw JsonException naming the file and the field.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentLocation.h"

namespace engine {

struct ContentRuntimeSettings {
  static constexpr const char* kFileName = "settings.json";
  static constexpr int kFormatVersion = 1;

  std::string catalog;  // the catalog's internal id, "{RuntimePath}" replaced

  static ContentRuntimeSettings Parse(std::string_view text, const std::string& source,
                                      const std::string& runtimePath);
};

class ContentCatalog {
 public:
  static constexpr const char* kCatalogAsset = "catalog";
  static constexpr int kFormatVersion = 1;
  static constexpr const char* kRuntimePathToken = "{RuntimePath}";
  static constexpr const char* kDefaultLocatorId = "main";

  static std::shared_ptr<ContentCatalog> Parse(std::string_view text, const std::string& source,
                                               const std::string& runtimePath);

  // Loading a catalog whose locator id is already loaded replaces that one in place.
  const std::string& LocatorId() const { return m_LocatorId; }
  // Where it was read from (after the transform).
  const std::string& Source() const { return m_Source; }
  // The key's locations in catalog order; empty when the key is unknown.
  const std::vector<std::shared_ptr<const ResourceLocation>>& Locate(std::string_view key) const;
  std::vector<std::string> Keys() const;
  const std::vector<std::shared_ptr<const ResourceLocation>>& Bundles() const { return m_Bundles; }

 private:
  std::string m_LocatorId;
  std::string m_Source;
  std::vector<std::shared_ptr<const ResourceLocation>> m_Bundles;
  std::vector<std::string> m_KeyOrder;
  std::map<std::string, std::vector<std::shared_ptr<const ResourceLocation>>, std::less<>> m_ByKey;
};

// Replaces every "{RuntimePath}" in `id`.
std::string ExpandRuntimePath(std::string_view id, const std::string& runtimePath);

}  // namespace engine
