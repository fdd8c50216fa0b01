// The kill sweep: a reference update of 120 files (115 bundles, one of them larger than a write
// block and listed without an MD5, settings, catalog, script and managed code, then the version
// configuration) on a fresh device, with the program killed by
// SIGKILL at a file-system change (during the download, during each move, after the version
// configuration moved, while the id is written), then started again. Right after the kill the
// content invariants hold and nothing outside the content folders changed; the next start reaches
// the new version without any clean-up and fetches no file whose verified temporary copy is there.
//
// `scripts/dev test` kills at sampled changes of every phase; `scripts/dev test --long`
// (GC_TEST_LONG=1) at every change of the reference run. The points are spread over shards that
// CTest runs side by side.
#include <cstdlib>
#include <functional>

#include "tests/reliability/CrashFixture.h"

using namespace reliability;

namespace {

constexpr int kShards = 8;

bool Long() {
  const char* value = std::getenv("GC_TEST_LONG");
  return value && std::string(value) == "1";
}

// A kill point: the `occurrence`-th change (0 first) that `matches`.
struct KillPoint {
  std::string name;
  std::function<bool(const Device&, const FileChange&)> matches;
  int occurrence = 0;
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsMove(const Device& d, const FileChange& c) {
  return c.call == "rename" && d.Rel(c.path).rfind("uasset/aatemp/", 0) == 0 &&
         d.Rel(c.to).rfind("uasset/aa/", 0) == 0;
}

bool IsDownloadWrite(const Device& d, const FileChange& c) {
  return c.call == "write" && d.Rel(c.path).rfind("uasset/aatemp/bundles/", 0) == 0;
}

// A write of the bundle listed without an MD5 (its temporary copy or what stands for it).
bool IsUnlistedWrite(const Device& d, const FileChange& c) {
  return IsDownloadWrite(d, c) && d.Rel(c.path).rfind("uasset/aatemp/bundles/large.bundle", 0) == 0;
}

bool IsIdChange(const Device& d, const FileChange& c) {
  const std::string id = "uasset/localVersionId.txt";
  return d.Rel(c.path).rfind(id, 0) == 0 || d.Rel(c.path) == "uasset" ||
         (c.call == "rename" && d.Rel(c.to) == id);
}

class KillSweep : public ReferenceRoad {
 public:
  KillSweep()
      : ReferenceRoad({.extraBundles = 111, .largeBundleKiB = 1200, .largeWithoutMd5 = true}) {}

