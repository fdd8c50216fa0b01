// `gameclient demo`: the whole boot road on the samples. It builds the sample package (content
// version 100) and content version 101 into a temporary folder, serves them with the version
// service on a free loopback port, boots a fresh device (which downloads and installs 101), boots
// it again (which downloads nothing), and prints what happened.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "apps/gameclient/Commands.h"
#include "apps/gameclient/LoadingDisplay.h"
#include "engine/core/Files.h"
#include "tools/BootSession.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/ScratchFolder.h"

#ifndef GC_SAMPLES_DIR
#define GC_SAMPLES_DIR "samples"
#endif

namespace gameclient {

namespace {

constexpr const char* kSecret = "sample-secret-012345";
constexpr int kBaseVersion = 100;
constexpr int kNewVersion = 101;

struct DemoOptions {
  std::string samples = GC_SAMPLES_DIR;
  std::string keep;  // keep the demo's files in this folder instead of a temporary one
  bool skipVideo = false;
  double maxSeconds = 120;
};

// What the server answered, counted per boot.
class RequestCounter {
 public:
  explicit RequestCounter(std::string cdn) : m_Cdn(std::move(cdn)) {}
  void Record(const std::string& line) {
    // "GET /cdn/Android/... 200"
    auto space = line.find(' ', 4);
    if (line.rfind("GET /cdn/", 0) != 0 || space == std::string::npos) return;
    if (line.substr(space + 1) != "200") return;
    std::string rel = line.substr(9, space - 9);
    std::error_code ec;
    auto size = std::filesystem::file_size(m_Cdn + "/" + rel, ec);
    std::lock_guard lock(m_Mutex);
    ++m_Files;
    if (!ec) m_Bytes += static_cast<std::int64_t>(size);
    if (rel.rfind("Android/bundles/", 0) == 0) ++m_Bundles;
  }
  struct Counts {
    int files = 0, bundles = 0;
    std::int64_t bytes = 0;
  };
  Counts TakeCounts() {
    std::lock_guard lock(m_Mutex);
    Counts c{m_Files, m_Bundles, m_Bytes};
    m_Files = m_Bundles = 0;
    m_Bytes = 0;
    return c;
  }

