// Costs of the content path: opening a bundle stored inside the package, a cold load by key
// (settings, catalog, bundle, asset) from local files, and validating a 1 MB assembly image.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/assets/AssemblyImage.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "tools/content_writer/ContentWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// A temporary folder for one benchmark function. The process id in its name keeps simultaneous
// runs apart.
struct Workspace {
  Workspace() {
    root = (fs::temp_directory_path() / ("gc-assets-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(root + "/bundles");
  }
  ~Workspace() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string root;
};

std::string Megabyte() {
  std::string text;
  // Adds numbered lines until the text reaches 1,048,576 bytes, so the result may run over by part
  // of a line.
  for (int i = 0; text.size() < (1 << 20); ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

void BM_OpenPackagedBundleAndReadText(benchmark::State& state) {
  Workspace ws;
  tools::BundleWriter().AddText("big", Megabyte()).Write(ws.root + "/big.bundle");
  ZipWriter package;
  package.Add("app.json", std::string_view(R"({"identifier": "bench", "version": "1.0.0"})"));
  package.Add("assets/aa/bundles/big.bundle", File::ReadAllBytes(ws.root + "/big.bundle"));
  package.Write(ws.root + "/app.apk");
  auto pkg = ApplicationPackage::Open(ws.root + "/app.apk");
  Resources::SetPackage(pkg);
  std::string url = pkg->StreamingAssetsUrl() + "/aa/bundles/big.bundle";
  // Only opening, loading and unloading are timed; the bundle and the package around it were
  // written above.
  for (auto _ : state) {
    auto bundle = AssetBundle::Open(url).bundle;
    benchmark::DoNotOptimize(bundle->LoadAsset<TextAsset>("big")->GetBytes().size());
    bundle->Unload(true);
  }
  // Resources would otherwise keep a package whose file is removed when the workspace goes out of
  // scope.
  Resources::SetPackage(nullptr);
}
BENCHMARK(BM_OpenPackagedBundleAndReadText)->Unit(benchmark::kMillisecond);

void BM_ColdLoadByKeyFromLocalFiles(benchmark::State& state) {
  Workspace ws;
  EngineOptions options;
  options.clockMode = ClockMode::Manual;
  // Declared after the workspace, so the engine is destroyed first, while the content files still
  // exist.
  Engine eng(options);
  tools::BundleWriter writer;
  for (int i = 0; i < 200; ++i) writer.AddText("text_" + std::to_string(i), "value");
  writer.Write(ws.root + "/bundles/texts.bundle");
  tools::CatalogWriter catalog;
  // The location is written with a placeholder, which stands for the folder given to
  // SetRuntimePath below; the last argument names the same file by its real path.
  catalog.AddBundleFile("texts", "{RuntimePath}/bundles/texts.bundle",
                        ws.root + "/bundles/texts.bundle");
  for (int i = 0; i < 200; ++i)
    catalog.AddEntry({"text_" + std::to_string(i)}, "text_" + std::to_string(i), "TextAsset",
                     {"texts"});
  catalog.Write(ws.root + "/catalog.bundle");
  tools::WriteContentSettings(ws.root + "/settings.json");
  for (auto _ : state) {
    // Dropping the addressing state in each pass is what makes the load cold. The runtime path is
    // set again after it, and both calls count in the measured time.
    ContentAddressing::Reset();
    ContentAddressing::SetRuntimePath(ws.root);
    auto handle = ContentAddressing::LoadAssetAsync<TextAsset>("text_199");
    // Completes the load here, so the loop runs no engine frames and measures none.
    handle.WaitForCompletion();
    benchmark::DoNotOptimize(handle.Result().get());
    ContentAddressing::Release(handle);
  }
  ContentAddressing::Reset();
}
BENCHMARK(BM_ColdLoadByKeyFromLocalFiles)->Unit(benchmark::kMicrosecond);

void BM_ValidateAssemblyImage(benchmark::State& state) {
  std::string payload = Megabyte();
  Bytes image = tools::BuildAssemblyImage("GameLogic", payload);
  for (auto _ : state) {
    AssemblyImage parsed;
    benchmark::DoNotOptimize(AssemblyImage::Parse(image, parsed));
  }
  // Counts the whole image, not just the payload, so the reported throughput covers everything
  // handed to Parse.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_ValidateAssemblyImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