  std::vector<KillPoint> Points() {
    const TracedRun& run = Reference();
    std::vector<KillPoint> points;
    if (Long()) {
      for (size_t i = 0; i < run.changes.size(); ++i)
        points.push_back({"change " + std::to_string(i), [](auto&, auto&) { return true; },
                          static_cast<int>(i)});
      return points;
    }
    const Device& d = ReferenceDevice();
    int downloadWrites = 0, moves = 0, idChanges = 0;
    for (const FileChange& c : run.changes) {
      downloadWrites += IsDownloadWrite(d, c);
      moves += IsMove(d, c);
    }
    auto any = [](const Device&, const FileChange&) { return true; };
    auto sync = [](const Device&, const FileChange& c) { return c.call == "syncfs"; };
    auto configMove = [](const Device& dv, const FileChange& c) {
      return IsMove(dv, c) && EndsWith(c.to, "/aa/versionconfig.json");
    };
    points = {
        {"the first change", any, 0},
        {"the first download write", IsDownloadWrite, 0},
        {"a download write half-way", IsDownloadWrite, downloadWrites / 2},
        {"the last download write", IsDownloadWrite, downloadWrites - 1},
        // One block of it is on the disk, the rest still to come.
        {"the second write of the bundle without an MD5", IsUnlistedWrite, 1},
        {"the first move", IsMove, 0},
        {"the last move of the first chunk", IsMove, 49},
        {"the first move of the second chunk", IsMove, 50},
        {"the last move before the version configuration", IsMove, moves - 2},
        {"the move of the version configuration", configMove, 0},
        {"the sync after the moves", sync, 0},
    };
    // Every step of writing the new id: they follow the sync.
    bool synced = false;
    for (const FileChange& c : run.changes) {
      if (c.call == "syncfs") synced = true;
      if (synced && IsIdChange(d, c)) ++idChanges;
    }
    int firstIdChange = 0;
    for (const FileChange& c : run.changes) {
      if (c.call == "syncfs") break;
      firstIdChange += IsIdChange(d, c);
    }
    for (int i = 0; i < idChanges; ++i)
      points.push_back({"step " + std::to_string(i + 1) + " of writing the new id", IsIdChange,
                        firstIdChange + i});
    points.push_back({"the last change", any, static_cast<int>(run.changes.size()) - 1});
    return points;
  }
};

KillSweep& Sweep() {
  static KillSweep s_Sweep;
  return s_Sweep;
}

}  // namespace

TEST(KillSweepReferenceTest, TheUpdateMovesAHundredAndTwentyFilesAndSyncsBeforeTheNewId) {
  KillSweep& sweep = Sweep();
  ASSERT_EQ(sweep.R().Downloads() + 1, 120);
  const TracedRun& run = sweep.Reference();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const Device& d = sweep.ReferenceDevice();
  EXPECT_EQ(d.checker->InstalledId(), "101");
  for (const std::string& line : d.checker->CheckAll(d.before, "101")) ADD_FAILURE() << line;

  int lastMove = -1, configMove = -1, sync = -1, idRename = -1, idFolderSync = -1;
  int moves = 0;
  for (int i = 0; i < static_cast<int>(run.changes.size()); ++i) {
    const FileChange& c = run.changes[i];
    if (IsMove(d, c)) {
      lastMove = i;
      ++moves;
      if (EndsWith(c.to, "/aa/versionconfig.json")) configMove = i;
    }
    if (c.call == "syncfs") sync = i;
    if (c.call == "rename" && d.Rel(c.to) == "uasset/localVersionId.txt") idRename = i;
  }
  for (int i = idRename + 1; i < static_cast<int>(run.changes.size()) && idFolderSync < 0; ++i)
    if (run.changes[i].call == "fsync" && d.Rel(run.changes[i].path) == "uasset") idFolderSync = i;
  EXPECT_EQ(moves, 120);
  EXPECT_EQ(configMove, lastMove) << "the version configuration moves last";
  EXPECT_GT(sync, lastMove) << "one sync after the last move";
  EXPECT_GT(idRename, sync) << "the new id is written after the sync";
  EXPECT_GT(idFolderSync, idRename) << "and its folder synced after its rename";
  // The new id goes through its temporary file, written and synced before the rename.
  ASSERT_GE(idRename, 3);
  EXPECT_EQ(run.changes[idRename - 1].call, "fsync");
  EXPECT_EQ(d.Rel(run.changes[idRename - 1].path), "uasset/localVersionId.txt.tmp");
  // Nothing but its name tells a copy without an MD5 from a torn one, so its bytes are on the disk
  // before it takes that name (a power cut after the rename leaves the whole file); copies with an
  // MD5 are checked instead and not synced one by one.
  const std::string partial = "uasset/aatemp/bundles/large.bundle.part";
  int partialSync = -1, partialRename = -1, syncedCopies = 0;
  for (int i = 0; i < static_cast<int>(run.changes.size()); ++i) {
    const FileChange& c = run.changes[i];
    if (c.call == "fsync" && d.Rel(c.path) == partial) partialSync = i;
    if (c.call == "rename" && d.Rel(c.path) == partial) partialRename = i;
    if (c.call == "fsync" && d.Rel(c.path).rfind("uasset/aatemp/bundles/", 0) == 0 &&
        d.Rel(c.path) != partial)
      ++syncedCopies;
  }
  ASSERT_GE(partialRename, 0) << "the bundle without an MD5 takes its temporary name";
  EXPECT_GE(partialSync, 0) << "the bundle without an MD5 is synced before its rename";
  EXPECT_LT(partialSync, partialRename);
  EXPECT_EQ(syncedCopies, 0);
  std::printf("reference update: %zu file-system changes\n", run.changes.size());
}

class KillSweepTest : public ::testing::TestWithParam<int> {};

TEST_P(KillSweepTest, KilledAtAFileSystemChangeTheNextStartReachesTheNewVersion) {
  KillSweep& sweep = Sweep();
  ASSERT_EQ(sweep.Reference().exitCode, 0);
  std::vector<KillPoint> points = sweep.Points();
  Road& road = sweep.R();
  int tried = 0, killed = 0;
  for (size_t p = GetParam(); p < points.size(); p += kShards) {
    const KillPoint& point = points[p];
    Device device(road);
    testing_support::TempDir out;
    int seen = 0;
    TracedRun run = Traced(road, device, out / "killed", [&](const FileChange& c, int) {
      if (!point.matches(device, c)) return Verdict::Continue;
      return seen++ == point.occurrence ? Verdict::Kill : Verdict::Continue;
    });
    ++tried;
    killed += run.killed;
    if (run.killed) {
      ASSERT_FALSE(run.changes.empty());
    }
    SCOPED_TRACE(point.name + (run.killed ? " (killed at " + run.changes.back().call + " " +
                                                device.Rel(run.changes.back().path) + ")"
                                          : " (not reached)"));
    if (!run.killed) {
      EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    for (const std::string& line : device.checker->CheckContent())
      ADD_FAILURE() << "after the kill: " << line;
    for (const std::string& line :
         device.checker->CheckUntouched(device.before, device.checker->Snapshot()))
      ADD_FAILURE() << "after the kill: " << line;

    std::vector<std::string> kept = VerifiedTemporaryCopies(road, device);
    road.Server().ClearRequests();
    Restart again = RunAgain(road, device, out / "again");
    EXPECT_EQ(again.result.exitCode, 0) << again.result.out << again.result.err;
    for (const std::string& line : device.checker->CheckAll(device.before, "101"))
      ADD_FAILURE() << "after the restart: " << line;
    for (const std::string& path : kept)
      EXPECT_EQ(road.Server().Hits(path), 0) << path << " was fetched again";
    std::vector<std::string> secrets{Road::kSecret};
    for (const std::string& token : road.Server().TokensSeen()) secrets.push_back(token);
    for (const std::string& line : InvariantChecker::CheckNoSecret(secrets, again.outputs))
      ADD_FAILURE() << line;
  }
  std::printf("kill points tried: %d, killed: %d (of %zu points over %d shards)\n", tried, killed,
              points.size(), kShards);
}

INSTANTIATE_TEST_SUITE_P(Shards, KillSweepTest, ::testing::Range(0, kShards));
