// The version check: the signed request to the version service with its retries, the answer's
// configuration switches, the wait for the user, and the decision.
#include <fmt/format.h>

#include "boot/AOT.h"
#include "content/AAConfigSwitches.h"
#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "content/DeserializeStr.h"
#include "content/ExtensionMethods.h"
#include "engine/async/Delay.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Numbers.h"
#include "engine/net/WebRequest.h"

using namespace engine;

std::string AAMgr::GetStrMd5(const std::string& text) {
  return Md5::ComputeHex(std::string_view(text));
}

Task<void> AAMgr::CheckVersionAsync() {
  Log::Info("AAMgrCheckVersionAsync 开始检查更新");
  const int installed = m_AAAssetConfig->LocalVersionId();
  const ::AAAssetConfig& config = m_AAAssetConfig->Config();
  const std::string platformId = GetPlatformId();
  const std::string deviceId = GameAOT::AOT::GetDeviceId();
  const std::string token = GetStrMd5(config.CenterSecret.value_or("") + platformId + deviceId);
  const std::string url = fmt::format("{0}?app_id={1}&device={2}&token={3}", config.AssetServerUrl,
                                      platformId, deviceId, token);
  // The token never reaches the log.
  Log::Info("tovrek CheckVersionAsync url " + url.substr(0, url.find("&token=")));

  std::unique_ptr<WebRequest> request = WebRequest::Get(url, DeserializeStr::kMaxAnswerBytes);
  request->SetTimeout(k_CheckVerionTimeout);
  co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
  if (request->GetResult() != WebRequestResult::Success) {
    Log::Warning("tovrek CheckVersionAsync failed: " + request->Error());
    request.reset();
    co_await CheckVersionTimeOut();
    co_return;
  }
  std::string text = request->GetDownloadHandler()->Text();
  request.reset();
  Log::Info("tovrek CheckVersionAsync str " + text);
  std::optional<MainVersionConfig> answer = DeserializeStr::GetMainVerisonConfig(text);
  if (!answer || answer->resultCode != 200) {
    co_await CheckVersionTimeOut();
    co_return;
  }

  taskCompletionSource.emplace();
  Task<bool> wait = taskCompletionSource->GetTask();
  if (CheckVersionExtra(answer->data)) co_return;
  co_await wait;

  m_AAAssetConfig->ResetUrl(answer->data.patch_link);
  const std::string& chosenText =
      answer->data.is_allow ? answer->data.intranet : answer->data.extranet;
  std::optional<int> chosen = ParseInt32(chosenText);
  if (!chosen) {
    // Counts as a failed attempt, so the user reaches the error dialog rather than a silent stop.
    Log::Error("[AAMgr] the version service chose a content version that is not an integer");
    co_await CheckVersionTimeOut();
    co_return;
  }
  curVersionId = *chosen;
  Log::Info(fmt::format("tovrek CheckVersionAsync {0} {1} {2}", text, *chosen, installed));
  if (*chosen <= installed) {
    // The id written again is the stored one (the installed id is the larger, and the stored id
    // never falls), so when the write fails (a full or read-only disk) the stored id still holds
    // and the start goes on with it.
    try {
      m_AAAssetConfig->SaveLocalVersionId(std::max(*chosen, installed));
    } catch (const std::exception& e) {
      Log::Warning(
          "[AAMgr] the installed version id cannot be written again; it stays as stored: " +
          FullText(e));
    }
    AssetComplete();
    co_return;
  }

  const std::string& root = answer->data.patch_link;
  const std::string& platform = m_AAAssetConfig->Platform();
  auto remote = [&](const std::string& name) {
    return Path::Combine(root, platform, fmt::format("{0}_{1}", *chosen, name));
  };
  m_AACatalog->SetRemoteFile(remote(AAPath::AACatalogName()));
  m_AAVersionConfig->SetRemoteFile(remote(AAPath::AAVersionConfigName()));
  m_LuaScript->SetRemoteFile(remote(AAPath::AALuaScriptName()));
  m_AASettings->SetRemoteFile(remote(AAPath::AASettingsName()));
  m_CSharpBundle->SetRemoteFile(remote(AAPath::CSharpBundleName()));
  m_MultiLanguageManifest->SetRemoteFile(remote(AAPath::AALanguageManifestName()));
  co_await CheckAssetVersionAsync();
}

Task<void> AAMgr::CheckVersionTimeOut() {
  ++_timeOutCnt;
  if (_timeOutCnt > 2) {
    VersionCheckError("CheckVersion Error", nullptr, [this] {
      _timeOutCnt = 0;
      GameAOT::AOT::RunStartTask(CheckVersionAsync());
    });
    co_return;
  }
  co_await Delay(std::chrono::milliseconds(1000));
  co_await CheckVersionAsync();
  Log::Error("CheckVersionAsync error ");
}

bool AAMgr::CheckVersionExtra(const MainVCfgData& versionData) {
  const std::string& configText = versionData.app_info.config;
  if (configText.empty()) {
    SetWaitComplete(true);
    return false;
  }
  try {
    _extInfo = configText;
    std::optional<int> packaged = ParseInt32(GetGameVersionNO());
    std::optional<int> installed = ParseInt32(GetVersionId());
    if (!packaged || !installed) throw FormatException("a content version id is not an integer");
    AAConfigSwitches switches(configText);
    extraInfo = switches.Object();
    if (switches.Has("appleReview") && switches.Integer("appleReview") == *packaged)
      appleReview = true;
    if (switches.Has("minVersion")) {
      int m = switches.Integer("minVersion");
      if (m > 0 && *packaged < m) {
        OnShowConfirm.Invoke(1);
        return false;
      }
    }
    if (switches.Has("rebootVersion")) {
      int r = switches.Integer("rebootVersion");
      if (*installed<r&& * installed> * packaged && r > 0) {
        GameAOT::AOT::DeleteAssetFolder();
        OnShowConfirm.Invoke(2);
        SetWaitComplete(true);
        return true;
      }
    }
    if (switches.Has("skipUpgrade")) {
      int s = switches.Integer("skipUpgrade");
      if (s > 0 && s == *packaged) {
        m_AAAssetConfig->ResetUrl(versionData.patch_link);
        AssetComplete();
        SetWaitComplete(true);
        return true;
      }
    }
    SetWaitComplete(true);
    return false;
  } catch (const std::exception& e) {
    Log::Warning(FullText(e));
    if (taskCompletionSource && !taskCompletionSource->IsCompleted()) SetWaitComplete(true);
    return false;
  }
}

void AAMgr::SetWaitComplete(bool complete) {
  if (taskCompletionSource) taskCompletionSource->SetResult(complete);
}
