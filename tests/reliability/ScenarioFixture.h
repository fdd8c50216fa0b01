// In-process scenarios of the boot road on the stepped clock: a fresh device per run, the fault
// server's rules set by the scenario, and after every run the invariants: content (1-3), nothing
// touched outside the content folders (4), an outcome within the bound (5), no secret shown (7).
// `RunAgainWithoutFaults` checks 6: the next run reaches the new version and fetches no file whose
// verified temporary copy was there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "tests/reliability/BootRun.h"
#include "tests/reliability/Road.h"

namespace reliability {

enum class Expect { Loaded, Dialog };

class ScenarioTest : public ::testing::Test {
 protected:
  static void SetUpRoad(RoadOptions options = {}) { s_Road = std::make_unique<Road>(options); }
  static void TearDownTestSuite() {
    s_Road.reset();
    std::printf("scenarios run in this process so far: %d\n", s_Scenarios);
  }

  void SetUp() override {
    if (!s_Road) SetUpRoad();
    Server().ClearFaults();
    Server().ClearRequests();
    m_Device = s_Road->NewDevice(m_Checker);
    m_Before = m_Checker->Snapshot();
  }

  static Road& R() { return *s_Road; }
  static FaultServer& Server() { return s_Road->Server(); }
  InvariantChecker& Checker() { return *m_Checker; }

  BootOutcome Boot(const std::string& package = {}) {
    BootRunOptions options;
    options.package = package.empty() ? R().Package() : package;
    options.dataFolder = m_Checker->DataFolder();
    options.outputFolder = m_Output / ("run" + std::to_string(++m_Runs));
    options.maxSeconds = R().BoundSeconds();
    return BootOnce(options);
  }

  // One run with the faults as set: its outcome is the expected one, every invariant holds, and
  // the version id is the new one after a load, the old one after a dialog.
  BootOutcome RunScenario(const std::string& name, Expect expect, const std::string& package = {}) {
    BootOutcome outcome = Boot(package);
    ++s_Scenarios;
    const bool loaded = outcome.Loaded();
    const bool dialog = outcome.exitCode == 3 && !outcome.dialogs.empty();
    EXPECT_TRUE(loaded || dialog) << name << ": no outcome within the bound: " << outcome.Summary();
    EXPECT_EQ(expect == Expect::Loaded ? loaded : dialog, true)
        << name << ": " << outcome.Summary();
    ExpectInvariants(name, outcome, loaded ? R().New().id : R().Old().id);
    return outcome;
  }

  void ExpectInvariants(const std::string& name, const BootOutcome& outcome,
                        const std::optional<std::string>& id) {
    for (const std::string& line : m_Checker->CheckAll(m_Before, id))
      ADD_FAILURE() << name << ": invariant broken: " << line;
    std::vector<std::string> secrets{Road::kSecret};
    for (const std::string& token : Server().TokensSeen()) secrets.push_back(token);
    for (const std::string& line : InvariantChecker::CheckNoSecret(secrets, outcome.Outputs()))
      ADD_FAILURE() << name << ": " << line;
  }

  // The temporary copies whose bytes match the new version: never fetched again.
  std::vector<std::string> VerifiedTemporaryCopies() {
    std::vector<std::string> paths;
    const std::string temp = m_Checker->DataFolder() + "/uasset/aatemp/";
    const engine::Json& config = R().New().config;
    for (auto& [name, info] : config.at("Bundles").items()) {
      std::string file = temp + "bundles/" + name + ".bundle";
      if (engine::File::Exists(file) && engine::Md5::ComputeFileHex(file) == info["HashCode"])
        paths.push_back(Road::BundlePath(name));
    }
    auto top = [&](const char* name, const char* key) {
      std::string file = temp + name;
      if (engine::File::Exists(file) && engine::Md5::ComputeFileHex(file) == config.value(key, ""))
        paths.push_back(Road::TopPath(name));
    };
    top("catalog.bundle", "AddressableCatalogMd5");
    top("gamelogic.script.bundle", "LuaFileMd5");
    top("csharpdll.bundle", "CSharpFileMd5");
    return paths;
  }

  // Invariant 6: with the fault gone, one more run reaches the new version and fetches no file
  // whose verified temporary copy was there.
  void RunAgainWithoutFaults(const std::string& name) {
    Server().ClearFaults();
    Server().ClearRequests();
    std::vector<std::string> kept = VerifiedTemporaryCopies();
    BootOutcome outcome = Boot();
    ++s_Scenarios;
    EXPECT_TRUE(outcome.Loaded()) << name << " then without the fault: " << outcome.Summary();
    ExpectInvariants(name + " then without the fault", outcome, R().New().id);
    for (const std::string& path : kept)
      EXPECT_EQ(Server().Hits(path), 0) << name << ": " << path << " was fetched again";
  }

  // The version service's answer with another content root or version ids.
  static std::string Answer(const std::string& patchLink, const std::string& version = "101") {
    engine::Json answer = {{"resultCode", 200},
                           {"message", "ok"},
                           {"data",
                            {{"intranet", version},
                             {"extranet", version},
                             {"patch_link", patchLink},
                             {"is_allow", false},
                             {"app_info", {{"config", "{}"}}}}}};
    return answer.dump();
  }

  static inline std::unique_ptr<Road> s_Road;
  static inline int s_Scenarios = 0;
  testing_support::TempDir m_Output;
  std::unique_ptr<testing_support::TempDir> m_Device;
  std::unique_ptr<InvariantChecker> m_Checker;
  FolderSnapshot m_Before;
  int m_Runs = 0;
};

}  // namespace reliability
