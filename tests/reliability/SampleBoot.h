// What every whole-process run of the sample package against a fault server shares: the version
// service that gives each device content version 101, the package that asks that server for it,
// the time limit of a `gameclient boot` run, and the check that the run left no sanitizer report.
// For tests that define SAMPLES_DIR.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reliability/FaultServer.h"
#include "tools/PackageBuilder.h"
#include "tools/VersionService.h"

namespace reliability {

// The service's answer for every device: version 101, signed with `secret`.
inline tools::VersionServiceOptions SampleService(const std::string& secret) {
  tools::VersionServiceOptions service;
  service.secret = secret;
  service.version = 101;
  service.intranet = 101;
  return service;
}

// The sample package at `outFile`, asking `server` for its version with `secret`, as platform 7.
inline tools::PackageBuildOptions SamplePackage(const FaultServer& server,
                                                const std::string& secret,
                                                const std::string& outFile) {
  tools::PackageBuildOptions package;
  package.sourceDir = std::string(SAMPLES_DIR) + "/package";
  package.outFile = outFile;
  package.sets = {{"AssetServerUrl", server.Url(FaultServer::kVersionPath)},
                  {"CenterSecret", secret},
                  {"PlatformId", "7"}};
  return package;
}

// Appends the run's options to `args`, after "--max-seconds `seconds`" unless they give a limit of
// their own.
inline void AddBootOptions(std::vector<std::string>& args, const std::vector<std::string>& options,
                           int seconds) {
  bool limited = false;
  for (const std::string& option : options) limited = limited || option == "--max-seconds";
  if (!limited) args.insert(args.end(), {"--max-seconds", std::to_string(seconds)});
  args.insert(args.end(), options.begin(), options.end());
}

inline void ExpectNoSanitizerReport(const std::string& err) {
  for (const char* report : {"Sanitizer", "runtime error", "assertion failed"})
    EXPECT_EQ(err.find(report), std::string::npos) << err;
}

}  // namespace reliability
