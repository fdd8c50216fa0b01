#include <gtest/gtest.h>

#include "content/AAAssetConfig.h"
#include "content/AAPath.h"
#include "content/AAVersionConfig.h"
#include "content/GameRecords.h"
#include "content/MainVersionConfig.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class AAPathTest : public testing_support::EngineTest {
 protected:
  AAPathTest() {
    Eng().App().persistentDataPath = "/p";
    Eng().App().dataPath = "/d/app.apk";
  }
};

}  // namespace

TEST_F(AAPathTest, EveryPlaceOfEveryFile) {
  const std::string S = "jar:file:///d/app.apk!/assets";
  struct Row {
    const std::string& (*field)();
    std::string expected;
  };
  const Row rows[] = {
      {AAPath::StreamingAssetsPath, S},
      {AAPath::Platform, "Android"},
      {AAPath::AAAssetRoot, "/p/uasset"},
      {AAPath::AAAssetDebugRoot, "/p/vd"},
      {AAPath::AAEngineCache, "/p/uasset/aacache"},
      {AAPath::AATempDir, "/p/uasset/aatemp"},
      {AAPath::AALocalDir, "/p/uasset/aa"},
      {AAPath::AABundleStreamingDir, S + "/aa/bundles"},
      {AAPath::AABundleTempDir, "/p/uasset/aatemp/bundles"},
      {AAPath::AABundleLocalDir, "/p/uasset/aa/bundles"},
      {AAPath::AABundleRemoteDir, "{0}/bundles"},
      {AAPath::AAAssetConfigResourcesFile, "assetconfig.json"},
      {AAPath::AAVersionConfigStreamingFile, S + "/aa/versionconfig.json"},
      {AAPath::AAVersionConfigTempFile, "/p/uasset/aatemp/versionconfig.json"},
      {AAPath::AAVersionConfigLocalFile, "/p/uasset/aa/versionconfig.json"},
      {AAPath::AAVersionConfigBaseFile, "/p/uasset/aa/versionconfig_base.json"},
      {AAPath::AAVersionConfigRemoteFile, "{0}/versionconfig.json"},
      {AAPath::AASettingsStreamingFile, S + "/aa/settings.json"},
      {AAPath::AACatalogStreamingFile, S + "/aa/catalog.bundle"},
      {AAPath::AACatalogLocalFile, "/p/uasset/aa/catalog.bundle"},
      // The script bundle, the language manifest and the managed-code bundle sit at the root.
      {AAPath::LuaScriptStreamingFile, S + "/gamelogic.script.bundle"},
      {AAPath::LanguageManifestStreamingFile, S + "/asset_language_manifest.json"},
      {AAPath::CSharpBundleStreamingFile, S + "/csharpdll.bundle"},
      {AAPath::CSharpBundleTempFile, "/p/uasset/aatemp/csharpdll.bundle"},
      {AAPath::CSharpBundleLocalFile, "/p/uasset/aa/csharpdll.bundle"},
      {AAPath::CSharpBundleRemoteFile, "{0}/csharpdll.bundle"},
      {AAPath::LuaScriptDebugFile, "/p/vd/gamelogic.script.bundle"},
      {AAPath::LocalVersionIdFile, "/p/uasset/localVersionId.txt"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.field(), r.expected);

  // The table follows the engine's folders when they change.
  Eng().App().persistentDataPath = "/q";
  EXPECT_EQ(AAPath::AALocalDir(), "/q/uasset/aa");
}

TEST(RecordsTest, DefaultsAndBundleNames) {
  AAAssetConfig c = ReadRecord<AAAssetConfig>(ParseJson(R"({"PlatformId": "7"})"));
  EXPECT_TRUE(c.OpenHotUpdate);
  EXPECT_EQ(c.Language, "zh_tw");
  EXPECT_EQ(c.VersionId, 0);
  EXPECT_FALSE(c.CenterSecret.has_value());
  EXPECT_TRUE(c.CleanAddressableCache);
  EXPECT_EQ(c.CommonGroupDuplicate, 1);

  AABundleInfo info;
  EXPECT_EQ(info.GetBundleFileName(), ".bundle");
  info.SetBundleName("ui_main");
  EXPECT_EQ(info.GetBundleFileName(), "ui_main.bundle");

  AAVersionConfig v = ReadRecord<AAVersionConfig>(ParseJson(
      R"({"Bundles": {"b": {"HashCode": "x", "Size": 1}, "a": {"InstallTimeIndex": 2}},
          "CSharpFileSize": 9})"));
  ASSERT_EQ(v.Bundles.size(), 2u);
  EXPECT_EQ(v.Bundles.begin()->first, "b");
  ASSERT_NE(v.Bundles.Find("a"), nullptr);
  EXPECT_EQ(v.Bundles.Find("a")->InstallTimeIndex, 2);
  EXPECT_FALSE(v.AddressableCatalogMd5.has_value());
  EXPECT_EQ(v.LuaFileMd5, "");
  EXPECT_TRUE(ReadRecord<AssetGroupInfo>(Json::object()).ForBootUpdate);
}

TEST(RecordsTest, VersionAnswerAllowFlagQualifiesOnlyAsJsonTrue) {
  auto answer = [](const char* allow) {
    return ParseRecord<MainVersionConfig>(
        std::string(R"({"resultCode": 200, "data": {"is_allow": )") + allow + "}}");
  };
  EXPECT_TRUE(answer("true").data.is_allow);
  EXPECT_FALSE(answer(R"("true")").data.is_allow);
  EXPECT_FALSE(answer("1").data.is_allow);
}
