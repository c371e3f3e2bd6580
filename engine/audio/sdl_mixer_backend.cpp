#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Voice ids carry their channel in the low bits, above them a process-wide serial.
constexpr int kChannelBits = 6;
static_assert(AudioBackend::kPoolChannels + AudioBackend::kSourceChannels <= (1 << kChannelBits));

int ToMixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// libasound writes its own complaints (a machine with no sound card gives a dozen lines) straight
// to the terminal. SDL loads the library at run time; we load the same one first and keep them:
// a device that does not open names the first in its error, which is all they add.
std::string& FirstAlsaMessage() {
    static std::string first;
    return first;
}

extern "C" void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    (void)file, (void)line, (void)function, (void)err;
    if (!FirstAlsaMessage().empty()) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    FirstAlsaMessage() = text;
}

void RouteAlsaMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib) return;  // no ALSA here: nothing will talk
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(&AlsaMessage);
    // The library stays loaded for SDL, which opens the same one.
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(const std::string& driver, int frequency,
                                                       int bufferFrames, std::string& error) {
    // A driver asked for by name wins over SDL_AUDIODRIVER (a user's setting that failed
    // must not stop the fallback); with none, SDL_AUDIODRIVER applies again.
    RouteAlsaMessages();
    FirstAlsaMessage().clear();
    if (driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    else
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    std::string name = current ? current : (driver.empty() ? "default" : driver);
    if (Mix_OpenAudioDevice(frequency, AUDIO_S16SYS, 2, bufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
        0) {
        error = "driver '" + name + "': " + Mix_GetError();
        if (!FirstAlsaMessage().empty()) error += " (ALSA: " + FirstAlsaMessage() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    if (format != AUDIO_S16SYS || channels < 1 || freq <= 0) {
        error = "driver '" + name + "' opened an unexpected format";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }

    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend);
    b->_driver = name;
    b->_frequency = freq;
    b->_deviceChannels = channels;
    b->_open = true;
    // Room for several device buffers, in case the device asks for more than it was told.
    b->_poolMix.assign(size_t(std::max(bufferFrames, 256)) * size_t(channels) * 8, 0);
    b->_silence.assign(size_t(4096) * size_t(channels) * 2, 0);
    b->_silentChunk.abuf = b->_silence.data();
    b->_silentChunk.alen = Uint32(b->_silence.size());
    b->_silentChunk.volume = MIX_MAX_VOLUME;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kPoolChannels);
    Mix_MasterVolume(MIX_MAX_VOLUME);
    Mix_SetPostMix(PostMix, b.get());
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (int c = 0; c < kPoolChannels; ++c) Mix_UnregisterAllEffects(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const SdlMixerBackend::DeviceSamples> SdlMixerBackend::Samples(
    const std::shared_ptr<const AudioClip>& clip, float rate) {
    std::erase_if(_cache, [](const auto& kv) { return kv.second.clip.expired(); });
    const int key = int(std::lround(rate * 100));
    CacheEntry& entry = _cache[clip->Serial()];
    entry.clip = clip;
    if (auto it = entry.byRate.find(key); it != entry.byRate.end()) return it->second;

    // Playing at another rate is the same samples taken for a different source rate.
    const int sourceRate = std::max(1, int(std::lround(clip->Frequency() * (key / 100.0))));
    SDL_AudioStream* st = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(clip->Channels()), sourceRate,
                                             AUDIO_S16SYS, Uint8(_deviceChannels), _frequency);
    if (!st) {
        Log::Error("Sound '", clip->Name(),
                   "' cannot be converted for the device: ", SDL_GetError());
        return nullptr;
    }
    auto out = std::make_shared<DeviceSamples>();
    const auto& pcm = clip->Samples();
    bool ok = SDL_AudioStreamPut(st, pcm.data(), int(pcm.size() * sizeof(int16_t))) == 0 &&
              SDL_AudioStreamFlush(st) == 0;
    // The converted copy is what plays; a clip that can decode again does not keep a second.
    clip->ReleaseSamples();
    int avail = ok ? SDL_AudioStreamAvailable(st) : 0;
    const int frameBytes = 2 * _deviceChannels;
    avail -= avail % frameBytes;
    out->bytes.resize(size_t(std::max(avail, 0)));
    if (ok && avail > 0) ok = SDL_AudioStreamGet(st, out->bytes.data(), avail) == avail;
    SDL_FreeAudioStream(st);
    if (!ok) {
        Log::Error("Sound '", clip->Name(),
                   "' cannot be converted for the device: ", SDL_GetError());
        return nullptr;
    }
    out->chunk.allocated = 0;
    out->chunk.abuf = out->bytes.data();
    out->chunk.alen = Uint32(out->bytes.size());
    out->chunk.volume = MIX_MAX_VOLUME;
    entry.byRate[key] = out;
    return out;
}

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    int c = int(voice & ((1u << kChannelBits) - 1));
    return c < kChannels && _channels[size_t(c)].voice == voice ? c : -1;
}

SdlMixerBackend::StreamVoice::~StreamVoice() {
    if (convert) SDL_FreeAudioStream(convert);
}

int SdlMixerBackend::StreamingCount() const {
    int n = 0;
    for (auto& c : _channels) n += c.stream ? 1 : 0;
    return n;
}

void SdlMixerBackend::ReapStreams() {
    for (int c = kPoolChannels; c < kChannels; ++c) {
        Channel& ch = _channels[size_t(c)];
        if (ch.stream && ch.stream->ended.load(std::memory_order_acquire)) {
            Mix_HaltChannel(c);
            ch = Channel{};
        }
    }
}

VoiceId SdlMixerBackend::PlayStream(const std::shared_ptr<const AudioClip>& clip, int channel,
                                    float volume, bool loop) {
    auto voice = std::make_shared<StreamVoice>();
    voice->reader = clip->OpenReader();
    if (!voice->reader) return 0;
    voice->channels = clip->Channels();
    voice->loop = loop;
    voice->scratch.resize(size_t(1024) * size_t(voice->channels));
    voice->convert = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(clip->Channels()), clip->Frequency(),
                                        AUDIO_S16SYS, Uint8(_deviceChannels), _frequency);
    if (!voice->convert) {
        Log::Error("Sound '", clip->Name(), "' cannot be converted for the device: ", SDL_GetError());
        return 0;
    }
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    Mix_Volume(channel, ToMixVolume(volume));
    if (!Mix_RegisterEffect(channel, Feed, nullptr, voice.get()) ||
        Mix_PlayChannel(channel, &_silentChunk, -1) < 0) {
        Log::Error("Sound '", clip->Name(), "' did not start: ", Mix_GetError());
        Mix_UnregisterAllEffects(channel);
        return 0;
    }
    VoiceId id = (NextSerial() << kChannelBits) | VoiceId(channel);
    _channels[size_t(channel)] = Channel{id, nullptr, std::move(voice)};
    return id;
}

