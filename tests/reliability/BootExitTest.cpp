// Whole-process runs of `gameclient boot` that end while work is still pending: every road on
// which the application quits (each dialog's quit answer and its close button), the time limit
// during a download never answered or stalled mid-body, a hung version request and a retry pause,
// a dialog nobody answers, a start that cannot go on, managed code that fails to load, a load
// while the intro's info request still waits, and answers without end, which must fail within
// their bound. Each run must end with its exit code and a clean shutdown: no sanitizer report, no
// assertion, and no request ending as aborted in the log (a request still in flight at the end
// writes nothing).
//
// The sample package boots without its splash and with the intro skipped, against a fault server
// on 127.0.0.1 serving content versions 100 and 101. The runs of one test go side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Files.h"
#include "engine/net/WebRequestResult.h"
#include "tests/reliability/FaultServer.h"
#include "tests/reliability/SampleBoot.h"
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
// the expected exit code, what the device holds before the start, changes to the package, what
// the run must show, the most resident memory it may take, and whether a run against the server
// without its faults follows on the same device.
struct BootEnd {
  std::string name;
  std::string config = "{}";
  std::function<void(FaultServer&)> faults;
  std::vector<std::string> options;  // besides --package, --data, --log and --skip-video
  int exitCode = 3;
  std::function<void(const std::string& device)> device;  // none: a fresh device
  std::function<void(tools::PackageBuildOptions&, const std::string& scratch)> package;
  // Checks of the work the run went through or left pending, from the server's record of the
  // requests ("/path 200", "/path hang", "/path stall", ...) and the run's log.
  std::function<void(const std::vector<std::string>& requests, const std::string& log)> shows;
  long maxResidentMiB = 0;  // 0: not bounded
  bool thenSound = false;   // the next run, without the faults, reaches the new version
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The server's requests that start with `prefix` and end with `suffix`.
size_t Requested(const std::vector<std::string>& requests, const std::string& prefix,
                 const std::string& suffix) {
  return std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
    return r.size() >= prefix.size() + suffix.size() && r.rfind(prefix, 0) == 0 &&
           r.compare(r.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

// The process's peak resident memory so far (VmHWM), in KiB; 0 once it has gone.
long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Runs the program to its end and samples its peak resident memory meanwhile; once that passes
// `killAboveKiB` (0: never) the program is killed, so a run whose memory grows without end stops
// there rather than taking the machine's.
tools::ProcessResult RunWatched(const std::vector<std::string>& args, long killAboveKiB,
                                long* peakKiB) {
  *peakKiB = 0;
  return tools::RunProcessWatched(args, [&](pid_t pid) {
    *peakKiB = std::max(*peakKiB, PeakResidentKiB(pid));
    return killAboveKiB > 0 && *peakKiB > killAboveKiB;
  });
}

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
  struct Run {
    tools::ProcessResult process;
    std::string log;
    long peakKiB = 0;
  };
  struct Outcome {
    Run first;
    std::vector<std::string> requests;  // the server's, during the first run
    Run sound;                          // the run without the faults, when the road has one
    std::string installedId;            // after the last run
  };

  static Outcome RunOne(const BootEnd& road, const std::string& folder) {
    tools::VersionServiceOptions service = SampleService(kSecret);
    service.config = road.config;
    FaultServer server(*s_Dir / "cdn", service);
    if (road.faults) road.faults(server);

    engine::Directory::CreateDirectory(folder);
    tools::PackageBuildOptions package = SamplePackage(server, kSecret, folder + "/sample.apk");
    package.resources = {{"flashImage", *s_Dir / "empty.txt"}};
    if (road.package) road.package(package, folder);
    tools::BuildPackage(package);

    const std::string device = folder + "/device";
    if (road.device) road.device(device);
    auto boot = [&](const std::string& log, const std::vector<std::string>& options) {
      std::vector<std::string> args{GAMECLIENT_BINARY, "boot",   "--package",
                                    package.outFile,   "--data", device,
                                    "--log",           log,      "--skip-video"};
      AddBootOptions(args, options, 20);
      Run run;
      run.process = RunWatched(args, road.maxResidentMiB * 1024, &run.peakKiB);
      if (File::Exists(log)) run.log = File::ReadAllText(log);
      return run;
    };
    Outcome outcome;
    outcome.first = boot(folder + "/log.txt", road.options);
    outcome.requests = server.Requests();
    if (road.thenSound) {
      server.ClearFaults();
      outcome.sound = boot(folder + "/sound-log.txt", {});
    }
    const std::string id = device + "/uasset/localVersionId.txt";
    if (File::Exists(id)) {
      outcome.installedId = File::ReadAllText(id);
      outcome.installedId.erase(outcome.installedId.find_last_not_of("\r\n") + 1);
    }
    return outcome;
  }

  static void Expect(const BootEnd& road, const Outcome& outcome) {
    SCOPED_TRACE(road.name);
    ExpectClean(outcome.first, road.exitCode);
    if (road.maxResidentMiB > 0) {
      EXPECT_LE(outcome.first.peakKiB, road.maxResidentMiB * 1024) << "peak resident KiB";
    }
    if (road.shows) road.shows(outcome.requests, outcome.first.log);
    if (road.thenSound) {
      SCOPED_TRACE("the next run, without the faults");
      ExpectClean(outcome.sound, 0);
      EXPECT_EQ(outcome.installedId, "101");
    }
  }

  static void ExpectClean(const Run& run, int exitCode) {
    const std::string& err = run.process.err;
    EXPECT_EQ(run.process.exitCode, exitCode) << err;
    ExpectNoSanitizerReport(err);
    EXPECT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.find("Request aborted"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(kSecret), std::string::npos);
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
  // The bundle downloads began and none of them ended.
  auto downloadsPending = [](const std::string& fault) {
    return [fault](const std::vector<std::string>& requests, const std::string& log) {
      EXPECT_NE(log.find("tovrek DownloadStart allsize"), std::string::npos) << log;
      EXPECT_GE(Requested(requests, kBundles, " " + fault), 1u) << testing::PrintToString(requests);
      EXPECT_EQ(Requested(requests, kBundles, ""), Requested(requests, kBundles, " " + fault))
          << testing::PrintToString(requests);
    };
  };
  auto stallBundles = [](FaultServer& server) { server.SetPrefixFault(kBundles, {Fault::Stall}); };
  RunAll({
      {"a streamed download never answered",
       "{}",
       [](FaultServer& server) { server.SetPrefixFault(kBundles, {Fault::Hang}); },
       {"--max-seconds", "4"},
       4,
       nullptr,
       nullptr,
       downloadsPending("hang")},
      {"a streamed download stalled mid-body",
       "{}",
       stallBundles,
       {"--max-seconds", "4"},
       4,
       nullptr,
       nullptr,
       downloadsPending("stall")},
      {"a hung version request",
       "{}",
       HangVersionRequests,
       {"--max-seconds", "2"},
       4,
       nullptr,
       nullptr,
       [](const std::vector<std::string>& requests, const std::string& log) {
         // The intro's request and the version check's first attempt, both unanswered.
         EXPECT_EQ(CountOf(log, "tovrek CheckVersionAsync url "), 1u) << log;
         EXPECT_EQ(requests, std::vector<std::string>(2, "/version hang"));
       }},
      {"a pause between version checks",
       "{}",
       [](FaultServer& server) {
         server.SetFault(FaultServer::kVersionPath, {Fault::Status, 500});
       },
       {"--max-seconds", "1.5"},
       4,
       nullptr,
       nullptr,
       [](const std::vector<std::string>&, const std::string& log) {
         // Every attempt begun had failed: the run was in the pause before the next one.
         const size_t attempts = CountOf(log, "tovrek CheckVersionAsync url ");
         EXPECT_GE(attempts, 1u) << log;
         EXPECT_EQ(CountOf(log, "tovrek CheckVersionAsync failed: HTTP/1.1 500"), attempts) << log;
       }},
  });
}

TEST_F(BootExitTest, AnAnswerWithoutEndFailsWithinItsBoundAndTheNextRunUpdates) {
  // 200, no length, bytes until the client goes: the request fails once its body passes its
  // bound, the version check's error dialog follows (cancel: exit 3), and the run's memory stays
  // far below what the answer would take.
  auto endless = [](const std::string& path) {
    return [path](FaultServer& server) { server.SetFault(path, {Fault::Endless}); };
  };
  auto failedPast = [](size_t bound, size_t lines) {
    return [bound, lines](const std::vector<std::string>&, const std::string& log) {
      EXPECT_EQ(CountOf(log, engine::net_errors::BodyLimitText(bound)), lines) << log;
    };
  };
  std::vector<BootEnd> roads(2);
  roads[0].name = "the version service";
  roads[0].faults = endless(FaultServer::kVersionPath);
  // The intro's request and the version check's three attempts.
  roads[0].shows = failedPast(1 << 20, 4);
  roads[1].name = "the version configuration";
  roads[1].faults = endless("/cdn/Android/101_versionconfig.json");
  roads[1].shows = failedPast(std::size_t{64} << 20, 1);
  for (BootEnd& road : roads) {
    road.options = {"--dialog-answer", "cancel"};
    road.maxResidentMiB = 512;
    road.thenSound = true;
  }
  RunAll(roads);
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
