#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleSettings.h"
#include "engine/assets/AssetTypeRegistry.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "tests/engine_assets/ContentFixture.h"
#include "tests/support/StoredZip.h"

using namespace engine;

namespace {

class AssetBundleTest : public testing_support::ContentTest {};

TEST_F(AssetBundleTest, OpensFromLocalPathsAndFromInsideThePackage) {
  InstallPackagedContent();
  std::string local = m_Work / "packaged/bundles/warmup.bundle";
  // A path with ".." over a folder that does not exist resolves in the text, as the file calls do.
  std::string dotted = m_Work / "packaged/missing/../bundles/warmup.bundle";
  for (const std::string& path :
       {local, "file://" + local, dotted, PackagedUrl("bundles/warmup.bundle")}) {
    SCOPED_TRACE(path);
    auto bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Path(), path);
    EXPECT_EQ(bundle->Name(), "warmup.bundle");
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"mat_a", "mat_b", "cube", "material_collection", "notes"}));
    auto notes = bundle->LoadAsset<TextAsset>("notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->Text(), "packaged");
    bundle->Unload(true);
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_FALSE(m_Log->Contains("Unable to open"));
}

TEST_F(AssetBundleTest, SomethingThatIsNotABundleFailsWithItsReason) {
  std::string dir = Dir("broken");
  File::WriteAllText(dir + "/text.bundle", "not a zip at all");
  auto zip = [&](const std::string& name, std::map<std::string, std::string> entries) {
    ZipWriter w;
    for (auto& [entry, text] : entries) w.Add(entry, std::string_view(text));
    w.Write(dir + "/" + name);
    return dir + "/" + name;
  };
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir + "/absent.bundle", "Could not find file"},
      {dir + "/text.bundle", "is not a readable zip file"},
      {zip("plain.zip", {{"readme.txt", "hi"}}), "no manifest \"bundle.json\""},
      {zip("badjson.bundle", {{"bundle.json", "{"}}), "manifest is not JSON"},
      {zip("format.bundle", {{"bundle.json", R"({"format": 2, "assets": []})"}}), "format 2"},
      {zip("entry.bundle",
           {{"bundle.json",
             R"({"format": 1, "assets": [{"name": "a", "type": "TextAsset", "entry": "gone"}]})"}}),
       "names the entry 'gone'"},
      {zip("twice.bundle",
           {{"bundle.json",
             R"({"format": 1, "assets": [{"name": "a", "type": "TextAsset", "entry": "x"},
                                         {"name": "a", "type": "TextAsset", "entry": "x"}]})"},
            {"x", "1"}}),
       "names the asset 'a' twice"},
      {"jar:file://" + dir + "/absent.apk!/assets/x.bundle", "Could not find file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto result = AssetBundle::Open(c.path);
    EXPECT_FALSE(result.bundle);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
  m_Log->Clear();
  EXPECT_FALSE(AssetBundle::LoadFromFile(dir + "/text.bundle"));
  EXPECT_EQ(m_Log->Messages(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

// An entry that declares more bytes than it holds is damaged, however much it declares; its
// reader never sets memory aside for what the archive only claims.
TEST_F(AssetBundleTest, EntriesDeclaringMoreThanTheyHoldAreDamaged) {
  const std::string manifest =
      R"({"format": 1, "assets": [{"name": "notes", "type": "TextAsset", "entry": "assets/0"}]})";
  struct Case {
    const char* name;
    std::string entry;  // the entry that declares the size
    std::uint64_t declared;
  } cases[] = {
      {"a manifest declaring 4 GB", AssetBundle::kManifestEntry, 4261412706u},
      {"an asset declaring 4 GB", "assets/0", 0xFFFFFFF0u},
      {"an asset declaring 1 TB (ZIP64)", "assets/0", std::uint64_t{1} << 40},
      {"an asset declaring 2^63 bytes", "assets/0", std::uint64_t{1} << 63},
      {"an asset declaring 2^64 - 1 bytes", "assets/0", ~std::uint64_t{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = m_Work / "declared.bundle";
    std::vector<testing_support::StoredZipEntry> entries = {
        {AssetBundle::kManifestEntry, manifest, manifest.size()}, {"assets/0", "hello", 5}};
    for (auto& e : entries)
      if (e.name == c.entry) e.declaredSize = c.declared;
    File::WriteAllBytes(path, testing_support::StoredZip(entries));
    AssetBundleOpenResult opened = AssetBundle::Open(path);
    if (c.entry == AssetBundle::kManifestEntry) {
      EXPECT_FALSE(opened.bundle);
      EXPECT_NE(opened.error.find("is damaged"), std::string::npos) << opened.error;
      continue;
    }
    ASSERT_TRUE(opened.bundle) << opened.error;
    EXPECT_THROW(opened.bundle->LoadAssetBytes("notes"), IOException);
    EXPECT_THROW(opened.bundle->LoadAsset("notes"), IOException);
    opened.bundle->Unload(true);
  }
}

TEST_F(AssetBundleTest, TextAssetsGiveTextAndBytesAndTheSameObjectWhileLoaded) {
  std::string path = m_Work / "texts.bundle";
  Bytes image = {0x00, 0xFF, 0x10};
  tools::BundleWriter().AddText("bom", "\xEF\xBB\xBFhello").AddBytes("blob", image).Write(path);
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  auto bom = bundle->LoadAsset<TextAsset>("bom");
  ASSERT_TRUE(bom);
  EXPECT_EQ(bom->Text(), "hello");
  EXPECT_EQ(bom->GetBytes().size(), 8u);  // bytes are stored as they are
  ASSERT_TRUE(bundle->LoadAsset<TextAsset>("blob"));
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("blob")->GetBytes(), image);
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("bom"), bom);
  EXPECT_FALSE(bundle->LoadAsset("absent"));
  EXPECT_FALSE(bundle->LoadAsset<SceneAsset>("bom"));  // not of that type
  ASSERT_TRUE(bundle->LoadAssetBytes("blob").has_value());
  EXPECT_EQ(*bundle->LoadAssetBytes("blob"), image);
}

TEST_F(AssetBundleTest, BundlesStayOpenUntilUnloadedAndUnloadingDestroysTheirAssets) {
  InstallPackagedContent();
  std::weak_ptr<AssetBundle> weak;
  std::shared_ptr<TextAsset> notes;
  {
    auto bundle = AssetBundle::LoadFromFile(m_Work / "packaged/bundles/warmup.bundle");
    ASSERT_TRUE(bundle);
    weak = bundle;
    notes = bundle->LoadAsset<TextAsset>("notes");
  }
  ASSERT_TRUE(notes);
  auto open = AssetBundle::GetAllLoadedAssetBundles();
  ASSERT_EQ(open.size(), 1u);  // nobody else holds it; it is still open
  EXPECT_EQ(open[0], weak.lock());
  EXPECT_TRUE(notes->IsAlive());
  open[0]->Unload(true);
  EXPECT_FALSE(open[0]->IsLoaded());
  EXPECT_FALSE(open[0]->LoadAsset("notes"));
  EXPECT_FALSE(notes->IsAlive());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  open.clear();
  EXPECT_TRUE(weak.expired());
}

TEST_F(AssetBundleTest, MaterialCollectionsResolveTheirMaterialsAndMeshes) {
  InstallPackagedContent();
  auto bundle = AssetBundle::LoadFromFile(m_Work / "packaged/bundles/warmup.bundle");
  ASSERT_TRUE(bundle);
  auto collection = bundle->LoadAsset<MaterialCollectionAsset>("material_collection");
  ASSERT_TRUE(collection);
  ASSERT_EQ(collection->Materials().size(), 2u);
  auto matB = std::dynamic_pointer_cast<MaterialAsset>(collection->Materials()[1]);
  ASSERT_TRUE(matB);
  EXPECT_EQ(matB->shaderName, "Custom/Character/ToonV2");
  EXPECT_EQ(matB->renderQueue, 2450);
  EXPECT_EQ(collection->Materials()[1], bundle->LoadAsset("mat_b"));  // the same object
  ASSERT_EQ(collection->Meshes().size(), 1u);
  ASSERT_TRUE(std::dynamic_pointer_cast<MeshAsset>(collection->Meshes()[0]));
  EXPECT_EQ(std::dynamic_pointer_cast<MeshAsset>(collection->Meshes()[0])->vertices.size(), 3u);
  auto shaders = AssetBundle::LoadFromFile(m_Work / "packaged/bundles/shaders.bundle");
  ASSERT_TRUE(shaders);
  ASSERT_TRUE(shaders->LoadAsset<ShaderAsset>("shader_lit"));
  EXPECT_EQ(shaders->LoadAsset<ShaderAsset>("shader_lit")->Name(), "Custom/Scene/Lit");
}

TEST_F(AssetBundleTest, AssetsThatDoNotFitTheirTypeFailNamingBundleAndAsset) {
  std::string path = m_Work / "bad.bundle";
  tools::BundleWriter()
      .AddJson("holes", "MaterialCollection", {{"materials", {"nowhere"}}})
      .AddJson("mesh", "Mesh", {{"vertices", {{0, 0, 0}}}, {"triangles", {0, 0, 5}}})
      .AddJson("self", "MaterialCollection", {{"materials", {"self"}}})
      .Add("texture", "Texture2D", Bytes{1, 2})
      .Add("notjson", "Material", Bytes{'{'})
      .AddJson("queue", "Material", {{"renderQueue", 4294967296LL + 2450}})
      .AddJson("unsigned_queue", "Material", {{"renderQueue", 18446744073709551615ULL}})
      .Write(path);
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  struct Case {
    const char* asset;
    const char* reason;
  } cases[] = {
      {"holes", "no loaded bundle holds a Material"},
      {"mesh", "triangle index 5"},
      {"self", "no loaded bundle holds a Material"},  // a collection is not a material
      {"texture", "no loader for the asset type 'Texture2D'"},
      {"notjson", "JSON parse error"},
      {"queue", "'renderQueue' must be a 32-bit integer"},
      {"unsigned_queue", "'renderQueue' must be a 32-bit integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    try {
      bundle->LoadAsset(c.asset);
      ADD_FAILURE() << "no exception";
    } catch (const IOException& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("asset '") + c.asset + "'"), std::string::npos) << what;
    }
  }
  EXPECT_EQ(bundle->LoadedAssetCount(), 0u);
}

TEST_F(AssetBundleTest, ARegisteredFactoryReplacesTheEngineTypeForLaterLoads) {
  struct Special final : Object {
    explicit Special(std::string n) : Object(std::move(n)) {}
  };
  AssetTypeRegistry::Global().Register("Material", [](const AssetReadContext& ctx) {
    return std::make_shared<Special>(ctx.Name());
  });
  InstallPackagedContent();
  auto bundle = AssetBundle::LoadFromFile(m_Work / "packaged/bundles/warmup.bundle");
  // The built-in types come back before any assertion can end the test.
  auto collection =
      bundle ? bundle->LoadAsset<MaterialCollectionAsset>("material_collection") : nullptr;
  AssetTypeRegistry::Global().RegisterBuiltInTypes();
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(collection);
  ASSERT_FALSE(collection->Materials().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<Special>(collection->Materials()[0]));
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsForgetsOnlyWhatNothingHolds) {
  InstallPackagedContent();
  AssetBundleSettings::SetMemoryBudgetKB(16384);
  EXPECT_EQ(AssetBundleSettings::MemoryBudgetKB(), 16384);
  auto bundle = AssetBundle::LoadFromFile(m_Work / "packaged/bundles/warmup.bundle");
  ASSERT_TRUE(bundle);
  auto kept = bundle->LoadAsset("notes");
  bundle->LoadAsset("material_collection");  // also loads mat_a, mat_b, cube
  EXPECT_EQ(bundle->LoadedAssetCount(), 5u);

  auto operation = Resources::UnloadUnusedAssets();
  EXPECT_FALSE(operation->IsDone());  // it finishes in the next frame
  Frame();
  ASSERT_TRUE(operation->IsDone());
  // The collection, and then what only the collection held.
  EXPECT_EQ(operation->UnloadedCount(), 4u);
  EXPECT_EQ(bundle->LoadedAssetCount(), 1u);
  EXPECT_EQ(bundle->LoadAsset("notes"), kept);
  EXPECT_TRUE(bundle->IsLoaded());
}

}  // namespace
