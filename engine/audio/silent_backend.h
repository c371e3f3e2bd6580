#pragma once
// The backend without a device: every voice "plays" for as long as its clip lasts on the
// engine clock (Time::GetClock(), the test clock in tests), so game logic that waits for a
// sound to end behaves as it would with speakers. Audio does not follow the time scale.

#include <array>
#include <unordered_map>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentBackend final : public AudioBackend {
  public:
    std::string Name() const override { return "silent"; }
    VoiceId PlaySource(const std::shared_ptr<const AudioClip>& clip, float volume,
                       bool loop) override;
    void SetSourceVolume(VoiceId voice, float volume) override;
    VoiceId PlayPooled(int slot, const std::shared_ptr<const AudioClip>& clip, float left,
                       float right, int loops, float rate) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) override;
    void SetListenerVolume(float volume) override { _listener = volume; }
    VoiceGain Gain(VoiceId voice) override;
    int PlayingCount() override;

  private:
    struct Voice {
        double end = 0;  // clock seconds; infinity for a loop
        float left = 1, right = 1;
        bool pooled = false;
    };
    static double Now();
    // Forgets voices that have run out.
    void Prune();

    std::unordered_map<VoiceId, Voice> _voices;
    std::array<VoiceId, kPoolChannels> _slots{};
    float _listener = 1;
};

}  // namespace engine
