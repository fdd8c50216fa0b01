#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "content/AAPath.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/core/Exceptions.h"
#include "tests/content/UpdateManagerFixture.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;
using content_test::BundleRow;
using content_test::Md5Of;
using content_test::VersionConfigText;

namespace {

constexpr LocationResourceType kBundle = LocationResourceType::AssetBundle;
constexpr LocationResourceType kSettings = LocationResourceType::RuntimeSettingsData;
constexpr LocationResourceType kCatalog = LocationResourceType::CatalogData;
constexpr LocationResourceType kOther = LocationResourceType::Other;

// The content root the version check would have set; nothing is ever requested from it here.
constexpr const char* kContentRoot = "http://127.0.0.1:9/v7";
constexpr const char* kBundleUrlRoot = "http://127.0.0.1:9/v7/Android/bundles/";

class ContentLocationTest : public content_test::ManagerTest {
 protected:
  static std::string Resolve(const std::string& id, LocationResourceType type = kBundle) {
    ResourceLocation location;
    location.internalId = id;
    location.resourceType = type;
    return ContentAddressing::TransformInternalId(location);
  }
  // The packaged id of a file, as the catalog names it.
  static std::string Id(const std::string& file) {
    return Path::Combine(AAPath::StreamingAssetsPath(), "aa/" + file);
  }
  std::string DebugDir(const std::string& rel) const { return DataPath() + "/vd/" + rel; }

  // A packaged configuration with one shipped bundle and one of fast-follow pack 2.
  static std::string ShippedAndLate() {
    return VersionConfigText({{"ship", Md5Of('1'), 1, 0}, {"late", Md5Of('2'), 1, 2}});
  }

