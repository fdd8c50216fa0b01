// The intro video: the component on the video object of the template "HotUpdate/FlashCg". It plays
// the video on the UI camera with its sound on the UI's audio source behind an opaque cover that
// clears 0.1 s after the first frame, offers the skip button "btn_skip" (a sibling object), and at
// its start opens the loading screen hidden behind it, marks the video as played and asks the
// version service whether this run should skip the video (the answer's switch "skipOpenCg" skips
// only a video that is not playing yet). When the video ends, is skipped or the service says so,
// the end handler runs, once: it sets the start flag CgDone, loads the managed code when the
// content was complete already (AssetReady), and destroys the template instance.
//
// Main thread only: the player's events, the button and the request's completion all arrive there.
#pragma once

#include <functional>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class AAFlashCg : public engine::Behaviour {
 public:
  using OnLoopPointReachedDelegate = std::function<void()>;

  // The video's request to the version service gives up after this many seconds.
  static constexpr int kCenterInfoTimeout = 3;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The end handler, but only while the video is not playing (for a control of the template).
  void TryCloseSelf();
  // The MD5 text of the request signature.
  static std::string GetStrMd5(const std::string& text);

  // The opaque black cover over the video, set in the template.
  engine::Ref<engine::Image> sprite;
  // Offered to the template; the component never invokes it.
  OnLoopPointReachedDelegate OnLoopPointReached;

  static void DescribeFields(engine::FieldTable<AAFlashCg>& f) {
    f.Field("sprite", &AAFlashCg::sprite);
  }

 private:
  void OnVideoPrepared();
  void OnVideoStarted();
  engine::Task<void> FadeCoverLater();
  void WaitFadePV();
  // The end handler; runs at most once.
  void OnVideoLoopPointReached();
  void OnSkip();

  void RequestCenterInfo();
  // The request's completion: its outcome is logged, and the switch "skipOpenCg" of the answer's
  // configuration text ends the intro, when the intro is still there.
  static void OnCenterInfo(const engine::WebRequest& request, const engine::Ref<AAFlashCg>& self);

  engine::Ref<engine::VideoPlayer> m_videoPlayer;
  engine::Ref<engine::AudioSource> m_audioSource;
  // From the moment the prepared video is told to play until the end handler runs.
  bool isPlaying = false;
  engine::Ref<engine::Button> btnSkip;

  bool m_Ended = false;
  engine::ListenerId m_PreparedListener = 0;
  engine::ListenerId m_StartedListener = 0;
  engine::ListenerId m_EndListener = 0;
};
