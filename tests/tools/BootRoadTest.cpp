// The whole boot road as `gameclient boot` runs it, in-process on the stepped clock: the sample
// package (content version 100) against the development server offering version 101.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "tests/support/TestEngine.h"
#include "tools/BootSession.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;

namespace {

// The fixture builds the sample package and the content of version 101 in a temporary folder and
// serves that content from a local server. Each Boot() runs a session against the same device
// folder, so a second boot in a test meets what the first one installed. The tests then compare
// exit codes, installed files, the number of content requests and the dialogs shown.
class BootRoadTest : public ::testing::Test {
 protected:
  BootRoadTest() {
    tools::ContentServerOptions options;
    options.cdnFolder = dir / "cdn";
    Directory::CreateDirectory(options.cdnFolder);
    tools::VersionServiceOptions service;
    service.secret = "sample-secret-012345";
    service.version = 101;
    service.intranet = 101;
    options.versionService = service;
    server = std::make_unique<tools::ContentServer>(options);
    server->OnRequest = [this](const std::string& line) {
      // Counts only request lines that begin with the content path, so calls to /version are left
      // out.
      if (line.rfind("GET /cdn/", 0) == 0) ++contentRequests;
    };
    // The server starts before the package is built, because the port it returns goes into the
    // package's AssetServerUrl.
    int port = server->Start();

    tools::PackageBuildOptions package;
    package.sourceDir = std::string(SAMPLES_DIR) + "/package";
    package.outFile = dir / "sample.apk";
    package.sets = {{"AssetServerUrl", "http://127.0.0.1:" + std::to_string(port) + "/version"}};
    tools::BuildPackage(package);
    tools::BuildContent(tools::ContentSource::Read(std::string(SAMPLES_DIR) + "/content/101"),
                        tools::ContentLayout::Server(101), options.cdnFolder);
  }

  // The device folder is kept between calls, and any dialog is answered with Cancel, so a boot
  // that runs into trouble does not wait for input.
  tools::BootResult Boot(engine::NetworkReachability network =
                             engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
    tools::BootOptions boot;
    boot.packagePath = dir / "sample.apk";
    boot.dataPath = dir / "device";
    boot.manualClock = true;
    boot.maxSeconds = -1;
    boot.realSecondsLimit = 120;
    boot.skipVideo = true;
    boot.errorsToStandardError = false;
    boot.logPath = dir / "boot.log";
    boot.network = network;
    boot.dialogAnswer = tools::DialogAnswer::Cancel;
    boot.onView = [this](const tools::LoadingView& view) {
      if (view.dialog.shown) dialogs.push_back(view.dialog.body);
    };
    return tools::BootSession::Run(boot);
  }
  std::string Installed(const std::string& rel) {
    return File::ReadAllText(dir / ("device/uasset/" + rel));
  }

  // Declared first and so destroyed last: the server that serves files from this folder is gone
  // before the folder is.
  testing_support::TempDir dir;
  std::unique_ptr<tools::ContentServer> server;
  std::atomic<int> contentRequests{0};
  std::vector<std::string> dialogs;
};

}  // namespace

TEST_F(BootRoadTest, AFreshDeviceInstallsTheNewVersionAndLoadsTheGameThenBootsWithoutDownload) {
  tools::BootResult first = Boot();
  // Stops the test here on a failed boot, since the checks below read files that only a finished
  // install leaves behind.
  ASSERT_EQ(first.exitCode, tools::kBootLoaded) << first.message;
  EXPECT_EQ(Installed("localVersionId.txt"), "101");
  EXPECT_EQ(Installed("aa/versionconfig.json"),
            File::ReadAllText(dir / "cdn/Android/101_versionconfig.json"));
  EXPECT_EQ(Installed("aa/bundles/events.bundle"),
            File::ReadAllText(dir / "cdn/Android/bundles/events.bundle"));
  // The downloaded game code is the one that loads.
  EXPECT_EQ(first.assemblies, std::vector<std::string>{"Game.Logic"});
  // The package carries an assembly of the same name, so only the MD5 of the 101 payload shows
  // which of the two was loaded.
  EXPECT_EQ(first.assemblyMd5s,
            std::vector<std::string>{Md5::ComputeHex(std::string_view(File::ReadAllText(
                std::string(SAMPLES_DIR) + "/content/101/managed/Game.Logic.dll.bytes")))});
  EXPECT_GT(contentRequests.load(), 0);
  EXPECT_TRUE(dialogs.empty());

  // Reset so that the count covers the second boot alone, which must fetch nothing.
  contentRequests = 0;
  tools::BootResult second = Boot();
  ASSERT_EQ(second.exitCode, tools::kBootLoaded) << second.message;
  EXPECT_EQ(contentRequests.load(), 0);
  EXPECT_EQ(Installed("localVersionId.txt"), "101");
  EXPECT_EQ(second.assemblyMd5s, first.assemblyMd5s);
}

TEST_F(BootRoadTest, GameCodeThatCannotLoadEndsTheBootWithItsOwnCode) {
  ASSERT_EQ(Boot().exitCode, tools::kBootLoaded);
  // The installed managed-code bundle lost its assembly list.
  tools::BundleWriter bundle("csharpdll");
  // Only the metadata list is written back, so the log must name the absent HotUpdateAssemblyList.
  bundle.AddText("patchedAOTAssemblyList", "mscorlib.dll\n");
  bundle.Write(dir / "device/uasset/aa/csharpdll.bundle");
  // The expected failure relies on this boot not replacing the rewritten bundle, as version 101 is
  // already installed.
  tools::BootResult result = Boot();
  EXPECT_EQ(result.exitCode, tools::kBootManagedCodeFailed) << result.message;
  EXPECT_TRUE(result.assemblies.empty());
  EXPECT_NE(File::ReadAllText(dir / "boot.log").find("HotUpdateAssemblyList"), std::string::npos);
}

TEST_F(BootRoadTest, WithoutNetworkTheDialogIsShownAndCancelQuits) {
  // Only the reported network state changes; the local server still answers, which is why one
  // request is counted below.
  tools::BootResult result = Boot(engine::NetworkReachability::NotReachable);
  EXPECT_EQ(result.exitCode, tools::kBootQuit) << result.message;
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "No network connection. Connect and try again.");
  EXPECT_EQ(Installed("localVersionId.txt"), "100");
  EXPECT_EQ(contentRequests.load(), 1);  // the version configuration of the check, nothing more
}
