// The intro video's own request to the version service: the version check's signed URL, a 3 s
// time-out and no retry; of the answer only the switch "skipOpenCg" counts.
#include <fmt/format.h>

#include <memory>
#include <optional>

#include "boot/AOT.h"
#include "content/AAAssetConfig.h"
#include "content/AAPath.h"
#include "content/DeserializeStr.h"
#include "engine/assets/Resources.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "startup_ui/AAFlashCg.h"

using namespace engine;

namespace {

// The component's own copy of the packaged asset configuration.
::AAAssetConfig ReadAssetConfig() {
  std::string resource = Path::GetFileNameWithoutExtension(AAPath::AAAssetConfigResourcesFile());
  std::optional<std::string> text = Resources::LoadText(resource);
  if (!text)
    throw InvalidOperationException("the packaged resource \"" + resource + "\" is missing");
  return ParseRecord<::AAAssetConfig>(*text);
}

}  // namespace

std::string AAFlashCg::GetStrMd5(const std::string& text) {
  return Md5::ComputeHex(std::string_view(text));
}

void AAFlashCg::RequestCenterInfo() {
  std::string url;
  try {
    ::AAAssetConfig config = ReadAssetConfig();
    const std::string deviceId = GameAOT::AOT::GetDeviceId();
    const std::string token =
        GetStrMd5(config.CenterSecret.value_or("") + config.PlatformId + deviceId);
    url = fmt::format("{0}?app_id={1}&device={2}&token={3}", config.AssetServerUrl,
                      config.PlatformId, deviceId, token);
  } catch (const std::exception& e) {
    // The texts name a position or a field, never the configuration's content (it holds the
    // signing secret). Without a request the video plays on.
    Log::Error("tovrek AAFlashCg " + FullText(e));
    return;
  }
  // The token never reaches the log.
  Log::Info("tovrek AAFlashCg url " + url.substr(0, url.find("&token=")));

  // The request is not the component's: it runs to its end and logs its outcome also when the
  // intro is over by then; only its effect on the intro needs the intro. The handler holds the
  // request until the request's completion lets the handler go.
  std::shared_ptr<WebRequest> request = WebRequest::Get(url, DeserializeStr::kMaxAnswerBytes);
  request->SetTimeout(kCenterInfoTimeout);
  Ref<AAFlashCg> self(this);
  request->SendWebRequest().Completed() +=
      [request, self](AsyncOperation&) { OnCenterInfo(*request, self); };
}

void AAFlashCg::OnCenterInfo(const WebRequest& request, const Ref<AAFlashCg>& self) {
  if (request.GetResult() != WebRequestResult::Success) {
    Log::Error("Request failed: " + request.Error());
    return;
  }
  std::string text = request.GetDownloadHandler()->Text();
  Log::Info("tovrek AAFlashCg  Response: " + text);

  std::optional<MainVersionConfig> answer = DeserializeStr::GetMainVerisonConfig(text);
  if (!answer || answer->resultCode != 200 || answer->data.app_info.config.empty()) return;
  try {
    Json switches = ParseJson(answer->data.app_info.config);
    if (!switches.is_object())
      throw JsonException("the answer's configuration text is not a JSON object");
    // Only the key's presence counts; a video already playing plays on.
    AAFlashCg* intro = self.Get();
    if (intro && switches.contains("skipOpenCg") && !intro->isPlaying)
      intro->OnVideoLoopPointReached();
  } catch (const std::exception& e) {
    Log::Error("tovrek AAFlashCg " + FullText(e));
  }
}
