/*
 * Drives the capture helper on its own object from two entry points, one that shows the result and
 * one that saves it. Start has to run first to find the helper; until then both entry points
 * return without doing anything. Their callbacks hold a weak reference to this component and look
 * everything up again, because objects may vanish during the capture.
 */
#include "render_features/ui_capture/UICaptureTest.h"

#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"

using namespace engine;

void UICaptureTest::Start() { m_Helper = GetGameObject().GetComponent<UICaptureHelper>(); }

void UICaptureTest::OnDestroy() { m_CopyTexture.reset(); }

std::string UICaptureTest::SaveFilePath() const {
  return Path::Combine(Application::DataPath(), "../", m_SavePath);
}

void UICaptureTest::CaptureAndShow() {
  UICaptureHelper* helper = m_Helper.Get();
  GameObject* target = m_CaptureUI1.Get();
  if (!helper || !target) return;
  helper->RequestCaptureTargetCanvas(target->GetComponent<Canvas>(),
                                     [self = Ref<UICaptureTest>(this)] {
                                       UICaptureTest* t = self.Get();
                                       UICaptureHelper* h = t ? t->m_Helper.Get() : nullptr;
                                       // The callback also comes after a failed or abandoned
                                       // capture, so the flags decide whether there is a picture.
                                       if (!h || !h->IsDone() || h->HasError() || !t->m_RawImage)
                                         return;
                                       // The copy belongs to this component and so outlives a
                                       // Reset of the helper.
                                       t->m_CopyTexture = h->GetTextureCopy();
                                       t->m_RawImage->SetTexture(t->m_CopyTexture.get());
                                     });
}

void UICaptureTest::CaptureAndSave() {
  UICaptureHelper* helper = m_Helper.Get();
  RawImage* image = m_RawImage.Get();
  if (!helper || !image) return;
  helper->RequestCaptureTargetCanvas(image->GetGameObject().GetComponent<Canvas>(),
                                     [self = Ref<UICaptureTest>(this)] {
                                       UICaptureTest* t = self.Get();
                                       UICaptureHelper* h = t ? t->m_Helper.Get() : nullptr;
                                       if (!h || !h->IsDone() || h->HasError()) return;
                                       h->SaveTextureToFile(t->SaveFilePath());
                                       // Only after saving, because Reset frees the bytes the file
                                       // is written from.
                                       h->Reset();
                                     });
}
