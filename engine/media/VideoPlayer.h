// Plays a video clip on a camera, its sound routed to an audio source. Headless: a clip is a name
// and a length in seconds (set from the template), and playback runs on the engine clock's game
// time, advanced in the player's update, so the stepped clock of a test drives it exactly.
//
// Timing (every event is raised from the player's update, on the main thread, never inside the
// call that asked for it):
//   Prepare()   PrepareCompleted comes in the first update of a later frame whose game time has
//               reached the request's time plus the preparation time (0 unless set: next frame).
//   Play()      playing at once (IsPlaying); unprepared, it prepares first. Started comes in the
//               first update of a frame after the one in which the player was both prepared and
//               playing; the playback position counts game time from that frame.
//   end         LoopPointReached in the first update whose position has reached the clip's length.
//               Looping, playback goes on from the start; otherwise it ends (IsPlaying false,
//               position kept at the length) and a later Play() starts again from 0.
//   Pause()     keeps the position; Play() resumes without a second Started.
//   Stop()      ends playback and preparation and resets the position; no event.
// Play on wake: each time the player is enabled with the switch on, it plays from its next update,
// so a sibling component's wake can still switch it off. Disabling the player stops it.
// Without a clip, or with a clip whose length is not a positive number, Prepare() and Play()
// raise ErrorReceived in the next update instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Camera.h"

namespace engine {

struct VideoClip {
  std::string name;
  double length = 0.0;  // seconds

  static void DescribeFields(FieldTable<VideoClip>& f) {
    f.Field("name", &VideoClip::name);
    f.Field("length", &VideoClip::length);
  }
};

enum class VideoRenderMode {
  CameraFarPlane = 0,
  CameraNearPlane = 1,
  RenderTexture = 2,
  MaterialOverride = 3,
  APIOnly = 4
};
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };

class VideoPlayer final : public Behaviour {
 public:
  const std::optional<VideoClip>& Clip() const { return m_Clip; }
  // A new clip stops what plays.
  void SetClip(std::optional<VideoClip> clip);
  // The clip's length in seconds (0 without a clip).
  double Length() const { return m_Clip ? m_Clip->length : 0.0; }
  // Playback position in seconds.
  double Time() const { return m_Time; }
  bool IsPrepared() const { return m_Prepared; }
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }

  bool PlayOnAwake() const { return m_PlayOnAwake; }
  void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
  bool IsLooping() const { return m_Looping; }
  void SetLooping(bool value) { m_Looping = value; }
  // How long preparation takes, in seconds of game time.
  double PrepareSeconds() const { return m_PrepareSeconds; }
  void SetPrepareSeconds(double seconds) { m_PrepareSeconds = seconds; }

  VideoRenderMode GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(VideoRenderMode mode) { m_RenderMode = mode; }
  Camera* TargetCamera() const { return m_TargetCamera.Get(); }
  void SetTargetCamera(Camera* camera) { m_TargetCamera = camera; }
  VideoAudioOutputMode AudioOutputMode() const { return m_AudioOutputMode; }
  void SetAudioOutputMode(VideoAudioOutputMode mode) { m_AudioOutputMode = mode; }
  // The audio source that receives audio track `track` (null when none or destroyed).
  AudioSource* GetTargetAudioSource(int track) const;
  void SetTargetAudioSource(int track, AudioSource* source);

  void Prepare();
  void Play();
  void Pause();
  void Stop();

  Event<VideoPlayer*>& PrepareCompleted() { return m_PrepareCompleted; }
  Event<VideoPlayer*>& Started() { return m_Started; }
  Event<VideoPlayer*>& LoopPointReached() { return m_LoopPointReached; }
  Event<VideoPlayer*, const std::string&>& ErrorReceived() { return m_ErrorReceived; }

  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void Update() override;

  static void DescribeFields(FieldTable<VideoPlayer>& f) {
    f.Field("m_VideoClip", &VideoPlayer::m_Clip);
    f.Field("m_PlayOnAwake", &VideoPlayer::m_PlayOnAwake);
    f.Field("m_Looping", &VideoPlayer::m_Looping);
    f.Field("m_PrepareSeconds", &VideoPlayer::m_PrepareSeconds);
    f.Field("m_RenderMode", &VideoPlayer::m_RenderMode);
    f.Field("m_TargetCamera", &VideoPlayer::m_TargetCamera);
    f.Field("m_AudioOutputMode", &VideoPlayer::m_AudioOutputMode);
    f.Field("m_TargetAudioSources", &VideoPlayer::m_TargetAudioSources);
  }

 private:
  bool HasPlayableClip() const;
  void BeginPlayback();
  void Fail(std::string message);
  void AdvancePlayback(double now);

  std::optional<VideoClip> m_Clip;
  bool m_PlayOnAwake = true;
  bool m_Looping = false;
  double m_PrepareSeconds = 0.0;
  VideoRenderMode m_RenderMode = VideoRenderMode::CameraFarPlane;
  Ref<Camera> m_TargetCamera;
  VideoAudioOutputMode m_AudioOutputMode = VideoAudioOutputMode::Direct;
  std::vector<Ref<AudioSource>> m_TargetAudioSources;

  bool m_Preparing = false;
  int m_PrepareFrame = 0;
  double m_PrepareDue = 0.0;
  bool m_Prepared = false;
  bool m_Playing = false;
  bool m_Paused = false;
  bool m_StartPending = false;  // Started is due once a later frame comes
  int m_StartFrame = 0;
  bool m_Running = false;  // Started was raised; the position counts
  double m_Time = 0.0;
  double m_LastTime = 0.0;
  bool m_AutoPlayPending = false;
  std::optional<std::string> m_PendingError;
  int m_ErrorFrame = 0;

  Event<VideoPlayer*> m_PrepareCompleted;
  Event<VideoPlayer*> m_Started;
  Event<VideoPlayer*> m_LoopPointReached;
  Event<VideoPlayer*, const std::string&> m_ErrorReceived;
};

}  // namespace engine