// Mixer thread: the next piece of a streaming voice, over the silence its channel plays.
void SDLCALL SdlMixerBackend::Feed(int channel, void* stream, int len, void* udata) {
    (void)channel;
    auto* v = static_cast<StreamVoice*>(udata);
    auto* out = static_cast<Uint8*>(stream);
    int got = 0;
    bool rewound = false;  // a loop that reads nothing after its rewind must not spin
    while (got < len) {
        if (SDL_AudioStreamAvailable(v->convert) > 0) {
            int n = SDL_AudioStreamGet(v->convert, out + got, len - got);
            if (n <= 0) break;
            got += n;
            continue;
        }
        if (v->drained) break;
        size_t frames = v->reader->Read(v->scratch.data(), v->scratch.size() / size_t(v->channels));
        if (frames == 0 && v->loop && !rewound && v->reader->Rewind()) {
            rewound = true;
            continue;
        }
        if (frames == 0) {
            SDL_AudioStreamFlush(v->convert);
            v->drained = true;
            continue;
        }
        rewound = false;
        if (SDL_AudioStreamPut(v->convert, v->scratch.data(),
                               int(frames * size_t(v->channels) * sizeof(int16_t))) != 0) {
            v->drained = true;
        }
    }
    if (got < len) std::memset(out + got, 0, size_t(len - got));
    if (v->drained && SDL_AudioStreamAvailable(v->convert) == 0)
        v->ended.store(true, std::memory_order_release);
}

