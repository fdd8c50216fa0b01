// The version service's answers, as `gameclient serve` gives them: a request carries the
// platform id ("app_id"), the device id ("device") and the token, the MD5 text of secret +
// platform id + device id. A good token gets "resultCode" 200 with the content version ids, the
// content root ("patch_link") and the configuration text; any other request gets a "resultCode"
// of 401 and nothing about the content.
#pragma once

#include <set>
#include <string>

#include "engine/core/Json.h"

namespace tools {

struct VersionServiceOptions {
  std::string secret;  // never logged or answered
  int version = 0;     // "extranet": the content version for every device
  int intranet = 0;    // for the devices of allowIds ("is_allow" true)
  std::set<std::string> allowIds;
  std::string config = "{}";  // the text of "app_info"."config"
};

class VersionService {
 public:
  static constexpr int kAccepted = 200;
  static constexpr int kRejected = 401;

  explicit VersionService(VersionServiceOptions options) : m_Options(std::move(options)) {}

  // `patchLink` is the content root the server serves (its "/cdn" URL).
  engine::Json Answer(const std::string& appId, const std::string& device, const std::string& token,
                      const std::string& patchLink) const;

  static std::string Token(const std::string& secret, const std::string& platformId,
                           const std::string& deviceId);

 private:
  VersionServiceOptions m_Options;
};

}  // namespace tools
