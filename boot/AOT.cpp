#include "boot/AOT.h"

#include "boot/AOTCompanions.h"
#include "engine/assets/AssetBundleSettings.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Documents.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

using namespace engine;

namespace GameAOT {

namespace {

constexpr const char* kFlashImgTemplate = "HotUpdate/FlashImg";
constexpr const char* kFlashCgTemplate = "HotUpdate/FlashCg";
constexpr const char* kLoadingTemplate = "HotUpdate/Loading";

std::string LocalVersionIdPath() {
  return Path::Combine(AOT::s_UpdateDir, "../../localVersionId.txt");
}

// A crash between writing a record's temporary file and renaming it leaves the temporary file;
// the next start removes it.
void RemoveLeftoverTemporaryFiles() {
  for (const std::string& file :
       {LocalVersionIdPath(), Path::Combine(AOT::s_UpdateDir, AOT::s_playedCgTxtName)}) {
    try {
      File::Delete(file + ".tmp");
    } catch (const std::exception&) {
      // The folder does not exist yet: nothing to remove.
    }
  }
}

Task<void> EndStartOnException(Task<void> task) {
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !IsCancellation(failure)) AOT::FailStart(FullText(failure));
}

}  // namespace

void AOT::Awake() {
  RunStartStep([this] {
    s_Instance = this;
    Engine::Current().Scenes().DontDestroyOnLoad(GetGameObject());
    AssetBundleSettings::SetMemoryBudgetKB(16384);
    android_external = Path::Combine(Application::PersistentDataPath(), "vd");
    if (Directory::Exists(android_external)) openDebug = true;
  });
}

void AOT::Start() {
  RunStartStep([] {
    s_UpdateDir = Application::PersistentDataPath() + "/uasset/aa/bundles";
    Log::Info("AOT start !");
    s_PackageDir = Application::DataPath() + "!assets/aa/bundles";
    InitBundlePath();
    std::optional<AAAssetConfig> config = GetAssetConfig();
    if (!config) return;
    RemoveLeftoverTemporaryFiles();
    int localVersion = GetLocalVersion();
    ParseVersionAndClean(*config, localVersion);
    m_IsEnableTDSDK = ShouldEnableSDK(*config);
    if (m_IsEnableTDSDK) InitSDK(*config, localVersion);
    TrackStartGame();
    LoadFlashPrefab();
  });
}

void AOT::OnDestroy() {}

void AOT::InitBundlePath() {
  m_BundleLoadPaths = {
      Path::Combine(android_external, CSharpDllBundleName),
      Path::Combine(s_UpdateDir, "..", CSharpDllBundleName),
      Path::Combine(Application::StreamingAssetsPath(), CSharpDllBundleName),
  };
}

void AOT::FailStart(const std::string& reason) {
  Log::Error("[AOT] the start cannot go on: " + reason);
  Application::Quit(kStartFailureExitCode);
}

void AOT::RunStartTask(Task<void> task) { EndStartOnException(std::move(task)).Forget(); }

bool AOT::RunStartStep(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (...) {
    FailStart(FullText(std::current_exception()));
    return false;
  }
}

std::optional<AAAssetConfig> AOT::GetAssetConfig() {
  std::optional<std::string> text = Resources::LoadText("assetconfig");
  if (!text) {
    FailStart("the packaged resource \"assetconfig\" is missing");
    return std::nullopt;
  }
  try {
    return ParseRecord<AAAssetConfig>(*text);
  } catch (const JsonException& e) {
    // The message gives a position or a field name, never the text: it holds the signing secret.
    FailStart("the packaged resource \"assetconfig\" is not a valid configuration (" +
              std::string(e.what()) + ")");
    return std::nullopt;
  }
}

std::optional<int> AOT::GetGameVersion(const std::optional<AAAssetConfig>& config) {
  if (config) return config->VersionId;
  std::optional<AAAssetConfig> read = GetAssetConfig();
  if (!read) return std::nullopt;
  return read->VersionId;
}

int AOT::GetLocalVersion() {
  std::string path = LocalVersionIdPath();
  if (!File::Exists(path)) return 0;
  std::optional<int> id = ParseInt32(File::ReadAllText(path));
  if (!id) {
    Log::Error("[AOT] " + path +
               " does not hold a decimal integer; the installed version counts as 0");
    return 0;
  }
  return *id;
}

void AOT::ParseVersionAndClean(const AAAssetConfig& config, int localVersion) {
  try {
    if (config.VersionId > localVersion) DeleteAssetFolder();
  } catch (const std::exception& e) {
    Log::Info(FullText(e));
  }
}

