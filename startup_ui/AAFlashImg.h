// The splash images: the component of the template "HotUpdate/FlashImg". When it starts it shows
// the packaged sprites listed in the text resource "flashImage" (one name per line) one after
// another in the image slots "img_1" .. "img_5", a line a second, each fading in and out within
// its second; an empty line keeps its place and shows nothing. After the last shown image has
// faded out it hands over to the intro-video decision (AOT::LoadCgPrefab) and destroys its object.
// The screen does not sleep while the splash runs.
//
// Main thread only; the fades and waits run on the engine clock's game time.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

class AAFlashImg : public engine::Behaviour {
 public:
  void Start() override;
  // Also part of the splash's destruction: the screen's sleep time-out goes back to the system's
  // setting.
  void OnDisable() override;

 private:
  // Schedules one image: after `delay` seconds it gets its sprite, native size and alpha 0, is
  // activated, fades to 1 over 0.75 s and back to 0 over 0.25 s; the last one then ends the splash.
  void ShowImgAni(engine::Image& img, const std::string& imgName, float delay, bool isLast);
  void CallLoadFinish();

  std::vector<engine::Ref<engine::Image>> imgList;
  static constexpr int MAXIMGCNT = 5;
  static constexpr float DELAYT = 1.0f;
  static constexpr const char* FlashImgTxtName = "flashImage";
};
