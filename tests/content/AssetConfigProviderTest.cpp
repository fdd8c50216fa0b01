#include <gtest/gtest.h>

#include "content/AAAssetConfigProvider.h"
#include "content/AAPath.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "tests/support/PackageFixture.h"

using namespace engine;

namespace {

class AssetConfigProviderTest : public testing_support::EngineTest {
 protected:
  void WithVersion(int versionId) {
    package.SetResource("assetconfig.json", R"({"VersionId": )" + std::to_string(versionId) +
                                                R"(, "CenterSecret": "canary-secret-xyz987"})");
    package.Install();
  }
  std::string IdFile() const { return DataPath() + "/uasset/localVersionId.txt"; }
  std::string ReadId() const { return File::ReadAllText(IdFile()); }

  testing_support::PackageFixture package;
};

}  // namespace

TEST_F(AssetConfigProviderTest, FirstStartStoresThePackagedVersion) {
  WithVersion(100);
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  EXPECT_EQ(provider.LocalVersionId(), 100);
  EXPECT_EQ(ReadId(), "100");
  EXPECT_EQ(provider.Platform(), "Android");
  EXPECT_EQ(provider.RemoteAADir(), "");
  EXPECT_EQ(provider.Config().CenterSecret, "canary-secret-xyz987");
  EXPECT_EQ(provider.GetGameVersionNO(), 100);
}

TEST_F(AssetConfigProviderTest, TheStoredIdNeverGoesDown) {
  WithVersion(100);
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  provider.SaveLocalVersionId(99);
  EXPECT_EQ(provider.LocalVersionId(), 100);
  EXPECT_EQ(ReadId(), "100");
  File::WriteAllText(IdFile(), "100\n");
  provider.SaveLocalVersionId(100);  // an equal id is written again
  EXPECT_EQ(ReadId(), "100");
  provider.SaveLocalVersionId(101);
  EXPECT_EQ(provider.LocalVersionId(), 101);
  EXPECT_EQ(ReadId(), "101");
  EXPECT_FALSE(File::Exists(IdFile() + ".tmp"));
}

TEST_F(AssetConfigProviderTest, NegativePackagedVersionWritesNothing) {
  WithVersion(-5);
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  EXPECT_EQ(provider.LocalVersionId(), 0);
  EXPECT_FALSE(File::Exists(IdFile()));
}

TEST_F(AssetConfigProviderTest, AStoredIdThatIsNoNumberCountsAsZero) {
  WithVersion(100);
  Directory::CreateDirectory(DataPath() + "/uasset");
  File::WriteAllText(IdFile(), "10x");
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  EXPECT_EQ(provider.LocalVersionId(), 0);
  EXPECT_TRUE(m_Log->Contains("does not hold a decimal integer"));
  provider.SaveLocalVersionId(100);
  EXPECT_EQ(ReadId(), "100");
}

TEST_F(AssetConfigProviderTest, ResetUrlJoinsThePlatformFolderOnce) {
  WithVersion(1);
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  provider.ResetUrl("http://cdn.example/v1/");
  EXPECT_EQ(provider.RemoteAADir(), "http://cdn.example/v1/Android");
  provider.ResetUrl("http://cdn.example/v1");
  EXPECT_EQ(provider.RemoteAADir(), "http://cdn.example/v1/Android");
}

TEST_F(AssetConfigProviderTest, CleanRecreatesTheFourFoldersOnlyBelowThePackagedVersion) {
  WithVersion(100);
  Directory::CreateDirectory(DataPath() + "/uasset/aa/bundles");
  File::WriteAllText(DataPath() + "/uasset/aa/bundles/old.bundle", "x");
  File::WriteAllText(IdFile(), "50");
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  provider.cleanAADir();
  for (const char* dir : {"aa", "aatemp", "aatemp/bundles", "aa/bundles"})
    EXPECT_TRUE(Directory::Exists(DataPath() + "/uasset/" + dir)) << dir;
  EXPECT_FALSE(File::Exists(DataPath() + "/uasset/aa/bundles/old.bundle"));
  EXPECT_EQ(ReadId(), "50");  // the id is not touched

  provider.SaveLocalVersionId(100);
  File::WriteAllText(DataPath() + "/uasset/aa/bundles/new.bundle", "x");
  provider.cleanAADir();
  EXPECT_TRUE(File::Exists(DataPath() + "/uasset/aa/bundles/new.bundle"));
}

TEST_F(AssetConfigProviderTest, MissingOrBrokenConfigurationNamesTheResourceOnly) {
  package.Remove("resources/assetconfig.json");
  package.Install();
  try {
    AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
    FAIL();
  } catch (const InvalidOperationException& e) {
    EXPECT_NE(std::string(e.what()).find("\"assetconfig\" is missing"), std::string::npos);
  }
  package.SetResource("assetconfig.json", R"({"CenterSecret": "canary-secret-xyz987", broken)");
  package.Install();
  try {
    AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
    FAIL();
  } catch (const JsonException& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("\"assetconfig\""), std::string::npos);
    EXPECT_EQ(m.find("canary"), std::string::npos);
  }
}

TEST_F(AssetConfigProviderTest, ANullTextKeyKeepsItsDefaultAndAWrongTypeIsStillAnError) {
  // Every text key null, and the secret (whose default is none): the record keeps its defaults.
  const Json defaults = WriteRecord(AAAssetConfig{});
  Json nulls = Json::object();
  for (auto& [key, value] : defaults.items())
    if (value.is_string() || key == "CenterSecret") nulls[key] = nullptr;
  ASSERT_EQ(nulls.size(), 12u);
  package.SetResource("assetconfig.json", DumpJson(nulls));
  package.Install();
  AAAssetConfigProvider provider(AAPath::AAAssetConfigResourcesFile());
  EXPECT_EQ(WriteRecord(provider.Config()), defaults);
  EXPECT_EQ(provider.Config().Language, "zh_tw");

  struct Case {
    const char* json;
    const char* says;
  };
  const Case cases[] = {
      {R"({"TDAppId": 5})", "field 'TDAppId': expected a string, got number"},
      {R"({"Language": false})", "field 'Language': expected a string, got boolean"},
      {R"({"PlatformId": ["7"]})", "field 'PlatformId': expected a string, got array"},
      {R"({"VersionId": null})", "field 'VersionId'"},
      {R"({"OpenHotUpdate": null})", "field 'OpenHotUpdate'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    package.SetResource("assetconfig.json", c.json);
    package.Install();
    try {
      AAAssetConfigProvider rejected(AAPath::AAAssetConfigResourcesFile());
      ADD_FAILURE() << "read without an error";
    } catch (const JsonException& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