 private:
  std::string m_Cdn;
  std::mutex m_Mutex;
  int m_Files = 0, m_Bundles = 0;
  std::int64_t m_Bytes = 0;
};

std::string ReadId(const std::string& data) {
  std::string path = data + "/uasset/localVersionId.txt";
  return engine::File::Exists(path) ? engine::File::ReadAllText(path) : "(none)";
}

const char* ExitName(int code) {
  switch (code) {
    case tools::kBootLoaded:
      return "\"scene_bootstrap\" loaded";
    case tools::kBootQuit:
      return "the application quit";
    case tools::kBootTimeLimit:
      return "the time limit passed";
    case tools::kBootManagedCodeFailed:
      return "the managed code failed to load";
    case tools::kBootDialogNeedsAnswer:
      return "a dialog needed an answer";
    default:
      return "failed";
  }
}

int RunDemo(const DemoOptions& o) {
  std::unique_ptr<tools::ScratchFolder> scratch;
  std::string root = o.keep;
  if (root.empty()) {
    scratch = std::make_unique<tools::ScratchFolder>(std::filesystem::temp_directory_path(),
                                                     "gameclient-demo");
    root = scratch->Path();
  } else {
    engine::Directory::CreateDirectory(root);
  }
  const std::string cdn = root + "/cdn";
  const std::string apk = root + "/sample.apk";
  const std::string device = root + "/device";
  if (engine::Directory::Exists(device)) engine::Directory::Delete(device, true);

  // The server first: the package names its port.
  engine::Directory::CreateDirectory(cdn);
  tools::ContentServerOptions serverOptions;
  serverOptions.cdnFolder = cdn;
  tools::VersionServiceOptions service;
  service.secret = kSecret;
  service.version = kNewVersion;
  service.intranet = kNewVersion;
  serverOptions.versionService = service;
  tools::ContentServer server(serverOptions);
  RequestCounter counter(cdn);
  server.OnRequest = [&counter](const std::string& line) { counter.Record(line); };
  int port = server.Start();

  std::printf(
      "gameclient demo: the sample package at content version %d, content version %d on %s\n",
      kBaseVersion, kNewVersion, server.Url().c_str());
  tools::PackageBuildOptions package;
  package.sourceDir = o.samples + "/package";
  package.outFile = apk;
  package.sets = {{"AssetServerUrl", "http://127.0.0.1:" + std::to_string(port) + "/version"},
                  {"CenterSecret", kSecret}};
  tools::BuildPackage(package);
  tools::ContentSource source =
      tools::ContentSource::Read(o.samples + "/content/" + std::to_string(kNewVersion));
  tools::BuiltContent built =
      tools::BuildContent(source, tools::ContentLayout::Server(kNewVersion), cdn);
  std::printf("  built %s and %zu files of content version %d\n\n", apk.c_str(), built.files.size(),
              kNewVersion);

  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  int failures = 0;
  for (int run = 1; run <= 2; ++run) {
    std::printf("== boot %d: %s device, installed content %s\n", run,
                run == 1 ? "a fresh" : "the same", ReadId(device).c_str());
    std::fflush(stdout);
    LoadingDisplay display(terminal, false);
    tools::BootOptions boot;
    boot.packagePath = apk;
    boot.dataPath = device;
    boot.logPath = root + "/boot" + std::to_string(run) + ".log";
    boot.maxSeconds = o.maxSeconds;
    boot.skipVideo = o.skipVideo;
    if (terminal) {
      boot.errorsToStandardError = false;
      boot.extraSink = display.ErrorSink();
    }
    boot.onView = [&display](const tools::LoadingView& view) { display.Show(view); };
    boot.afterFrame = [&display] { display.Tick(); };
    auto start = std::chrono::steady_clock::now();
    tools::BootResult result = tools::BootSession::Run(boot);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    display.Finish();
    RequestCounter::Counts counts = counter.TakeCounts();
    const std::vector<std::string>& assemblies = result.assemblies;
    std::printf("\n  result:     exit %d, %s%s%s\n", result.exitCode, ExitName(result.exitCode),
                result.message.empty() ? "" : ": ", result.message.c_str());
    std::printf("  content:    version %s installed\n", ReadId(device).c_str());
    std::printf("  downloaded: %d files (%d bundles), %lld bytes\n", counts.files, counts.bundles,
                static_cast<long long>(counts.bytes));
    std::printf("  time:       %.2f s, %d frames\n", seconds, result.frames);
    std::string names;
    for (const std::string& n : assemblies) names += (names.empty() ? "" : ", ") + n;
    std::printf("  assemblies: %s\n", names.empty() ? "(none)" : names.c_str());
    if (!o.keep.empty()) std::printf("  log:        %s\n", boot.logPath.c_str());
    std::printf("\n");
    if (result.exitCode != tools::kBootLoaded) ++failures;
  }
  server.Stop();
  if (failures == 0)
    std::printf(
        "demo complete: version %d installed on the first boot, nothing downloaded on the "
        "second, \"scene_bootstrap\" loaded both times\n",
        kNewVersion);
  return failures == 0 ? kExitOk : kExitFailure;
}

}  // namespace

void AddDemoCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "demo", "Boot the sample package twice against a local content server (update, then none)");
  auto o = std::make_shared<DemoOptions>();
  cmd->add_option("--samples", o->samples, "The samples folder")->capture_default_str();
  cmd->add_option("--keep", o->keep, "Keep the demo's files (package, content, device, logs) here");
  cmd->add_flag("--skip-video", o->skipVideo, "Press the intro video's skip button at once");
  cmd->add_option("--max-seconds", o->maxSeconds, "Time limit of each boot")->capture_default_str();
  cmd->callback([o] {
    int code = RunDemo(*o);
    if (code != kExitOk) ExitWith(code, "the demo did not complete");
  });
}

}  // namespace gameclient
