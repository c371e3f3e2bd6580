#pragma once
// What plays sound: the SDL_mixer device, or the silent backend that keeps time with the
// engine clock. Audio::Init picks one at start-up; sources and the sound pool talk to it
// through voices. A voice id is never reused, so a stale one simply reads as "not playing".

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioClip;

using VoiceId = uint64_t;  // 0: no voice

struct VoiceGain {
    float left = 0;
    float right = 0;
};

class AudioBackend {
  public:
    // Mixer channels kept for the low-latency pool, and channels for audio sources.
    static constexpr int kPoolChannels = 16;
    static constexpr int kSourceChannels = 32;

    virtual ~AudioBackend() = default;
    // "silent", "sdl_mixer/alsa", "sdl_mixer/dummy", ...
    virtual std::string Name() const = 0;

    // Plays a clip on a free source channel; 0 when none is free or the clip is empty.
    virtual VoiceId PlaySource(const std::shared_ptr<const AudioClip>& clip, float volume,
                               bool loop) = 0;
    virtual void SetSourceVolume(VoiceId voice, float volume) = 0;

    // Plays a clip on pool channel `slot` (0 .. kPoolChannels - 1), replacing what plays there.
    // loops: 0 once, n extra times, -1 for ever; rate 1 is normal speed. Pool voices ignore
    // the listener volume.
    virtual VoiceId PlayPooled(int slot, const std::shared_ptr<const AudioClip>& clip, float left,
                               float right, int loops, float rate) = 0;

    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(VoiceId voice) = 0;

    // Scales every source voice (not the pool); nothing stops at 0.
    virtual void SetListenerVolume(float volume) = 0;
    // What reaches the speakers of a playing voice, listener volume included ({0, 0} when
    // it does not play).
    virtual VoiceGain Gain(VoiceId voice) = 0;
    virtual int PlayingCount() = 0;

  protected:
    // Process-wide, so ids of two backends never meet.
    static uint64_t NextSerial();
};

}  // namespace engine
