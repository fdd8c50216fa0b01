#include "tools/BootSession.h"

#include <filesystem>

#include "boot/AOT.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/device/AnalyticsClient.h"
#include "sorting/SortingComponents.h"

using namespace engine;

namespace tools {

namespace {

constexpr const char* kGameSceneName = "scene_bootstrap";

// Process-wide state of one boot, put back when it ends (the demo boots twice in one process).
class ProcessState {
 public:
  ProcessState() { Reset(); }
  ~ProcessState() {
    Reset();
    for (auto& sink : m_Sinks) Log::RemoveSink(sink);
  }
  void AddSink(std::shared_ptr<LogSink> sink) {
    Log::AddSink(sink);
    m_Sinks.push_back(std::move(sink));
  }

 private:
  static void Reset() {
    GameAOT::AOT::ResetStatics();
    Resources::SetPackage(nullptr);
    SimulatedDevice::Uninstall();
    AnalyticsClient::Instance().Reset();
  }
  std::vector<std::shared_ptr<LogSink>> m_Sinks;
};

}  // namespace

BootResult BootSession::Run(const BootOptions& options) {
  BootResult result;
  ProcessState state;
  std::shared_ptr<ApplicationPackage> package;
  try {
    package = ApplicationPackage::Open(options.packagePath);
    Directory::CreateDirectory(options.dataPath);
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }

  if (!options.logPath.empty()) state.AddSink(std::make_shared<FileLogSink>(options.logPath));
  if (options.errorsToStandardError)
    state.AddSink(std::make_shared<ConsoleLogSink>(LogLevel::Error));

  EngineOptions engineOptions;
  engineOptions.clockMode = options.manualClock ? ClockMode::Manual : ClockMode::RealTime;
  engineOptions.app.identifier = package->Info().identifier;
  engineOptions.app.version = package->Info().version;
  engineOptions.app.platform = package->Info().platform;
  engineOptions.app.productName = package->Info().productName;
  engineOptions.app.isDebugBuild = options.debugBuild;
  engineOptions.app.dataPath = package->Path();
  engineOptions.app.streamingAssetsPath = package->StreamingAssetsUrl();
  engineOptions.app.persistentDataPath =
      std::filesystem::absolute(options.dataPath).lexically_normal().string();
  engineOptions.app.internetReachability = options.network;
  Engine engine(std::move(engineOptions));

  try {
    SimulatedDeviceOptions device = options.device;
    device.bridge = options.forceBridge || !options.bridgeLogPath.empty();
    device.bridgeLogPath = options.bridgeLogPath;
    SimulatedDevice::Install(device);
    if (!options.analyticsLogPath.empty())
      AnalyticsClient::Instance().SetLogFile(options.analyticsLogPath);
    Resources::SetPackage(package);
    package->ApplyProjectSettings(engine.Layers(), engine.SortingLayers());
    GameAOT::RegisterBootComponents();
    Infra::HierarchySortingLayer::RegisterSortingComponents();
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }

  bool loaded = false;
  engine.Scenes().SceneLoaded.Add([&](Scene* scene, LoadSceneMode) {
    if (scene->Name() == kGameSceneName) loaded = true;
  });
  try {
    Json first = package->FirstScene();
    engine.Scenes().LoadScene(first, first.value("name", std::string("0")), LoadSceneMode::Single);
  } catch (const std::exception& e) {
    Log::Error("the first scene cannot be loaded: " + std::string(e.what()));
    result.exitCode = GameAOT::kStartFailureExitCode;
    result.message = e.what();
    return result;
  }

  Clock& clock = engine.GetClock();
  for (;;) {
    if (loaded) {
      result.exitCode = kBootLoaded;
      break;
    }
    if (engine.QuitRequested()) {
      result.exitCode = engine.ExitCode() == 0 ? kBootQuit : engine.ExitCode();
      break;
    }
    if (options.maxSeconds >= 0 && clock.RealtimeSinceStartup() >= options.maxSeconds) {
      result.exitCode = kBootTimeLimit;
      result.message =
          "the time limit passed before \"" + std::string(kGameSceneName) + "\" loaded";
      break;
    }
    if (options.manualClock) clock.Advance(1.0 / 60.0);
    engine.RunFrame();
    ++result.frames;
  }
  return result;
}

}  // namespace tools
