#pragma once
// The audio module's start-up. The program calls Audio::Init once (it opens the sound device,
// falling back to SDL's "dummy" driver and then to silence, and logs once which one plays);
// tests install the silent backend, which keeps time with the engine clock. Until Init runs,
// the silent backend is in place.
//
//   engine::Audio::Init();                                    // the program
//   engine::Audio::Init(engine::AudioOptions::Silent());      // tests

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

enum class AudioBackendKind { Device, Silent };

struct AudioOptions {
    AudioBackendKind backend = AudioBackendKind::Device;
    // SDL audio driver to try first; empty: SDL's own choice (SDL_AUDIODRIVER applies).
    std::string driver;
    // Tried when the first device does not open; empty: go silent at once.
    std::string fallbackDriver = "dummy";
    int frequency = 44100;
    int bufferFrames = 1024;

    static AudioOptions Silent() {
        AudioOptions o;
        o.backend = AudioBackendKind::Silent;
        return o;
    }
    // Only these drivers, in this order (an empty fallback: none).
    static AudioOptions Drivers(std::string first, std::string fallback) {
        AudioOptions o;
        o.driver = std::move(first);
        o.fallbackDriver = std::move(fallback);
        return o;
    }
};

class Audio {
  public:
    // Registers the AudioClip loader and the AudioSource component, stops what the previous
    // backend played and installs the new one. True when a device (real or dummy) is open.
    static bool Init(const AudioOptions& options = {});
    // Stops every sound, unloads the sound pool and closes the device (silent afterwards).
    static void Shutdown();

    static AudioBackend& Backend();
    static std::string BackendName();
    // Installs a backend made elsewhere (the listener volume carries over).
    static void Install(std::unique_ptr<AudioBackend> backend);
};

// The global listener volume (0..1): scales every audio source, never stops one.
class AudioListener {
  public:
    static float Volume();
    static void SetVolume(float volume);
};

}  // namespace engine
