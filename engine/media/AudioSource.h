// Plays an audio clip. Headless, it keeps what it was told: the clip's name, whether it plays,
// volume, mute and loop switches. It plays from Play() until Stop(), Pause() or until it is
// disabled; with play on wake, enabling it with a clip starts it. A video player routes its sound
// here (VideoPlayer::SetTargetAudioSource); the source plays that sound while it plays.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  // The clip by name; "" is none.
  const std::string& Clip() const { return m_Clip; }
  void SetClip(std::string name) { m_Clip = std::move(name); }
  // Clamped to [0, 1] (a NaN reads as 0).
  float Volume() const { return Clamp01(m_Volume); }
  void SetVolume(float volume) { m_Volume = Clamp01(volume); }
  bool Mute() const { return m_Mute; }
  void SetMute(bool value) { m_Mute = value; }
  bool Loop() const { return m_Loop; }
  void SetLoop(bool value) { m_Loop = value; }
  bool PlayOnAwake() const { return m_PlayOnAwake; }
  void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }

  // Plays from the start. Asked of a disabled or inactive source it logs the warning "Can not play
  // a disabled audio source" and does nothing, as the platform does.
  void Play();
  void Pause();
  void Stop();
  bool IsPlaying() const { return m_Playing; }
  // Play() calls that started playback, for tests and the terminal view.
  int PlayCount() const { return m_PlayCount; }

  void OnEnable() override;
  void OnDisable() override { m_Playing = false; }

  static void DescribeFields(FieldTable<AudioSource>& f) {
    f.Field("m_audioClip", &AudioSource::m_Clip);
    f.Field("m_Volume", &AudioSource::m_Volume);
    f.Field("Mute", &AudioSource::m_Mute);
    f.Field("Loop", &AudioSource::m_Loop);
    f.Field("m_PlayOnAwake", &AudioSource::m_PlayOnAwake);
  }

 private:
  static float Clamp01(float v);

  std::string m_Clip;
  float m_Volume = 1.0f;
  bool m_Mute = false;
  bool m_Loop = false;
  bool m_PlayOnAwake = true;
  bool m_Playing = false;
  int m_PlayCount = 0;
};

}  // namespace engine