void AOT::DeleteAssetFolder() {
  // Before the bootstrap has started, the folder is unknown: a relative path would point at the
  // working directory's parent.
  if (s_UpdateDir.empty()) {
    Log::Error("[AOT] DeleteAssetFolder before the content folders are known");
    return;
  }
  std::string installed = Path::Combine(s_UpdateDir, "..");
  if (Directory::Exists(installed)) {
    for (const std::string& file : Directory::GetFiles(installed)) {
      Log::Info("[AOT] delete file: " + file);
      File::Delete(file);
    }
  }
  std::string temp = Path::Combine(s_UpdateDir, "../../aatemp");
  if (Directory::Exists(temp)) Directory::Delete(temp, true);
  std::string id = LocalVersionIdPath();
  if (File::Exists(id)) File::Delete(id);
}

void AOT::TrackStartGame() { TrackEvent("startGame", "{}"); }

bool AOT::ShowScreen(const char* templatePath, int sortingOrder) {
  GameObject* ui = GameObject::Find("UI");
  if (!ui) {
    FailStart("the scene has no object \"UI\"");
    return false;
  }
  Camera* camera = ui->GetComponentInChildren<Camera>();
  if (!camera) {
    FailStart("the object \"UI\" has no camera");
    return false;
  }
  std::optional<Json> document;
  try {
    document = Resources::LoadTemplate(templatePath);
  } catch (const JsonException& e) {
    FailStart(e.what());
    return false;
  }
  if (!document) {
    FailStart("the packaged template \"" + std::string(templatePath) + "\" is missing");
    return false;
  }
  GameObject* screen = nullptr;
  try {
    screen = Documents::InstantiateTemplate(*document, templatePath, &ui->GetTransform());
  } catch (const JsonException& e) {
    FailStart(e.what());
    return false;
  }
  Canvas* canvas = screen->GetComponent<Canvas>();
  if (!canvas) {
    FailStart("the packaged template \"" + std::string(templatePath) +
              "\" has no canvas at its root");
    return false;
  }
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetWorldCamera(camera);
  canvas->SetSortingOrder(sortingOrder);
  return true;
}

void AOT::LoadFlashPrefab() {
  std::optional<std::string> list = Resources::LoadText(FlashImgTxtName);
  if (list && !list->empty()) {
    ShowScreen(kFlashImgTemplate, 9);
    return;
  }
  LoadCgPrefab();
}

bool AOT::CheckPlayCg() { return File::Exists(Path::Combine(s_UpdateDir, s_playedCgTxtName)); }

void AOT::LoadCgPrefab() {
  RunStartStep([] {
    if (Directory::Exists(Path::Combine(s_UpdateDir, "../../../usr"))) {
      LoadUpdatePrefab(false);
      return;
    }
    std::optional<std::string> cg = Resources::LoadText(CGTxtName);
    if (CheckPlayCg()) {
      LoadUpdatePrefab(false);
      return;
    }
    if (!cg || cg->empty()) {
      LoadUpdatePrefab(false);
      return;
    }
    ShowScreen(kFlashCgTemplate, 10);
  });
}

void AOT::LoadUpdatePrefab(bool waitForCg) {
  RunStartStep([waitForCg] {
    TrackEvent("showLoadingWindow", "{}");
    if (waitForCg) s_loadDllFlag |= WaitCg;
    ShowScreen(kLoadingTemplate, 8);
  });
}

void AOT::MakePlayedCgFile() {
  std::string marker = Path::Combine(s_UpdateDir, s_playedCgTxtName);
  std::string folder = Path::GetDirectoryName(marker);
  if (!Directory::Exists(folder)) Directory::CreateDirectory(folder);
  File::WriteAllTextAtomic(marker, "1");
}

void AOT::ResetStatics() {
  s_UpdateDir.clear();
  s_PackageDir.clear();
  s_Instance = nullptr;
  s_playedCgTxtName = "../../playedCg.txt";
  s_loadDllFlag = 0;
  android_external.clear();
  openDebug = false;
  // A fresh process has no managed-code bundle open.
  if (m_Bundle) m_Bundle->Unload(true);
  m_Bundle.reset();
  m_BundleLoadPaths.clear();
  m_DllLoadFailed = false;
  m_IsEnableTDSDK = false;
  s_cachedDeviceId.reset();
  s_NetWorkDialogUrl = "https://www.example.com/";
  m_NetWorkDialogRequests.clear();
}

std::string AOT::GetNewInternalId(const ResourceLocation& location,
                                  const std::string& targetDir) const {
  std::string path = Path::Combine(targetDir, Path::GetFileName(location.internalId));
  return File::Exists(path) ? path : location.internalId;
}

void AOT::TriggerNetWorkDialog() {
  std::erase_if(m_NetWorkDialogRequests, [](const auto& r) { return r->IsDone(); });
  auto request = std::make_unique<WebRequest>(s_NetWorkDialogUrl);
  request->SetTimeout(10);
  request->SendWebRequest();
  m_NetWorkDialogRequests.push_back(std::move(request));
}

void RegisterBootComponents() {
  ComponentRegistry& registry = ComponentRegistry::Global();
  registry.Register<AOT>("AOT");
  registry.Register<AOTDontDestroy>("AOTDontDestroy");
}

}  // namespace GameAOT
