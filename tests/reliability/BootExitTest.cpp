// Whole-process runs of `gameclient boot` that end while work is still pending: every road on
// which the application quits (each dialog's quit answer and its close button), the time limit
// during a stalled download, a hung version request and a retry pause, a dialog nobody answers, a
// start that cannot go on, managed code that fails to load, and a load while the intro's info
// request still waits. Each run must end with its exit code and a clean shutdown: no sanitizer
// report, no assertion, and no request ending as aborted in the log (a request still in flight at
// the end writes nothing).
//
// The sample package boots without its splash and with the intro skipped, against a fault server
// on 127.0.0.1 serving content versions 100 and 101. The runs of one test go side by side.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "tests/reliability/FaultServer.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/process/Process.h"

#ifndef GAMECLIENT_BINARY
#error "GAMECLIENT_BINARY must name the gameclient program"
#endif

using namespace reliability;
using engine::File;

namespace {

constexpr const char* kSecret = "CenterSecret-canary-7f3a";
const std::string kBundles = "/cdn/Android/bundles/";

// One run: the version answer's configuration text, the server's faults, the options of `boot`,
// the expected exit code, what the device holds before the start, and changes to the package.
struct BootEnd {
  std::string name;
  std::string config = "{}";
  std::function<void(FaultServer&)> faults;
  std::vector<std::string> options;  // besides --package, --data, --log and --skip-video
  int exitCode = 3;
  std::function<void(const std::string& device)> device;  // none: a fresh device
  std::function<void(tools::PackageBuildOptions&, const std::string& scratch)> package;
};

// The device's installed content version.
std::function<void(const std::string&)> Installed(int version) {
  return [version](const std::string& device) {
    engine::Directory::CreateDirectory(device + "/uasset");
    File::WriteAllText(device + "/uasset/localVersionId.txt", std::to_string(version));
  };
}

void HangVersionRequests(FaultServer& server) {
  server.SetFault(FaultServer::kVersionPath, {Fault::Hang});
}

// Updates switched off: the intro's info request is the run's only request, and it is still in
// flight when the run ends.
void UpdatesOff(tools::PackageBuildOptions& package, const std::string&) {
  package.sets.emplace_back("OpenHotUpdate", "false");
}

class BootExitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Dir = std::make_unique<tools::TempDir>();
    const std::string samples = SAMPLES_DIR;
    const std::string cdn = *s_Dir / "cdn";
    tools::BuildContent(tools::ContentSource::Read(samples + "/package/content"),
                        tools::ContentLayout::Server(100), cdn);
    tools::BuildContent(tools::ContentSource::Read(samples + "/content/101"),
                        tools::ContentLayout::Server(101), cdn);
    File::WriteAllText(*s_Dir / "empty.txt", "");
  }
  static void TearDownTestSuite() { s_Dir.reset(); }

  // Content versions 100 and 101 as the server serves them ("cdn"), and an empty file.
  static inline std::unique_ptr<tools::TempDir> s_Dir;

  // Runs every road at once, each with its own server, package and device.
  void RunAll(const std::vector<BootEnd>& roads) {
    std::vector<std::future<Outcome>> runs;
    for (size_t i = 0; i < roads.size(); ++i)
      runs.push_back(std::async(std::launch::async, [this, &roads, i] {
        return RunOne(roads[i], m_Dir / ("run" + std::to_string(i)));
      }));
    for (size_t i = 0; i < roads.size(); ++i) {
      try {
        Expect(roads[i], runs[i].get());
      } catch (const std::exception& e) {
        ADD_FAILURE() << roads[i].name << ": " << e.what();
      }
    }
  }

 private:
  struct Outcome {
    tools::ProcessResult process;
    std::string log;
  };

  static Outcome RunOne(const BootEnd& road, const std::string& folder) {
    tools::VersionServiceOptions service;
    service.secret = kSecret;
    service.version = 101;
    service.intranet = 101;
    service.config = road.config;
    FaultServer server(*s_Dir / "cdn", service);
    if (road.faults) road.faults(server);

    engine::Directory::CreateDirectory(folder);
    tools::PackageBuildOptions package;
    package.sourceDir = std::string(SAMPLES_DIR) + "/package";
    package.outFile = folder + "/sample.apk";
    package.sets = {{"AssetServerUrl", server.Url(FaultServer::kVersionPath)},
                    {"CenterSecret", kSecret},
                    {"PlatformId", "7"}};
    package.resources = {{"flashImage", *s_Dir / "empty.txt"}};
    if (road.package) road.package(package, folder);
    tools::BuildPackage(package);

    const std::string device = folder + "/device";
    if (road.device) road.device(device);
    std::vector<std::string> args{GAMECLIENT_BINARY, "boot", "--package", package.outFile,
                                  "--data",          device, "--log",     folder + "/log.txt",
                                  "--skip-video"};
    bool limited = false;
    for (const std::string& option : road.options) limited = limited || option == "--max-seconds";
    if (!limited) args.insert(args.end(), {"--max-seconds", "20"});
    args.insert(args.end(), road.options.begin(), road.options.end());
    Outcome outcome;
    outcome.process = tools::RunProcess(args);
    if (File::Exists(folder + "/log.txt")) outcome.log = File::ReadAllText(folder + "/log.txt");
    return outcome;
  }

  static void Expect(const BootEnd& road, const Outcome& outcome) {
    SCOPED_TRACE(road.name);
    const std::string& err = outcome.process.err;
    EXPECT_EQ(outcome.process.exitCode, road.exitCode) << err;
    for (const char* report : {"Sanitizer", "runtime error", "assertion failed"})
      EXPECT_EQ(err.find(report), std::string::npos) << err;
    EXPECT_FALSE(outcome.log.empty());
    EXPECT_EQ(outcome.log.find("Request aborted"), std::string::npos) << outcome.log;
    EXPECT_EQ(outcome.log.find(kSecret), std::string::npos);
  }

  tools::TempDir m_Dir;
};

}  // namespace

