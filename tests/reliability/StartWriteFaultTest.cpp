// Writes failing anywhere on the boot road, outside the download as well as in it: a full disk
// (every write of bytes and every new folder fails with ENOSPC) or a read-only file system (every
// change fails with EROFS), from one file-system change of the reference update on, for each point
// where the fault first bites in turn: the played-video marker, the folders, the first version id,
// the copies of the packaged start-up files, the version check's download, the downloads, the
// moves, the new id, its rewrite in the second check and the shader version. Each run ends with
// the scene (exit 0), a dialog cancelled (3) or the start ending with its reason (7), never the
// time limit; the content invariants hold, and the next start, with room again, reaches the new
// version.
//
// Devices with installed content, booted by the program itself: with current content on a full or
// a read-only disk it opens the scene (the only write of its start, the version id written again
// with the same value, fails with a warning); with the new content under the old id and no room
// for the new id, the check ends in its error dialog.
//
// The points are spread over shards that CTest runs side by side.
#include <cerrno>
#include <cstring>
#include <map>

#include "tests/reliability/CrashFixture.h"

#ifndef GAMECLIENT_BINARY
#error "GAMECLIENT_BINARY must name the gameclient program"
#endif

using namespace reliability;

namespace {

constexpr int kShards = 8;
constexpr const char* kStartEnds = "[AOT] the start cannot go on: ";

bool NeedsRoom(const FileChange& c) {
  return c.call == "write" || c.call == "truncate" || c.call == "mkdir";
}
bool AnyChange(const FileChange&) { return true; }
// The first change of an operation: a file's open, not its writes or its sync.
bool BeginsOperation(const FileChange& c) { return c.call != "write" && c.call != "fsync"; }

struct DiskFault {
  const char* name;
  int error;
  bool (*fails)(const FileChange&);  // once the fault has begun
  bool (*bites)(const FileChange&);  // a change of the reference run where it may begin
};

const DiskFault kFaults[] = {
    {"a full disk", ENOSPC, NeedsRoom, NeedsRoom},
    {"a read-only file system", EROFS, AnyChange, BeginsOperation},
};

// The fault begins at the `from`-th change (0 first) of the run.
struct Point {
  const DiskFault* fault;
  int from;
};

class StartWrites : public ReferenceRoad {
 public:
  std::vector<Point> Points() {
    std::vector<Point> points;
    const std::vector<FileChange>& changes = Reference().changes;
    for (const DiskFault& fault : kFaults)
      for (size_t i = 0; i < changes.size(); ++i)
        if (fault.bites(changes[i])) points.push_back({&fault, static_cast<int>(i)});
    return points;
  }
};

StartWrites& Writes() {
  static StartWrites s_Writes;
  return s_Writes;
}

std::string Tail(const std::string& text) {
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

}  // namespace

TEST(StartWriteFaultReferenceTest, TheUpdateWritesTheStartUpFilesBeforeItsFirstDownload) {
  StartWrites& writes = Writes();
  const TracedRun& run = writes.Reference();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<std::string> written;
  for (const FileChange& c : run.changes) {
    if (c.call == "open" && c.path.find("/aatemp/") != std::string::npos) break;
    if (c.call == "open") written.push_back(c.path.substr(c.path.rfind('/') + 1));
  }
  EXPECT_EQ(written,
            (std::vector<std::string>{"playedCg.txt.tmp", "localVersionId.txt.tmp",
                                      "versionconfig_base.json.tmp", "versionconfig.json.tmp",
                                      "settings.json.tmp", "catalog.bundle.tmp"}));
  std::printf("reference update: %zu file-system changes, %zu fault points\n", run.changes.size(),
              writes.Points().size());
}

class StartWriteFaultTest : public ::testing::TestWithParam<int> {};

TEST_P(StartWriteFaultTest, WritesFailingFromAChangeOnEndTheRunAndTheNextStartIsCurrent) {
  StartWrites& writes = Writes();
  ASSERT_EQ(writes.Reference().exitCode, 0);
  const std::vector<Point> points = writes.Points();
  Road& road = writes.R();
  int tried = 0;
  std::map<int, int> exits;
  for (size_t p = GetParam(); p < points.size(); p += kShards) {
    const Point& point = points[p];
    Device device(road);
    testing_support::TempDir out;
    std::string began;
    TracedRun run = Traced(
        road, device, out / "failing",
        [&](const FileChange& c, int index) {
          if (index < point.from || !point.fault->fails(c)) return Verdict::Continue;
          if (began.empty()) began = c.call + " " + device.Rel(c.path);
          return Verdict::Fail;
        },
        0, point.fault->error);
    ++tried;
    ++exits[run.exitCode];
    SCOPED_TRACE(std::string(point.fault->name) + " from change " + std::to_string(point.from) +
                 (began.empty() ? " (not reached)" : " (first failing: " + began + ")"));
    const std::string log = tools::ReadWholeFile(out / "failing/log.txt");
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3 || run.exitCode == 7)
        << "exit " << run.exitCode << "\n"
        << run.out << run.err << Tail(log);
    if (run.exitCode == 7) {
      // The reason: the failed call's own text.
      size_t line = log.find(kStartEnds);
      ASSERT_NE(line, std::string::npos) << Tail(log);
      EXPECT_NE(log.find(std::strerror(point.fault->error), line), std::string::npos)
          << log.substr(line, 600);
    }
    if (run.exitCode == 3) {
      EXPECT_NE(run.out.find("dialog: "), std::string::npos) << run.out;
    }
    for (const std::string& line : device.checker->CheckContent())
      ADD_FAILURE() << "after the failing run: " << line;
    for (const std::string& line :
         device.checker->CheckUntouched(device.before, device.checker->Snapshot()))
      ADD_FAILURE() << "after the failing run: " << line;

    Restart again = RunAgain(road, device, out / "again");
    EXPECT_EQ(again.result.exitCode, 0)
        << again.result.out << again.result.err << Tail(again.outputs[0].second);
    for (const std::string& line : device.checker->CheckAll(device.before, "101"))
      ADD_FAILURE() << "after the restart: " << line;
  }
  std::string ends;
  for (auto& [code, count] : exits)
    ends += " exit " + std::to_string(code) + " x" + std::to_string(count);
  std::printf("fault points tried: %d (of %zu over %d shards):%s\n", tried, points.size(), kShards,
              ends.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shards, StartWriteFaultTest, ::testing::Range(0, kShards));

// A device whose content is installed, booted by the program with writes failing.
struct InstalledDevice {
  const char* name;
  bool oldId;  // the id is still the packaged version's, as when the new id could not be saved
  const DiskFault& fault;
  // Only the writes of the version id's temporary file fail (else every change the fault fails).
  bool onlyTheId;
  int exitCode;
  const char* logged;  // in the log line that gives the failed write of the id
};

TEST(StartWriteFaultInstalledTest,
     OnAFullOrReadOnlyDiskCurrentContentOpensTheSceneAndAnUnsavableIdAsksAgain) {
  const std::vector<InstalledDevice> devices = {
      {"current content on a full disk", false, kFaults[0], false, 0, "warning\t"},
      {"current content on a read-only file system", false, kFaults[1], false, 0, "warning\t"},
      // The check finds nothing to fetch and the new id has no room: the check's error dialog.
      {"the new content with the old id, and no room for the new id", true, kFaults[0], true, 3,
       "AAMgr.VersionCheckError"},
  };
  Road road;
  for (const InstalledDevice& row : devices) {
    SCOPED_TRACE(row.name);
    Device device(road);
    testing_support::TempDir out;
    Restart install = RunAgain(road, device, out / "install");
    ASSERT_EQ(install.result.exitCode, 0) << install.result.out << install.result.err;
    if (row.oldId) engine::File::WriteAllText(device.Data() + "/uasset/localVersionId.txt", "100");

    const std::string logPath = out / "boot.log";
    std::vector<std::string> args{
        GAMECLIENT_BINARY, "boot",          "--package", road.Package(), "--data",
        device.Data(),     "--log",         logPath,     "--skip-video", "--dialog-answer",
        "cancel",          "--max-seconds", "30"};
    int failed = 0;
    TracedRun run = Traced(
        road, device, out / "full",
        [&](const FileChange& c, int) {
          const bool fails =
              row.onlyTheId
                  ? c.call == "write" && device.Rel(c.path) == "uasset/localVersionId.txt.tmp"
                  : row.fault.fails(c);
          if (!fails) return Verdict::Continue;
          ++failed;
          return Verdict::Fail;
        },
        0, row.fault.error, args);
    const std::string log = tools::ReadWholeFile(logPath);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.out << run.err << Tail(log);
    EXPECT_GT(failed, 0) << "nothing was written";
    bool told = false;
    for (size_t at = 0; at < log.size() && !told;) {
      size_t end = std::min(log.find('\n', at), log.size());
      std::string line = log.substr(at, end - at);
      told = line.find(row.logged) != std::string::npos &&
             line.find("localVersionId.txt") != std::string::npos &&
             line.find(std::strerror(row.fault.error)) != std::string::npos;
      at = end + 1;
    }
    EXPECT_TRUE(told) << Tail(log);
    if (row.exitCode != 0) {
      Restart again = RunAgain(road, device, out / "again");
      EXPECT_EQ(again.result.exitCode, 0) << again.result.out << again.result.err;
    }
    for (const std::string& line : device.checker->CheckAll(device.before, "101"))
      ADD_FAILURE() << line;
  }
}
