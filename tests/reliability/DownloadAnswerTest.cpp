// Whole-process runs of `gameclient boot` whose downloads are cut or answered wrongly: the run ends
// (the time limit, SIGKILL) while a bundle listed without an MD5 is half received; the settings
// file, which is never listed with an MD5, answered with another status, another length or an
// encoding nobody asked for; a body without end. Nothing short, encoded or foreign may stand under
// a file's temporary or installed name after the run, and the next start against a sound server
// installs the server's bytes.
//
// Version 101 on the server adds to the sample's next version a bundle "large" of about 2 MB
// (several write blocks) listed with "HashCode": "" and its size. The sample package boots
// without its splash and with the intro skipped; every run has its own fault server, package and
// device, and the rows of a test run side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/AAFileProvider.h"
#include "engine/core/Files.h"
#include "tests/reliability/FaultServer.h"
#include "tests/reliability/Road.h"
#include "tests/reliability/SampleBoot.h"
#include "tools/PackageBuilder.h"
#include "tools/process/Process.h"

#ifndef GAMECLIENT_BINARY
#error "GAMECLIENT_BINARY must name the gameclient program"
#endif

using namespace reliability;
using engine::File;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "CenterSecret-canary-31c9";
const std::string kLarge = Road::BundlePath("large");
const std::string kSettings = Road::TopPath("settings.json");
// More than the whole update holds at once.
constexpr std::int64_t kFewMiB = 8 << 20;

// What one boot showed.
struct Outcome {
  int exitCode = -1;
  std::string err;
  std::string log;
  std::int64_t peakTempBytes = 0;  // the temporary folder's largest total seen while it ran
};

// One device with its own fault server and package.
class Rig {
 public:
  Rig(const std::string& folder, const std::string& cdn, const std::string& emptyFile)
      : m_Folder(folder), m_Server(cdn, SampleService(kSecret)) {
    engine::Directory::CreateDirectory(folder);
    tools::PackageBuildOptions package = SamplePackage(m_Server, kSecret, folder + "/sample.apk");
    package.resources = {{"flashImage", emptyFile}};
    tools::BuildPackage(package);
  }

  FaultServer& Server() { return m_Server; }
  // A path under the device's "uasset" folder.
  std::string U(const std::string& rel) const { return m_Folder + "/device/uasset/" + rel; }
  std::string InstalledId() const {
    return File::Exists(U("localVersionId.txt")) ? File::ReadAllText(U("localVersionId.txt")) : "";
  }

  // One boot with the options (besides --package, --data, --log and --skip-video; --max-seconds 60
  // unless given). `stopWhen` is asked every few milliseconds while it runs, with the bytes the
  // temporary folder holds; when it holds, the program is killed with SIGKILL.
  Outcome Boot(std::vector<std::string> options,
               std::function<bool(std::int64_t tempBytes)> stopWhen = nullptr) {
    const std::string run = m_Folder + "/run" + std::to_string(++m_Runs);
    engine::Directory::CreateDirectory(run);
    std::vector<std::string> args{GAMECLIENT_BINARY, "boot",
                                  "--package",       m_Folder + "/sample.apk",
                                  "--data",          m_Folder + "/device",
                                  "--log",           run + "/log.txt",
                                  "--skip-video"};
    AddBootOptions(args, options, 60);

    Outcome outcome;
    tools::ProcessResult result = tools::RunProcessWatched(args, [&](pid_t) {
      std::int64_t temp = TempBytes();
      outcome.peakTempBytes = std::max(outcome.peakTempBytes, temp);
      return stopWhen && stopWhen(temp);
    });
    outcome.peakTempBytes = std::max(outcome.peakTempBytes, TempBytes());
    outcome.exitCode = result.exitCode;
    outcome.err = result.err;
    outcome.log = tools::ReadWholeFile(run + "/log.txt");
    return outcome;
  }

  // The largest file under the temporary folder whose name begins with the bundle's file name.
  std::int64_t LargestTempFileOf(const std::string& bundle) const {
    std::int64_t largest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(U("aatemp/bundles"), ec))
      if (entry.path().filename().string().rfind(bundle + ".bundle", 0) == 0)
        largest = std::max(largest, static_cast<std::int64_t>(entry.file_size(ec)));
    return largest;
  }

 private:
  std::int64_t TempBytes() const {
    std::int64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(U("aatemp"), ec); !ec && it != fs::end(it);
         it.increment(ec))
      if (it->is_regular_file(ec)) total += static_cast<std::int64_t>(it->file_size(ec));
    return total;
  }

  std::string m_Folder;
  FaultServer m_Server;
  int m_Runs = 0;
};

class DownloadAnswerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Dir = std::make_unique<tools::TempDir>();
    const std::string cdn = *s_Dir / "cdn";
    tools::BuildContent(tools::ContentSource::Read(std::string(SAMPLES_DIR) + "/package/content"),
                        tools::ContentLayout::Server(100), cdn);
    BuildNextVersion(*s_Dir / "source101", {.largeBundleKiB = 2048, .largeWithoutMd5 = true}, cdn);
    File::WriteAllText(*s_Dir / "empty.txt", "");
  }
  static void TearDownTestSuite() { s_Dir.reset(); }

  // The server's bytes of a content path ("/cdn/Android/...").
  static std::string Served(const std::string& path) {
    return File::ReadAllText(s_Dir->Path() + "/cdn" + path.substr(std::string("/cdn").size()));
  }
  static std::string Cdn() { return *s_Dir / "cdn"; }
  static std::string EmptyFile() { return *s_Dir / "empty.txt"; }

  // Runs `one` for every row side by side, each with its own rig, and reports what threw.
  template <class Row>
  void RunRows(const std::vector<Row>& rows, std::function<void(const Row&, Rig&)> one) {
    std::vector<std::future<void>> runs;
    for (size_t i = 0; i < rows.size(); ++i)
      runs.push_back(std::async(std::launch::async, [this, &rows, &one, i] {
        Rig rig(m_Dir / ("row" + std::to_string(i)), Cdn(), EmptyFile());
        one(rows[i], rig);
      }));
    for (size_t i = 0; i < rows.size(); ++i) {
      try {
        runs[i].get();
      } catch (const std::exception& e) {
        ADD_FAILURE() << rows[i].name << ": " << e.what();
      }
    }
  }

  static void ExpectClean(const Outcome& outcome) {
    ExpectNoSanitizerReport(outcome.err);
    EXPECT_EQ(outcome.log.find(kSecret), std::string::npos);
  }

  // The next start against the sound server: it fetches the file and installs the server's bytes,
  // and no partial file of it is left ("aa/x" installed, "aatemp/x" its temporary copy).
  static void ExpectSoundRestart(Rig& rig, const std::string& path, const std::string& installed) {
    rig.Server().ClearFaults();
    rig.Server().ClearRequests();
    Outcome again = rig.Boot({});
    EXPECT_EQ(again.exitCode, 0) << again.err << again.log;
    ExpectClean(again);
    EXPECT_EQ(rig.InstalledId(), "101");
    EXPECT_EQ(rig.Server().Hits(path), 1) << path << " is fetched once";
    ASSERT_TRUE(File::Exists(rig.U(installed))) << installed;
    EXPECT_TRUE(File::ReadAllText(rig.U(installed)) == Served(path))
        << installed << " is not the server's file";
    const std::string temp = "aatemp/" + installed.substr(std::string("aa/").size());
    EXPECT_FALSE(File::Exists(rig.U(AAFileProvider::PartialFile(temp))));
  }

  // Whether a failed download attempt of the URL was logged with a reason holding `reason`.
  static bool FailedWith(const Outcome& outcome, const std::string& url,
                         const std::string& reason) {
    const std::string line = "FastFollow RunUpdateAssetTask Download " + url + " Failed, reason: ";
    size_t at = 0;
    while ((at = outcome.log.find(line, at)) != std::string::npos) {
      size_t end = outcome.log.find('\n', at);
      if (outcome.log.substr(at, end - at).find(reason) != std::string::npos) return true;
      at = end;
    }
    return false;
  }

  static inline std::unique_ptr<tools::TempDir> s_Dir;
  tools::TempDir m_Dir;
};

}  // namespace

TEST_F(DownloadAnswerTest, ARunEndedMidBodyLeavesNoShortCopyAndTheNextStartFetchesItWhole) {
  // About 1.1 MB of the bundle arrives, then nothing: two write blocks are on the disk.
  struct Row {
    std::string name;
    bool kill;  // SIGKILL once a block is on the disk; otherwise the time limit
  };
  const std::vector<Row> rows = {{"the time limit", false}, {"SIGKILL", true}};
  RunRows<Row>(rows, [](const Row& row, Rig& rig) {
    SCOPED_TRACE(row.name);
    rig.Server().SetFault(kLarge, {.fault = Fault::Stall, .bytes = 1100000});
    auto midBody = [&rig](std::int64_t) { return rig.LargestTempFileOf("large") >= 1048576; };
    Outcome cut = row.kill ? rig.Boot({}, midBody) : rig.Boot({"--max-seconds", "10"});
    EXPECT_EQ(cut.exitCode, row.kill ? 128 + SIGKILL : 4) << cut.err;
    if (!row.kill) ExpectClean(cut);
    // The run ended in the middle of the body.
    std::vector<std::string> requests = rig.Server().Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), kLarge + " stall"), requests.end());
    EXPECT_GE(rig.LargestTempFileOf("large"), 1048576);
    EXPECT_NE(rig.InstalledId(), "101");
    // Under the temporary copy's name stands the whole file or nothing.
    const std::string temp = rig.U("aatemp/bundles/large.bundle");
    if (File::Exists(temp)) {
      EXPECT_TRUE(File::ReadAllText(temp) == Served(kLarge))
          << "a copy of " << File::Length(temp) << " bytes stands as the temporary copy";
    }
    ExpectSoundRestart(rig, kLarge, "aa/bundles/large.bundle");
  });
}

