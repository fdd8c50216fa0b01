#include "engine/assets/Resources.h"

#include <mutex>

#include "engine/assets/AssetBundle.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

std::mutex s_Mutex;
std::shared_ptr<ApplicationPackage> s_Package;

std::optional<Bytes> FindWithExtension(std::string_view path,
                                       std::initializer_list<std::string_view> extensions) {
  auto package = Resources::Package();
  if (!package || path.empty()) return std::nullopt;
  for (std::string_view ext : extensions) {
    std::string entry = "resources/" + std::string(path) + std::string(ext);
    if (auto bytes = package->ReadEntry(entry)) return bytes;
  }
  return std::nullopt;
}

}  // namespace

void Resources::SetPackage(std::shared_ptr<ApplicationPackage> package) {
  std::lock_guard lock(s_Mutex);
  s_Package = std::move(package);
}

std::shared_ptr<ApplicationPackage> Resources::Package() {
  std::lock_guard lock(s_Mutex);
  return s_Package;
}

std::optional<Bytes> Resources::LoadBytes(std::string_view path) {
  return FindWithExtension(path, {".bytes", ".txt", ".json"});
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto bytes = FindWithExtension(path, {".txt", ".json", ".bytes"});
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

std::optional<Json> Resources::LoadTemplate(std::string_view path) {
  auto bytes = FindWithExtension(path, {".prefab.json"});
  if (!bytes) return std::nullopt;
  try {
    return ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const JsonException& e) {
    throw JsonException("template '" + std::string(path) + "': " + e.what());
  }
}

std::optional<Bytes> Resources::LoadSpriteBytes(std::string_view path) {
  return FindWithExtension(path, {".png"});
}

std::shared_ptr<UnloadUnusedAssetsOperation> Resources::UnloadUnusedAssets() {
  auto operation = std::make_shared<UnloadUnusedAssetsOperation>();
  auto run = [operation] {
    // An asset of one bundle may be what kept an asset of another: repeat until nothing changes.
    for (size_t released = 1; released > 0;) {
      released = 0;
      for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles())
        released += bundle->ReleaseUnusedAssets();
      operation->m_Unloaded += released;
    }
    operation->Finish();
  };
  if (Dispatcher* dispatcher = Dispatcher::Current())
    dispatcher->Post(std::move(run));
  else
    run();
  return operation;
}

}  // namespace engine