VoiceId SdlMixerBackend::PlaySource(const std::shared_ptr<const AudioClip>& clip, float volume,
                                    bool loop) {
    if (!clip || clip->Frames() == 0) return 0;
    ReapStreams();
    int channel = -1;
    for (int c = kPoolChannels; c < kChannels && channel < 0; ++c)
        if (!Mix_Playing(c)) channel = c;
    if (channel < 0) return 0;
    // Music: played from its reader, neither decoded nor converted whole.
    if (clip->CanStream() && clip->Length() >= streamSeconds)
        if (VoiceId id = PlayStream(clip, channel, volume, loop)) return id;
    auto samples = Samples(clip, 1);
    if (!samples || samples->bytes.empty()) return 0;
    // The volume goes on before the sound starts, so the first buffer is already right.
    Mix_Volume(channel, ToMixVolume(volume));
    if (Mix_PlayChannel(channel, const_cast<Mix_Chunk*>(&samples->chunk), loop ? -1 : 0) < 0) {
        Log::Error("Sound '", clip->Name(), "' did not start: ", Mix_GetError());
        return 0;
    }
    VoiceId id = (NextSerial() << kChannelBits) | VoiceId(channel);
    _channels[size_t(channel)] = Channel{id, std::move(samples), nullptr};
    return id;
}

void SdlMixerBackend::SetSourceVolume(VoiceId voice, float volume) {
    int c = ChannelOf(voice);
    if (c >= kPoolChannels) Mix_Volume(c, ToMixVolume(volume));
}

VoiceId SdlMixerBackend::PlayPooled(int slot, const std::shared_ptr<const AudioClip>& clip,
                                    float left, float right, int loops, float rate) {
    if (slot < 0 || slot >= kPoolChannels || !clip || clip->Frames() == 0 || rate <= 0) return 0;
    auto samples = Samples(clip, rate);
    if (!samples || samples->bytes.empty()) return 0;
    // Halting drops the channel's effects when it played; an idle channel may still hold a
    // tap from a start that failed, and two taps would add the sound twice.
    Mix_HaltChannel(slot);
    Mix_UnregisterAllEffects(slot);
    _channels[size_t(slot)] = Channel{};
    _taps[size_t(slot)].left.store(std::clamp(left, 0.0f, 1.0f));
    _taps[size_t(slot)].right.store(std::clamp(right, 0.0f, 1.0f));
    Mix_Volume(slot, MIX_MAX_VOLUME);
    if (!Mix_RegisterEffect(slot, Tap, nullptr, this) ||
        Mix_PlayChannel(slot, const_cast<Mix_Chunk*>(&samples->chunk), loops) < 0) {
        Log::Error("Sound '", clip->Name(), "' did not start in the pool: ", Mix_GetError());
        Mix_UnregisterAllEffects(slot);
        return 0;
    }
    VoiceId id = (NextSerial() << kChannelBits) | VoiceId(slot);
    _channels[size_t(slot)] = Channel{id, std::move(samples), nullptr};
    return id;
}

void SdlMixerBackend::Stop(VoiceId voice) {
    int c = ChannelOf(voice);
    if (c < 0) return;
    Mix_HaltChannel(c);
    Mix_UnregisterAllEffects(c);  // only then is a stream's reader no longer read
    _channels[size_t(c)] = Channel{};
}

