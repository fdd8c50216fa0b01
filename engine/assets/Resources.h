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
#include "engine/async/AsyncOperation.h"

namespace engine {

// Resources::UnloadUnusedAssets's operation: it finishes in the main thread's next posted-work
// phase, after the bundles have forgotten every asset that nothing else references.
class UnloadUnusedAssetsOperation final : public AsyncOperation {
 public:
  size_t UnloadedCount() const { return m_Unloaded; }

 private:
  friend class Resources;
  size_t m_Unloaded = 0;
};

class Resources {
 public:
  static void SetPackage(std::shared_ptr<ApplicationPackage> package);
  static std::shared_ptr<ApplicationPackage> Package();

  static std::optional<std::string> LoadText(std::string_view path);
  static std::optional<Bytes> LoadBytes(std::string_view path);
  // Throws JsonException naming the resource when the template is not JSON.
  static std::optional<Json> LoadTemplate(std::string_view path);
  static std::optional<Bytes> LoadSpriteBytes(std::string_view path);

  // Unloads the assets of loaded bundles that nothing references (the bundles stay open); awaited
  // through the operation's completion. Without a running engine it finishes at once.
  static std::shared_ptr<UnloadUnusedAssetsOperation> UnloadUnusedAssets();
};

}  // namespace engine
