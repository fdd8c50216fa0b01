// The bootstrap component the engine creates from the application's first scene; the system's own
// code begins here. On waking and starting it computes its folders, removes downloaded content
// older than the packaged content, starts the analytics client and opens the chain of start-up
// screens (splash images, the one-time intro video, the loading screen). It owns the start flags
// through which the intro video and the loading screen agree on when the downloaded managed code
// may be loaded, and offers static operations to the update manager, the screens and the game code.
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/AAAssetConfig.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/ContentLocation.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Json.h"
#include "engine/net/WebRequest.h"

namespace GameAOT {

class AOT : public engine::Behaviour {
 public:
  // Start flags in s_loadDllFlag (never cleared during the process).
  static constexpr std::int32_t WaitCg = 0x1;
  static constexpr std::int32_t AssetReady = 0x10;
  static constexpr std::int32_t CgDone = 0x100;

  // The engine's Android player class, the secure settings, the advertising-id client and the
  // application's own bridge class for event tracking.
  static constexpr const char* kPlayerClass = "com.gameclient.engine.GamePlayer";
  static constexpr const char* kSecureSettingsClass = "android.provider.Settings$Secure";
  static constexpr const char* kAdvertisingIdClientClass =
      "com.google.android.gms.ads.identifier.AdvertisingIdClient";
  static constexpr const char* kBridgeClass = "com.gameclient.bridge.GameBridge";

  static inline std::string s_UpdateDir;
  static inline std::string s_PackageDir;
  static inline AOT* s_Instance = nullptr;
  static inline std::string s_playedCgTxtName = "../../playedCg.txt";
  static inline std::int32_t s_loadDllFlag = 0;

  static constexpr const char* CSharpDllBundleName = "csharpdll.bundle";
  static constexpr const char* PatchedAOTAssemblyList = "patchedAOTAssemblyList";
  static constexpr const char* HotUpdateAssemblyList = "HotUpdateAssemblyList";
  static constexpr const char* FlashImgTxtName = "flashImage";
  static constexpr const char* CGTxtName = "openCG";

  static inline std::string android_external;
  static inline bool openDebug = false;

  // Raised by the managed-code loading: (assemblies loaded so far, assemblies in the list).
  engine::Event<int, int> OnDllLoad;
  engine::Event<> OnDllLoadComplete;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Start-up screens.
  static void LoadCgPrefab();
  static void LoadUpdatePrefab(bool waitForCg = false);
  static void MakePlayedCgFile();
  // The content wipe: top-level files of the installed content folder (not its bundles), the whole
  // temporary folder and the installed version record.
  static void DeleteAssetFolder();
  // The installed content version id; 0 without its file.
  static int GetLocalVersion();

  // Ends the start: the error line "[AOT] the start cannot go on: " followed by `reason`, then the
  // application quits with kStartFailureExitCode.
  static void FailStart(const std::string& reason);
  // Lets a step of the start run that nothing awaits (the update manager's passes and retries, the
  // screens' calls into it). An exception that escapes it, one that no error dialog of the step
  // reports, ends the start through FailStart with its full text: the loading screen would
  // otherwise wait for ever. A cancellation at shutdown ends it quietly.
  static void RunStartTask(engine::Task<void> task);
  // Runs a step of the wake, the start or the chain of screens (the splash and the intro video
  // continue the chain, the loading screen its manager's start). An exception that escapes the
  // step ends the start through FailStart with its full text: the step's screen never opens, and
  // nothing else would end the process. False when it ended so.
  static bool RunStartStep(const std::function<void()>& step);

  // For the game code: the file of `targetDir` with the location's file name when it exists,
  // otherwise the location's internal id unchanged.
  std::string GetNewInternalId(const engine::ResourceLocation& location,
                               const std::string& targetDir) const;
  // For the game code: one GET of s_NetWorkDialogUrl whose answer nobody reads; the first network
  // access makes the operating system ask for its permission.
  static void TriggerNetWorkDialog();
  static inline std::string s_NetWorkDialogUrl = "https://www.example.com/";

