// The loading screen: the component on the root of the template "HotUpdate/Loading". It starts the
// content-update manager and turns the events of the manager, of the managed-code loading and of
// the shader warm-up into a status line, a progress bar, a speed label and confirm dialogs; it
// decides with the intro video when the managed code may load; and once the warm-up is complete it
// fades its mask to opaque and loads the scene "scene_bootstrap", where the game code takes over.
// Its texts come from the packaged resource "lang_" + the package's language.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup_ui/LoadingTxtCfg.h"

class AAMgr;
class AAShaderWarmup;

class AALoading : public engine::Behaviour {
 public:
  using Action = std::function<void()>;

  static constexpr const char* kConfirmTemplate = "HotUpdate/Hot_Confirm";
  static constexpr const char* kBootstrapScene = "scene_bootstrap";

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // 512 → "512B", 1152 → "1.12KB", 5767168 → "5.5MB": units of 1024, two decimals rounded half to
  // even, the shortest decimal form, no space.
  static std::string CalculateFileSizeStr(std::int64_t length);
  // The bar value for index of count: index / count * 100 in single precision, truncated.
  static int PercentValue(std::int32_t index, std::int64_t count);

  // For the program's view and tests: the dialog instance (null until the first dialog).
  engine::GameObject* ConfigDialog() const { return _configDialog.Get(); }
  const LoadingTxtCfg* Texts() const { return langDic.get(); }
  bool DissolveStarted() const { return _dissloveStart; }
  bool DissolveEnded() const { return _dissloveEnd; }

 private:
  // Manager events.
  void OnAssetInitStart();
  void OnAssetIniting(int index, int count, const std::string& fileName);
  void OnAssetInitComplete();
  void OnVersionCheckError(const std::string& error, const Action& cancelCb, const Action& retryCb);
  void OnVersionCheckStart();
  void OnAssetUpdateStart();
  void OnAssetUpdating(std::int64_t downedSize, std::int64_t allSize, std::int64_t downSpeed,
                       const std::string& fileName);
  void OnAssetUpdateError(const std::string& error);
  void OnAssetUpdateComplete();
  void OnAssetComplete();
  void OnVersionCheckComplete(int fileCount, std::int64_t fileSize);
  void OnShowConfirm(int code);
  // Managed-code loading and warm-up events.
  void OnDllLoad(int count, int all);
  void OnDllLoadComplete();
  void OnShaderWarmup(int count, int all);
  void OnShaderWarmupComplete();

  // Dialog actions.
  void CheckNetworkAndUpdate(int fileCount, std::int64_t fileSize);
  void OnCancelVersionCheck();
  void OnRetryVersionCheck();
  void OnCancelUpdateAsset();
  engine::Task<void> OnRetryUpdateAsset();
  void OnMinVersionCancel();
  void OnMinVersionConfirm();

  void Subscribe();
  void Unsubscribe();
  void InitSystemLanguageTxt();
  void SetSliderActive(bool val);
  void ShowPercent(std::int32_t index, std::int64_t count);
  void SetBar(float value);
  void SetStatus(const std::string& text);
  void ParseVersionTxt();
  void LoadAgeTipImg();
  void ShowConfirDialog(const std::string& title, const std::string& tips,
                        const std::string& cancel, const std::string& ok, Action cancelCall,
                        Action okCall);
  void HideConfigDialog();
  void StartBootstrap();
  static void Quit();

  engine::Ref<engine::Text> _txtDesc;
  engine::Ref<engine::Slider> _sliderPercent;
  engine::Ref<engine::Text> _txtPercent;
  engine::Ref<engine::Text> _txtInfo;
  engine::Ref<engine::GameObject> _configDialog;
  AAMgr* _aamgr = nullptr;
  AAShaderWarmup* _shaderWarmup = nullptr;
  bool update_50_percent = false;
  std::unique_ptr<LoadingTxtCfg> langDic;
  bool _dissloveStart = false;
  bool _dissloveEnd = false;
  float _dissloveStartTime = 0.0f;
  float _dissloveTimeLong = 0.5f;
  engine::Ref<engine::Image> m_MaskImage;
  engine::Ref<engine::CanvasGroup> objCanvasGroup;

  // The sixteen listeners, removed in the order they were added.
  std::vector<std::function<void()>> m_Unsubscribe;
  bool m_Subscribed = false;
};
