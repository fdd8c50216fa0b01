// The Android side of a simulated device: the engine's player class with the current activity, the
// secure settings with "android_id", the advertising-id client and, when asked for, the
// application's bridge class whose static "TrackEvent" records each call (as a JSON line
// {"event":..,"json":..} in a file, and in memory).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tools {

enum class AdvertisingIdMode { None, Fail, Id };

struct SimulatedDeviceOptions {
  std::string androidId = "9774d56d682e549c";
  AdvertisingIdMode advertising = AdvertisingIdMode::None;
  std::string advertisingId;
  bool activityMissing = false;  // the player class has no current activity
  bool bridge = false;
  std::string bridgeLogPath;  // "" keeps the calls in memory only
};

struct BridgeCall {
  std::string event;
  std::string json;
};

class SimulatedDevice {
 public:
  // Defines the device's classes (replacing any earlier definition).
  static void Install(const SimulatedDeviceOptions& options);
  // Removes every class.
  static void Uninstall();
  // The bridge calls since the last Install.
  static std::vector<BridgeCall> BridgeCalls();
};

}  // namespace tools
