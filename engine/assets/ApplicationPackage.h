// The application package: a zip file, like a phone's app package.
//   app.json        {"identifier", "version", "platform", "productName"}
//   project.json    {"layers": {"model": 8, ...}, "sortingLayers": [{"name": "UI", "id": 1}, ...]}
//   scenes/0.scene.json   the first scene
//   assets/...      packaged streaming assets, reached as "jar:file://<package>!/assets/..."
//   resources/...   packaged resources by path without extension (see Resources.h)
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/ZipArchive.h"

namespace engine {

struct PackageInfo {
  std::string identifier;
  std::string version;
  std::string platform = "Android";
  std::string productName;

  static void DescribeFields(FieldTable<PackageInfo>& f) {
    f.Field("identifier", &PackageInfo::identifier);
    f.Field("version", &PackageInfo::version);
    f.Field("platform", &PackageInfo::platform);
    f.Field("productName", &PackageInfo::productName);
  }
};

class ApplicationPackage {
 public:
  // Throws the file exceptions for a missing or unreadable package, JsonException for a bad
  // app.json.
  static std::shared_ptr<ApplicationPackage> Open(const std::string& path);

  // The package file's absolute path (the application's data path).
  const std::string& Path() const { return m_Path; }
  const PackageInfo& Info() const { return m_Info; }
  // "jar:file://" + Path() + "!/assets"
  std::string StreamingAssetsUrl() const { return "jar:file://" + m_Path + "!/assets"; }

  std::optional<Bytes> ReadEntry(const std::string& entry) const { return m_Archive->Read(entry); }
  const ZipArchive& Archive() const { return *m_Archive; }

  // The first scene document; throws when it is missing or not JSON.
  Json FirstScene() const;
  // Names the package's layers and sorting layers.
  void ApplyProjectSettings(LayerTable& layers, SortingLayerTable& sortingLayers) const;

 private:
  ApplicationPackage(std::string path, std::unique_ptr<ZipArchive> archive)
      : m_Path(std::move(path)), m_Archive(std::move(archive)) {}
  std::string m_Path;
  std::unique_ptr<ZipArchive> m_Archive;
  PackageInfo m_Info;
};

}  // namespace engine
