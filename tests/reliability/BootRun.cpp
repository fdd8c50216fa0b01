/*
 * Turns the caller's options into one call of the boot session and gathers what it leaves behind
 * into a BootOutcome. Dialogs are collected by a callback while the session runs; the exit code,
 * the captured log and the two output files are taken once it has returned.
 */
#include "tests/reliability/BootRun.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "tools/BootSession.h"

namespace reliability {

// Labels repeat, one pair for each log line and each dialog, while the last three pairs are
// present even when their text is empty.
std::vector<std::pair<std::string, std::string>> BootOutcome::Outputs() const {
  std::vector<std::pair<std::string, std::string>> outputs;
  for (const std::string& line : logLines) outputs.emplace_back("the log", line);
  for (const std::string& dialog : dialogs) outputs.emplace_back("a dialog", dialog);
  outputs.emplace_back("the analytics output", analytics);
  outputs.emplace_back("the bridge output", bridge);
  outputs.emplace_back("the outcome", message);
  return outputs;
}

// Code 1, 20 frames and the message "lost" give "exit 1 after 20 frames (lost)".
std::string BootOutcome::Summary() const {
  std::string text =
      "exit " + std::to_string(exitCode) + " after " + std::to_string(frames) + " frames";
  if (!message.empty()) text += " (" + message + ")";
  for (const std::string& dialog : dialogs) text += "; dialog " + dialog;
  return text;
}

BootOutcome BootOnce(const BootRunOptions& options) {
  const std::string& out = options.outputFolder;
  engine::Directory::CreateDirectory(out);
  auto capture = std::make_shared<engine::CaptureLogSink>();
  tools::BootOptions boot;
  boot.packagePath = options.package;
  boot.dataPath = options.dataFolder;
  boot.bridgeLogPath = out + "/bridge.jsonl";
  boot.analyticsLogPath = out + "/analytics.jsonl";
  boot.manualClock = true;
  boot.maxSeconds = options.maxSeconds;
  boot.skipVideo = true;
  boot.errorsToStandardError = false;
  boot.extraSink = capture;
  boot.dialogAnswer = options.answer;

  BootOutcome outcome;
  // Each view that shows a dialog adds an entry, with no check for repeats.
  boot.onView = [&outcome](const tools::LoadingView& view) {
    if (view.dialog.shown) outcome.dialogs.push_back(view.dialog.title + ": " + view.dialog.body);
  };
  tools::BootResult result = tools::BootSession::Run(boot);
  outcome.exitCode = result.exitCode;
  outcome.message = result.message;
  outcome.frames = result.frames;
  for (const auto& entry : capture->Entries()) outcome.logLines.push_back(entry.message);
  // A missing file reads as empty text, so a boot that ended before writing one still gives an
  // outcome.
  auto read = [](const std::string& path) {
    return engine::File::Exists(path) ? engine::File::ReadAllText(path) : std::string();
  };
  outcome.analytics = read(boot.analyticsLogPath);
  outcome.bridge = read(boot.bridgeLogPath);
  return outcome;
}

}  // namespace reliability
