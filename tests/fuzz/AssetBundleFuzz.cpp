// The opening of a bundle and the reading of what it holds, as a downloaded bundle meets them: the
// file opens as a bundle or gives the reason naming its path; an open bundle lists each asset once,
// with its name, type and entry; each asset gives its bytes and an object of its type, the same
// one when asked again, or an IOException naming the bundle; each scene it holds loads into the
// running engine, or fails with a JsonException naming the document and leaves no object behind.
// Assets are made by the render layer's factories, as in the program.
//
// The input is written to a file in a folder of this process (in /dev/shm where there is one), as
// the download cache holds a bundle. Inputs are mutated as zip files (ZipMutator.h).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssetTypes.h"
#include "engine/render/Shader.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/ZipMutator.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Names(const std::exception& e, const std::string& text) {
  return std::string_view(e.what()).find(text) != std::string_view::npos;
}

class Workplace {
 public:
  Workplace() {
    fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    m_Folder = root / ("gc-fuzz-bundle-" + std::to_string(getpid()));
    fs::create_directories(m_Folder);
    m_Path = m_Folder + "/downloaded.bundle";
    EngineOptions options;
    options.clockMode = ClockMode::Manual;
    options.workerThreads = 1;
    options.app.persistentDataPath = m_Folder;
    m_Engine = std::make_unique<Engine>(std::move(options));
    RegisterRenderAssetTypes();
  }
  ~Workplace() {
    m_Engine.reset();
    std::error_code ignored;
    fs::remove_all(m_Folder, ignored);
  }

  const std::string& Path() const { return m_Path; }
  Engine& Eng() { return *m_Engine; }

  void Write(const std::uint8_t* data, std::size_t size) const {
    std::FILE* file = std::fopen(m_Path.c_str(), "wb");
    Check(file && std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);
  }

 private:
  std::string m_Folder;
  std::string m_Path;
  std::unique_ptr<Engine> m_Engine;
};

Workplace& Work() {
  static Workplace workplace;
  return workplace;
}

bool IsOfType(const Object& asset, const std::string& type) {
  if (type == "TextAsset") return dynamic_cast<const TextAsset*>(&asset);
  if (type == "Scene") return dynamic_cast<const SceneAsset*>(&asset);
  if (type == "Shader") return dynamic_cast<const Shader*>(&asset);
  if (type == "Material") return dynamic_cast<const Material*>(&asset);
  if (type == "Mesh") return dynamic_cast<const Mesh*>(&asset);
  if (type == "MaterialCollection") return dynamic_cast<const MaterialCollectionAsset*>(&asset);
  if (type == "ShaderVariantCollection")
    return dynamic_cast<const ShaderVariantCollectionAsset*>(&asset);
  return false;
}

void LoadScene(const SceneAsset& scene) {
  Engine& engine = Work().Eng();
  SceneManager& scenes = engine.Scenes();
  try {
    Scene& loaded = scenes.LoadScene(scene.Document(), scene.Name(), LoadSceneMode::Single);
    Check(loaded.RootGameObjects().size() == scene.Document()["objects"].size());
  } catch (const JsonException& e) {
    Check(Names(e, "document '" + scene.Name() + "'"));
    Check(engine.Objects().ObjectCount() == 0);
  }
  for (Scene* loaded : scenes.LoadedScenes()) scenes.UnloadScene(*loaded);
  Check(engine.Objects().ObjectCount() == 0);
  // The lifecycle lists drop destroyed behaviours in a frame.
  engine.RunFrame();
}

void ReadAsset(AssetBundle& bundle, const BundleAssetInfo& info) {
  try {
    Check(bundle.LoadAssetBytes(info.name).has_value());
  } catch (const IOException& e) {
    Check(Names(e, bundle.Path()));
  }
  std::shared_ptr<Object> asset;
  try {
    asset = bundle.LoadAsset(info.name);
  } catch (const IOException& e) {
    Check(Names(e, bundle.Path()));
    return;
  }
  Check(asset && IsOfType(*asset, info.type));
  Check(bundle.LoadAsset(info.name) == asset);
  if (auto scene = std::dynamic_pointer_cast<SceneAsset>(asset)) LoadScene(*scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workplace& work = Work();
  work.Write(data, size);
  AssetBundleOpenResult opened = AssetBundle::Open(work.Path());
  if (!opened.bundle) {
    Check(opened.error.find(work.Path()) != std::string::npos);
    Check(AssetBundle::GetAllLoadedAssetBundles().empty());
    return 0;
  }
  AssetBundle& bundle = *opened.bundle;
  Check(AssetBundle::GetAllLoadedAssetBundles().size() == 1 && bundle.IsLoaded());
  std::set<std::string> names;
  for (const BundleAssetInfo& info : bundle.Assets()) {
    Check(!info.name.empty() && !info.type.empty() && !info.entry.empty());
    Check(info.entry != AssetBundle::kManifestEntry && names.insert(info.name).second);
    Check(bundle.FindAsset(info.name) == &info && bundle.Contains(info.name));
  }
  Check(bundle.GetAllAssetNames().size() == names.size());
  // A copy: a loader may unload the bundle, which ends its list.
  std::vector<BundleAssetInfo> assets = bundle.Assets();
  for (const BundleAssetInfo& info : assets)
    if (bundle.IsLoaded()) ReadAsset(bundle, info);
  bundle.Unload(true);
  Check(!bundle.IsLoaded() && AssetBundle::GetAllLoadedAssetBundles().empty());
  Check(bundle.ReleaseUnusedAssets() == 0 && bundle.LoadedAssetCount() == 0);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return fuzzing::ZipMutator::Mutate(data, size, maxSize, seed);
}