void SdlMixerBackend::StopAll() {
    Mix_HaltChannel(-1);
    for (int c = kPoolChannels; c < kChannels; ++c)
        if (_channels[size_t(c)].stream) Mix_UnregisterAllEffects(c);
    for (auto& c : _channels) c = Channel{};
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) {
    ReapStreams();
    int c = ChannelOf(voice);
    return c >= 0 && Mix_Playing(c);
}

void SdlMixerBackend::SetListenerVolume(float volume) {
    Mix_MasterVolume(ToMixVolume(volume));
}

VoiceGain SdlMixerBackend::Gain(VoiceId voice) {
    ReapStreams();
    int c = ChannelOf(voice);
    if (c < 0 || !Mix_Playing(c)) return {};
    if (c < kPoolChannels) return {_taps[size_t(c)].left.load(), _taps[size_t(c)].right.load()};
    float v =
        float(Mix_Volume(c, -1)) / MIX_MAX_VOLUME * float(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME;
    return {v, v};
}

int SdlMixerBackend::PlayingCount() {
    ReapStreams();
    int n = 0;
    for (int c = 0; c < kChannels; ++c) n += _channels[size_t(c)].voice && Mix_Playing(c) ? 1 : 0;
    return n;
}

float SdlMixerBackend::TakeOutputPeak() {
    return float(_peak.exchange(0)) / 32767.0f;
}

// Mixer thread. Takes the pool channel's samples out of the mix (where the master volume
// would scale them) into our own buffer, with the stream's left and right volumes applied.
// Every channel's data starts at the start of the device buffer in each round, so the
// samples of one round line up one after the other.
void SDLCALL SdlMixerBackend::Tap(int channel, void* stream, int len, void* self) {
    auto* b = static_cast<SdlMixerBackend*>(self);
    if (channel < 0 || channel >= kPoolChannels) return;
    PoolTap& tap = b->_taps[size_t(channel)];
    auto* s = static_cast<int16_t*>(stream);
    const size_t n = size_t(len) / sizeof(int16_t);
    const size_t count = std::min(n, b->_poolMix.size() - std::min(tap.offset, b->_poolMix.size()));
    const float left = tap.left.load(std::memory_order_relaxed);
    const float right = tap.right.load(std::memory_order_relaxed);
    const float centre = 0.5f * (left + right);
    const size_t chans = size_t(b->_deviceChannels);
    for (size_t i = 0; i < count; ++i) {
        size_t at = tap.offset + i;
        size_t speaker = at % chans;
        float g = chans == 1 ? centre : speaker == 0 ? left : speaker == 1 ? right : centre;
        b->_poolMix[at] += int32_t(std::lrint(float(s[i]) * g));
    }
    tap.offset += count;
    b->_poolMixUsed = std::max(b->_poolMixUsed, tap.offset);
    std::memset(stream, 0, size_t(len));
}

// Mixer thread, after every channel: the pool goes back in at its own volume.
void SDLCALL SdlMixerBackend::PostMix(void* self, Uint8* stream, int len) {
    auto* b = static_cast<SdlMixerBackend*>(self);
    auto* s = reinterpret_cast<int16_t*>(stream);
    const size_t n = size_t(len) / sizeof(int16_t);
    const size_t used = std::min(b->_poolMixUsed, n);
    for (size_t i = 0; i < used; ++i)
        s[i] = int16_t(std::clamp<int32_t>(int32_t(s[i]) + b->_poolMix[i], -32768, 32767));
    std::fill(b->_poolMix.begin(), b->_poolMix.begin() + std::ptrdiff_t(b->_poolMixUsed), 0);
    b->_poolMixUsed = 0;
    for (auto& t : b->_taps) t.offset = 0;
    int peak = 0;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
    int seen = b->_peak.load(std::memory_order_relaxed);
    while (peak > seen && !b->_peak.compare_exchange_weak(seen, peak)) {
    }
}

}  // namespace engine
