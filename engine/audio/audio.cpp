#include "engine/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/native_sound_pool.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"

namespace engine {
namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentBackend>();
    float listener = 1;
};
AudioState& A() {
    static AudioState s;
    return s;
}

// Whether this machine has nothing that could play sound: no ALSA or OSS device node and no
// PulseAudio or PipeWire socket (a virtual machine, a build runner). There SDL would try the
// sound server and then ALSA, and ALSA's device watcher alone keeps the start waiting 100 ms
// as it is taken down again. A driver named in SDL_AUDIODRIVER is always tried.
bool NoSoundAnywhere() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"))
        if (fs::exists(fs::path(rt) / "pulse" / "native", ec) || fs::exists(fs::path(rt) / "pipewire-0", ec))
            return false;
    if (fs::exists("/run/pulse/native", ec) || fs::exists("/dev/dsp", ec)) return false;
    for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("pcm", 0) == 0) return false;
    return true;
}

}  // namespace

uint64_t AudioBackend::NextSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

bool Audio::Init(const AudioOptions& options) {
    RegisterAudioClipLoader();
    ComponentRegistry::Register<AudioSource>("AudioSource");

    if (options.backend == AudioBackendKind::Silent) {
        Install(std::make_unique<SilentBackend>());
        return false;
    }
    // The old device must be closed before SDL's audio can start again on another driver.
    Install(std::make_unique<SilentBackend>());

    std::string error;
    std::unique_ptr<SdlMixerBackend> device;
    if (options.driver.empty() && NoSoundAnywhere())
        error = "no sound card or sound server on this machine";
    else
        device = SdlMixerBackend::Open(options.driver, options.frequency, options.bufferFrames, error);
    if (device) {
        Log::Info("Audio: SDL_mixer on driver '", device->Driver(), "', ",
                  device->DeviceFrequency(), " Hz, ", device->DeviceChannels(), " channels");
    } else if (!options.fallbackDriver.empty()) {
        std::string fallbackError;
        device = SdlMixerBackend::Open(options.fallbackDriver, options.frequency,
                                       options.bufferFrames, fallbackError);
        if (device)
            Log::Warning("Audio: no sound device (", error, "); SDL_mixer runs on the '",
                         options.fallbackDriver, "' driver instead, so nothing is heard");
        else
            error += "; " + fallbackError;
    }
    if (!device) {
        Log::Warning("Audio: no sound device (", error, "); running silent");
        return false;
    }
    Install(std::move(device));
    return true;
}

void Audio::Shutdown() {
    NativeSoundPool::Reset();
    Install(std::make_unique<SilentBackend>());
}

AudioBackend& Audio::Backend() {
    return *A().backend;
}

std::string Audio::BackendName() {
    return A().backend->Name();
}

void Audio::Install(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    AudioState& s = A();
    s.backend->StopAll();
    s.backend = std::move(backend);
    s.backend->SetListenerVolume(s.listener);
}

float AudioListener::Volume() {
    return A().listener;
}

void AudioListener::SetVolume(float volume) {
    A().listener = volume > 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN reads as 0
    A().backend->SetListenerVolume(A().listener);
}

}  // namespace engine