TEST_F(BootExitTest, EveryAnswerThatQuitsAVersionTooOldDialogEndsWithExitThree) {
  // The version check still waits for the dialog's answer when the application quits.
  RunAll({
      {"confirm", R"({"minVersion": 101})", nullptr, {"--dialog-answer", "confirm"}},
      {"confirm with a store address",
       R"({"minVersion": 101, "downloadUrl": "http://127.0.0.1:9/store"})",
       nullptr,
       {"--dialog-answer", "confirm"}},
      {"cancel when forced",
       R"({"minVersion": 101, "forceDownload": 1})",
       nullptr,
       {"--dialog-answer", "cancel"}},
      {"close when forced",
       R"({"minVersion": 101, "forceDownload": 1})",
       nullptr,
       {"--dialog-answer", "close"}},
  });
}

TEST_F(BootExitTest, EveryAnswerOfTheRestartDialogEndsWithExitThree) {
  std::vector<BootEnd> roads;
  for (const char* answer : {"confirm", "cancel", "close"})
    roads.push_back({answer,
                     R"({"rebootVersion": 102})",
                     nullptr,
                     {"--dialog-answer", answer},
                     3,
                     Installed(101)});
  RunAll(roads);
}

TEST_F(BootExitTest, QuittingTheNoNetworkAndErrorDialogsEndsWithExitThree) {
  auto versionFails = [](FaultServer& server) {
    server.SetFault(FaultServer::kVersionPath, {Fault::Status, 500});
  };
  auto bundlesFail = [](FaultServer& server) {
    server.SetPrefixFault(kBundles, {Fault::Status, 404});
  };
  std::vector<BootEnd> roads;
  for (const char* answer : {"cancel", "close"}) {
    const std::string quit = std::string(" by ") + answer;
    roads.push_back(
        {"no network" + quit, "{}", nullptr, {"--network", "none", "--dialog-answer", answer}});
    roads.push_back(
        {"version check error" + quit, "{}", versionFails, {"--dialog-answer", answer}});
    roads.push_back({"update error" + quit, "{}", bundlesFail, {"--dialog-answer", answer}});
  }
  RunAll(roads);
}

TEST_F(BootExitTest, TheTimeLimitEndsWithExitFourWhateverIsPending) {
  RunAll({
      {"a streamed download stalled",
       "{}",
       [](FaultServer& server) { server.SetPrefixFault(kBundles, {Fault::Hang}); },
       {"--max-seconds", "2"},
       4},
      {"a hung version request", "{}", HangVersionRequests, {"--max-seconds", "1"}, 4},
      {"a pause between version checks",
       "{}",
       [](FaultServer& server) {
         server.SetFault(FaultServer::kVersionPath, {Fault::Status, 500});
       },
       {"--max-seconds", "0.7"},
       4},
  });
}

TEST_F(BootExitTest, OtherEndsWithARequestInFlightAreCleanToo) {
  // The installed copy of the managed code is a bundle without the assembly list.
  auto breakManagedCode = [](const std::string& device) {
    Installed(100)(device);
    engine::Directory::CreateDirectory(device + "/uasset/aa");
    File::Copy(s_Dir->Path() + "/cdn/Android/bundles/ui.bundle",
               device + "/uasset/aa/csharpdll.bundle");
  };
  auto breakLoadingScreen = [](tools::PackageBuildOptions& package, const std::string& scratch) {
    File::WriteAllText(scratch + "/broken.prefab.json", "{\"objects\": ");
    package.resources.emplace_back("HotUpdate/Loading", scratch + "/broken.prefab.json");
  };
  RunAll({
      {"loaded", "{}", HangVersionRequests, {}, 0, nullptr, UpdatesOff},
      {"managed code without its list",
       "{}",
       HangVersionRequests,
       {},
       5,
       breakManagedCode,
       UpdatesOff},
      // The version check waits for the answer.
      {"a dialog nobody answers", R"({"minVersion": 101})", nullptr, {}, 6},
      {"the loading screen's template broken",
       "{}",
       HangVersionRequests,
       {},
       7,
       nullptr,
       breakLoadingScreen},
  });
}
