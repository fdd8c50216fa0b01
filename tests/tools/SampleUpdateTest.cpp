#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "tests/support/TestEngine.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/UpdateSession.h"

using namespace engine;

namespace {

const std::string kSamples = SAMPLES_DIR;

}  // namespace

// The sample package (content 100) updated to the sample's content 101 from the content server,
// with the update manager driven as the loading screen drives it.
TEST(SampleUpdateTest, ThePackagedVersionUpdatesToTheServedOne) {
  testing_support::TempDir dir;
  std::string cdn = dir / "cdn";
  tools::BuildContent(tools::ContentSource::Read(kSamples + "/content/101"),
                      tools::ContentLayout::Server(101), cdn);

  tools::ContentServerOptions serverOptions;
  serverOptions.cdnFolder = cdn;
  tools::VersionServiceOptions service;
  service.secret = "sample-secret-012345";  // the sample package's
  service.version = 101;
  serverOptions.versionService = service;
  tools::ContentServer server(serverOptions);
  std::vector<std::string> requests;
  std::mutex mutex;
  server.OnRequest = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    requests.push_back(line);
  };
  server.Start();

  tools::PackageBuildOptions package;
  package.sourceDir = kSamples + "/package";
  package.outFile = dir / "sample.apk";
  package.sets = {{"AssetServerUrl", server.Url() + "/version"}};
  tools::BuildPackage(package);

  tools::UpdateSessionOptions options;
  options.packagePath = package.outFile;
  options.dataPath = dir / "device";
  options.maxSeconds = 60;
  tools::UpdateSessionResult first = tools::UpdateSession::Run(options);
  ASSERT_TRUE(first.completed) << first.error;
  EXPECT_TRUE(first.updated);
  // Three bundles (two changed, one new), the script and the managed-code bundle.
  EXPECT_EQ(first.fileCount, 5);
  EXPECT_EQ(first.installedVersionId, "101");
  std::string installed = dir / "device/uasset/aa";
  EXPECT_EQ(File::ReadAllText(installed + "/versionconfig.json"),
            File::ReadAllText(cdn + "/Android/101_versionconfig.json"));
  for (const char* bundle : {"warmup", "ui", "events"})
    EXPECT_EQ(Md5::ComputeFileHex(installed + "/bundles/" + bundle + ".bundle"),
              Md5::ComputeFileHex(cdn + "/Android/bundles/" + bundle + ".bundle"))
        << bundle;
  // Unchanged bundles stay in the package.
  EXPECT_FALSE(File::Exists(installed + "/bundles/shaders.bundle"));

  // The next start finds the content current and fetches nothing.
  {
    std::lock_guard lock(mutex);
    requests.clear();
  }
  tools::UpdateSessionResult second = tools::UpdateSession::Run(options);
  ASSERT_TRUE(second.completed) << second.error;
  EXPECT_FALSE(second.updated);
  std::lock_guard lock(mutex);
  EXPECT_EQ(requests, std::vector<std::string>{"GET /version 200"});
}
