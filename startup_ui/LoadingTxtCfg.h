// The loading screen's texts in one language: the packaged JSON resource "lang_" + language code,
// whose keys are these field names. A key the resource lacks leaves its field null. Placeholders
// are numbered ("{0}").
#pragma once

#include <optional>
#include <string>

#include "engine/core/Fields.h"

class LoadingTxtCfg {
 public:
  std::optional<std::string> TxtCheck;
  std::optional<std::string> TxtComfirm;
  std::optional<std::string> TxtCancel;
  std::optional<std::string> TxtInitResources;
  std::optional<std::string> TxtAssetIniting;
  std::optional<std::string> TxtUpdateError;
  std::optional<std::string> TxtUpdateStart;
  std::optional<std::string> TxtRetry;
  std::optional<std::string> TxtUpdateSpeed;
  std::optional<std::string> TxtNoneWifiTip;
  std::optional<std::string> TxtCheckResTitle;
  std::optional<std::string> TxtNoneNetworkDesc;
  std::optional<std::string> TxtExitGame;
  std::optional<std::string> TxtVersionCheckError;
  std::optional<std::string> TxtVersionCheckStart;
  std::optional<std::string> TxtInitComplete;
  std::optional<std::string> TxtBtnUpdate;
  std::optional<std::string> TxtTipTitle;
  std::optional<std::string> TxtTipDesc;
  std::optional<std::string> TxtSpeed;
  std::optional<std::string> TxtUpdateTitle;
  std::optional<std::string> TxtRebootUpdate;
  std::optional<std::string> TxtMinVersionLimit;
  std::optional<std::string> TxtInitTip;
  std::optional<std::string> TxtShaderWarmup;
  std::optional<std::string> TxtLoadScript;

  static void DescribeFields(engine::FieldTable<LoadingTxtCfg>& f) {
    f.Field("TxtCheck", &LoadingTxtCfg::TxtCheck);
    f.Field("TxtComfirm", &LoadingTxtCfg::TxtComfirm);
    f.Field("TxtCancel", &LoadingTxtCfg::TxtCancel);
    f.Field("TxtInitResources", &LoadingTxtCfg::TxtInitResources);
    f.Field("TxtAssetIniting", &LoadingTxtCfg::TxtAssetIniting);
    f.Field("TxtUpdateError", &LoadingTxtCfg::TxtUpdateError);
    f.Field("TxtUpdateStart", &LoadingTxtCfg::TxtUpdateStart);
    f.Field("TxtRetry", &LoadingTxtCfg::TxtRetry);
    f.Field("TxtUpdateSpeed", &LoadingTxtCfg::TxtUpdateSpeed);
    f.Field("TxtNoneWifiTip", &LoadingTxtCfg::TxtNoneWifiTip);
    f.Field("TxtCheckResTitle", &LoadingTxtCfg::TxtCheckResTitle);
    f.Field("TxtNoneNetworkDesc", &LoadingTxtCfg::TxtNoneNetworkDesc);
    f.Field("TxtExitGame", &LoadingTxtCfg::TxtExitGame);
    f.Field("TxtVersionCheckError", &LoadingTxtCfg::TxtVersionCheckError);
    f.Field("TxtVersionCheckStart", &LoadingTxtCfg::TxtVersionCheckStart);
    f.Field("TxtInitComplete", &LoadingTxtCfg::TxtInitComplete);
    f.Field("TxtBtnUpdate", &LoadingTxtCfg::TxtBtnUpdate);
    f.Field("TxtTipTitle", &LoadingTxtCfg::TxtTipTitle);
    f.Field("TxtTipDesc", &LoadingTxtCfg::TxtTipDesc);
    f.Field("TxtSpeed", &LoadingTxtCfg::TxtSpeed);
    f.Field("TxtUpdateTitle", &LoadingTxtCfg::TxtUpdateTitle);
    f.Field("TxtRebootUpdate", &LoadingTxtCfg::TxtRebootUpdate);
    f.Field("TxtMinVersionLimit", &LoadingTxtCfg::TxtMinVersionLimit);
    f.Field("TxtInitTip", &LoadingTxtCfg::TxtInitTip);
    f.Field("TxtShaderWarmup", &LoadingTxtCfg::TxtShaderWarmup);
    f.Field("TxtLoadScript", &LoadingTxtCfg::TxtLoadScript);
  }
};

// Editor-serialisable pairing of a language name with its text asset; offered to the game code.
class LanguageAsset {
 public:
  std::string name;
  std::string asset;  // the text asset's content
};
