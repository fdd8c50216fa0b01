// Device identity and analytics events of the bootstrap.
#include "boot/AOT.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/device/AndroidJava.h"

using namespace engine;

namespace GameAOT {

std::string AOT::GetDeviceId() {
  if (!s_cachedDeviceId || s_cachedDeviceId->empty()) {
    std::string id = SystemInfo::DeviceUniqueIdentifier();
    try {
      id = GetAndroidCustomId();
    } catch (const std::exception& e) {
      Log::Warning(FullText(e));
    }
    s_cachedDeviceId = id;
  }
  return *s_cachedDeviceId;
}

std::string AOT::GetAndroidCustomId() {
  std::string advertising = "none";
  JavaObjectPtr activity =
      AndroidJavaClass(kPlayerClass).GetStatic<JavaObjectPtr>("currentActivity");
  try {
    JavaObjectPtr info = AndroidJavaClass(kAdvertisingIdClientClass)
                             .CallStatic<JavaObjectPtr>("getAdvertisingIdInfo", activity);
    if (info) {
      std::string id = info->Call<std::string>("getId");
      advertising = id.empty() ? "none" : id;
    }
  } catch (const std::exception& e) {
    Log::Warning(FullText(e));
  }
  if (!activity)
    throw NullReferenceException("Object reference not set to an instance of an object");
  JavaObjectPtr resolver = activity->Call<JavaObjectPtr>("getContentResolver");
  std::string androidId = AndroidJavaClass(kSecureSettingsClass)
                              .CallStatic<std::string>("getString", resolver, "android_id");
  std::string text = Application::Identifier() + androidId + advertising;
  return Md5::ComputeHex(std::string_view(text));
}

bool AOT::ShouldEnableSDK(const AAAssetConfig& config) {
  if (Application::IsEditor()) return false;
  if (Application::IsDebugBuild()) return false;
  return !config.TDAppId.empty();
}

void AOT::InitSDK(const AAAssetConfig& config, int localVersion) {
  AnalyticsClient& client = AnalyticsClient::Instance();
  client.Init({{config.TDAppId, config.TDServerUrl}});
  std::string deviceId = GetDeviceId();
  client.Identify(deviceId);
  client.EnableAutoTrack(AnalyticsClient::kAppStart | AnalyticsClient::kAppEnd |
                         AnalyticsClient::kAppInstall);
  client.SetSuperProperties(GetSuperProperties(config, localVersion, deviceId));
}

Json AOT::GetSuperProperties(const AAAssetConfig& config, int localVersion,
                             const std::string& deviceId) {
  const char* network = "none";
  switch (Application::InternetReachability()) {
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      network = "5g";
      break;
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      network = "wifi";
      break;
    case NetworkReachability::NotReachable:
      break;
  }
  Json properties = Json::object();
  properties["#device_id"] = deviceId;
  properties["#os_version"] = SystemInfo::OperatingSystem();
  properties["#app_version"] = std::to_string(config.VersionId);
  properties["#system_language"] = Application::SystemLanguage();
  properties["#device_model"] = SystemInfo::DeviceModel();
  properties["#network_type"] = network;
  properties["memory"] = SystemInfo::SystemMemorySize();
  properties["client_version"] =
      std::to_string(localVersion != 0 ? localVersion : config.VersionId);
  return properties;
}

void AOT::TrackEvent(const std::string& eventName, const std::string& jsonStr) {
  try {
    AndroidJavaClass(kBridgeClass).CallStatic("TrackEvent", eventName, jsonStr);
  } catch (const std::exception& e) {
    Log::Info(FullText(e));
  }
  if (m_IsEnableTDSDK) AnalyticsClient::Instance().Track(eventName);
}

void AOT::TrackTDEvent(const std::string& eventName, const Json& properties) {
  if (m_IsEnableTDSDK) AnalyticsClient::Instance().Track(eventName, properties);
}

}  // namespace GameAOT
