/*
 * Plays the intro video from preparation to a single end handler, and settles with the loading
 * screen which of the two starts the managed code. Awake finds the parts and hooks the player's
 * events; OnEnable plays or prepares; the prepared event starts playback and the started event
 * leads to the cover's fade. The video's end, the skip button and TryCloseSelf all end in
 * OnVideoLoopPointReached. The shared state is AOT::s_loadDllFlag, where CgDone and AssetReady
 * tell each side whether the other has finished.
 */
#include "startup_ui/AAFlashCg.h"

#include <glm/vec4.hpp>

#include "boot/AOT.h"
#include "engine/async/FrameRoutines.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/media/Tweens.h"
#include "engine/render/Camera.h"

using namespace engine;
using GameAOT::AOT;

namespace {

constexpr glm::vec4 kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kClearBlack{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void AAFlashCg::Awake() {
  Camera* camera = nullptr;
  // Without a "UI" object the camera and audio source stay null; the code below checks the audio
  // source before each use, so the video then runs without that sound.
  if (GameObject* ui = GameObject::Find("UI")) {
    camera = ui->GetComponentInChildren<Camera>();
    m_audioSource = ui->GetComponentInChildren<AudioSource>();
  }
  if (Image* cover = sprite.Get()) cover->SetColor(kOpaqueBlack);

  m_videoPlayer = GetComponent<VideoPlayer>();
  VideoPlayer* player = m_videoPlayer.Get();
  if (!player)
    throw InvalidOperationException("[AAFlashCg] the intro video object has no video player");
  player->SetTargetCamera(camera);
  player->SetTargetAudioSource(0, m_audioSource.Get());
  player->SetPlayOnAwake(false);
  player->Prepare();
  // The listeners capture a bare this, so their ids are kept and OnDestroy must remove them while
  // the player still exists.
  m_PreparedListener = player->PrepareCompleted().Add([this](VideoPlayer*) { OnVideoPrepared(); });
  m_StartedListener = player->Started().Add([this](VideoPlayer*) { OnVideoStarted(); });
  m_EndListener =
      player->LoopPointReached().Add([this](VideoPlayer*) { OnVideoLoopPointReached(); });

  Transform* parent = GetTransform().Parent();
  Transform* skip = parent ? parent->Find("btn_skip") : nullptr;
  btnSkip = skip ? skip->GetGameObject().GetComponent<Button>() : nullptr;
  if (Button* button = btnSkip.Get()) {
    button->OnClick().Add([this] { OnSkip(); });
    // The button stays at its full size (a tween to the scale it already has).
    button->GetTransform().SetLocalScale(glm::vec3(1.0f));
    Tweens::Scale(button->GetTransform(), 1.0f, 2.0);
  }
  isPlaying = false;
}

// An unprepared player is only asked to prepare here; OnVideoPrepared plays it later. A player
// still running is stopped first.
void AAFlashCg::OnEnable() {
  VideoPlayer* player = m_videoPlayer.Get();
  if (!player) return;
  AudioSource* audio = m_audioSource.Get();
  if (player->IsPlaying()) {
    if (audio) audio->Stop();
    player->Stop();
  }
  if (player->IsPrepared()) {
    player->Play();
    if (audio) audio->Play();
  } else {
    if (audio) audio->Play();
    player->Prepare();
  }
}

void AAFlashCg::Start() {
  RequestCenterInfo();
  AOT::LoadUpdatePrefab(true);
  AOT::MakePlayedCgFile();
}

void AAFlashCg::OnDisable() {
  VideoPlayer* player = m_videoPlayer.Get();
  if (player && player->IsPlaying()) {
    if (AudioSource* audio = m_audioSource.Get()) audio->Stop();
    player->Stop();
  }
  // Black again, so a later enable starts behind the cover until the next started event clears it.
  if (Image* cover = sprite.Get()) cover->SetColor(kOpaqueBlack);
  Log::Info("tovrek AAFlashCG  OnDisable");
}

void AAFlashCg::OnDestroy() {
  if (VideoPlayer* player = m_videoPlayer.Get()) {
    player->PrepareCompleted().Remove(m_PreparedListener);
    player->Started().Remove(m_StartedListener);
    player->LoopPointReached().Remove(m_EndListener);
  }
  if (Button* button = btnSkip.Get()) button->OnClick().RemoveAll();
  isPlaying = false;
  Log::Info("tovrek AAFlashCG  OnDestroy");
}

void AAFlashCg::OnVideoPrepared() {
  m_videoPlayer->Play();
  isPlaying = true;
  Log::Info("tovrek AAFlashCG  OnVideoPrepared");
}

void AAFlashCg::OnVideoStarted() {
  FadeCoverLater().Forget();
  Log::Info("tovrek AAFlashCG  OnVideoStarted");
}

// The wait is bound to this component, which keeps WaitFadePV from running on a destroyed one.
Task<void> AAFlashCg::FadeCoverLater() {
  // Ends quietly when the component is gone by then.
  co_await WaitSeconds(0.1, *this);
  WaitFadePV();
}

void AAFlashCg::WaitFadePV() {
  if (Image* cover = sprite.Get()) cover->SetColor(kClearBlack);
  Log::Info("tovrek WaitFadePV  sprite.color is zero");
}

void AAFlashCg::OnSkip() { OnVideoLoopPointReached(); }

void AAFlashCg::TryCloseSelf() {
  if (!isPlaying) OnVideoLoopPointReached();
}

// Every way to end the intro comes here, and m_Ended lets the first one through.
void AAFlashCg::OnVideoLoopPointReached() {
  // A late skip click, a late answer or the video's end after a skip find the intro over.
  if (m_Ended) return;
  m_Ended = true;
  Log::Info("tovrek AAFlashCG  OnVideoLoopPointReached");
  isPlaying = false;
  // The flags are read before CgDone is added. If AssetReady was set, the loading screen has
  // already stepped back and the code is loaded here; if not, CgDone makes its later test against
  // WaitCg fail, so it loads the code itself.
  const std::int32_t flags = AOT::s_loadDllFlag;
  AOT::s_loadDllFlag |= AOT::CgDone;
  if ((flags & AOT::AssetReady) != 0) AOT::LoadHotUpdateDll();
  Transform* parent = GetTransform().Parent();
  // Destroying the parent also takes the sibling skip button; without a parent only this object
  // goes.
  Object::Destroy(parent ? &parent->GetGameObject() : &GetGameObject());
}
