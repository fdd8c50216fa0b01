// reliability_boot: one boot of a package on a device's data folder, as the reliability tests run
// it in-process (stepped clock, the intro skipped, every dialog cancelled), as a program of its own
// so that a test can kill it or limit its resources.
//   reliability_boot PACKAGE DATA OUT MAX_SECONDS
// Prints the outcome's summary line and one "dialog: ..." line per dialog; writes the log lines to
// OUT/log.txt (with the analytics and bridge output beside it) and exits with the boot's code.
#include <cstdio>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/TimeZone.h"
#include "tests/reliability/BootRun.h"

int main(int argc, char** argv) {
  engine::PinTimeZone();
  if (argc != 5) {
    std::fprintf(stderr, "usage: reliability_boot PACKAGE DATA OUT MAX_SECONDS\n");
    return 2;
  }
  reliability::BootRunOptions options;
  options.package = argv[1];
  options.dataFolder = argv[2];
  options.outputFolder = argv[3];
  options.maxSeconds = std::stod(argv[4]);
  reliability::BootOutcome outcome = reliability::BootOnce(options);
  std::printf("%s\n", outcome.Summary().c_str());
  for (const std::string& dialog : outcome.dialogs) std::printf("dialog: %s\n", dialog.c_str());
  std::string log;
  for (const std::string& line : outcome.logLines) log += line + "\n";
  try {
    engine::File::WriteAllText(options.outputFolder + "/log.txt", log);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the log cannot be written: %s\n", e.what());
  }
  std::fflush(stdout);
  return outcome.exitCode;
}
