#include <gtest/gtest.h>

#include "engine/assets/ZipArchive.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "tests/support/Process.h"

using namespace engine;
using testing_support::RunProcess;

namespace {

class GameclientTest : public ::testing::Test {
 protected:
  testing_support::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), GAMECLIENT_BINARY);
    return RunProcess(args);
  }
  std::string MakeSamplePackage(std::vector<std::string> extra = {}) {
    std::string out = dir / "sample.apk";
    std::vector<std::string> args{"make-package", "--source", std::string(SAMPLES_DIR) + "/package",
                                  "--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return out;
  }
  Json AssetConfigOf(const std::string& package) {
    auto bytes = ZipArchive::Open(package)->Read("resources/assetconfig.json");
    return ParseJson(std::string(bytes->begin(), bytes->end()));
  }
  testing_support::TempDir dir;
};

}  // namespace

TEST_F(GameclientTest, BootOfTheSamplePackageSendsTheStartEvents) {
  std::string package = MakeSamplePackage();
  auto r = Run({"boot", "--package", package, "--data", dir / "device", "--log", dir / "log.txt",
                "--bridge-log", dir / "bridge.jsonl", "--max-seconds", "0.5"});
  EXPECT_EQ(r.exitCode, 4) << r.err;  // the built road ends at the loading screen
  EXPECT_NE(File::ReadAllText(dir / "log.txt").find("info\tAOT start !\n"), std::string::npos);
  EXPECT_EQ(File::ReadAllText(dir / "bridge.jsonl"),
            "{\"event\":\"startGame\",\"json\":\"{}\"}\n"
            "{\"event\":\"showLoadingWindow\",\"json\":\"{}\"}\n");
}

TEST_F(GameclientTest, ABrokenAssetConfigurationEndsTheStartWithItsOwnCode) {
  File::WriteAllText(dir / "bad.json", R"({"CenterSecret": "canary-secret-xyz987", )");
  std::string package = MakeSamplePackage({"--resource", "assetconfig=" + (dir / "bad.json")});
  auto r = Run({"boot", "--package", package, "--data", dir / "device", "--log", dir / "log.txt",
                "--max-seconds", "5"});
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_NE(r.err.find("\"assetconfig\" is not a valid configuration"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("canary"), std::string::npos);
  EXPECT_EQ(File::ReadAllText(dir / "log.txt").find("canary"), std::string::npos);
}

TEST_F(GameclientTest, MakePackageTypesItsOverridesAndReplacesResources) {
  File::WriteAllText(dir / "empty.txt", "");
  File::WriteAllText(dir / "extra.json", "{\"k\": 1}");
  std::string package = MakeSamplePackage(
      {"--set", "PlatformId=7", "--set", "OpenHotUpdate=false", "--set", "VersionId=205", "--set",
       "AssetServerUrl=http://127.0.0.1:9/v", "--resource", "lang_zh_tw=" + (dir / "empty.txt"),
       "--resource", "extra=" + (dir / "extra.json")});
  Json config = AssetConfigOf(package);
  EXPECT_EQ(config["PlatformId"], "7");
  EXPECT_EQ(config["OpenHotUpdate"], false);
  EXPECT_EQ(config["VersionId"], 205);
  EXPECT_EQ(config["AssetServerUrl"], "http://127.0.0.1:9/v");
  auto zip = ZipArchive::Open(package);
  EXPECT_EQ(zip->Read("resources/lang_zh_tw.json")->size(), 0u);
  EXPECT_TRUE(zip->Contains("resources/extra.json"));
}

TEST_F(GameclientTest, UsageErrorsAndFailuresHaveTheirCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  std::string package = MakeSamplePackage();
  std::string source = std::string(SAMPLES_DIR) + "/package";
  const Case cases[] = {
      {{"boot", "--data", dir / "d"}, 2},
      {{"boot", "--package", package, "--data", dir / "d", "--network", "5g"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "NoSuchKey=1"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "VersionId=ten"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "OpenHotUpdate=yes"},
       2},
      {{"boot", "--package", dir / "missing.apk", "--data", dir / "d"}, 1},
      {{"no-such-command"}, 2},
  };
  for (const Case& c : cases) {
    auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args[0] << " " << r.err;
  }
}
