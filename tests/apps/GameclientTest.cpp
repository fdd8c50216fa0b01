#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Md5.h"
#include "engine/core/ZipArchive.h"
#include "tests/support/NetTestSupport.h"
#include "tests/support/ZipDamage.h"
#include "tools/process/Process.h"

using namespace engine;
using tools::BackgroundProcess;
using tools::RunProcess;

namespace {

// How long (real time) a boot runs that waits for the version service's answer: the start's
// events come first, however slowly a loaded machine gets there.
constexpr const char* kStartSeconds = "10";

class GameclientTest : public ::testing::Test {
 protected:
  // A version service that reads each request and never answers: the version check waits out its
  // 30 s time-out, longer than any boot here runs.
  static net_test::RawServer SilentVersionService() {
    return net_test::RawServer(
        [](net_test::RawServer&, int fd) { net_test::RawServer::ReadHead(fd); });
  }
  tools::ProcessResult Run(std::vector<std::string> args) {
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
  // The sample's newer content version in dir/cdn.
  std::string MakeSampleContent() {
    std::string cdn = dir / "cdn";
    auto r = Run({"make-content", "--source", std::string(SAMPLES_DIR) + "/content/101",
                  "--version", "101", "--out", cdn});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("content version 101: 6 bundles"), std::string::npos) << r.out;
    return cdn;
  }
  // "http://127.0.0.1:PORT" from the server's first line; "" when it never came.
  static std::string ListeningUrl(BackgroundProcess& server) {
    std::string line = server.WaitForLine("listening on ");
    return line.empty() ? "" : line.substr(std::string("listening on ").size());
  }
  Json AssetConfigOf(const std::string& package) {
    auto bytes = ZipArchive::Open(package)->Read("resources/assetconfig.json");
    if (!bytes) {
      ADD_FAILURE() << package << " holds no asset configuration";
      return Json();
    }
    return ParseJson(std::string(bytes->begin(), bytes->end()));
  }
  tools::TempDir dir;
};

}  // namespace

TEST_F(GameclientTest, BootOfTheSamplePackageSendsTheStartEventsAndSkipsTheVideo) {
  // Without the splash the intro shows at once, and --skip-video presses its skip button.
  File::WriteAllText(dir / "empty.txt", "");
  net_test::RawServer silent = SilentVersionService();
  std::string package = MakeSamplePackage({"--resource", "flashImage=" + (dir / "empty.txt"),
                                           "--set", "AssetServerUrl=" + silent.Url("/version")});
  auto r =
      Run({"boot", "--package", package, "--data", dir / "device", "--log", dir / "log.txt",
           "--bridge-log", dir / "bridge.jsonl", "--max-seconds", kStartSeconds, "--skip-video"});
  EXPECT_EQ(r.exitCode, 4) << r.err;  // still waiting for the version service's answer
  std::string log = File::ReadAllText(dir / "log.txt");
  EXPECT_NE(log.find("info\tAOT start !\n"), std::string::npos);
  EXPECT_NE(log.find("info\ttovrek AAFlashCG  OnVideoLoopPointReached\n"), std::string::npos);
  EXPECT_EQ(log.find("OnVideoPrepared"), std::string::npos) << "skipped before it played";
  EXPECT_EQ(File::ReadAllText(dir / "device/uasset/playedCg.txt"), "1");
  EXPECT_EQ(File::ReadAllText(dir / "bridge.jsonl"),
            "{\"event\":\"startGame\",\"json\":\"{}\"}\n"
            "{\"event\":\"showLoadingWindow\",\"json\":\"{}\"}\n"
            "{\"event\":\"startLoadingMainAssetsBundle\",\"json\":\"{}\"}\n");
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

TEST_F(GameclientTest, ANullTextKeyOfTheAssetConfigurationKeepsItsDefault) {
  File::WriteAllText(dir / "empty.txt", "");
  net_test::RawServer silent = SilentVersionService();
  File::WriteAllText(dir / "config.json", R"({"AssetServerUrl": ")" + silent.Url("/version") +
                                              R"(", "PlatformId": "7", "VersionId": 100,
      "CenterSecret": "canary-secret-xyz987", "Language": null, "TDAppId": null,
      "TDServerUrl": null})");
  std::string package = MakeSamplePackage({"--resource", "flashImage=" + (dir / "empty.txt"),
                                           "--resource", "assetconfig=" + (dir / "config.json")});
  auto r = Run({"boot", "--package", package, "--data", dir / "device", "--log", dir / "log.txt",
                "--max-seconds", kStartSeconds, "--skip-video"});
  EXPECT_EQ(r.exitCode, 4) << r.err;  // still waiting for the version service's answer
  // The one error is the skipped intro's info request, which runs to its time-out against the
  // silent service; the configuration itself is read without one.
  std::istringstream errors(r.err);
  for (std::string line; std::getline(errors, line);)
    if (line.rfind("error:", 0) == 0) {
      EXPECT_EQ(line, "error: Request failed: Request timeout") << r.err;
    }
  std::string log = File::ReadAllText(dir / "log.txt");
  EXPECT_NE(log.find("info\t[AAMgr] Init ok"), std::string::npos) << log;
  EXPECT_NE(log.find("info\ttovrek AAFlashCg url " + silent.Url("/version") + "?app_id=7&"),
            std::string::npos)
      << log;
  // The default language's texts.
  EXPECT_NE(r.out.find("[loading] 正在初始化資源\n"), std::string::npos) << r.out;
}

