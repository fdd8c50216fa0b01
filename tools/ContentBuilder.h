// Builds one content version from a content source (tools/ContentSource.h): a bundle file per
// source bundle, the catalog and runtime settings of the content-addressing layer, the script
// bundle, the managed-code bundle, the language manifest and, last, the version configuration
// that lists every one of them with its MD5 and size. The same files go either to the content
// server's layout or to the application package's, so a packaged version and a served one are
// built alike.
//
// Files are built in a staging folder beside the output, checked (every JSON-stored asset is made
// through the engine's readers), then renamed into place with the version configuration last, so
// a server reading the output never sees a version configuration naming a missing or torn file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "tools/ContentSource.h"

namespace tools {

// Where each built file goes, relative to the output folder.
struct ContentLayout {
  std::string versionConfig;
  std::string catalog;
  std::string settings;
  std::string scriptBundle;
  std::string managedBundle;
  std::string languageManifest;
  std::string bundleFolder;  // holds "NAME.bundle"

  // The content server's: "Android/V_versionconfig.json", ..., "Android/bundles/NAME.bundle".
  static ContentLayout Server(int version);
  // The application package's: "assets/aa/{versionconfig.json, settings.json, catalog.bundle,
  // bundles/}" and "assets/{gamelogic.script.bundle, csharpdll.bundle,
  // asset_language_manifest.json}".
  static ContentLayout Package();
};

struct BuiltFile {
  std::string path;  // relative to the output folder
  std::string md5;
  std::int64_t size = 0;
};

struct BuiltContent {
  engine::Json versionConfig;    // as written
  std::vector<BuiltFile> files;  // in the order they were put in place (version configuration last)
};

// Throws UsageError for a source whose assets the engine cannot read or whose files are too large
// for the version configuration (sizes are 32-bit); IOException and filesystem errors for the
// output.
BuiltContent BuildContent(const ContentSource& source, const ContentLayout& layout,
                          const std::string& outFolder);

}  // namespace tools
