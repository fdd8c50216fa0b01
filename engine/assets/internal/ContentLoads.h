// The loads behind ContentAddressing: start-up (settings, then the catalog they name), catalog,
// scene, one asset and a union of keys. Each resolves its key to locations, takes holds on the
// location's bundles, passes the asset's id through the transform and reads the asset from the
// first bundle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentCatalog.h"
#include "engine/assets/ContentOperation.h"
#include "engine/assets/SceneInstance.h"
#include "engine/core/Object.h"

namespace engine::internal {

using AssetCheck = bool (*)(const Object*);
template <class T>
bool IsA(const Object* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

struct LoadedAssets {
  std::vector<std::shared_ptr<Object>> assets;
  std::vector<BundleLease> leases;
  std::string error;
};
using EachAsset = std::function<void(const std::shared_ptr<Object>&)>;

// The locations the keys name, each once, in key order; scenes or assets only. An unknown key
// sets `error` (naming it) and gives nothing.
std::vector<std::shared_ptr<const ResourceLocation>> LocationsOf(
    const std::vector<std::string>& keys, bool scenes, std::string& error);
// Loads the locations one after another, calling `each` as each asset arrives; stops at the first
// failure (a bundle that does not open, an asset the bundle lacks or that `check` rejects, an
// exception from `each`). `done` gets every hold taken, also on failure.
void LoadLocations(std::vector<std::shared_ptr<const ResourceLocation>> locations, AssetCheck check,
                   EachAsset each, std::function<void(LoadedAssets)> done);
// Reads a catalog bundle through the transform.
void LoadCatalog(const ResourceLocation& location,
                 std::function<void(std::shared_ptr<ContentCatalog>, std::string)> done);

class InitOperation final : public ResultOperation<std::shared_ptr<ContentCatalog>> {
 public:
  InitOperation() : ResultOperation("Initialize", 0) {}

 private:
  void Execute() override;
  void End(std::shared_ptr<ContentCatalog> catalog, std::string error);
};

class CatalogLoadOperation final : public ResultOperation<std::shared_ptr<ContentCatalog>> {
 public:
  CatalogLoadOperation(std::string path, bool autoRelease);

 private:
  void Execute() override;
  std::string m_Path;
};

class SceneLoadOperation final : public ResultOperation<SceneInstance> {
 public:
  SceneLoadOperation(std::string key, LoadSceneMode mode, bool activateOnLoad, int priority);

 private:
  void Execute() override;
  std::string m_Key;
  LoadSceneMode m_Mode;
  bool m_ActivateOnLoad;
};

template <class T>
class AssetLoadOperation final : public ResultOperation<std::shared_ptr<T>> {
 public:
  explicit AssetLoadOperation(std::string key)
      : ResultOperation<std::shared_ptr<T>>("LoadAsset(" + key + ")", 0), m_Key(std::move(key)) {}

 private:
  void Execute() override {
    std::string error;
    auto locations = LocationsOf({m_Key}, false, error);
    if (!error.empty()) return this->Fail(std::move(error));
    locations.resize(1);
    auto self = std::static_pointer_cast<AssetLoadOperation>(this->shared_from_this());
    LoadLocations(std::move(locations), &IsA<T>, nullptr, [self](LoadedAssets loaded) {
      self->Keep(std::move(loaded.leases));
      if (!loaded.error.empty()) return self->Fail(std::move(loaded.error));
      self->m_Result = std::static_pointer_cast<T>(loaded.assets.front());
      self->Succeed();
    });
  }
  std::string m_Key;
};

template <class T>
class AssetsLoadOperation final : public ResultOperation<std::vector<std::shared_ptr<T>>> {
 public:
  using Callback = std::function<void(const std::shared_ptr<T>&)>;
  AssetsLoadOperation(std::vector<std::string> keys, Callback callback)
      : ResultOperation<std::vector<std::shared_ptr<T>>>("LoadAssets(" + Join(keys) + ")", 0),
        m_Keys(std::move(keys)),
        m_Callback(std::move(callback)) {}

 private:
  static std::string Join(const std::vector<std::string>& keys) {
    std::string out;
    for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
  }
  void Execute() override {
    std::string error;
    auto locations = LocationsOf(m_Keys, false, error);
    if (!error.empty()) return this->Fail(std::move(error));
    auto self = std::static_pointer_cast<AssetsLoadOperation>(this->shared_from_this());
    EachAsset each;
    if (m_Callback)
      each = [self](const std::shared_ptr<Object>& asset) {
        self->m_Callback(std::static_pointer_cast<T>(asset));
      };
    LoadLocations(std::move(locations), &IsA<T>, std::move(each), [self](LoadedAssets loaded) {
      self->Keep(std::move(loaded.leases));
      if (!loaded.error.empty()) return self->Fail(std::move(loaded.error));
      for (auto& asset : loaded.assets)
        self->m_Result.push_back(std::static_pointer_cast<T>(asset));
      self->Succeed();
    });
  }
  std::vector<std::string> m_Keys;
  Callback m_Callback;
};

}  // namespace engine::internal
