/*
 * Ties a component's life to at most one backend voice: enabling may start it, disabling or
 * destroying ends it, and a new Play ends the old voice first. The shared state is _voice: 0 means
 * nothing to stop, while a nonzero id can outlast its sound, so IsPlaying also asks the backend.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"

namespace engine {
namespace {
float Volume01(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;
}  // NaN reads as 0
}  // namespace

void AudioSource::Fields(FieldVisitor& v) {
    Field(v, "clip", _clip);
    Field(v, "volume", _volume);
    Field(v, "loop", _loop);
    Field(v, "playOnAwake", _playOnAwake);
}

// Loaded fields bypass SetVolume, so the range is enforced here: an authored 1.5 becomes 1.
void AudioSource::OnFieldsLoaded() {
    _volume = Volume01(_volume);
}

void AudioSource::OnEnable() {
    if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = Volume01(volume);
    if (_voice) Audio::Backend().SetSourceVolume(_voice, _volume);
}

void AudioSource::Play() {
    if (!_clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on '", Name(), "' cannot play while it is disabled");
        return;
    }
    Stop();
    // May be 0 when the backend starts nothing; IsPlaying then reads false.
    _voice = Audio::Backend().PlaySource(_clip, _volume, _loop);
}

void AudioSource::Stop() {
    if (!_voice) return;
    Audio::Backend().Stop(_voice);
    _voice = 0;
}

bool AudioSource::IsPlaying() const {
    return _voice && Audio::Backend().IsPlaying(_voice);
}

}  // namespace engine
