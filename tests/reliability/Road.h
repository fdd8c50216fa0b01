// The boot road under test: the sample package (content version 100) asking a fault server for
// its version, and version 101 on that server: the sample's next version, optionally with more
// bundles (a reference update of 120 files has 112 more) and one large bundle, listed with its MD5
// or without one. The package's
// secret is a canary that must never show.
#pragma once

#include <memory>
#include <string>

#include "tests/reliability/FaultServer.h"
#include "tests/reliability/Invariants.h"
#include "tests/support/TestEngine.h"
#include "tools/ContentBuilder.h"

namespace reliability {

struct RoadOptions {
  int extraBundles = 0;    // small bundles "extra_000", ... added to version 101
  int largeBundleKiB = 0;  // a bundle "large" of about this size (0: none)
  // The large bundle listed with an empty "HashCode" (its size still listed).
  bool largeWithoutMd5 = false;
};

// Version 101 of the sample's content with the options' bundles, built into the content server
// folder `cdn` (source files in `scratch`). The result lists what the server serves; the
// version configuration is as written to `cdn`.
tools::BuiltContent BuildNextVersion(const std::string& scratch, const RoadOptions& options,
                                     const std::string& cdn);

class Road {
 public:
  static constexpr const char* kSecret = "CenterSecret-canary-5d41402abc4b2a76";
  static constexpr const char* kPlatformId = "7";

  explicit Road(RoadOptions options = {});

  const std::string& Package() const { return m_Package; }
  const std::string& Cdn() const { return m_Cdn; }
  FaultServer& Server() { return *m_Server; }
  const ContentState& Old() const { return m_Old; }
  const ContentState& New() const { return m_New; }
  // The download list of the update (bundles, settings, catalog, script and managed code).
  int Downloads() const { return m_Downloads; }
  int LargestFile() const { return m_Largest; }
  // A bound on the game time a run needs before it must have reported an outcome: the start-up
  // screens, three version checks with their pauses, and every download attempt of the budget
  // timing out, with a margin.
  double BoundSeconds() const;
  // A fresh folder holding a device's data folder "device" and the sentinels.
  std::unique_ptr<testing_support::TempDir> NewDevice(std::unique_ptr<InvariantChecker>& checker);

  static std::string BundlePath(const std::string& name) {
    return "/cdn/Android/bundles/" + name + ".bundle";
  }
  static std::string TopPath(const std::string& name) { return "/cdn/Android/101_" + name; }

 private:
  testing_support::TempDir m_Dir;
  std::string m_Cdn;
  std::string m_Package;
  std::unique_ptr<FaultServer> m_Server;
  ContentState m_Old;
  ContentState m_New;
  int m_Downloads = 0;
  int m_Largest = 0;
};

}  // namespace reliability
