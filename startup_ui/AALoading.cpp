/*
 * Drives the loading screen through the whole start: content setup, version check, download,
 * managed code, shader warm-up and the change to the bootstrap scene. Start looks up the widgets,
 * subscribes and starts the manager; from there events from the manager, the bootstrap and the
 * warm-up call the handlers, which update text and bar and in places start the next step.
 * Decisions go through one reusable dialog whose buttons carry the callbacks. When the warm-up
 * completes, Update fades the mask in over a fixed time and then loads the scene. The handlers
 * share langDic, which the init-start event fills.
 */
#include "startup_ui/AALoading.h"

#include <fmt/format.h>

#include <cfenv>
#include <climits>
#include <cmath>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/Resources.h"
#include "engine/async/Delay.h"
#include "engine/core/Application.h"
#include "engine/core/Documents.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "startup_ui/AAShaderWarmup.h"

using namespace engine;
using GameAOT::AOT;

namespace {

// Returns null, with one log line, both when the node is missing and when it lacks the widget
// type. Callers test the pointer before use, so an incomplete template loses that element and the
// start goes on.
template <class T>
T* FindWidget(Transform& root, std::string_view path) {
  Transform* node = root.Find(path);
  T* widget = node ? node->GetGameObject().GetComponent<T>() : nullptr;
  if (!widget)
    Log::Error("[AALoading] the loading screen has no " + std::string(path) + " with its widget");
  return widget;
}

// A text of the language resource with its numbered placeholders filled. A text the resource
// lacks shows as empty, and one whose braces are not a valid pattern shows as it stands, so a
// faulty language file cannot stop the start.
template <class... Args>
std::string Format(const std::optional<std::string>& pattern, const Args&... args) {
  if (!pattern) return "";
  try {
    // The pattern is known only at run time, so a bad one throws here. A text may use fewer
    // placeholders than there are arguments, but "{2}" with two arguments is an error and takes
    // the catch path.
    return fmt::format(fmt::runtime(*pattern), args...);
  } catch (const fmt::format_error& e) {
    Log::Warning("[AALoading] the text \"" + *pattern + "\" is not a valid pattern: " + e.what());
    return *pattern;
  }
}

std::string Plain(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

// The order matters: widgets are found first because handlers write to them, and Subscribe comes
// before Init both because it sets _aamgr and so that no event raised during Init is missed.
void AALoading::Start() {
  Transform& root = GetTransform();
  _txtDesc = FindWidget<Text>(root, "txt_desc");
  _sliderPercent = FindWidget<Slider>(root, "node_slider");
  _txtPercent = FindWidget<Text>(root, "txt_percent");
  _txtInfo = FindWidget<Text>(root, "txt_info");
  SetSliderActive(false);
  m_MaskImage = FindWidget<Image>(root, "mask");

  Application::SetTargetFrameRate(60);

  // A positive flag means the intro video takes part in this start. The screen then runs at alpha
  // 0 behind it, and Update shows it once CgDone is set.
  if (AOT::s_loadDllFlag > 0) {
    objCanvasGroup = GetGameObject().GetComponent<CanvasGroup>();
    if (objCanvasGroup)
      objCanvasGroup->SetAlpha(0.0f);
    else
      Log::Error("[AALoading] the loading screen has no canvas group to hide behind the video");
  }

  Subscribe();
  // The manager's folders or its first version id that cannot be written (a full or read-only
  // disk) end the start: nothing would follow on this screen.
  if (!AOT::RunStartStep([this] { _aamgr->Init(); })) return;

  SetBar(0);
  // langDic is still null here unless the init-start event has already arrived, hence the test.
  SetStatus(langDic ? Plain(langDic->TxtInitTip) : "");

  ParseVersionTxt();
  LoadAgeTipImg();
  Screen::SetSleepTimeout(Screen::kNeverSleep);
}

// Connects the screen to its three event sources and stores one removal action per listener in
// m_Unsubscribe. The flag makes a second call do nothing, so no handler runs twice for one event.
void AALoading::Subscribe() {
  if (m_Subscribed) return;
  m_Subscribed = true;
  _aamgr = &AAMgr::Instance();
  AAMgr& m = *_aamgr;
  Ref<AALoading> self(this);
  // Every listener checks that the screen still exists: the manager and the warm-up outlive it.
  auto guard = [self](auto member) {
    // The member pointer is called with whatever arguments the event passes, so one wrapper fits
    // handlers of every signature.
    return [self, member](auto&&... args) {
      if (AALoading* screen = self.Get()) (screen->*member)(args...);
    };
  };
  // The removal action keeps the event's plain address, so this helper suits only sources that
  // outlive the screen. The bootstrap's events below go through a Ref instead.
  auto add = [this](auto& event, auto handler) {
    ListenerId id = event.Add(std::move(handler));
    auto* target = &event;
    m_Unsubscribe.push_back([target, id] { target->Remove(id); });
  };
  add(m.OnAssetInitStart, guard(&AALoading::OnAssetInitStart));
  add(m.OnAssetIniting, guard(&AALoading::OnAssetIniting));
  add(m.OnAssetInitComplete, guard(&AALoading::OnAssetInitComplete));
  add(m.OnVersionCheckError, guard(&AALoading::OnVersionCheckError));
  add(m.OnVersionCheckStart, guard(&AALoading::OnVersionCheckStart));
  add(m.OnAssetUpdateStart, guard(&AALoading::OnAssetUpdateStart));
  add(m.OnAssetUpdating, guard(&AALoading::OnAssetUpdating));
  add(m.OnAssetUpdateError, guard(&AALoading::OnAssetUpdateError));
  add(m.OnAssetUpdateComplete, guard(&AALoading::OnAssetUpdateComplete));
  add(m.OnAssetComplete, guard(&AALoading::OnAssetComplete));
  add(m.OnVersionCheckComplete, guard(&AALoading::OnVersionCheckComplete));
  add(m.OnShowConfirm, guard(&AALoading::OnShowConfirm));
  if (AOT* boot = AOT::s_Instance) {
    // The bootstrap can be destroyed first (at shutdown): its events go with it.
    Ref<AOT> owner(boot);
    ListenerId load = boot->OnDllLoad.Add(guard(&AALoading::OnDllLoad));
    m_Unsubscribe.push_back([owner, load] {
      if (AOT* b = owner.Get()) b->OnDllLoad.Remove(load);
    });
    ListenerId complete = boot->OnDllLoadComplete.Add(guard(&AALoading::OnDllLoadComplete));
    m_Unsubscribe.push_back([owner, complete] {
      if (AOT* b = owner.Get()) b->OnDllLoadComplete.Remove(complete);
    });
  } else {
    Log::Error("[AALoading] no bootstrap instance: the managed-code loading cannot be followed");
  }
  _shaderWarmup = &AAShaderWarmup::Instance();
  add(_shaderWarmup->OnShaderWarmup, guard(&AALoading::OnShaderWarmup));
  add(_shaderWarmup->OnShaderWarmupComplete, guard(&AALoading::OnShaderWarmupComplete));
}

// Clearing the list and the flag allows a later Subscribe to connect again without removing old
// ids twice.
void AALoading::Unsubscribe() {
  for (auto& remove : m_Unsubscribe) remove();
  m_Unsubscribe.clear();
  m_Subscribed = false;
}

// Does two independent jobs each frame: it reveals the screen after the video, and it runs the
// closing fade that OnShaderWarmupComplete starts. The alpha test makes the reveal, with its log
// line, happen once.
void AALoading::Update() {
  if (AOT::s_loadDllFlag > 0 && (AOT::s_loadDllFlag & AOT::CgDone) != 0 && objCanvasGroup &&
      objCanvasGroup->Alpha() < 1.0f) {
    Log::Info("tovrek cg finish or skip, show loading");
    objCanvasGroup->SetAlpha(1.0f);
  }
  if (_dissloveStart && !_dissloveEnd) {
    auto now = static_cast<float>(Engine::Current().GetClock().Time());
    float elapsed = now - _dissloveStartTime;
    if (elapsed > _dissloveTimeLong) {
      if (m_MaskImage) m_MaskImage->SetAlpha(1.0f);
      // Set before the scene load is started, so the following frames skip this block and the load
      // is requested once even if the screen lives on for a while.
      _dissloveEnd = true;
      StartBootstrap();
    }
    // Alpha grows linearly with the elapsed time: a quarter of the duration gives 0.25. The
    // minimum holds it at 1 in the frame that passes the end.
    if (m_MaskImage) m_MaskImage->SetAlpha(std::min(elapsed / _dissloveTimeLong, 1.0f));
  }
}

void AALoading::OnDisable() { Screen::SetSleepTimeout(Screen::kSystemSetting); }

void AALoading::OnDestroy() {
  Unsubscribe();
  // The dialog is moved under the "UI" object when shown, so it does not go with this screen's own
  // hierarchy and has to be destroyed here.
  if (GameObject* dialog = _configDialog.Get()) Object::Destroy(dialog);
}

// ---- manager events -------------------------------------------------------------------------

void AALoading::OnAssetInitStart() {
  // Later handlers dereference langDic without a test, so this event has to come before them. A
  // repeated init start keeps the texts already loaded.
  if (!langDic) InitSystemLanguageTxt();
  SetStatus(Plain(langDic->TxtInitResources));
  SetBar(0);
}

void AALoading::OnAssetIniting(int index, int count, const std::string&) {
  // The count is placeholder {0} and the index {1}, the reverse of the parameter order; the
  // language texts depend on this. With index 2 of 8 the text gets 8 and 2, and the bar shows 25.
  SetStatus(Format(langDic->TxtAssetIniting, count, index));
  SetSliderActive(true);
  ShowPercent(index, count);
}

void AALoading::OnAssetInitComplete() {
  SetStatus(Plain(langDic->TxtInitComplete));
  SetBar(100);
}

void AALoading::OnVersionCheckStart() { SetStatus(Plain(langDic->TxtVersionCheckStart)); }

// Callbacks given by the manager win; an empty one is replaced by quitting for cancel or a new
// version check for retry. The retry goes through a Ref because the dialog's button can outlive
// the screen.
void AALoading::OnVersionCheckError(const std::string&, const Action& cancelCb,
                                    const Action& retryCb) {
  Ref<AALoading> self(this);
  Action cancel = cancelCb ? cancelCb : Action([] { Quit(); });
  Action retry = retryCb ? retryCb : Action([self] {
    if (AALoading* screen = self.Get()) screen->OnRetryVersionCheck();
  });
  ShowConfirDialog(Plain(langDic->TxtCheckResTitle), Plain(langDic->TxtUpdateError),
                   Plain(langDic->TxtCancel), Plain(langDic->TxtRetry), cancel, retry);
}

void AALoading::OnVersionCheckComplete(int fileCount, std::int64_t fileSize) {
  CheckNetworkAndUpdate(fileCount, fileSize);
}

// Either kind of connection starts the download at once. With none, the dialog offers to quit or
// to retry, and the retry calls this method again with the same count and size, so the question
// returns until a network is there or the player leaves.
void AALoading::CheckNetworkAndUpdate(int fileCount, std::int64_t fileSize) {
  NetworkReachability reach = Application::InternetReachability();
  if (reach == NetworkReachability::ReachableViaCarrierDataNetwork ||
      reach == NetworkReachability::ReachableViaLocalAreaNetwork) {
    AOT::RunStartTask(_aamgr->UpdateAssetAsync());
    return;
  }
  Ref<AALoading> self(this);
  ShowConfirDialog(
      Plain(langDic->TxtCheckResTitle), Plain(langDic->TxtNoneNetworkDesc),
      Plain(langDic->TxtExitGame), Plain(langDic->TxtRetry), [] { Quit(); },
      [self, fileCount, fileSize] {
        if (AALoading* screen = self.Get()) screen->CheckNetworkAndUpdate(fileCount, fileSize);
      });
}

void AALoading::OnAssetUpdateStart() {
  SetSliderActive(true);
  SetStatus(Plain(langDic->TxtUpdateStart));
}

void AALoading::OnAssetUpdating(std::int64_t downedSize, std::int64_t allSize,
                                std::int64_t downSpeed, const std::string&) {
  // Retried bytes count too, so the received total can pass the expected one.
  auto downloaded = static_cast<std::int32_t>(std::min(downedSize, allSize));
  SetStatus(Format(langDic->TxtUpdateSpeed, CalculateFileSizeStr(downloaded),
                   CalculateFileSizeStr(allSize)));
  ShowPercent(downloaded, allSize);
  // This label shows the speed during the download, not a percentage; OnAssetComplete empties it.
  if (_txtPercent) _txtPercent->SetText(Format(langDic->TxtSpeed, CalculateFileSizeStr(downSpeed)));
  if (!update_50_percent && allSize != 0 && downloaded / allSize >= 1) {
    update_50_percent = true;
    AOT::TrackEvent("start_update_assets_50", "{}");
  }
}

// The manager's message is not shown; the player sees the general update text. Retry goes through
// OnRetryUpdateAsset, which waits briefly before the next download.
void AALoading::OnAssetUpdateError(const std::string&) {
  Ref<AALoading> self(this);
  ShowConfirDialog(
      Plain(langDic->TxtCheckResTitle), Plain(langDic->TxtUpdateError), Plain(langDic->TxtCancel),
      Plain(langDic->TxtRetry), [] { Quit(); },
      [self] {
        if (AALoading* screen = self.Get()) AOT::RunStartTask(screen->OnRetryUpdateAsset());
      });
}

void AALoading::OnAssetUpdateComplete() {
  SetSliderActive(true);
  Log::Info("[AALoading] OnAssetUpdateComplete");
  // Content setup runs again after a download, so the init events can arrive a second time.
  AOT::RunStartTask(AAMgr::Instance().InitAssetAsync());
}

void AALoading::OnAssetComplete() {
  SetSliderActive(true);
  if (_txtPercent) _txtPercent->SetText("");
  SetStatus(Format(langDic->TxtLoadScript, std::string()));
  // The test is for equality, not for a single bit: it holds only while WaitCg is the whole value,
  // so an intro that has ended and added CgDone falls through to the load below. Whichever of
  // video and content finishes second therefore loads the code.
  if (AOT::s_loadDllFlag == AOT::WaitCg) {
    // The intro video still plays: its end loads the managed code.
    AOT::s_loadDllFlag |= AOT::AssetReady;
    return;
  }
  AOT::LoadHotUpdateDll();
}

// Code 1 asks about the minimum version and leaves the choice to the two handlers below. Code 2
// asks for a restart, and both of its buttons quit. Other codes show nothing.
void AALoading::OnShowConfirm(int code) {
  Ref<AALoading> self(this);
  if (code == 1) {
    ShowConfirDialog(
        Plain(langDic->TxtTipTitle), Plain(langDic->TxtMinVersionLimit), Plain(langDic->TxtCancel),
        Plain(langDic->TxtComfirm),
        [self] {
          if (AALoading* screen = self.Get()) screen->OnMinVersionCancel();
        },
        [self] {
          if (AALoading* screen = self.Get()) screen->OnMinVersionConfirm();
        });
  } else if (code == 2) {
    ShowConfirDialog(
        Plain(langDic->TxtTipTitle), Plain(langDic->TxtRebootUpdate), Plain(langDic->TxtExitGame),
        Plain(langDic->TxtComfirm), [] { Quit(); }, [] { Quit(); });
  }
}

// ---- managed code and warm-up -----------------------------------------------------------------

void AALoading::OnDllLoad(int count, int all) {
  Log::Info(fmt::format("[AALoading] dll load {0}/{1}", count, all));
  SetStatus(Format(langDic->TxtLoadScript, fmt::format("{0}/{1}", count, all)));
  ShowPercent(count, all);
}

// Starts the next stage itself: the bar goes back to 0 and the warm-up reports through the two
// handlers that follow.
void AALoading::OnDllLoadComplete() {
  SetStatus(Format(langDic->TxtShaderWarmup, std::string()));
  SetBar(0);
  _shaderWarmup->CompileShader();
}

void AALoading::OnShaderWarmup(int count, int all) {
  SetStatus(Format(langDic->TxtShaderWarmup, fmt::format("{0}/{1}", count, all)));
  ShowPercent(count, all);
}

// Only records the start time and sets the flag; the fade and the scene load happen in Update, so
// the screen must stay active until then.
void AALoading::OnShaderWarmupComplete() {
  SetStatus(Plain(langDic->TxtInitComplete));
  SetBar(100);
  _dissloveStart = true;
  _dissloveStartTime = static_cast<float>(Engine::Current().GetClock().Time());
}

// ---- dialog actions ---------------------------------------------------------------------------

void AALoading::OnCancelVersionCheck() { Quit(); }

void AALoading::OnRetryVersionCheck() { AOT::RunStartTask(_aamgr->CheckAssetVersionAsync()); }

void AALoading::OnCancelUpdateAsset() { Quit(); }

Task<void> AALoading::OnRetryUpdateAsset() {
  Ref<AALoading> self(this);
  co_await Delay(std::chrono::milliseconds(200));
  // The screen may have been destroyed during the 200 ms wait; then no new download is started.
  if (!self) co_return;
  AOT::RunStartTask(AAMgr::Instance().UpdateAssetAsync());
}

// Only the presence of "forceDownload" counts, so a value of false forces too. Without the key,
// cancelling releases the manager's wait and the start continues with the present version.
void AALoading::OnMinVersionCancel() {
  const std::optional<Json>& extra = _aamgr->extraInfo;
  if (extra && extra->is_object() && extra->contains("forceDownload")) {
    Quit();
    return;
  }
  _aamgr->SetWaitComplete(true);
}

// Opens the download page when one is given and quits in either case. A missing or null
// "downloadUrl" skips the page, and a value that is not a string is passed on as its JSON text.
void AALoading::OnMinVersionConfirm() {
  const std::optional<Json>& extra = _aamgr->extraInfo;
  if (extra && extra->is_object() && extra->contains("downloadUrl") &&
      !(*extra)["downloadUrl"].is_null()) {
    const Json& url = (*extra)["downloadUrl"];
    Application::OpenURL(url.is_string() ? url.get<std::string>() : url.dump());
  }
  Quit();
}

void AALoading::Quit() { Application::Quit(); }

// ---- helpers ----------------------------------------------------------------------------------

void AALoading::InitSystemLanguageTxt() {
  // This default is used when the asset configuration is not there yet. A configured language
  // without its own resource falls back to the same one below.
  std::string language = "zh_tw";
  if (AAMgr* m = _aamgr; m && m->AAAssetConfig()) language = m->AAAssetConfig()->Config().Language;
  std::optional<std::string> text = Resources::LoadText("lang_" + language);
  if (!text) text = Resources::LoadText("lang_zh_tw");
  auto texts = std::make_unique<LoadingTxtCfg>();
  if (text) {
    try {
      *texts = ParseRecord<LoadingTxtCfg>(*text);
    } catch (const std::exception& e) {
      Log::Error("[AALoading] the language texts cannot be read: " + FullText(e));
    }
  } else {
    Log::Error("[AALoading] the package has no language texts \"lang_zh_tw\"");
  }
  // Assigned even when the texts are missing or unreadable: the handlers then find an object with
  // empty texts instead of a null pointer.
  langDic = std::move(texts);
}

void AALoading::SetSliderActive(bool val) {
  // In review mode a request to show the bar is ignored while hiding still works. The null test is
  // for the call in Start, which comes before Subscribe has set the manager.
  if (_aamgr && _aamgr->appleReview && val) return;
  if (_sliderPercent) _sliderPercent->GetGameObject().SetActive(val);
  if (_txtPercent) _txtPercent->GetGameObject().SetActive(val);
}

// Converts progress to a whole percentage, cut off towards zero: 3 of 8 is 37.5 and gives 37. The
// range test comes before the cast because converting a float outside int's range is undefined in
// C++.
int AALoading::PercentValue(std::int32_t index, std::int64_t count) {
  float x = static_cast<float>(index) / static_cast<float>(count) * 100.0f;
  // A zero count has no quotient: the lowest value, which the bar clamps to its minimum.
  if (!std::isfinite(x) || x >= 2147483648.0f || x < -2147483648.0f) return INT_MIN;
  return static_cast<int>(x);
}

void AALoading::ShowPercent(std::int32_t index, std::int64_t count) {
  SetBar(static_cast<float>(PercentValue(index, count)));
}

void AALoading::SetBar(float value) {
  if (_sliderPercent) _sliderPercent->SetValue(value);
}

void AALoading::SetStatus(const std::string& text) {
  if (_txtDesc) _txtDesc->SetText(text);
}

// Picks the largest unit that the length reaches, with 1024 as the step: 1023 stays in bytes, 1536
// becomes 1.5 KB. Negative lengths fall through to bytes.
std::string AALoading::CalculateFileSizeStr(std::int64_t length) {
  auto rounded = [](double value) {
    // Two decimals, midpoints to even.
    int mode = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // restored. For 1152 bytes the value 1.125 becomes 112.5 hundredths, which rounds to the even
    // 112 and shows as 1.12.
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value * 100.0) / 100.0;
    std::fesetround(mode);
    return r;
  };
  if (length >= (std::int64_t{1} << 30))
    return fmt::format("{}GB", rounded(static_cast<double>(length) / 1073741824.0));
  if (length >= (std::int64_t{1} << 20))
    return fmt::format("{}MB", rounded(static_cast<double>(length) / 1048576.0));
  if (length >= 1024) return fmt::format("{}KB", rounded(static_cast<double>(length) / 1024.0));
  return fmt::format("{}B", static_cast<double>(length));
}

// The line is only informative, so an exception while its parts are gathered is logged and the
// start goes on.
void AALoading::ParseVersionTxt() {
  if (!_txtInfo) return;
  try {
    _txtInfo->SetText(fmt::format(
        "{0}:P{1}_V{2}_G{3}_H{4}_I{5}", "Android", _aamgr->GetPlatformId(), _aamgr->GetVersionId(),
        Application::Version(), _aamgr->GetGameId(), _aamgr->GetGameVersionNO()));
  } catch (const std::exception& e) {
    Log::Info(FullText(e));
  }
}

// The image object is activated only once a sprite has been loaded and its node found, so a
// missing or broken picture leaves it as the template set it.
void AALoading::LoadAgeTipImg() {
  std::shared_ptr<Sprite> sprite;
  try {
    sprite = Sprite::Load("ageTip");
  } catch (const std::exception& e) {
    Log::Error("[AALoading] " + FullText(e));
  }
  if (!sprite) return;
  Transform* node = GetTransform().Find("img_age_tip");
  Image* image = node ? node->GetGameObject().GetComponent<Image>() : nullptr;
  if (!image) return;
  image->SetSprite(std::move(sprite));
  image->GetGameObject().SetActive(true);
}

// Fills and shows the one dialog this screen owns. It is instantiated at first use, or again if it
// was destroyed, and afterwards only hidden and refilled. If the template is missing, nothing is
// shown and neither callback runs.
void AALoading::ShowConfirDialog(const std::string& title, const std::string& tips,
                                 const std::string& cancel, const std::string& ok,
                                 Action cancelCall, Action okCall) {
  if (!_configDialog) {
    std::optional<Json> document = Resources::LoadTemplate(kConfirmTemplate);
    if (!document) {
      Log::Error(std::string("[AALoading] the packaged template \"") + kConfirmTemplate +
                 "\" is missing");
      return;
    }
    _configDialog = Documents::InstantiateTemplate(*document, kConfirmTemplate);
  }
  GameObject& dialog = *_configDialog;
  dialog.SetActive(true);
  if (GameObject* ui = GameObject::Find("UI"))
    dialog.GetTransform().SetParent(&ui->GetTransform(), true);

  Transform& root = dialog.GetTransform();
  auto text = [&](std::string_view path, const std::string& value) {
    if (Text* t = FindWidget<Text>(root, path)) t->SetText(value);
  };
  text("title", title);
  text("desc", tips);
  text("node_btn_layout/btn_cancel/text", cancel);
  text("node_btn_layout/btn_confirm/text", ok);

  Button* confirm = FindWidget<Button>(root, "node_btn_layout/btn_confirm");
  Button* cancelButton = FindWidget<Button>(root, "node_btn_layout/btn_cancel");
  Button* close = FindWidget<Button>(root, "btn_close");
  Ref<AALoading> self(this);
  auto hide = [self] {
    if (AALoading* screen = self.Get()) screen->HideConfigDialog();
  };
  for (Button* b : {confirm, cancelButton, close}) {
    if (!b) continue;
    // The dialog is reused, so the previous question's callbacks have to go first. Hiding is added
    // ahead of the action, so that with listeners called in the order added, an action that opens
    // the dialog again is not undone by it.
    b->OnClick().RemoveAll();
    b->OnClick().Add(hide);
  }
  for (Button* b : {confirm, cancelButton})
    if (b) b->GetGameObject().SetActive(static_cast<bool>(okCall));
  // Without an ok callback both layout buttons are hidden, and the close button is the only one
  // left to carry the cancel action.
  if (okCall) {
    if (confirm) confirm->OnClick().Add(okCall);
    if (cancelCall && cancelButton) cancelButton->OnClick().Add(cancelCall);
  }
  // Closing counts as cancelling, so a question whose cancel action quits also quits through this
  // button.
  if (cancelCall && close) close->OnClick().Add(cancelCall);
}

void AALoading::HideConfigDialog() {
  if (GameObject* dialog = _configDialog.Get()) dialog->SetActive(false);
}

void AALoading::StartBootstrap() {
  Log::Info("tovrek OnAssetComplete start load bootstrap");
  // The handle is not kept: the scene replaces this one and the game code takes over. A load
  // that fails (an installed catalog or settings file the content system cannot read) would leave
  // the player in front of the opaque mask with nothing more to come: it stops the start with its
  // error line instead, as code that cannot load does.
  ContentHandle<SceneInstance> load =
      ContentAddressing::LoadSceneAsync(kBootstrapScene, LoadSceneMode::Single, true, 100);
  // The handler captures nothing from the screen, which may be gone when the load completes. Any
  // status but Failed needs no action here.
  load.Completed() += [](AsyncOperation& operation) {
    auto& content = static_cast<ContentOperation&>(operation);
    if (content.Status() != OperationStatus::Failed) return;
    Log::Error(std::string("[AALoading] the scene \"") + kBootstrapScene +
               "\" cannot be loaded: " + content.Error());
    Application::Quit(GameAOT::kStartFailureExitCode);
  };
}
