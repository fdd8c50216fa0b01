/*
 * Tracks playback as a flag and a count; enabling goes through Play, so both ways of starting
 * share its check.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// std::clamp would let a NaN through, so it is caught first.
float AudioSource::Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source");
    return;
  }
  m_Playing = true;
  ++m_PlayCount;
}

void AudioSource::Pause() { m_Playing = false; }

void AudioSource::Stop() { m_Playing = false; }

void AudioSource::OnEnable() {
  if (m_PlayOnAwake && !m_Clip.empty()) Play();
}

}  // namespace engine
