// Writers of the content-addressing layer's files, for `make-content` and the tests: asset bundles
// (zip + "bundle.json" manifest), the catalog bundle, the runtime settings file and
// managed-assembly images. The formats are described in docs/ENGINE.md and tools/README.md; the
// engine's readers are the reference (engine/assets).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Json.h"

namespace tools {

class BundleWriter {
 public:
  explicit BundleWriter(std::string name = {}) : m_Name(std::move(name)) {}

  // An asset of any registered type, with its stored bytes.
  BundleWriter& Add(std::string name, std::string type, engine::Bytes bytes);
  BundleWriter& AddText(std::string name, std::string_view text);
  BundleWriter& AddBytes(std::string name, engine::Bytes bytes);
  BundleWriter& AddScene(std::string name, const engine::Json& document);
  // A JSON-stored asset ("Material", "Mesh", "Shader", "MaterialCollection", ...).
  BundleWriter& AddJson(std::string name, std::string type, const engine::Json& payload);

  // Throws IOException when the file cannot be written.
  void Write(const std::string& path) const;

 private:
  struct Asset {
    std::string name;
    std::string type;
    engine::Bytes bytes;
  };
  std::string m_Name;
  std::vector<Asset> m_Assets;
};

class CatalogWriter {
 public:
  explicit CatalogWriter(std::string locatorId = "main") : m_LocatorId(std::move(locatorId)) {}

  // A bundle by name; `internalId` may use "{RuntimePath}". An empty MD5 leaves it out.
  CatalogWriter& AddBundle(std::string name, std::string internalId, std::string md5 = {},
                           std::int64_t size = 0);
  // The same, with MD5 and size taken from the built bundle file.
  CatalogWriter& AddBundleFile(std::string name, std::string internalId, const std::string& file);
  // An asset or scene: its keys, its id inside the bundle, its type, and the bundles it needs (the
  // first holds it).
  CatalogWriter& AddEntry(std::vector<std::string> keys, std::string internalId, std::string type,
                          std::vector<std::string> dependencies);

  engine::Json ToJson() const;
  // Writes the catalog bundle ("catalog.bundle" by convention).
  void Write(const std::string& path) const;

 private:
  std::string m_LocatorId;
  engine::Json m_Bundles = engine::Json::object();
  engine::Json m_Entries = engine::Json::array();
};

// {"format": 1, "catalog": catalogId}
void WriteContentSettings(const std::string& path,
                          const std::string& catalogId = "{RuntimePath}/catalog.bundle");

// An assembly image (engine/assets/AssemblyImage.h); ArgumentException for an invalid name.
engine::Bytes BuildAssemblyImage(std::string_view name, std::span<const std::uint8_t> payload);
inline engine::Bytes BuildAssemblyImage(std::string_view name, std::string_view payload) {
  return BuildAssemblyImage(
      name, std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

}  // namespace tools
