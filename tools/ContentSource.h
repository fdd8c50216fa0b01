// A content source folder as `make-content` and `make-package` read it (format in
// tools/README.md): "content.json" listing the bundles in order, one folder per bundle under
// "bundles/", the script files, the managed-code lists and payloads, and the language manifest.
// Reading validates the whole folder; every mistake is a UsageError naming the file.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Json.h"

namespace tools {

struct ContentAsset {
  std::string name;  // the asset's name inside its bundle, and its content key
  std::string type;  // "TextAsset", "Scene", "Shader", "Material", ...
  std::string file;  // the source file, relative to the source folder (for messages)
  std::string path;  // the source file on disk
  // The payload of a JSON-stored type, parsed (and validated as an object); TextAssets are read
  // from `path` when their bundle is written.
  engine::Json payload;
  bool IsText() const { return type == "TextAsset"; }
};

struct ContentBundleSource {
  std::string name;
  int installTimeIndex = 0;
  // Further bundles its assets need (the bundle itself comes first in every catalog entry).
  std::vector<std::string> dependencies;
  std::vector<ContentAsset> assets;  // by file name
};

struct ManagedAssembly {
  std::string assetName;  // as the bundle stores it
  std::string imageName;  // the assembly's own name (the asset name without ".dll")
  std::string path;       // the payload file
};

struct ContentSource {
  static constexpr const char* kManifestFile = "content.json";
  static constexpr const char* kBundlesFolder = "bundles";
  static constexpr const char* kScriptsFolder = "scripts";
  static constexpr const char* kManagedFolder = "managed";
  static constexpr const char* kLanguageManifestFile = "asset_language_manifest.json";

  std::string folder;
  std::vector<ContentBundleSource> bundles;  // in the order content.json gives
  std::vector<ContentAsset> scripts;         // text assets named by their path under scripts/
  // The two list texts as written, and the images they name: metadata assemblies first, then the
  // downloaded ones, each in list order.
  std::string patchedAotList;
  std::string hotUpdateList;
  std::vector<ManagedAssembly> assemblies;
  engine::Bytes languageManifest;

  // Throws UsageError (tools/PackageBuilder.h) for anything that does not follow the format.
  static ContentSource Read(const std::string& folder);
};

// Bundle and asset names: 1-128 characters of ASCII letters, digits, "_", "-" and ".", not
// starting with ".". They become file names on the server and on the device.
bool IsValidContentName(const std::string& name);

}  // namespace tools
