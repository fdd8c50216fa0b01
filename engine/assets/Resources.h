// Packaged resources, read from the application package's "resources/" folder by path without
// extension ("assetconfig", "HotUpdate/Loading"), as the engine's resource loader does:
//   text:      ".txt", ".json" or ".bytes" (the first that exists)
//   templates: ".prefab.json" (object hierarchies, see Documents.h)
//   sprites:   ".png"
// A missing resource is nullopt, not an error. The package is process-wide; the program sets it at
// start, tests set their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/ApplicationPackage.h"

namespace engine {

class Resources {
 public:
  static void SetPackage(std::shared_ptr<ApplicationPackage> package);
  static std::shared_ptr<ApplicationPackage> Package();

  static std::optional<std::string> LoadText(std::string_view path);
  static std::optional<Bytes> LoadBytes(std::string_view path);
  // Throws JsonException naming the resource when the template is not JSON.
  static std::optional<Json> LoadTemplate(std::string_view path);
  static std::optional<Bytes> LoadSpriteBytes(std::string_view path);
};

}  // namespace engine
