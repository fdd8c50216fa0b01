/*
 * Checks a request's token against one computed from the configured secret, then builds the JSON
 * answer from the options. Answering changes no state, so equal requests get equal answers.
 */
#include "tools/VersionService.h"

#include "engine/core/Md5.h"

using namespace engine;

namespace tools {

namespace {

// Compares without an early exit, so the time taken tells nothing of where a guess went wrong.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differing bits pile up in diff, which stays zero only if every byte pair is equal.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// The three texts are joined without a separator, so the requesting side must use the same order.
std::string VersionService::Token(const std::string& secret, const std::string& platformId,
                                  const std::string& deviceId) {
  return Md5::ComputeHex(std::string_view(secret + platformId + deviceId));
}

Json VersionService::Answer(const std::string& appId, const std::string& device,
                            const std::string& token, const std::string& patchLink) const {
  if (!SameText(token, Token(m_Options.secret, appId, device)))
    return {{"resultCode", kRejected}, {"message", "the request's token does not match"}};
  // Every accepted answer carries both version ids; only this flag depends on the device.
  bool allowed = m_Options.allowIds.count(device) != 0;
  return {{"resultCode", kAccepted},
          {"message", "ok"},
          {"data",
           {{"intranet", m_Options.intranet},
            {"extranet", m_Options.version},
            {"patch_link", patchLink},
            {"is_allow", allowed},
            {"app_info", {{"config", m_Options.config}}}}}};
}

}  // namespace tools
