// Whole-process runs of `gameclient boot` on a pseudo-terminal: content versions 100 and 101 built
// once per suite, and per run a fault server on 127.0.0.1 serving them, the sample package asking
// it for its version, and a fresh device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "tests/reliability/FaultServer.h"
#include "tests/reliability/PseudoTerminal.h"
#include "tests/reliability/SampleBoot.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/process/Process.h"

#ifndef GAMECLIENT_BINARY
#error "GAMECLIENT_BINARY must name the gameclient program"
#endif

namespace reliability {

inline constexpr const char* kTerminalSecret = "CenterSecret-canary-91c2";

// What a package differs in from the sample: no splash images, asset-configuration keys, and
// resources (NAME=FILE).
struct PackageChanges {
  bool splash = false;
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::pair<std::string, std::string>> resources;
};

// One device, its server and its package, in a folder of the run's own.
class TerminalBoot {
 public:
  TerminalBoot(const std::string& cdn, const std::string& folder, const PackageChanges& changes)
      : m_Folder(folder) {
    m_Server = std::make_unique<FaultServer>(cdn, SampleService(kTerminalSecret));
    engine::Directory::CreateDirectory(folder);
    tools::PackageBuildOptions package =
        SamplePackage(*m_Server, kTerminalSecret, folder + "/sample.apk");
    package.sets.insert(package.sets.end(), changes.sets.begin(), changes.sets.end());
    package.resources = changes.resources;
    if (!changes.splash) {
      engine::File::WriteAllText(folder + "/empty.txt", "");
      package.resources.emplace_back("flashImage", folder + "/empty.txt");
    }
    tools::BuildPackage(package);
  }

  FaultServer& Server() { return *m_Server; }
  std::string Device() const { return m_Folder + "/device"; }
  std::string Folder() const { return m_Folder; }
  // `gameclient boot` of this device with its log in the folder ("log.txt", or `log`).
  std::vector<std::string> Args(std::vector<std::string> extra,
                                const std::string& log = "log.txt") const {
    std::vector<std::string> args{
        GAMECLIENT_BINARY, "boot",  "--package",          m_Folder + "/sample.apk", "--data",
        Device(),          "--log", m_Folder + "/" + log, "--max-seconds",          "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::string InstalledId() const {
    const std::string file = Device() + "/uasset/localVersionId.txt";
    return engine::File::Exists(file) ? engine::File::ReadAllText(file) : "";
  }
  // The next start, without a terminal and with a sound server, must reach version 101.
  void ExpectTheNextBootReachesTheNewVersion() {
    m_Server->ClearFaults();
    tools::ProcessResult next = tools::RunProcess(Args({"--skip-video"}, "next.txt"));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(InstalledId(), "101");
  }

 private:
  std::string m_Folder;
  std::unique_ptr<FaultServer> m_Server;
};

class TerminalFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Dir = std::make_unique<tools::TempDir>();
    const std::string samples = SAMPLES_DIR;
    tools::BuildContent(tools::ContentSource::Read(samples + "/package/content"),
                        tools::ContentLayout::Server(100), Cdn());
    tools::BuildContent(tools::ContentSource::Read(samples + "/content/101"),
                        tools::ContentLayout::Server(101), Cdn());
  }
  static void TearDownTestSuite() { s_Dir.reset(); }
  static std::string Cdn() { return *s_Dir / "cdn"; }

  std::unique_ptr<TerminalBoot> NewBoot(const std::string& name,
                                        const PackageChanges& changes = {}) {
    return std::make_unique<TerminalBoot>(Cdn(), m_Dir / name, changes);
  }

  static inline std::unique_ptr<tools::TempDir> s_Dir;
  tools::TempDir m_Dir;
};

}  // namespace reliability