  size_t InfoLines(const std::string& line) {
    auto lines = m_Log->Messages(LogLevel::Info);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

}  // namespace

TEST_F(ContentLocationTest, ANameResolvesToTheFirstSearchFolderThatHoldsIt) {
  StartManager(false);
  for (const std::string& path :
       {DebugDir("bundles/x.bundle"), DebugDir("x.bundle"), U("aa/bundles/x.bundle"),
        U("aa/x.bundle"), DebugDir("y.bundle"), U("aa/y.bundle"), U("aa/z.bundle"),
        DebugDir("settings.json"), U("aa/settings.json"), U("aa/catalog.bundle")})
    Write(path, "bytes");
  // The copy in the later folder is the newer one: dates play no part.
  namespace fs = std::filesystem;
  auto now = fs::file_time_type::clock::now();
  fs::last_write_time(U("aa/bundles/x.bundle"), now - std::chrono::hours(2));
  fs::last_write_time(U("aa/x.bundle"), now + std::chrono::hours(2));

  struct Case {
    bool debug;
    std::string file;
    LocationResourceType type;
    std::string expected;
  };
  const Case cases[] = {
      {true, "bundles/x.bundle", kBundle, DebugDir("bundles/x.bundle")},
      {true, "bundles/y.bundle", kBundle, DebugDir("y.bundle")},
      {true, "bundles/z.bundle", kBundle, U("aa/z.bundle")},
      {true, "settings.json", kSettings, DebugDir("settings.json")},
      {true, "bundles/nowhere.bundle", kBundle, Id("bundles/nowhere.bundle")},
      {false, "bundles/x.bundle", kBundle, U("aa/bundles/x.bundle")},
      {false, "bundles/y.bundle", kBundle, U("aa/y.bundle")},
      {false, "bundles/z.bundle", kBundle, U("aa/z.bundle")},
      {false, "settings.json", kSettings, U("aa/settings.json")},
      {false, "catalog.bundle", kCatalog, U("aa/catalog.bundle")},
      {false, "bundles/nowhere.bundle", kBundle, Id("bundles/nowhere.bundle")},
      {false, "settings.json", kCatalog, U("aa/settings.json")},
      // Assets and scenes inside bundles keep their ids, even under a cached name.
      {false, "bundles/x.bundle", kOther, Id("bundles/x.bundle")},
  };
  for (bool debug : {true, false}) {
    GameAOT::AOT::openDebug = debug;
    RebuildCache();  // the debug folders are chosen when the cache is built
    for (const Case& c : cases) {
      if (c.debug != debug) continue;
      SCOPED_TRACE((debug ? "debug " : "") + c.file + " as " +
                   std::string(LocationResourceTypeName(c.type)));
      EXPECT_EQ(Resolve(Id(c.file), c.type), c.expected);
    }
  }
  EXPECT_EQ(InfoLines("AAMgr BuildAssetPathCache !!!!!!!!!!!!!!!"), 3u);
}

TEST_F(ContentLocationTest, InSmallPackModeAMissingFastFollowBundleIsSentToTheServerOnce) {
  AAMgr& mgr = StartManager(true, ShippedAndLate());
  ASSERT_NE(mgr.AAAssetConfig(), nullptr);
  mgr.AAAssetConfig()->ResetUrl(kContentRoot);
  const std::string url = std::string(kBundleUrlRoot) + "late.bundle";
  const std::string line =
      "[bundle log] cant find file=late.bundle, InternalId=" + Id("bundles/late.bundle") +
      " download fromUrl=" + url;

  EXPECT_EQ(Resolve(Id("bundles/late.bundle")), url);
  EXPECT_EQ(Resolve(Id("bundles/late.bundle")), url);
  // The URL is remembered by file name.
  EXPECT_EQ(Resolve("somewhere/else/late.bundle"), url);
  EXPECT_EQ(InfoLines(line), 1u);

  // Installed afterwards and the cache rebuilt: the remembered URL still comes first.
  Write(U("aa/bundles/late.bundle"), "bytes");
  RebuildCache();
  EXPECT_EQ(Resolve(Id("bundles/late.bundle")), url);
  EXPECT_EQ(m_Log->Count("[bundle log]"), 1u);

  // A shipped bundle that is not cached keeps its id; settings, catalog and assets never go to
  // the server.
  EXPECT_EQ(Resolve(Id("bundles/ship.bundle")), Id("bundles/ship.bundle"));
  EXPECT_EQ(Resolve(Id("settings.json"), kSettings), Id("settings.json"));
  EXPECT_EQ(Resolve(Id("catalog.bundle"), kCatalog), Id("catalog.bundle"));
  EXPECT_EQ(Resolve(Id("bundles/other.bundle"), kOther), Id("bundles/other.bundle"));
  EXPECT_EQ(m_Log->Count("[bundle log]"), 1u);

  // Only a purge forgets the URL; the next cache build then finds the installed copy.
  AAMgr::PurgeIntervalCache();
  RebuildCache();
  EXPECT_EQ(Resolve(Id("bundles/late.bundle")), U("aa/bundles/late.bundle"));
}

TEST_F(ContentLocationTest, HasFileKnowsCachedAndShippedNamesWithoutLookingAtTheDisk) {
  Write(U("aa/bundles/cached.bundle"), "bytes");
  AAMgr& mgr = StartManager(true, ShippedAndLate());
  Write(U("aa/bundles/late.bundle"), "bytes");  // on disk, but only after the cache was built
  struct Case {
    std::string rawPath;
    bool expected;
  };
  const Case cases[] = {
      {Id("bundles/ship.bundle"), true},  // ships in the package, exists nowhere on disk
      {U("aa/bundles/cached.bundle"), true},
      {"cached.bundle", true},
      {U("aa/bundles/late.bundle"), false},
      {Id("bundles/ship"), false},  // only file names with their extension match
  };
  for (const Case& c : cases) EXPECT_EQ(mgr.HasFile(c.rawPath), c.expected) << c.rawPath;
  EXPECT_TRUE(mgr.CreateAABundleProvider(AABundleInfo{}, "ship")->HasLocalFile());
  EXPECT_FALSE(mgr.CreateAABundleProvider(AABundleInfo{}, "late")->HasLocalFile());
}

TEST_F(ContentLocationTest, BeforeAnyVersionConfigurationIsLoadedNothingCountsAsShipped) {
  // A base copy without an installed copy, both switches off: no configuration is ever loaded.
  Write(U("aa/versionconfig_base.json"), ShippedAndLate());
  AAMgr& mgr = StartManager(false);
  ASSERT_NE(mgr.AAVersionConfig(), nullptr);
  EXPECT_FALSE(mgr.AAVersionConfig()->Config().has_value());
  EXPECT_TRUE(mgr.AAVersionConfig()->InstallTimeBundles().empty());
  EXPECT_FALSE(mgr.HasFile("ship.bundle"));
  EXPECT_EQ(Resolve(Id("bundles/ship.bundle")), Id("bundles/ship.bundle"));
}

TEST_F(ContentLocationTest, RegisteredFilesLastUntilTheNextCacheBuild) {
  Write(U("aa/z.bundle"), "bytes");
  AAMgr& mgr = StartManager(false);
  const std::string elsewhere = DataPath() + "/elsewhere";
  mgr.UpdateFileInfoCache("a.bundle", elsewhere);  // a folder not yet searched is appended
  mgr.UpdateFileInfoCache("b.bundle", elsewhere);
  mgr.UpdateFileInfoCache("z.bundle", AAPath::AABundleLocalDir());  // replaces the earlier entry
  EXPECT_EQ(Resolve(Id("bundles/a.bundle")), elsewhere + "/a.bundle");
  EXPECT_EQ(Resolve(Id("bundles/b.bundle")), elsewhere + "/b.bundle");
  EXPECT_EQ(Resolve(Id("bundles/z.bundle")), U("aa/bundles/z.bundle"));
  EXPECT_TRUE(mgr.HasFile("a.bundle"));

  // The next build searches the fixed folders only.
  RebuildCache();
  EXPECT_EQ(Resolve(Id("bundles/a.bundle")), Id("bundles/a.bundle"));
  EXPECT_EQ(Resolve(Id("bundles/z.bundle")), U("aa/z.bundle"));
  EXPECT_FALSE(mgr.HasFile("a.bundle"));
}

TEST_F(ContentLocationTest, ReloadGameReloadsTheCatalogAndLeavesTheCachesAsBeforeTheFirstBuild) {
  // Installed content: the settings, a catalog of three bundles, and two of the bundles; "shaders"
  // ships in the package only and "extra" belongs to fast-follow pack 2.
  const std::string packaged = VersionConfigText(
      {{"scenes", Md5Of('1'), 1, 0}, {"shaders", Md5Of('2'), 1, 0}, {"extra", Md5Of('3'), 1, 2}});
  auto writeCatalog = [&](bool withAddedKey) {
    tools::CatalogWriter catalog;
    for (const char* name : {"scenes", "shaders", "extra"})
      catalog.AddBundle(name, std::string("{RuntimePath}/bundles/") + name + ".bundle");
    catalog.AddEntry({"first_key"}, "first", "TextAsset", {"scenes"});
    if (withAddedKey) catalog.AddEntry({"added_key"}, "added", "TextAsset", {"extra"});
    catalog.Write(U("aa/catalog.bundle"));
  };

  for (bool smallPack : {false, true}) {
    SCOPED_TRACE(smallPack ? "small pack" : "full package");
    tools::ResetProcessState();
    if (Directory::Exists(U(""))) Directory::Delete(U(""), true);
    Write(U("aa/bundles/scenes.bundle"), "bytes");
    Write(U("aa/bundles/extra.bundle"), "bytes");
    tools::WriteContentSettings(U("aa/settings.json"));
    writeCatalog(false);

    AAMgr& mgr = StartManager(smallPack, packaged);
    ASSERT_NE(mgr.AAAssetConfig(), nullptr);
    mgr.AAAssetConfig()->ResetUrl(kContentRoot);
    ContentHandle<std::shared_ptr<ContentCatalog>> start = ContentAddressing::InitializeAsync();
    ASSERT_TRUE(WaitUntil([&] { return start.IsDone(); }));
    ASSERT_EQ(start.Status(), OperationStatus::Succeeded) << start.Error();
    ASSERT_EQ(ContentAddressing::Catalogs().size(), 1u);
    EXPECT_EQ(ContentAddressing::Catalogs()[0]->Source(), U("aa/catalog.bundle"));
    auto resolveAll = [] {
      std::vector<std::string> out;
      for (auto& location : ContentAddressing::Catalogs()[0]->Bundles())
        out.push_back(ContentAddressing::TransformInternalId(*location));
      return out;
    };
    EXPECT_EQ(resolveAll(),
              (std::vector<std::string>{U("aa/bundles/scenes.bundle"), Id("bundles/shaders.bundle"),
                                        U("aa/bundles/extra.bundle")}));

    // A newer installed catalog; no hook installed and an entry in the internal cache, to see
    // that the reload installs the hook again and purges every cache.
    writeCatalog(true);
    ContentAddressing::SetInternalIdTransform(nullptr);
    AAMgr::GetInternalCache()["key"] = "value";
    m_Log->Clear();

    Task<int> reload = mgr.ReloadGame();
    EXPECT_EQ(Await(reload), 1);
    EXPECT_EQ(LinesStartingWith("tovrek 222"), std::vector<std::string>{"tovrek 222"});
    EXPECT_TRUE(ContentAddressing::HasInternalIdTransform());
    EXPECT_FALSE(ContentAddressing::Locate("added_key").empty());
    EXPECT_TRUE(AAMgr::GetInternalCache().empty());
    // As before the first build: in small-pack mode the bundle of pack 2 goes to the server.
    EXPECT_EQ(resolveAll(),
              (std::vector<std::string>{Id("bundles/scenes.bundle"), Id("bundles/shaders.bundle"),
                                        smallPack ? std::string(kBundleUrlRoot) + "extra.bundle"
                                                  : Id("bundles/extra.bundle")}));
    EXPECT_EQ(Resolve(Id("settings.json"), kSettings), Id("settings.json"));
  }
}

TEST_F(ContentLocationTest, AFailedReloadFailsItsTaskWithTheCachesAlreadyPurged) {
  struct Case {
    const char* what;
    bool dispose;  // else the installed catalog is missing
  };
  for (const Case& c : {Case{"no installed catalog", false}, Case{"disposed manager", true}}) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    Write(U("aa/bundles/scenes.bundle"), "bytes");
    AAMgr& mgr = StartManager(false);
    EXPECT_EQ(Resolve(Id("bundles/scenes.bundle")), U("aa/bundles/scenes.bundle"));
    if (c.dispose) mgr.Dispose();
    m_Log->Clear();

    Task<int> reload = mgr.ReloadGame();
    ASSERT_TRUE(WaitUntil([&] { return reload.IsCompleted(); }));
    ASSERT_TRUE(reload.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(reload.Exception()), InvalidOperationException);
    EXPECT_EQ(m_Log->Count("tovrek 222"), 0u);
    EXPECT_EQ(Resolve(Id("bundles/scenes.bundle")), Id("bundles/scenes.bundle"));
  }
}
