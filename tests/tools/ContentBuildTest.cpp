/*
 * Builds the sample content with the real builder into a temporary folder, then reads the results
 * back through the engine's JSON, bundle and zip readers. The checks cover the version
 * configuration, the catalog, managed code and scripts, the differences between two versions, and
 * the match between package and server files. The last tests edit a copy of a source to see which
 * changes are accepted and which are refused without output. Results go to the cdn folder, while
 * edited sources and packages go to work.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "content/AAVersionConfig.h"
#include "engine/assets/AssemblyImage.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Fields.h"
#include "engine/core/Md5.h"
#include "engine/core/ZipArchive.h"
#include "tests/support/TestEngine.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/ProcessReset.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const std::string kSamples = SAMPLES_DIR;
// Uses kSamples, which must stay declared above it, because these globals are initialized in the
// order of their declaration.
const std::string kBase = kSamples + "/package/content";
const std::string kNext = kSamples + "/content/101";

class ContentBuildTest : public ::testing::Test {
 protected:
  // Tests here leave bundles open, so the process state is reset after each one, while the
  // temporary folders still exist.
  ~ContentBuildTest() override { tools::ResetProcessState(); }

  // The version number comes from the caller and not from the source. It prefixes the files of
  // that version, while bundles go to a shared folder, so several versions can be built into one
  // cdn folder.
  tools::BuiltContent Build(const std::string& source, int version) {
    return tools::BuildContent(tools::ContentSource::Read(source),
                               tools::ContentLayout::Server(version), cdn.Path());
  }
  std::string Cdn(const std::string& relative) { return cdn / relative; }
  Json ReadJson(const std::string& path) { return ParseJson(File::ReadAllText(path)); }
  // A copy of a sample source to change.
  std::string CopyOf(const std::string& source) {
    std::string copy = work / "source";
    // A test may ask for many copies in turn, and files left by an earlier edit would otherwise
    // mix with the next one.
    fs::remove_all(copy);
    fs::copy(source, copy, fs::copy_options::recursive);
    return copy;
  }

  testing_support::TempDir cdn;
  testing_support::TempDir work;
};

// Returns the keys in iteration order. The lists expected below are not alphabetical, so comparing
// against them checks the order as well as the names.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

}  // namespace

TEST_F(ContentBuildTest, TheVersionConfigurationDescribesEveryBuiltFile) {
  Build(kNext, 101);
  Json config = ReadJson(Cdn("Android/101_versionconfig.json"));
  // The list is exact: a key that the builder adds, drops or moves fails here.
  EXPECT_EQ(Keys(config), (std::vector<std::string>{
                              "Bundles", "LuaFileMd5", "LuaScriptFileSize",
                              "AddressableCatalogFileSize", "AddressableCatalogMd5",
                              "AddressableSettingsFileSize", "CSharpFileMd5", "CSharpFileSize"}));
  // The bundles in the order content.json lists them, each with its file's MD5 and size.
  EXPECT_EQ(Keys(config["Bundles"]),
            (std::vector<std::string>{"shaders", "warmup", "scenes", "ui", "voice_zh", "events"}));
  for (auto& [name, info] : config["Bundles"].items()) {
    SCOPED_TRACE(name);
    std::string file = Cdn("Android/bundles/" + name + ".bundle");
    EXPECT_EQ(Keys(info), (std::vector<std::string>{"HashCode", "Size", "InstallTimeIndex"}));
    EXPECT_EQ(info["HashCode"], Md5::ComputeFileHex(file));
    EXPECT_EQ(info["Size"], File::Length(file));
    // voice_zh is the one bundle expected to have a non-zero index.
    EXPECT_EQ(info["InstallTimeIndex"], name == "voice_zh" ? 1 : 0);
  }
  // A null md5Key means that only the size is recorded, as for the settings file below.
  auto expectFile = [&](const char* md5Key, const char* sizeKey, const std::string& file) {
    SCOPED_TRACE(file);
    if (md5Key) {
      EXPECT_EQ(config[md5Key], Md5::ComputeFileHex(Cdn(file)));
    }
    EXPECT_EQ(config[sizeKey], File::Length(Cdn(file)));
  };
  expectFile("LuaFileMd5", "LuaScriptFileSize", "Android/101_gamelogic.script.bundle");
  expectFile("CSharpFileMd5", "CSharpFileSize", "Android/101_csharpdll.bundle");
  expectFile("AddressableCatalogMd5", "AddressableCatalogFileSize", "Android/101_catalog.bundle");
  expectFile(nullptr, "AddressableSettingsFileSize", "Android/101_settings.json");

  // The update manager's own reader takes it as written, bundle order included.
  AAVersionConfig read =
      ParseRecord<AAVersionConfig>(File::ReadAllText(Cdn("Android/101_versionconfig.json")));
  // The order must survive parsing into the record, which a container sorted by name would lose:
  // "events" would then come before "shaders".
  std::vector<std::string> order;
  for (auto& [name, info] : read.Bundles) order.push_back(name);
  EXPECT_EQ(order, Keys(config["Bundles"]));
  EXPECT_EQ(read.AddressableCatalogMd5, config["AddressableCatalogMd5"].get<std::string>());
}

TEST_F(ContentBuildTest, TheCatalogManagedCodeAndScriptsHoldTheSourcesAssets) {
  Build(kBase, 100);
  Json settings = ReadJson(Cdn("Android/100_settings.json"));
  // The placeholder must be written out unresolved, and the name has no version prefix although
  // the server's file is 100_catalog.bundle. It matches the name the file has inside the package.
  EXPECT_EQ(settings["catalog"], "{RuntimePath}/catalog.bundle");

  auto catalogBundle = AssetBundle::Open(Cdn("Android/100_catalog.bundle")).bundle;
  // Asserted before use, since going on with a bundle that did not open would crash the test
  // program instead of failing this test.
  ASSERT_TRUE(catalogBundle);
  ASSERT_TRUE(catalogBundle->LoadAsset<TextAsset>("catalog"));
  Json catalog = ParseJson(catalogBundle->LoadAsset<TextAsset>("catalog")->Text());
  EXPECT_EQ(catalog["bundles"]["warmup"]["internalId"], "{RuntimePath}/bundles/warmup.bundle");
  EXPECT_EQ(catalog["bundles"]["warmup"]["md5"],
            Md5::ComputeFileHex(Cdn("Android/bundles/warmup.bundle")));
  std::map<std::string, Json> byKey;
  // Indexes each entry by its first key only; of two entries sharing that key, the later one would
  // remain.
  for (const Json& entry : catalog["entries"]) byKey[entry["keys"][0]] = entry;
  for (const char* shader : {"shader_charactertoonv2", "shader_charactertoonv2face", "shader_lit",
                             "shader_particlesunlit_qez", "shader_particlesunlitchannel"}) {
    // Looked up with count first, because byKey[shader] would silently insert an empty value for a
    // missing shader.
    ASSERT_TRUE(byKey.count(shader)) << shader;
    EXPECT_EQ(byKey[shader]["type"], "Shader");
    EXPECT_EQ(byKey[shader]["dependencies"], Json::array({"shaders"}));
  }
  EXPECT_EQ(byKey["scene_bootstrap"]["type"], "Scene");
  EXPECT_EQ(byKey["scene_bootstrap"]["internalId"], "scene_bootstrap");
  // The collection's bundle comes first, then the dependency content.json gives it.
  EXPECT_EQ(byKey["material_collection"]["dependencies"], Json::array({"warmup", "shaders"}));
  EXPECT_EQ(byKey["ui_strings"]["type"], "TextAsset");

  auto managed = AssetBundle::Open(Cdn("Android/100_csharpdll.bundle")).bundle;
  ASSERT_TRUE(managed);
  ASSERT_TRUE(managed->LoadAsset<TextAsset>("patchedAOTAssemblyList"));
  ASSERT_TRUE(managed->LoadAsset<TextAsset>("HotUpdateAssemblyList"));
  EXPECT_EQ(managed->LoadAsset<TextAsset>("patchedAOTAssemblyList")->Text(),
            "mscorlib.dll\nSystem.Core.dll\n");
  EXPECT_EQ(managed->LoadAsset<TextAsset>("HotUpdateAssemblyList")->Text(), "Game.Logic.dll\n");
  // Metadata assets without ".dll", downloaded assemblies as listed; images named without it.
  for (auto [asset, name] : {std::pair{"mscorlib", "mscorlib"},
                             {"System.Core", "System.Core"},
                             {"Game.Logic.dll", "Game.Logic"}}) {
    std::optional<Bytes> bytes = managed->LoadAssetBytes(asset);
    ASSERT_TRUE(bytes) << asset;
    // The payload is parsed because the asset's name in the bundle does not prove which name the
    // image itself declares.
    AssemblyImage image;
    ASSERT_EQ(AssemblyImage::Parse(*bytes, image), LoadImageErrorCode::OK) << asset;
    EXPECT_EQ(image.name, name);
  }

  auto scripts = AssetBundle::Open(Cdn("Android/100_gamelogic.script.bundle")).bundle;
  ASSERT_TRUE(scripts);
  // Script names keep their sub-folder and extension, so "game/config.lua" is the whole asset
  // name.
  EXPECT_EQ(scripts->GetAllAssetNames(), (std::vector<std::string>{"game/config.lua", "main.lua"}));
  EXPECT_EQ(File::ReadAllText(Cdn("Android/100_asset_language_manifest.json")),
            File::ReadAllText(kBase + "/asset_language_manifest.json"));
}

TEST_F(ContentBuildTest, TheNewerSampleChangesSomeBundlesAndAddsOne) {
  // Both versions share the bundles folder, so building 101 overwrites the changed bundles of 100.
  // The comparison therefore uses the returned configurations and not the files on disk.
  Json base = Build(kBase, 100).versionConfig;
  Json next = Build(kNext, 101).versionConfig;
  // Bundles are rebuilt byte for byte from unchanged sources, so only real changes differ.
  std::vector<std::string> changed;
  // A bundle that version 100 lacks counts as changed. The loop walks the newer version only, so a
  // bundle dropped from it would not appear in the list.
  for (auto& [name, info] : next["Bundles"].items())
    if (!base["Bundles"].contains(name) || base["Bundles"][name]["HashCode"] != info["HashCode"])
      changed.push_back(name);
  EXPECT_EQ(changed, (std::vector<std::string>{"warmup", "ui", "events"}));
  EXPECT_NE(base["LuaFileMd5"], next["LuaFileMd5"]);
  EXPECT_NE(base["CSharpFileMd5"], next["CSharpFileMd5"]);
  // Both versions live side by side; the bundles folder is shared.
  EXPECT_TRUE(File::Exists(Cdn("Android/100_versionconfig.json")));
  EXPECT_TRUE(File::Exists(Cdn("Android/101_versionconfig.json")));
}

TEST_F(ContentBuildTest, ThePackageCarriesTheSameFilesAsTheServer) {
  Build(kBase, 100);
  std::string apk = work / "sample.apk";
  tools::PackageBuildOptions options;
  options.sourceDir = kSamples + "/package";
  options.outFile = apk;
  tools::BuildPackage(options);
  auto zip = ZipArchive::Open(apk);
  // Package entry on the left, server file on the right. The package drops the version prefix, so
  // 100_settings.json becomes settings.json, while bundles keep their names. Two bundles are
  // compared here, not the full set.
  const std::pair<const char*, const char*> pairs[] = {
      {"assets/aa/versionconfig.json", "Android/100_versionconfig.json"},
      {"assets/aa/catalog.bundle", "Android/100_catalog.bundle"},
      {"assets/aa/settings.json", "Android/100_settings.json"},
      {"assets/gamelogic.script.bundle", "Android/100_gamelogic.script.bundle"},
      {"assets/csharpdll.bundle", "Android/100_csharpdll.bundle"},
      {"assets/asset_language_manifest.json", "Android/100_asset_language_manifest.json"},
      {"assets/aa/bundles/warmup.bundle", "Android/bundles/warmup.bundle"},
      {"assets/aa/bundles/voice_zh.bundle", "Android/bundles/voice_zh.bundle"},
  };
  for (auto [entry, file] : pairs) {
    std::optional<Bytes> packaged = zip->Read(entry);
    ASSERT_TRUE(packaged) << entry;
    // Compares whole contents, so the package build and the server build must give the same bytes
    // from the same source.
    EXPECT_EQ(*packaged, File::ReadAllBytes(Cdn(file))) << entry;
  }
  // rfind with position 0 matches at the start only: "content/x" fails the check, while
  // "assets/content/x" would pass.
  for (const std::string& entry : zip->Entries())
    EXPECT_NE(entry.rfind("content/", 0), 0u) << "the source folder itself is not packaged";
}

TEST_F(ContentBuildTest, ACollectionMayNameAssetsOfAnyOfTheVersionsBundles) {
  // "ui" lists no dependencies; its collection names a material and a mesh of "warmup". The
  // bundles are checked one at a time, each with the bundles holding what it names.
  std::string source = CopyOf(kNext);
  File::WriteAllText(source + "/bundles/ui/ui_collection.materialcollection.json",
                     R"({"materials": ["mat_lit"], "meshes": ["mesh_quad"]})");
  // A collection naming something the check cannot find makes Build throw, which would fail this
  // test.
  Build(source, 7);
  EXPECT_TRUE(File::Exists(Cdn("Android/7_versionconfig.json")));
  // The list is process-wide, so a bundle that the build left open would still be in it.
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty()) << "every checked bundle is closed";
}

TEST_F(ContentBuildTest, SourceMistakesAreUsageErrorsNamingTheFileAndWriteNothing) {
  // The first field labels the case in failure output, change edits a fresh copy of the source,
  // and message is a fragment that the error text must contain.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    const char* message;
  };
  // Creates missing parent folders, so a case can add a file where the sample has no folder, such
  // as bundles/extra.
  auto write = [](const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    File::WriteAllText(path, text);
  };
  const Case cases[] = {
      {"no manifest", [](const std::string& s) { fs::remove(s + "/content.json"); },
       "content.json: missing"},
      {"manifest not JSON", [&](const std::string& s) { write(s + "/content.json", "{"); },
       "content.json: JSON parse error"},
      {"unknown manifest key",
       [&](const std::string& s) { write(s + "/content.json", R"({"bundle": []})"); },
       "unknown key \"bundle\""},
      {"listed twice",
       [&](const std::string& s) {
         // The short manifests in this and the next cases also leave other sample folders
         // unlisted, so the expected messages depend on the manifest being checked before the
         // folders.
         write(s + "/content.json", R"({"bundles": [{"name": "ui"}, {"name": "ui"}]})");
       },
       "listed twice"},
      {"bad name",
       [&](const std::string& s) {
         // Used as a path, this name would lead out of the bundles folder.
         write(s + "/content.json", R"({"bundles": [{"name": "../x"}]})");
       },
       "not a valid bundle name"},
      {"negative index",
       [&](const std::string& s) {
         write(s + "/content.json", R"({"bundles": [{"name": "ui", "installTimeIndex": -1}]})");
       },
       "\"installTimeIndex\" must be an integer"},
      {"unknown dependency",
       [&](const std::string& s) {
         write(s + "/content.json", R"({"bundles": [{"name": "ui", "dependencies": ["x"]}]})");
       },
       "depends on \"x\""},
      {"folder not listed", [&](const std::string& s) { write(s + "/bundles/extra/a.txt", "a"); },
       "bundles/extra: the folder is not listed"},
      {"listed without folder", [](const std::string& s) { fs::remove_all(s + "/bundles/ui"); },
       "bundles/ui: the listed bundle has no folder"},
      {"stray top-level file", [&](const std::string& s) { write(s + "/notes.txt", "x"); },
       "notes.txt: not part of a content source"},
      {"sub-folder in a bundle",
       [&](const std::string& s) { write(s + "/bundles/ui/deep/a.txt", "a"); },
       "bundles/ui/deep: a bundle folder holds asset files only"},
      {"duplicate key",
       [&](const std::string& s) { write(s + "/bundles/ui/shader_lit.txt", "again"); },
       "bundles/ui/shader_lit.txt: another asset is already named \"shader_lit\""},
      {"typed asset not an object",
       [&](const std::string& s) { write(s + "/bundles/warmup/m.material.json", "[1]"); },
       "bundles/warmup/m.material.json: a Material must be a JSON object"},
      {"typed asset the engine rejects",
       [&](const std::string& s) {
         // One vertex allows index 0 alone, but the triangle also uses 1 and 2, so this is
         // well-formed JSON that is still not a usable mesh.
         write(s + "/bundles/warmup/m.mesh.json",
               R"({"vertices": [[0, 0, 0]], "triangles": [0, 1, 2]})");
       },
       "bundles/warmup/m.mesh.json: not a valid Mesh"},
      {"collection naming a missing material",
       [&](const std::string& s) {
         // No bundle of the version holds "nope", unlike the previous test, where the names are
         // found in another bundle.
         write(s + "/bundles/warmup/c.materialcollection.json", R"({"materials": ["nope"]})");
       },
       "names 'nope'"},
      {"listed assembly without payload",
       [](const std::string& s) { fs::remove(s + "/managed/Game.Logic.dll.bytes"); },
       "has no payload file managed/Game.Logic.dll.bytes"},
      {"payload nobody lists",
       [&](const std::string& s) { write(s + "/managed/Other.bytes", "x"); },
       "managed/Other.bytes: not an assembly payload"},
      {"assembly name the image cannot carry",
       [&](const std::string& s) {
         // A matching payload is written too, so the error cannot be about a missing one; the
         // space in the name is what must be refused.
         write(s + "/managed/HotUpdateAssemblyList.txt", "Game Logic.dll\n");
         write(s + "/managed/Game Logic.dll.bytes", "x");
       },
       "not a valid assembly name"},
      {"language manifest not JSON",
       [&](const std::string& s) { write(s + "/asset_language_manifest.json", "{"); },
       "asset_language_manifest.json: JSON parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string source = CopyOf(kNext);
    c.change(source);
    // Only UsageError is caught. Any other exception leaves the loop and fails the test without
    // running the remaining cases.
    try {
      Build(source, 7);
      // Reached only when Build accepts the mistake.
      ADD_FAILURE() << "no error";
    } catch (const tools::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Checked before anything is put in place.
    EXPECT_FALSE(fs::exists(Cdn("Android"))) << c.what;
    // An iterator over an empty folder equals the end iterator, so any entry left in cdn fails
    // this check. The cases share that folder, so a leftover from one would also show up in those
    // after it.
    EXPECT_EQ(fs::directory_iterator(cdn.Path()), fs::directory_iterator()) << "staging left";
  }
}