TEST_F(DownloadAnswerTest, AnAnswerThatIsNotTheWholeSettingsFileIsAFailedAttempt) {
  // Every answer of the run is the row's: the attempts fail until the budget is spent, and the
  // update's error dialog is cancelled.
  const size_t size = Served(kSettings).size();
  const std::string listed = std::to_string(size);
  // The fault server declares, or sends, half of it.
  const std::string half =
      "Received " + std::to_string(size / 2) + " bytes where the listed size is " + listed;
  struct Row {
    std::string name;
    FaultRule rule;
    std::string reason;  // a part of the failed attempt's logged reason
  };
  const std::vector<Row> rows = {
      {"204", {.fault = Fault::StatusBody, .status = 204}, "Unexpected HTTP status 204"},
      {"304", {.fault = Fault::StatusBody, .status = 304}, "Unexpected HTTP status 304"},
      {"300", {.fault = Fault::StatusBody, .status = 300}, "Unexpected HTTP status 300"},
      {"206", {.fault = Fault::StatusBody, .status = 206}, "Unexpected HTTP status 206"},
      {"a Content-Length shorter than the body", {.fault = Fault::ShortLength}, half},
      // The encoding makes the small file larger.
      {"an unasked gzip encoding",
       {.fault = Fault::Gzip},
       "The body passed its listed size of " + listed + " bytes"},
      {"a body without length cut by a dropped connection", {.fault = Fault::CutNoLength}, half},
  };
  RunRows<Row>(rows, [](const Row& row, Rig& rig) {
    SCOPED_TRACE(row.name);
    rig.Server().SetFault(kSettings, row.rule);
    Outcome wrong = rig.Boot({"--dialog-answer", "cancel"});
    EXPECT_EQ(wrong.exitCode, 3) << wrong.err;
    ExpectClean(wrong);
    EXPECT_TRUE(FailedWith(wrong, rig.Server().Url(kSettings), row.reason)) << wrong.log;
    EXPECT_NE(rig.InstalledId(), "101");
    EXPECT_FALSE(File::Exists(rig.U("aatemp/settings.json")));
    ExpectSoundRestart(rig, kSettings, "aa/settings.json");
  });
}

TEST_F(DownloadAnswerTest, AnEndlessBodyStopsAtTheListedSizeAndTheRetryInstallsTheFile) {
  // The first answer of the bundle is 200 without a length and zeros without end.
  struct Row {
    std::string name;
    std::string bundle;
  };
  const std::vector<Row> rows = {{"a bundle with its MD5", "ui"},
                                 {"a bundle without an MD5", "large"}};
  RunRows<Row>(rows, [](const Row& row, Rig& rig) {
    SCOPED_TRACE(row.name);
    const std::string path = Road::BundlePath(row.bundle);
    rig.Server().SetFault(path, {.fault = Fault::Endless, .times = 1});
    // Far past the bound the run is stopped, so a failing row cannot fill the disk.
    Outcome endless = rig.Boot({}, [](std::int64_t temp) { return temp > 8 * kFewMiB; });
    EXPECT_LT(endless.peakTempBytes, kFewMiB);
    EXPECT_EQ(endless.exitCode, 0) << endless.err;
    ExpectClean(endless);
    const std::string listed = std::to_string(Served(path).size());
    EXPECT_TRUE(FailedWith(endless, rig.Server().Url(path), "listed size of " + listed))
        << endless.log;
    EXPECT_EQ(rig.InstalledId(), "101");
    const std::string installed = rig.U("aa/bundles/" + row.bundle + ".bundle");
    EXPECT_TRUE(File::Exists(installed) && File::ReadAllText(installed) == Served(path))
        << "the installed bundle is not the server's";
  });
}