TEST_F(GameclientTest, AnExceptionInTheStartEndsItWithItsOwnCode) {
  // The splash list cannot be read: the package entry's bytes fail their checksum.
  std::string package = MakeSamplePackage();
  testing_support::DamageZipEntry(package, "resources/flashImage.txt");
  auto r = Run({"boot", "--package", package, "--data", dir / "device", "--log", dir / "log.txt",
                "--max-seconds", "5"});
  EXPECT_EQ(r.exitCode, 7) << r.err;
  const std::string line = "[AOT] the start cannot go on: IOException: '" + package +
                           "': entry 'resources/flashImage.txt' is damaged";
  EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
  std::string log = File::ReadAllText(dir / "log.txt");
  EXPECT_NE(log.find("error\t" + line + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error\t", log.find("error\t") + 1), std::string::npos) << "one error line";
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
  ASSERT_TRUE(zip->Read("resources/lang_zh_tw.json").has_value());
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
  std::string content = std::string(SAMPLES_DIR) + "/content/101";
  const Case cases[] = {
      {{"boot", "--data", dir / "d"}, 2},
      {{"boot", "--package", package, "--data", dir / "d", "--network", "5g"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "NoSuchKey=1"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "VersionId=ten"}, 2},
      {{"make-package", "--source", source, "--out", dir / "x.apk", "--set", "OpenHotUpdate=yes"},
       2},
      {{"boot", "--package", dir / "missing.apk", "--data", dir / "d"}, 1},
      {{"no-such-command"}, 2},
      {{"make-content", "--source", content, "--out", dir / "cdn"}, 2},
      {{"make-content", "--source", content, "--version", "x", "--out", dir / "cdn"}, 2},
      {{"make-content", "--source", content, "--version", "-1", "--out", dir / "cdn"}, 2},
      {{"make-content", "--source", dir / "none", "--version", "1", "--out", dir / "cdn"}, 2},
      {{"make-content", "--source", source, "--version", "1", "--out", dir / "cdn"}, 2},
      {{"serve", "--cdn", dir.Path(), "--port", "70000"}, 2},
      {{"serve", "--cdn", dir / "none", "--port", "0"}, 2},
      {{"serve", "--cdn", dir.Path(), "--port", "0", "--secret", "s"}, 2},
      {{"serve", "--cdn", dir.Path(), "--port", "0", "--version", "1", "--config", "[1]"}, 2},
      {{"serve", "--cdn", dir.Path(), "--port", "0", "--version", "1", "--config", "{"}, 2},
  };
  for (const Case& c : cases) {
    auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args[0] << " " << r.err;
  }
}

TEST_F(GameclientTest, AnUnknownSubcommandIsNamedInTheUsageError) {
  const std::string help = "Run with --help for more information.\n";
  const std::string known = "one of boot, demo, make-package, make-content, serve, render-demo";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"nosuch"}, "'nosuch' is not a subcommand; " + known + " is required\n" + help},
      {{"nosuch", "--package", "x"},
       "'nosuch' is not a subcommand; " + known + " is required\n" + help},
      {{}, "A subcommand is required\n" + help},
  };
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args.front());
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(GameclientTest, ServeAnswersTheContentFilesAndTheVersionService) {
  std::string cdn = MakeSampleContent();
  const std::string secret = "canary-secret-xyz987";
  BackgroundProcess server({GAMECLIENT_BINARY, "serve", "--cdn", cdn, "--port", "0", "--secret",
                            secret, "--version", "101", "--intranet", "102", "--allow-ids",
                            "devA,devB", "--config", R"({"minVersion": 0})"});
  std::string url = ListeningUrl(server);
  ASSERT_FALSE(url.empty()) << server.Err();
  httplib::Client client(url);
  client.set_url_encode(false);  // the paths below go out as written

  // The files of a version and its bundles, byte for byte; nothing else.
  for (const char* file :
       {"Android/101_versionconfig.json", "Android/101_catalog.bundle", "Android/101_settings.json",
        "Android/101_gamelogic.script.bundle", "Android/101_csharpdll.bundle",
        "Android/101_asset_language_manifest.json", "Android/bundles/events.bundle"}) {
    auto res = client.Get((std::string("/cdn/") + file).c_str());
    ASSERT_TRUE(res) << file;
    EXPECT_EQ(res->status, 200) << file;
    EXPECT_EQ(res->body, File::ReadAllText(cdn + "/" + file)) << file;
  }
  for (const char* path :
       {"/cdn/Android/100_versionconfig.json", "/cdn/Android/101_other.json",
        "/cdn/Android/bundles/nope.bundle", "/cdn/Android/bundles/..%2F101_settings.json",
        "/cdn/Android/bundles/a%0Ab.bundle", "/cdn/Android/v_settings.json",
        "/Android/bundles/ui.bundle"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }

  auto ask = [&](const std::string& device, const std::string& token) {
    auto res = client.Get(("/version?app_id=7&device=" + device + "&token=" + token).c_str());
    EXPECT_TRUE(res && res->status == 200);
    return res ? ParseJson(res->body) : Json();
  };
  const std::string token = Md5::ComputeHex(std::string_view(secret + "7" + "devA"));
  Json good = ask("devA", token);
  EXPECT_EQ(good["resultCode"], 200);
  EXPECT_TRUE(good.contains("message"));
  EXPECT_EQ(good["data"]["intranet"], 102);
  EXPECT_EQ(good["data"]["extranet"], 101);
  EXPECT_EQ(good["data"]["is_allow"], true);
  EXPECT_EQ(good["data"]["patch_link"], url + "/cdn");
  EXPECT_EQ(good["data"]["app_info"]["config"], R"({"minVersion": 0})");
  Json other = ask("devC", Md5::ComputeHex(std::string_view(secret + "7" + "devC")));
  EXPECT_EQ(other["resultCode"], 200);
  EXPECT_EQ(other["data"]["is_allow"], false);
  // A token of another device, of another secret, or none.
  for (const std::string& bad :
       {Md5::ComputeHex(std::string_view(secret + "7" + "devB")),
        Md5::ComputeHex(std::string_view("other-secret" + std::string("7devA"))), std::string()}) {
    Json rejected = ask("devA", bad);
    EXPECT_NE(rejected["resultCode"], 200);
    EXPECT_FALSE(rejected.contains("data"));
  }

  EXPECT_EQ(server.Stop(SIGTERM), 0);
  std::string out = server.Out(), err = server.Err();
  EXPECT_NE(out.find("GET /cdn/Android/bundles/events.bundle 200\n"), std::string::npos) << out;
  EXPECT_NE(out.find("GET /version 200\n"), std::string::npos);
  EXPECT_NE(out.find("GET /cdn/Android/bundles/a%0Ab.bundle 404\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stopped (SIGTERM)"), std::string::npos);
  for (const std::string& hidden : {secret, token, std::string("token=")}) {
    EXPECT_EQ(out.find(hidden), std::string::npos) << hidden;
    EXPECT_EQ(err.find(hidden), std::string::npos) << hidden;
  }
}

TEST_F(GameclientTest, ServeWithoutVersionOnlyServesFilesAndStopsOnInterrupt) {
  std::string cdn = MakeSampleContent();
  BackgroundProcess server({GAMECLIENT_BINARY, "serve", "--cdn", cdn, "--port", "0"});
  std::string url = ListeningUrl(server);
  ASSERT_FALSE(url.empty()) << server.Err();
  httplib::Client client(url);
  auto file = client.Get("/cdn/Android/bundles/ui.bundle");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  auto version = client.Get("/version?app_id=7&device=d&token=t");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->status, 404);
  // A second server cannot take the same port.
  std::string port = url.substr(url.rfind(':') + 1);
  auto busy = Run({"serve", "--cdn", cdn, "--port", port});
  EXPECT_EQ(busy.exitCode, 1);
  EXPECT_NE(busy.err.find("cannot listen on 127.0.0.1:" + port), std::string::npos) << busy.err;
  EXPECT_EQ(server.Stop(SIGINT), 0);
  EXPECT_NE(server.Out().find("stopped (SIGINT)"), std::string::npos);
}

