/*
 * Turns each analytics call into a JSON object tagged by its "call" key and passes it to Record,
 * which logs it if a file is open and then keeps it in memory. The initialised flag, distinct id
 * and super properties are updated before their call is recorded.
 */
#include "engine/device/AnalyticsClient.h"

#include "engine/core/Exceptions.h"

namespace engine {

AnalyticsClient& AnalyticsClient::Instance() {
  static AnalyticsClient client;
  return client;
}

void AnalyticsClient::Record(Json call) {
  if (m_LogFile) {
    std::string line = DumpJson(call) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_LogFile);
    // Flushed per line, so the calls logged so far are in the file even if the program then
    // crashes.
    std::fflush(m_LogFile);
  }
  m_Calls.push_back(std::move(call));
}

void AnalyticsClient::Init(const std::vector<AnalyticsConfig>& configs) {
  m_Initialised = true;
  for (auto& c : configs) {
    Json call = Json::object();
    call["call"] = "init";
    call["app_id"] = c.appId;
    call["server"] = c.serverUrl;
    Record(std::move(call));
  }
}

void AnalyticsClient::Identify(const std::string& distinctId) {
  m_DistinctId = distinctId;
  Json call = Json::object();
  call["call"] = "identify";
  call["distinct_id"] = distinctId;
  Record(std::move(call));
}

void AnalyticsClient::EnableAutoTrack(int flags) {
  Json call = Json::object();
  call["call"] = "auto_track";
  call["flags"] = flags;
  Record(std::move(call));
}

void AnalyticsClient::SetSuperProperties(const Json& properties) {
  // Merges by key: {"a":1} followed by {"a":2,"b":3} leaves a=2, b=3. The recorded call holds just
  // the properties passed this time.
  for (auto& [k, v] : properties.items()) m_SuperProperties[k] = v;
  Json call = Json::object();
  call["call"] = "super_properties";
  call["properties"] = properties;
  Record(std::move(call));
}

void AnalyticsClient::Track(const std::string& eventName) {
  Json call = Json::object();
  call["call"] = "track";
  call["event"] = eventName;
  Record(std::move(call));
}

void AnalyticsClient::Track(const std::string& eventName, const Json& properties) {
  Json call = Json::object();
  call["call"] = "track";
  call["event"] = eventName;
  call["properties"] = properties;
  Record(std::move(call));
}

void AnalyticsClient::SetLogFile(const std::string& path) {
  if (m_LogFile) std::fclose(m_LogFile);
  // Cleared before opening, so a failed open leaves logging off and not a closed handle in use.
  // Mode "w" empties an existing file, and earlier calls are not written to it.
  m_LogFile = nullptr;
  if (path.empty()) return;
  m_LogFile = std::fopen(path.c_str(), "w");
  if (!m_LogFile) throw IOException("Cannot write the analytics log '" + path + "'");
}

void AnalyticsClient::Reset() {
  SetLogFile("");
  m_Initialised = false;
  m_DistinctId.clear();
  m_SuperProperties = Json::object();
  m_Calls.clear();
}

}  // namespace engine
