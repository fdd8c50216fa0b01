// Content locations: what the content-addressing layer knows of one loadable thing. A catalog maps
// content keys to locations; each location has an internal id (a path or URL of a bundle file, or
// the name of an asset or scene inside a bundle), the kind of resource it yields, and the bundles
// it needs. Every internal id passes through the installed transform just before it is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind of resource a location yields, as the internal-id transform sees it.
enum class LocationResourceType {
  RuntimeSettingsData,  // the layer's runtime settings ("settings.json")
  CatalogData,          // a catalog ("catalog.bundle")
  AssetBundle,          // a bundle file
  Other,                // an asset or scene inside a bundle
};

// "RuntimeSettingsData", "CatalogData", "AssetBundle", "Other".
std::string_view LocationResourceTypeName(LocationResourceType type);

struct ResourceLocation {
  std::string primaryKey;  // the key it was found by (a bundle's name for bundles)
  std::string internalId;  // before the transform
  LocationResourceType resourceType = LocationResourceType::Other;
  // The asset's type name for assets ("Scene", "TextAsset", "MaterialCollection", ...);
  // "AssetBundle" for bundles, "ContentRuntimeSettings" and "ContentCatalog" for those.
  std::string assetType;
  // The bundles an asset needs; the first one holds the asset.
  std::vector<std::shared_ptr<const ResourceLocation>> dependencies;
  // Bundles: the file's MD5 text and size when the catalog gives them (a downloaded copy is checked
  // against the MD5, and the download cache keeps one copy per MD5).
  std::string md5;
  std::int64_t size = 0;
};

// Receives each location just before it is loaded and returns the id to load.
using InternalIdTransform = std::function<std::string(const ResourceLocation&)>;

}  // namespace engine