TEST_F(GameclientTest, ContentOfThousandsOfBundlesBuildsUnderALowOpenFileLimitAndABootUpdatesToIt) {
  // The sample's next version with far more bundles than the programs may hold open at once.
  constexpr int kAdded = 2000;
  constexpr rlim_t kOpenFiles = 256;
  std::string source = dir / "source";
  std::filesystem::copy(std::string(SAMPLES_DIR) + "/content/101", source,
                        std::filesystem::copy_options::recursive);
  Json manifest = ParseJson(File::ReadAllText(source + "/content.json"));
  for (int i = 0; i < kAdded; ++i) {
    std::string name = "many_" + std::to_string(i);
    manifest["bundles"].push_back({{"name", name}});
    Directory::CreateDirectory(source + "/bundles/" + name);
    File::WriteAllText(source + "/bundles/" + name + "/" + name + ".txt", name);
  }
  File::WriteAllText(source + "/content.json", DumpJson(manifest));
  std::string cdn = dir / "cdn";
  auto made = RunProcess(
      {GAMECLIENT_BINARY, "make-content", "--source", source, "--version", "101", "--out", cdn},
      kOpenFiles);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_NE(made.out.find("content version 101: " + std::to_string(kAdded + 6) + " bundles"),
            std::string::npos)
      << made.out;

  BackgroundProcess server({GAMECLIENT_BINARY, "serve", "--cdn", cdn, "--port", "0", "--secret",
                            "sample-secret-012345", "--version", "101"});
  std::string url = ListeningUrl(server);
  ASSERT_FALSE(url.empty()) << server.Err();
  File::WriteAllText(dir / "empty.txt", "");
  std::string package = MakeSamplePackage({"--resource", "flashImage=" + (dir / "empty.txt"),
                                           "--set", "AssetServerUrl=" + url + "/version"});
  auto booted =
      RunProcess({GAMECLIENT_BINARY, "boot", "--package", package, "--data", dir / "device",
                  "--log", dir / "log.txt", "--max-seconds", "60", "--skip-video"},
                 kOpenFiles);
  EXPECT_EQ(booted.exitCode, 0) << booted.err;
  EXPECT_EQ(File::ReadAllText(dir / "device/uasset/localVersionId.txt"), "101");
  for (int i : {0, kAdded - 1}) {
    std::string bundle = "bundles/many_" + std::to_string(i) + ".bundle";
    EXPECT_EQ(Md5::ComputeFileHex(dir / ("device/uasset/aa/" + bundle)),
              Md5::ComputeFileHex(cdn + "/Android/" + bundle))
        << bundle;
  }
}
