#include <gtest/gtest.h>

#include "engine/core/Md5.h"
#include "engine/device/AnalyticsClient.h"
#include "tests/boot/BootFixture.h"

using namespace engine;
using GameAOT::AOT;

namespace {

class AOTDeviceTest : public testing_support::BootTest {
 protected:
  AOTDeviceTest() { package.Install(); }
  std::string Expected(const std::string& text) { return Md5::ComputeHex(std::string_view(text)); }
};

}  // namespace

TEST_F(AOTDeviceTest, DeviceIdRecipeAndFallback) {
  struct Case {
    const char* name;
    tools::AdvertisingIdMode mode;
    const char* adId;
    bool activityMissing;
    const char* expectedInput;  // nullptr: the engine's unique identifier
    bool warns;
  };
  const Case cases[] = {
      {"no advertising id", tools::AdvertisingIdMode::None, "", false,
       "com.example.game9774d56d682e549cnone", false},
      {"advertising id", tools::AdvertisingIdMode::Id, "38400000-8cf0-11bd-b23e-10b96e40000d",
       false, "com.example.game9774d56d682e549c38400000-8cf0-11bd-b23e-10b96e40000d", false},
      {"empty advertising id", tools::AdvertisingIdMode::Id, "", false,
       "com.example.game9774d56d682e549cnone", false},
      {"advertising client fails", tools::AdvertisingIdMode::Fail, "", false,
       "com.example.game9774d56d682e549cnone", true},
      {"no activity", tools::AdvertisingIdMode::None, "", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AOT::ResetStatics();
    m_Log->Clear();
    device.advertising = c.mode;
    device.advertisingId = c.adId;
    device.activityMissing = c.activityMissing;
    tools::SimulatedDevice::Install(device);
    std::string id = AOT::GetDeviceId();
    EXPECT_EQ(id,
              c.expectedInput ? Expected(c.expectedInput) : SystemInfo::DeviceUniqueIdentifier());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(!m_Log->Messages(LogLevel::Warning).empty(), c.warns);
  }
}

TEST_F(AOTDeviceTest, DeviceIdIsComputedOncePerProcess) {
  device.activityMissing = true;
  tools::SimulatedDevice::Install(device);
  std::string first = AOT::GetDeviceId();
  device.activityMissing = false;
  tools::SimulatedDevice::Install(device);
  // The failure on the first call fixed the fallback for the process.
  EXPECT_EQ(AOT::GetDeviceId(), first);
  EXPECT_EQ(m_Log->Messages(LogLevel::Warning).size(), 1u);
}

TEST_F(AOTDeviceTest, EventsReachTheBridgeAndTheAnalyticsClientWhenStarted) {
  package.SetResource(
      "assetconfig.json",
      R"({"VersionId": 100, "TDAppId": "td-app", "TDServerUrl": "https://td.example"})");
  Eng().App().internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  Eng().Device().systemMemorySize = 5724;
  Boot();
  ASSERT_TRUE(AOT::IsEnableTDSDK());
  const auto& calls = AnalyticsClient::Instance().Calls();
  ASSERT_GE(calls.size(), 5u);
  std::string id = AOT::GetDeviceId();
  EXPECT_EQ(DumpJson(calls[0]),
            R"({"call":"init","app_id":"td-app","server":"https://td.example"})");
  EXPECT_EQ(DumpJson(calls[1]), R"({"call":"identify","distinct_id":")" + id + R"("})");
  EXPECT_EQ(DumpJson(calls[2]), R"({"call":"auto_track","flags":35})");
  EXPECT_EQ(DumpJson(calls[3]["properties"]),
            R"({"#device_id":")" + id + R"(","#os_version":")" + SystemInfo::OperatingSystem() +
                R"(","#app_version":"100","#system_language":"English","#device_model":")" +
                SystemInfo::DeviceModel() + R"(","#network_type":"5g","memory":5724,)" +
                R"("client_version":"100"})");
  EXPECT_EQ(DumpJson(calls[4]), R"({"call":"track","event":"startGame"})");
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(DumpJson(calls[5]), R"({"call":"track","event":"showLoadingWindow"})");

  // The JSON text reaches only the bridge, unchanged.
  AOT::TrackEvent("custom", R"({"a":1})");
  auto bridge = tools::SimulatedDevice::BridgeCalls();
  ASSERT_FALSE(bridge.empty());
  EXPECT_EQ(bridge.back().json, R"({"a":1})");
  ASSERT_FALSE(AnalyticsClient::Instance().Calls().empty());
  EXPECT_EQ(DumpJson(AnalyticsClient::Instance().Calls().back()),
            R"({"call":"track","event":"custom"})");
  AOT::TrackTDEvent("with_props", ParseJson(R"({"k": 2})"));
  EXPECT_EQ(DumpJson(AnalyticsClient::Instance().Calls().back()),
            R"({"call":"track","event":"with_props","properties":{"k":2}})");
}

TEST_F(AOTDeviceTest, AnalyticsStaysOffInDebugBuildsEditorsAndWithoutAnAppId) {
  struct Case {
    const char* name;
    bool debug, editor;
    const char* appId;
  };
  const Case cases[] = {{"debug build", true, false, "td"},
                        {"editor", false, true, "td"},
                        {"no app id", false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools::ResetProcessState();
    Eng().App().isDebugBuild = c.debug;
    Eng().App().isEditor = c.editor;
    package.SetResource("assetconfig.json",
                        std::string(R"({"VersionId": 1, "TDAppId": ")") + c.appId + "\"}");
    Boot();
    EXPECT_FALSE(AOT::IsEnableTDSDK());
    AOT::TrackTDEvent("x", Json::object());
    EXPECT_TRUE(AnalyticsClient::Instance().Calls().empty());
    ASSERT_FALSE(BridgeEvents().empty());
    EXPECT_EQ(BridgeEvents().front(), "startGame");
  }
}

TEST_F(AOTDeviceTest, MissingBridgeIsLoggedAndTheEventStillReachesAnalytics) {
  device.bridge = false;
  package.SetResource("assetconfig.json", R"({"VersionId": 1, "TDAppId": "td"})");
  Boot();
  EXPECT_TRUE(m_Log->Contains(
      "AndroidJavaException: java.lang.ClassNotFoundException: com.gameclient.bridge.GameBridge"));
  auto infos = m_Log->Messages(LogLevel::Info);
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](auto& m) {
    return m.find("ClassNotFoundException") != std::string::npos;
  }));
  ASSERT_FALSE(AnalyticsClient::Instance().Calls().empty());
  EXPECT_EQ(DumpJson(AnalyticsClient::Instance().Calls().back()),
            R"({"call":"track","event":"showLoadingWindow"})");
}
