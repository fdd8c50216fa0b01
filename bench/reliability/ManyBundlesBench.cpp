// The frame budget of a large update of small files: the sample package (content version 100)
// updated to a version 101 with 10,000 more small bundles (100 B to 2 KB each), served by the
// development content server in-process on 127.0.0.1 and updated by the update manager on the real
// clock at 60 frames per second (tools/UpdateSession.h). The target: no frame over 100 ms while the
// batches of eight, the MD5 checks and the installation's chunks of 50 moves and its sync run.
//
//   many_bundles_bench [--bundles 10000] [--seed 1]
// Prints the files, bytes and times of the update and the longest frame; exits 1 when a frame
// went over the budget or the update did not complete.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"
#include "tools/UpdateSession.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "sample-secret-012345";  // the sample package's
constexpr double kFrameBudgetMs = 100;

// Version 101's source: the sample's next version and `count` small bundles of random text.
void WriteSource(const std::string& folder, int count, unsigned seed) {
  fs::copy(std::string(SAMPLES_DIR) + "/content/101", folder, fs::copy_options::recursive);
  engine::Json manifest = engine::ParseJson(engine::File::ReadAllText(folder + "/content.json"));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> size(100, 2000), letter('a', 'z');
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%05d", i);
    std::string text(static_cast<size_t>(size(random)), ' ');
    for (char& c : text) c = static_cast<char>(letter(random));
    engine::Directory::CreateDirectory(folder + "/bundles/" + name);
    engine::File::WriteAllText(folder + "/bundles/" + name + "/" + name + "_text.txt", text);
    manifest["bundles"].push_back({{"name", name}});
  }
  engine::File::WriteAllText(folder + "/content.json", manifest.dump());
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int bundles = 10000;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bundles") == 0) bundles = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  const fs::path root = fs::temp_directory_path() / ("many-bundles-bench-" + std::to_string(seed));
  fs::remove_all(root);
  fs::create_directories(root / "cdn");

  auto start = std::chrono::steady_clock::now();
  WriteSource((root / "source101").string(), bundles, seed);
  tools::BuildContent(tools::ContentSource::Read((root / "source101").string()),
                      tools::ContentLayout::Server(101), (root / "cdn").string());
  tools::ContentServerOptions serverOptions;
  serverOptions.cdnFolder = (root / "cdn").string();
  tools::VersionServiceOptions service;
  service.secret = kSecret;
  service.version = 101;
  service.intranet = 101;
  serverOptions.versionService = service;
  tools::ContentServer server(serverOptions);
  int port = server.Start();
  tools::PackageBuildOptions package;
  package.sourceDir = std::string(SAMPLES_DIR) + "/package";
  package.outFile = (root / "sample.apk").string();
  package.sets = {{"AssetServerUrl", "http://127.0.0.1:" + std::to_string(port) + "/version"}};
  tools::BuildPackage(package);
  std::printf("many_bundles_bench: %d small bundles built and served in %.1f s\n", bundles,
              Since(start));

  tools::UpdateSessionOptions session;
  session.packagePath = package.outFile;
  session.dataPath = (root / "device").string();
  session.targetFrameRate = 60;
  session.maxSeconds = 1800;
  tools::UpdateSessionResult run = tools::UpdateSession::Run(session);
  server.Stop();
  std::printf("  update: %d files, %.1f KB, %.2f s (session %.2f s, %d frames)\n", run.fileCount,
              run.byteCount / 1024.0, run.updateSeconds, run.seconds, run.frames);
  std::printf("  longest frame: %.1f ms (budget %.0f ms)\n", run.longestFrameMs, kFrameBudgetMs);
  fs::remove_all(root);
  if (!run.completed || run.installedVersionId != "101") {
    std::printf("  the update did not complete: %s\n", run.error.c_str());
    return 1;
  }
  return run.longestFrameMs > kFrameBudgetMs ? 1 : 0;
}
