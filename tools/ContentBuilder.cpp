#include "tools/ContentBuilder.h"

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Md5.h"
#include "tools/ScratchFolder.h"
#include "tools/UsageError.h"
#include "tools/content_writer/ContentWriter.h"

namespace fs = std::filesystem;
using namespace engine;

namespace tools {

namespace {

constexpr const char* kVersionConfigName = "versionconfig.json";
constexpr const char* kCatalogName = "catalog.bundle";
constexpr const char* kSettingsName = "settings.json";
constexpr const char* kScriptBundleName = "gamelogic.script.bundle";
constexpr const char* kManagedBundleName = "csharpdll.bundle";
constexpr const char* kLanguageManifestName = "asset_language_manifest.json";
constexpr const char* kBundleIdRoot = "{RuntimePath}/bundles/";

// The built file's MD5 and size; the version configuration holds sizes as 32-bit integers.
BuiltFile Describe(const std::string& staged, std::string finalPath, const std::string& what) {
  BuiltFile file{std::move(finalPath), Md5::ComputeFileHex(staged), File::Length(staged)};
  if (file.size > std::numeric_limits<std::int32_t>::max())
    throw UsageError("content source: " + what + " builds to " + std::to_string(file.size) +
                     " bytes; the version configuration holds sizes up to 2147483647");
  return file;
}

Bytes TextBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void AddAsset(BundleWriter& writer, const ContentAsset& asset) {
  if (asset.IsText())
    writer.AddBytes(asset.name, File::ReadAllBytes(asset.path));
  else
    writer.Add(asset.name, asset.type, TextBytes(DumpJson(asset.payload)));
}

// Calls `f` with every string of a payload, at any depth.
template <class F>
void ForEachString(const Json& value, F&& f) {
  if (value.is_string()) {
    f(value.get_ref<const std::string&>());
  } else if (value.is_structured()) {
    for (const Json& item : value) ForEachString(item, f);
  }
}

// The bundles to hold open while the assets of bundle `first` are made: that bundle, then those
// that hold an asset one of its JSON-stored assets names (as any string of its payload), and so on
// for what those assets name in turn. `holder` gives each asset name its bundle and asset.
std::vector<size_t> BundlesToOpen(
    const ContentSource& source, size_t first,
    const std::map<std::string, std::pair<size_t, const ContentAsset*>, std::less<>>& holder) {
  std::vector<size_t> bundles{first};
  std::set<size_t> listed{first};
  std::vector<const ContentAsset*> toRead;
  std::set<const ContentAsset*> read;
  for (const ContentAsset& asset : source.bundles[first].assets)
    if (!asset.IsText()) toRead.push_back(&asset);
  while (!toRead.empty()) {
    const ContentAsset* asset = toRead.back();
    toRead.pop_back();
    if (!read.insert(asset).second) continue;
    ForEachString(asset->payload, [&](const std::string& name) {
      auto it = holder.find(name);
      if (it == holder.end()) return;
      auto [bundle, named] = it->second;
      if (listed.insert(bundle).second) bundles.push_back(bundle);
      if (!named->IsText()) toRead.push_back(named);
    });
  }
  return bundles;
}

// Opens each built bundle and makes every JSON-stored asset through the engine's readers, one
// bundle at a time: a bundle is opened with the bundles that hold what its assets name (a
// material collection may name materials and meshes of any of the version's bundles), checked and
// closed before the next, so the files open at once stay few however many bundles there are.
void CheckTypedAssets(const ContentSource& source, const std::vector<std::string>& bundleFiles) {
  std::map<std::string, std::pair<size_t, const ContentAsset*>, std::less<>> holder;
  for (size_t i = 0; i < source.bundles.size(); ++i)
    for (const ContentAsset& asset : source.bundles[i].assets) holder[asset.name] = {i, &asset};
  for (size_t i = 0; i < source.bundles.size(); ++i) {
    std::vector<std::shared_ptr<AssetBundle>> opened;
    struct Closer {
      std::vector<std::shared_ptr<AssetBundle>>& bundles;
      ~Closer() {
        for (auto& b : bundles) b->Unload(true);
      }
    } closer{opened};
    for (size_t b : BundlesToOpen(source, i, holder)) {
      AssetBundleOpenResult result = AssetBundle::Open(bundleFiles[b]);
      if (!result.bundle) throw IOException("a built bundle does not open: " + result.error);
      opened.push_back(result.bundle);
    }
    for (const ContentAsset& asset : source.bundles[i].assets) {
      if (asset.IsText()) continue;
      try {
        if (!opened.front()->LoadAsset(asset.name))
          throw InvalidOperationException("the engine made nothing of it");
      } catch (const std::exception& e) {
        // The engine's message names the staged bundle; the source file says more.
        std::string why = e.what();
        std::string staged = bundleFiles[i] + "': ";
        if (size_t at = why.find(staged); at != std::string::npos)
          why = why.substr(at + staged.size());
        throw UsageError("content source: " + asset.file + ": not a valid " + asset.type + ": " +
                         why);
      }
    }
  }
}

}  // namespace

ContentLayout ContentLayout::Server(int version) {
  const std::string prefix = "Android/" + std::to_string(version) + "_";
  return {prefix + kVersionConfigName,
          prefix + kCatalogName,
          prefix + kSettingsName,
          prefix + kScriptBundleName,
          prefix + kManagedBundleName,
          prefix + kLanguageManifestName,
          "Android/bundles"};
}

ContentLayout ContentLayout::Package() {
  return {std::string("assets/aa/") + kVersionConfigName,
          std::string("assets/aa/") + kCatalogName,
          std::string("assets/aa/") + kSettingsName,
          std::string("assets/") + kScriptBundleName,
          std::string("assets/") + kManagedBundleName,
          std::string("assets/") + kLanguageManifestName,
          "assets/aa/bundles"};
}

BuiltContent BuildContent(const ContentSource& source, const ContentLayout& layout,
                          const std::string& outFolder) {
  ScratchFolder staging(outFolder, ".make-content");
  fs::create_directories(staging / "bundles");
  BuiltContent built;
  std::vector<std::pair<std::string, BuiltFile>> placed;  // staged path, final description

  // Content bundles, then the catalog that names them with their MD5s.
  CatalogWriter catalog;
  std::vector<std::string> bundleFiles;
  Json bundleTable = Json::object();
  for (const ContentBundleSource& bundle : source.bundles) {
    BundleWriter writer(bundle.name);
    for (const ContentAsset& asset : bundle.assets) AddAsset(writer, asset);
    std::string fileName = bundle.name + ".bundle";
    std::string staged = staging / ("bundles/" + fileName);
    writer.Write(staged);
    BuiltFile file =
        Describe(staged, layout.bundleFolder + "/" + fileName, "the bundle " + bundle.name);
    catalog.AddBundle(bundle.name, kBundleIdRoot + fileName, file.md5, file.size);
    std::vector<std::string> needs{bundle.name};
    needs.insert(needs.end(), bundle.dependencies.begin(), bundle.dependencies.end());
    for (const ContentAsset& asset : bundle.assets)
      catalog.AddEntry({asset.name}, asset.name, asset.type, needs);
    bundleTable[bundle.name] = {
        {"HashCode", file.md5}, {"Size", file.size}, {"InstallTimeIndex", bundle.installTimeIndex}};
    bundleFiles.push_back(staged);
    placed.emplace_back(staged, std::move(file));
  }
  CheckTypedAssets(source, bundleFiles);

  std::string catalogFile = staging / kCatalogName;
  catalog.Write(catalogFile);
  BuiltFile catalogInfo = Describe(catalogFile, layout.catalog, "the catalog");
  placed.emplace_back(catalogFile, catalogInfo);

  std::string settingsFile = staging / kSettingsName;
  WriteContentSettings(settingsFile);
  BuiltFile settingsInfo = Describe(settingsFile, layout.settings, "the settings");
  placed.emplace_back(settingsFile, settingsInfo);

  BundleWriter scripts("gamelogic");
  for (const ContentAsset& script : source.scripts) AddAsset(scripts, script);
  std::string scriptFile = staging / kScriptBundleName;
  scripts.Write(scriptFile);
  BuiltFile scriptInfo = Describe(scriptFile, layout.scriptBundle, "the script bundle");
  placed.emplace_back(scriptFile, scriptInfo);

  BundleWriter managed("csharpdll");
  managed.AddText("patchedAOTAssemblyList", source.patchedAotList);
  managed.AddText("HotUpdateAssemblyList", source.hotUpdateList);
  for (const ManagedAssembly& assembly : source.assemblies)
    managed.AddBytes(assembly.assetName,
                     BuildAssemblyImage(assembly.imageName, File::ReadAllBytes(assembly.path)));
  std::string managedFile = staging / kManagedBundleName;
  managed.Write(managedFile);
  BuiltFile managedInfo = Describe(managedFile, layout.managedBundle, "the managed-code bundle");
  placed.emplace_back(managedFile, managedInfo);

  std::string manifestFile = staging / kLanguageManifestName;
  File::WriteAllBytes(manifestFile, source.languageManifest);
  placed.emplace_back(manifestFile,
                      Describe(manifestFile, layout.languageManifest, "the language manifest"));

  // The version configuration, its keys in the reader's order; the settings file has no MD5.
  built.versionConfig = {{"Bundles", std::move(bundleTable)},
                         {"LuaFileMd5", scriptInfo.md5},
                         {"LuaScriptFileSize", scriptInfo.size},
                         {"AddressableCatalogFileSize", catalogInfo.size},
                         {"AddressableCatalogMd5", catalogInfo.md5},
                         {"AddressableSettingsFileSize", settingsInfo.size},
                         {"CSharpFileMd5", managedInfo.md5},
                         {"CSharpFileSize", managedInfo.size}};
  std::string versionFile = staging / kVersionConfigName;
  File::WriteAllText(versionFile, DumpJson(built.versionConfig, 2));
  placed.emplace_back(versionFile,
                      Describe(versionFile, layout.versionConfig, "the version configuration"));

  for (auto& [staged, file] : placed) {
    fs::path target = fs::path(outFolder) / file.path;
    fs::create_directories(target.parent_path());
    fs::rename(staged, target);
    built.files.push_back(std::move(file));
  }
  return built;
}

}  // namespace tools
