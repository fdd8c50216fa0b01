// The analytics client: an app id and server address, a distinct id, automatic app start, end and
// install events, super properties attached to every event, and named events with or without
// properties. Headless, it keeps what it was told and can write each call as one JSON line to a
// file (the program's --analytics-log):
//   {"call":"init","app_id":..,"server":..}   {"call":"identify","distinct_id":..}
//   {"call":"auto_track","flags":35}           {"call":"super_properties","properties":{..}}
//   {"call":"track","event":"startGame"}       (with "properties" when given)
// Process-wide; main thread.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

struct AnalyticsConfig {
  std::string appId;
  std::string serverUrl;
};

class AnalyticsClient {
 public:
  static constexpr int kAppStart = 1;
  static constexpr int kAppEnd = 2;
  static constexpr int kAppInstall = 32;

  static AnalyticsClient& Instance();

  void Init(const std::vector<AnalyticsConfig>& configs);
  void Identify(const std::string& distinctId);
  void EnableAutoTrack(int flags);
  void SetSuperProperties(const Json& properties);
  void Track(const std::string& eventName);
  void Track(const std::string& eventName, const Json& properties);

  bool IsInitialised() const { return m_Initialised; }
  const std::string& DistinctId() const { return m_DistinctId; }
  const Json& SuperProperties() const { return m_SuperProperties; }
  // Every call as its JSON line object, in order.
  const std::vector<Json>& Calls() const { return m_Calls; }

  // Appends each call to the file from now on ("" stops writing).
  void SetLogFile(const std::string& path);
  // Forgets everything (tests).
  void Reset();

 private:
  AnalyticsClient() = default;
  void Record(Json call);

  bool m_Initialised = false;
  std::string m_DistinctId;
  Json m_SuperProperties = Json::object();
  std::vector<Json> m_Calls;
  std::FILE* m_LogFile = nullptr;
};

}  // namespace engine
