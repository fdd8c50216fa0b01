// One boot of the road's package on a device's data folder, in-process on the stepped clock, as
// `gameclient boot --skip-video` runs it; every dialog is answered the same way (cancel unless
// told), which ends the run. It gathers what the run showed: exit code, dialogs, log lines, the
// analytics and bridge output.
#pragma once

#include <string>
#include <vector>

#include "tools/LoadingView.h"

namespace reliability {

struct BootRunOptions {
  std::string package;
  std::string dataFolder;
  double maxSeconds = 600;
  tools::DialogAnswer answer = tools::DialogAnswer::Cancel;
  std::string outputFolder;  // where the analytics and bridge logs go (outside the data folder)
};

struct BootOutcome {
  int exitCode = -1;
  std::string message;
  int frames = 0;
  std::vector<std::string> dialogs;  // "title: body", each time one was shown
  std::vector<std::string> logLines;
  std::string analytics;
  std::string bridge;

  bool Loaded() const { return exitCode == 0; }
  // Log lines, dialogs, analytics and bridge output, by name, for the secret check.
  std::vector<std::pair<std::string, std::string>> Outputs() const;
  std::string Summary() const;
};

BootOutcome BootOnce(const BootRunOptions& options);

}  // namespace reliability
