// Writes failing for lack of room in the middle of a download and of an installation: the file
// size limit (RLIMIT_FSIZE, SIGXFSZ ignored) set on the running program at that moment, so every
// later write past the limit fails with EFBIG. The run must end in the update error dialog with
// the old version id, and the next start, without the limit, reaches the new version.
#include "tests/reliability/CrashFixture.h"

using namespace reliability;

namespace {

struct Case {
  const char* name;
  RoadOptions road;
  long limit;
  std::function<bool(const Device&, const FileChange&)> when;
};

}  // namespace

TEST(ResourceFaultTest, AWriteFailingForLackOfRoomEndsInTheErrorDialogWithTheOldVersion) {
  const std::vector<Case> cases = {
      {"in the version check's download",
       {},
       0,
       [](const Device& d, const FileChange& c) {
         return c.call == "open" && d.Rel(c.path).rfind("uasset/aatemp/versionconfig.json", 0) == 0;
       }},
      {"in the middle of a download",
       {.largeBundleKiB = 512},
       64 * 1024,
       [](const Device& d, const FileChange& c) {
         // The bundle's download, under whatever name it is written until it is whole.
         return c.call == "write" &&
                d.Rel(c.path).rfind("uasset/aatemp/bundles/large.bundle", 0) == 0;
       }},
      {"in the middle of the installation",
       {},
       0,
       [](const Device& d, const FileChange& c) {
         return c.call == "rename" && d.Rel(c.path).rfind("uasset/aatemp/", 0) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road road(c.road);
    Device device(road);
    testing_support::TempDir out;
    bool limited = false;
    TracedRun run = Traced(
        road, device, out / "limited",
        [&](const FileChange& change, int) {
          if (limited || !c.when(device, change)) return Verdict::Continue;
          limited = true;
          return Verdict::LimitFileSize;
        },
        c.limit);
    ASSERT_TRUE(limited);
    // The error dialog, cancelled: the program quits.
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_EQ(device.checker->InstalledId(), "100");
    for (const std::string& line : device.checker->CheckAll(device.before, "100"))
      ADD_FAILURE() << line;

    Restart again = RunAgain(road, device, out / "again");
    EXPECT_EQ(again.result.exitCode, 0)
        << again.result.out << again.result.err << again.outputs[0].second;
    for (const std::string& line : device.checker->CheckAll(device.before, "101"))
      ADD_FAILURE() << "after the restart: " << line;
  }
}
