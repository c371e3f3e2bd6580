#pragma once
// The SDL_mixer backend: channels 0..15 are reserved for the low-latency pool, the rest play
// audio sources. The listener volume is SDL_mixer's master volume. The master volume scales
// every channel, so pool channels are tapped before mixing and added back after it,
// unscaled: the pool keeps its own volume whatever the listener's is. A long clip that can be
// read piece by piece (music) is never converted whole: its channel plays silence and an
// effect fills each buffer from the clip's reader, converted as it goes.

#include <array>
#include <atomic>
#include <map>
#include <unordered_map>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"

namespace engine {

class SdlMixerBackend final : public AudioBackend {
  public:
    // Starts SDL's audio on `driver` (empty: SDL's choice, SDL_AUDIODRIVER applies) and opens
    // the device. Null, with the reason in `error`, when either fails.
    static std::unique_ptr<SdlMixerBackend> Open(const std::string& driver, int frequency,
                                                 int bufferFrames, std::string& error);
    ~SdlMixerBackend() override;

    std::string Name() const override { return "sdl_mixer/" + _driver; }
    VoiceId PlaySource(const std::shared_ptr<const AudioClip>& clip, float volume,
                       bool loop) override;
    void SetSourceVolume(VoiceId voice, float volume) override;
    VoiceId PlayPooled(int slot, const std::shared_ptr<const AudioClip>& clip, float left,
                       float right, int loops, float rate) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) override;
    void SetListenerVolume(float volume) override;
    VoiceGain Gain(VoiceId voice) override;
    int PlayingCount() override;

    const std::string& Driver() const { return _driver; }
    int DeviceFrequency() const { return _frequency; }
    int DeviceChannels() const { return _deviceChannels; }
    // The loudest output sample (0..1) since the last call: a level meter for diagnostics.
    float TakeOutputPeak();
    // Clips this long or longer play from their reader when they have one.
    float streamSeconds = 4;
    // Voices playing from a reader, and clips held converted for the device (diagnostics, tests).
    int StreamingCount() const;
    size_t ConvertedCount() const { return _cache.size(); }

  private:
    static constexpr int kChannels = kPoolChannels + kSourceChannels;

    // A clip in the device's format, owned by whoever may still read it: the cache and
    // every channel playing it (the mixer reads it on its own thread).
    struct DeviceSamples {
        std::vector<uint8_t> bytes;
        Mix_Chunk chunk{};
    };
    // A voice fed from a reader. After the start only the mixer thread touches it, until
    // the channel is halted; `ended` tells the main thread that it has played out.
    struct StreamVoice {
        std::unique_ptr<AudioClipReader> reader;
        SDL_AudioStream* convert = nullptr;
        int channels = 1;
        bool loop = false;
        bool drained = false;
        std::vector<int16_t> scratch;
        std::atomic<bool> ended{false};
        ~StreamVoice();
    };
    struct Channel {
        VoiceId voice = 0;
        std::shared_ptr<const DeviceSamples> samples;
        std::shared_ptr<StreamVoice> stream;
    };
    struct PoolTap {
        std::atomic<float> left{1};
        std::atomic<float> right{1};
        size_t offset = 0;  // samples written this mixing round (mixer thread only)
    };
    struct CacheEntry {
        std::weak_ptr<const AudioClip> clip;
        std::map<int, std::shared_ptr<const DeviceSamples>> byRate;  // rate in hundredths
    };

    SdlMixerBackend() = default;
    std::shared_ptr<const DeviceSamples> Samples(const std::shared_ptr<const AudioClip>& clip,
                                                 float rate);
    int ChannelOf(VoiceId voice) const;
    VoiceId PlayStream(const std::shared_ptr<const AudioClip>& clip, int channel, float volume,
                       bool loop);
    // Halts the channels whose stream has played out (main thread).
    void ReapStreams();
    static void SDLCALL Tap(int channel, void* stream, int len, void* self);
    static void SDLCALL Feed(int channel, void* stream, int len, void* voice);
    static void SDLCALL PostMix(void* self, Uint8* stream, int len);

    std::string _driver;
    int _frequency = 0;
    int _deviceChannels = 0;
    bool _open = false;
    std::array<Channel, kChannels> _channels;
    std::array<PoolTap, kPoolChannels> _taps;
    std::vector<int32_t> _poolMix;  // mixer thread only
    size_t _poolMixUsed = 0;
    std::atomic<int> _peak{0};
    std::unordered_map<uint64_t, CacheEntry> _cache;
    // What a streaming channel plays under its effect: silence, looped.
    std::vector<uint8_t> _silence;
    Mix_Chunk _silentChunk{};
};

}  // namespace engine
