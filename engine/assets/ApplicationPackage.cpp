/*
 * Opens an application package, a zip archive, and reads JSON members from it: app.json while
 * opening, the first scene and the project settings on request. The object keeps the archive for
 * those later reads. A missing app.json or first scene throws IOException, while project.json may
 * be absent. JSON errors are thrown again with the member's name in front.
 */
#include "engine/assets/ApplicationPackage.h"

#include <filesystem>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

namespace engine {

std::shared_ptr<ApplicationPackage> ApplicationPackage::Open(const std::string& path) {
  // Makes the path independent of the working directory: "a/../b.zip" opened in "/w" becomes
  // "/w/b.zip".
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  auto archive = ZipArchive::Open(absolute);
  // The archive is moved away here, so the read below goes through the package's own member.
  std::shared_ptr<ApplicationPackage> package(new ApplicationPackage(absolute, std::move(archive)));
  auto appJson = package->m_Archive->Read("app.json");
  if (!appJson) throw IOException("'" + absolute + "' has no app.json: not an application package");
  try {
    package->m_Info = ReadRecord<PackageInfo>(ParseJson(
        std::string_view(reinterpret_cast<const char*>(appJson->data()), appJson->size())));
  } catch (const JsonException& e) {
    throw JsonException("app.json of '" + absolute + "': " + e.what());
  }
  return package;
}

Json ApplicationPackage::FirstScene() const {
  auto bytes = m_Archive->Read("scenes/0.scene.json");
  if (!bytes) throw IOException("'" + m_Path + "' has no first scene (scenes/0.scene.json)");
  try {
    return ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const JsonException& e) {
    throw JsonException("scenes/0.scene.json: " + std::string(e.what()));
  }
}

void ApplicationPackage::ApplyProjectSettings(LayerTable& layers,
                                              SortingLayerTable& sortingLayers) const {
  auto bytes = m_Archive->Read("project.json");
  // Without project settings both tables stay as they are.
  if (!bytes) return;
  Json project;
  // Parsing finishes before either table is touched, so a broken text changes nothing.
  try {
    project =
        ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const JsonException& e) {
    throw JsonException("project.json: " + std::string(e.what()));
  }
  // An index or id that is no int names no layer (cut to an int it would name another one).
  if (auto it = project.find("layers"); it != project.end() && it->is_object())
    for (auto& [name, index] : it->items())
      if (std::optional<int> layer = IntegerValue<int>(index)) layers.SetLayerName(*layer, name);
  if (auto it = project.find("sortingLayers"); it != project.end() && it->is_array())
    for (auto& layer : *it) {
      // An entry without a text name is skipped. A missing id becomes a JSON null, which is no
      // integer, so that entry is skipped below as well.
      if (!layer.is_object() || !layer.value("name", Json()).is_string()) continue;
      if (std::optional<int> id = IntegerValue<int>(layer.value("id", Json())))
        sortingLayers.Add(layer["name"].get<std::string>(), *id);
    }
}

}  // namespace engine
