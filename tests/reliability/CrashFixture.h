// Whole-process runs of the boot road for the crash and resource tests: the program
// `reliability_boot` traced (ChangeTracer.h) so that a test can kill it at a file-system change
// or limit its file sizes there, and the restart that must then reach the new version.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "tests/reliability/ChangeTracer.h"
#include "tests/reliability/Road.h"
#include "tools/process/Process.h"

#ifndef RELIABILITY_BOOT
#error "RELIABILITY_BOOT must name the reliability_boot program"
#endif

namespace reliability {

// One device: its folder with the sentinels, its checker and the snapshot before the first run.
struct Device {
  explicit Device(Road& road) : dir(road.NewDevice(checker)), before(checker->Snapshot()) {}
  std::unique_ptr<InvariantChecker> checker;
  std::unique_ptr<testing_support::TempDir> dir;
  FolderSnapshot before;
  std::string Data() const { return checker->DataFolder(); }
  std::string Rel(const std::string& path) const {
    return path.rfind(Data() + "/", 0) == 0 ? path.substr(Data().size() + 1) : path;
  }
};

inline std::vector<std::string> BootArgs(const Road& road, const Device& device,
                                         const std::string& out) {
  return {RELIABILITY_BOOT, road.Package(), device.Data(), out,
          std::to_string(road.BoundSeconds())};
}

// A traced run of `args` (the boot program's by default); LeakSanitizer cannot work under a
// tracer, so it is off for this run only. A change given Verdict::Fail fails with `failErrno`.
inline TracedRun Traced(const Road& road, const Device& device, const std::string& out,
                        std::function<Verdict(const FileChange&, int)> onChange,
                        long fileSizeLimit = 0, int failErrno = 0,
                        std::vector<std::string> args = {}) {
  engine::Directory::CreateDirectory(out);
  TraceOptions options;
  options.args = args.empty() ? BootArgs(road, device, out) : std::move(args);
  options.environment = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  options.root = device.dir->Path();
  options.outputFolder = out;
  options.fileSizeLimit = fileSizeLimit;
  options.failErrno = failErrno;
  options.onChange = std::move(onChange);
  return RunTraced(options);
}

struct Restart {
  tools::ProcessResult result;
  std::vector<std::pair<std::string, std::string>> outputs;
};

// The next start, untraced, as a device would do after the crash.
inline Restart RunAgain(const Road& road, const Device& device, const std::string& out) {
  engine::Directory::CreateDirectory(out);
  Restart restart;
  restart.result = tools::RunProcess(BootArgs(road, device, out));
  for (const char* name : {"log.txt", "analytics.jsonl", "bridge.jsonl"})
    restart.outputs.emplace_back(name, tools::ReadWholeFile(out + "/" + name));
  restart.outputs.emplace_back("standard output", restart.result.out);
  restart.outputs.emplace_back("standard error", restart.result.err);
  return restart;
}

// A road and its reference run: the update on a fresh device, traced without a fault, once per
// process. The sweeps take their points from its changes.
class ReferenceRoad {
 public:
  explicit ReferenceRoad(RoadOptions options = {}) : m_Road(std::move(options)) {}
  Road& R() { return m_Road; }
  const TracedRun& Reference() {
    if (!m_Reference) {
      Device device(m_Road);
      testing_support::TempDir out;
      m_Reference = std::make_unique<TracedRun>(
          Traced(m_Road, device, out / "reference",
                 [](const FileChange&, int) { return Verdict::Continue; }));
      m_ReferenceDevice = std::make_unique<Device>(std::move(device));
    }
    return *m_Reference;
  }
  // The device the reference run booted (its paths name the changes).
  const Device& ReferenceDevice() {
    Reference();
    return *m_ReferenceDevice;
  }

 private:
  Road m_Road;
  std::unique_ptr<TracedRun> m_Reference;
  std::unique_ptr<Device> m_ReferenceDevice;
};

// Content paths on the server of the temporary copies that hold the new version's bytes; a whole
// copy of a bundle listed without an MD5 counts too (it is reused without a request).
inline std::vector<std::string> VerifiedTemporaryCopies(const Road& road, const Device& device) {
  std::vector<std::string> paths;
  const std::string temp = device.Data() + "/uasset/aatemp/";
  const ContentState& next = road.New();
  for (auto& [name, info] : next.config.at("Bundles").items()) {
    std::string file = temp + "bundles/" + name + ".bundle";
    std::string md5 = info.value("HashCode", "");
    auto unlisted = next.unlistedMd5.find("aa/bundles/" + name + ".bundle");
    if (md5.empty() && unlisted != next.unlistedMd5.end()) md5 = unlisted->second;
    if (engine::File::Exists(file) && engine::Md5::ComputeFileHex(file) == md5)
      paths.push_back(Road::BundlePath(name));
  }
  return paths;
}

}  // namespace reliability
