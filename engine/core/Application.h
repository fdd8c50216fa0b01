// Application and device information and control, as the platform reports them. The values live in
// the running Engine and are settable (the program fills them from the package and its options,
// tests from their fixtures); the static facades read the current engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// How the device reaches the internet, as the platform reports it (a hint: requests do not consult
// it). The program sets it from its `--network` option.
enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};

struct ApplicationInfo {
  std::string version = "1.0.0";                // the application version
  std::string identifier = "com.example.game";  // package identifier
  std::string platform = "Android";
  std::string productName = "game";
  bool isEditor = false;
  bool isDebugBuild = false;
  // The name of the system language in the platform's language enumeration ("English").
  std::string systemLanguage = "English";
  std::string persistentDataPath;
  std::string dataPath;             // on Android the application package file
  std::string streamingAssetsPath;  // packaged streaming assets (a URL inside the package)
  int targetFrameRate = 30;         // -1: as fast as possible
  // Play mode: false stands for an editor session outside play mode (only behaviours marked
  // run-always get lifecycle calls; CoreUtils::Destroy is immediate).
  bool isPlaying = true;
  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

struct DeviceInfo {
  std::string deviceModel = "Generic Device";
  std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
  std::string operatingSystem = "Android OS 13 / API-33";
  int systemMemorySize = 4096;  // megabytes
};

// What Application::OpenURL asked the system to open, in order.
struct OpenedUrls {
  std::vector<std::string> urls;
  std::function<void(const std::string&)> handler;
};

class Application {
 public:
  static const std::string& Version();
  static const std::string& Identifier();
  static const std::string& Platform();
  static const std::string& ProductName();
  static bool IsEditor();
  static bool IsDebugBuild();
  // True while an engine runs in play mode (ApplicationInfo::isPlaying).
  static bool IsPlaying();
  static const std::string& SystemLanguage();
  static const std::string& PersistentDataPath();
  static const std::string& DataPath();
  static const std::string& StreamingAssetsPath();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static NetworkReachability InternetReachability();
  static void SetInternetReachability(NetworkReachability reachability);
  // Asks the engine to stop after the current frame with this exit code.
  static void Quit(int exitCode = 0);
  static void OpenURL(const std::string& url);
};

class SystemInfo {
 public:
  static const std::string& DeviceModel();
  static const std::string& DeviceUniqueIdentifier();
  static const std::string& OperatingSystem();
  static int SystemMemorySize();
};

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int SleepTimeout();
  static void SetSleepTimeout(int value);
};

}  // namespace engine
