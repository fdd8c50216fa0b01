// A scene component for trying UICaptureHelper out: CaptureAndShow captures the canvas on
// m_CaptureUI1 and shows a copy in m_RawImage; CaptureAndSave captures the canvas on m_RawImage's
// object and saves it under the application's data folder ("../" + m_SavePath).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "render_features/ui_capture/UICaptureHelper.h"

class UICaptureTest : public engine::Behaviour {
 public:
  void Start() override;
  void OnDestroy() override;

  void CaptureAndShow();
  void CaptureAndSave();
  // The save path CaptureAndSave uses.
  std::string SaveFilePath() const;
  engine::Texture2D* CopyTexture() const { return m_CopyTexture.get(); }

  engine::Ref<engine::GameObject> m_CaptureUI1;
  engine::Ref<engine::GameObject> m_CaptureUI2;
  std::string m_SavePath = "Assets/Res/Temp/UICapture.png";
  engine::Ref<engine::RawImage> m_RawImage;

  static void DescribeFields(engine::FieldTable<UICaptureTest>& f) {
    f.Field("m_CaptureUI1", &UICaptureTest::m_CaptureUI1);
    f.Field("m_CaptureUI2", &UICaptureTest::m_CaptureUI2);
    f.Field("m_SavePath", &UICaptureTest::m_SavePath);
    f.Field("m_RawImage", &UICaptureTest::m_RawImage);
  }

 private:
  engine::Ref<UICaptureHelper> m_Helper;
  std::unique_ptr<engine::Texture2D> m_CopyTexture;
};
