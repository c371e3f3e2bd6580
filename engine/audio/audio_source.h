#pragma once
// A component that plays one clip. With playOnAwake it starts whenever it becomes enabled
// (created active, object activated, component enabled); it stops when disabled or
// destroyed. Play always starts from the beginning; a one-shot stops being "playing" once
// its clip has run out, a looping one plays until stopped. The listener volume scales it.
//
// Authored fields: "clip" (a store path), "volume" (0..1), "loop", "playOnAwake".

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
  public:
    const char* TypeName() const override { return "AudioSource"; }
    void Fields(FieldVisitor& v) override;
    void OnFieldsLoaded() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    // A different clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float Volume() const { return _volume; }
    // Applies at once to a playing sound.
    void SetVolume(float volume);
    bool Loop() const { return _loop; }
    // Applies from the next Play.
    void SetLoop(bool loop) { _loop = loop; }
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }

    // From the beginning (a playing sound restarts). Does nothing without a clip or while
    // the component is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The backend's voice for what plays now (0: none); for diagnostics and tests.
    VoiceId Voice() const { return _voice; }

  private:
    std::shared_ptr<AudioClip> _clip;
    float _volume = 1;
    bool _loop = false;
    bool _playOnAwake = true;
    VoiceId _voice = 0;
};

}  // namespace engine
