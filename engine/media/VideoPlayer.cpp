/*
 * Drives playback through a set of flags: Play and Prepare set them and note the frame, and Update
 * later turns them into state changes and events. Update works in a fixed order: the play on
 * enable, a pending error, the end of preparation, the start, then the position. The noted frames
 * hold the first events back to a later frame, while durations are measured in game time.
 */
#include "engine/media/VideoPlayer.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace {

int CurrentFrame() { return Engine::Current().GetClock().FrameCount(); }
double GameTime() { return Engine::Current().GetClock().Time(); }

}  // namespace

void VideoPlayer::SetClip(std::optional<VideoClip> clip) {
  Stop();
  m_Clip = std::move(clip);
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
  if (track < 0 || track >= static_cast<int>(m_TargetAudioSources.size())) return nullptr;
  return m_TargetAudioSources[static_cast<size_t>(track)].Get();
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
  ENGINE_ASSERT(track >= 0, "audio track indices start at 0");
  if (track >= static_cast<int>(m_TargetAudioSources.size()))
    m_TargetAudioSources.resize(static_cast<size_t>(track) + 1);
  m_TargetAudioSources[static_cast<size_t>(track)] = source;
}

bool VideoPlayer::HasPlayableClip() const {
  return m_Clip && std::isfinite(m_Clip->length) && m_Clip->length > 0.0;
}

void VideoPlayer::Fail(std::string message) {
  m_PendingError = std::move(message);
  m_ErrorFrame = CurrentFrame();
}

void VideoPlayer::Prepare() {
  if (m_Prepared || m_Preparing) return;
  if (!HasPlayableClip()) {
    Fail(m_Clip ? "the video clip '" + m_Clip->name + "' has no playable length"
                : "the video player has no clip");
    return;
  }
  m_Preparing = true;
  m_PrepareFrame = CurrentFrame();
  m_PrepareDue = GameTime() + (std::isfinite(m_PrepareSeconds) ? m_PrepareSeconds : 0.0);
}

void VideoPlayer::BeginPlayback() {
  m_StartPending = true;
  m_StartFrame = CurrentFrame();
}

void VideoPlayer::Play() {
  if (m_Paused) {
    m_Paused = false;
    m_Playing = true;
    // Restarting the time base leaves the pause out of the position: paused at 10 and resumed at
    // 15, those 5 seconds are not counted.
    m_LastTime = GameTime();
    // Preparation that ended during the pause requested no start, as m_Playing was false then, so
    // it is requested here.
    if (!m_Running && m_Prepared && !m_StartPending) BeginPlayback();
    return;
  }
  if (m_Playing) return;
  if (!HasPlayableClip()) {
    Prepare();
    return;
  }
  m_Playing = true;
  if (m_Running) {  // played to its end before: from the start again
    m_Running = false;
    m_Time = 0.0;
  }
  if (m_Prepared)
    BeginPlayback();
  else
    Prepare();
}

void VideoPlayer::Pause() {
  if (!m_Playing) return;
  m_Playing = false;
  m_Paused = true;
}

void VideoPlayer::Stop() {
  m_Preparing = false;
  m_Prepared = false;
  m_Playing = false;
  m_Paused = false;
  m_StartPending = false;
  m_Running = false;
  m_Time = 0.0;
  m_AutoPlayPending = false;
}

void VideoPlayer::OnEnable() {
  if (m_PlayOnAwake) m_AutoPlayPending = true;
}

void VideoPlayer::Update() {
  int frame = CurrentFrame();
  double now = GameTime();
  if (m_AutoPlayPending) {
    m_AutoPlayPending = false;
    if (m_PlayOnAwake) Play();
  }
  if (m_PendingError && frame > m_ErrorFrame) {
    // Emptied before the event is raised, so a new failure caused by a handler is kept for a later
    // frame.
    std::string message = std::move(*m_PendingError);
    m_PendingError.reset();
    m_ErrorReceived.Invoke(this, message);
  }
  if (m_Preparing && frame > m_PrepareFrame && now >= m_PrepareDue) {
    m_Preparing = false;
    m_Prepared = true;
    // The start frame becomes this one, so the block below still waits: prepared in frame 7,
    // Started comes in frame 8 at the earliest.
    if (m_Playing) BeginPlayback();
    m_PrepareCompleted.Invoke(this);
  }
  if (m_StartPending && m_Playing && frame > m_StartFrame) {
    m_StartPending = false;
    m_Running = true;
    m_Time = 0.0;
    m_LastTime = now;
    m_Started.Invoke(this);
  }
  AdvancePlayback(now);
}

void VideoPlayer::AdvancePlayback(double now) {
  if (!m_Running || !m_Playing) return;
  m_Time += now - m_LastTime;
  m_LastTime = now;
  double length = Length();
  if (m_Time < length) return;
  if (m_Looping) {
    // Keeps the overshoot: at length 10, a position of 10.3 becomes 0.3. A step across several
    // lengths, 25 to 5, still raises one event.
    m_Time = std::fmod(m_Time, length);
  } else {
    m_Time = length;
    m_Playing = false;
  }
  m_LoopPointReached.Invoke(this);
}

}  // namespace engine