  // Device identity and analytics.
  static std::string GetDeviceId();
  static std::string GetAndroidCustomId();
  static void TrackEvent(const std::string& eventName, const std::string& jsonStr = "{}");
  static void TrackTDEvent(const std::string& eventName, const engine::Json& properties);
  static bool IsEnableTDSDK() { return m_IsEnableTDSDK; }

  // Managed-code loading, synchronous on the main thread. LoadHotUpdateDll loads the downloaded
  // managed code; it is called once per process, by whichever of the content's completion and the
  // intro video's end comes second, and raises OnDllLoad before each assembly and
  // OnDllLoadComplete at the end. When the code cannot be loaded (no candidate of the bundle
  // opens, a list or a listed assembly is missing, the runtime rejects an assembly), one error
  // line says why, the load stops without OnDllLoadComplete and the application quits with
  // kDllLoadFailureExitCode: the game never runs on code that did not load.
  static void LoadHotUpdateDll();
  // Supplementary metadata for every assembly of "patchedAOTAssemblyList".
  static void LoadMetaDataDlls();
  // Every assembly of "HotUpdateAssemblyList".
  static void LoadPackagesDlls();
  // The named asset of the managed-code bundle, opening the bundle from the first candidate that
  // opens on first use (it then stays open). Null when the bundle has no such text asset, or when
  // no candidate opens (which fails the load).
  static std::shared_ptr<engine::TextAsset> LoadDllBytes(const std::string& dllName);

  // The candidate paths of the managed-code bundle, in the order they are tried.
  static const std::vector<std::string>& BundleLoadPaths() { return m_BundleLoadPaths; }

  // Forgets the process-wide state (tests start each case from a fresh process's values).
  static void ResetStatics();

 private:
  static void InitBundlePath();
  static std::optional<AAAssetConfig> GetAssetConfig();
  static void ParseVersionAndClean(const AAAssetConfig& config, int localVersion);
  static bool ShouldEnableSDK(const AAAssetConfig& config);
  static void InitSDK(const AAAssetConfig& config, int localVersion);
  static engine::Json GetSuperProperties(const AAAssetConfig& config, int localVersion,
                                         const std::string& deviceId);
  static void TrackStartGame();
  static void LoadFlashPrefab();
  static bool CheckPlayCg();
  static std::optional<int> GetGameVersion(const std::optional<AAAssetConfig>& config);
  // Instantiates a screen template under "UI" with its canvas on the first camera there. False
  // (after an error line and a quit with the start-failure code) when the scene lacks what it
  // needs.
  static bool ShowScreen(const char* templatePath, int sortingOrder);
  // Logs why the managed code cannot be loaded and quits with kDllLoadFailureExitCode.
  static void FailDllLoad(const std::string& reason);
  static std::shared_ptr<engine::AssetBundle> OpenDllBundle();
  // The non-empty lines of a list of the managed-code bundle; none (the load failed) when the
  // bundle does not open or lacks the list.
  static std::optional<std::vector<std::string>> LoadDllList(const char* listName);

  static inline std::shared_ptr<engine::AssetBundle> m_Bundle;
  static inline std::vector<std::string> m_BundleLoadPaths;
  // Set when the managed-code loading failed; the remaining steps do nothing.
  static inline bool m_DllLoadFailed = false;
  static inline bool m_IsEnableTDSDK = false;
  static inline std::optional<std::string> s_cachedDeviceId;
  // The network-dialog requests still in flight (a request dropped in flight would be cancelled).
  static inline std::vector<std::unique_ptr<engine::WebRequest>> m_NetWorkDialogRequests;
};

// The exit code the application quits with when the start cannot go on (a missing or broken
// "assetconfig", "UI" object, camera or screen template, an exception that escapes a step of the
// start, or a game scene that cannot be loaded).
inline constexpr int kStartFailureExitCode = 7;
// The exit code the application quits with when the downloaded managed code cannot be loaded.
inline constexpr int kDllLoadFailureExitCode = 5;

void RegisterBootComponents();

}  // namespace GameAOT
