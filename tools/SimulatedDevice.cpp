#include "tools/SimulatedDevice.h"

#include <cstdio>
#include <mutex>

#include "boot/AOT.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/device/AndroidJava.h"

using namespace engine;

namespace tools {

namespace {

// TrackEvent holds the mutex across the file write and the in-memory append, so both records keep
// the same order of calls.
struct BridgeState {
  std::mutex mutex;
  std::vector<BridgeCall> calls;
  std::FILE* log = nullptr;
};

BridgeState& Bridge() {
  static BridgeState state;
  return state;
}

// Clearing the pointer makes a second call harmless; Install and Uninstall both come through here,
// whether or not a log is open.
void CloseBridgeLog() {
  BridgeState& b = Bridge();
  std::lock_guard lock(b.mutex);
  if (b.log) std::fclose(b.log);
  b.log = nullptr;
  b.calls.clear();
}

// A missing argument and one that is not a string both read as "".
std::string TextArg(const JavaArgs& args, size_t i) {
  if (i < args.size())
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  return {};
}

}  // namespace

void SimulatedDevice::Install(const SimulatedDeviceOptions& options) {
  // The classes go first, so the old TrackEvent is no longer defined when its log file is closed.
  JavaEnvironment::Reset();
  CloseBridgeLog();

  auto resolver = std::make_shared<AndroidJavaObject>("android.content.ContentResolver");
  auto activity = std::make_shared<AndroidJavaObject>("android.app.Activity");
  // The lambda shares ownership of the resolver, so it outlives this function and every call
  // returns the same object.
  activity->SetMethod("getContentResolver", [resolver](const JavaArgs&) { return resolver; });

  JavaClassDefinition player{GameAOT::AOT::kPlayerClass, {}, {}};
  // For a missing activity the field is still defined, but holds an empty value.
  player.staticFields["currentActivity"] =
      options.activityMissing ? JavaValue() : JavaValue(activity);
  JavaEnvironment::DefineClass(std::move(player));

  std::string androidId = options.androidId;
  JavaClassDefinition secure{GameAOT::AOT::kSecureSettingsClass, {}, {}};
  secure.staticMethods["getString"] = [androidId](const JavaArgs& args) -> JavaValue {
    // Argument 0 is the content resolver and argument 1 the setting's name; any other name gets an
    // empty value.
    if (TextArg(args, 1) == "android_id") return androidId;
    return JavaValue();
  };
  JavaEnvironment::DefineClass(std::move(secure));

  JavaClassDefinition advertising{GameAOT::AOT::kAdvertisingIdClientClass, {}, {}};
  AdvertisingIdMode mode = options.advertising;
  std::string adId = options.advertisingId;
  // Fail throws here, before there is an info object. None returns an info object whose getId
  // gives an empty value, and Id returns one that gives the configured text.
  advertising.staticMethods["getAdvertisingIdInfo"] = [mode, adId](const JavaArgs&) -> JavaValue {
    if (mode == AdvertisingIdMode::Fail)
      throw AndroidJavaException(
          "com.google.android.gms.common.GooglePlayServicesNotAvailableException");
    auto info = std::make_shared<AndroidJavaObject>(
        "com.google.android.gms.ads.identifier.AdvertisingIdClient$Info");
    info->SetMethod("getId", [mode, adId](const JavaArgs&) -> JavaValue {
      if (mode == AdvertisingIdMode::None) return JavaValue();
      return adId;
    });
    return info;
  };
  JavaEnvironment::DefineClass(std::move(advertising));

  if (options.bridge) {
    BridgeState& b = Bridge();
    if (!options.bridgeLogPath.empty()) {
      // Mode "w" empties an existing file, so the log holds one installation's calls.
      b.log = std::fopen(options.bridgeLogPath.c_str(), "w");
      if (!b.log) throw IOException("Cannot write the bridge log '" + options.bridgeLogPath + "'");
    }
    JavaClassDefinition bridge{GameAOT::AOT::kBridgeClass, {}, {}};
    bridge.staticMethods["TrackEvent"] = [](const JavaArgs& args) -> JavaValue {
      BridgeCall call{TextArg(args, 0), TextArg(args, 1)};
      BridgeState& state = Bridge();
      std::lock_guard lock(state.mutex);
      if (state.log) {
        Json line = Json::object();
        line["event"] = call.event;
        line["json"] = call.json;
        std::string text = DumpJson(line) + "\n";
        std::fwrite(text.data(), 1, text.size(), state.log);
        // Flushed per call, so a line can be read while the session is still running.
        std::fflush(state.log);
      }
      state.calls.push_back(std::move(call));
      return JavaValue();
    };
    JavaEnvironment::DefineClass(std::move(bridge));
  }
}

void SimulatedDevice::Uninstall() {
  JavaEnvironment::Reset();
  CloseBridgeLog();
}

std::vector<BridgeCall> SimulatedDevice::BridgeCalls() {
  BridgeState& b = Bridge();
  std::lock_guard lock(b.mutex);
  // Returns a copy made under the lock, so the caller can walk it while further calls arrive.
  return b.calls;
}

}  // namespace tools
