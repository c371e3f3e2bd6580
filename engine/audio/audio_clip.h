#pragma once
// A sound decoded once into 16-bit samples at its own rate and channel count. Clips come
// from the resource store (kinds "ogg" and "wav"): the same path gives the same clip object
// while it stays cached, so code may compare clips by identity. An Ogg Vorbis clip from the
// store reads only its header on load and decodes when its samples are first asked for (when
// it first plays): a playlist costs the tracks that play, not all of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // Interleaved samples; frames = samples / channels.
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    // A clip of a known format and length whose samples `decode` makes on first use.
    AudioClip(std::string name, int channels, int frequency, size_t frames,
              std::function<std::vector<int16_t>()> decode);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Null (logged with the name) when the bytes are not a readable sound of that kind.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string_view kind,
                                             std::string name);

    // The store path the clip was loaded from.
    const std::string& Name() const { return _name; }
    // Seconds of sound at normal speed.
    float Length() const { return _length; }
    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    size_t Frames() const { return _decode ? _frames : _samples.size() / size_t(_channels); }
    // Decodes a clip loaded by its header first; empty when it proves unreadable (logged).
    const std::vector<int16_t>& Samples() const;
    // Unique for the life of the process; backends key their converted copies by it.
    uint64_t Serial() const { return _serial; }

  private:
    std::string _name;
    mutable std::vector<int16_t> _samples;
    mutable std::function<std::vector<int16_t>()> _decode;
    size_t _frames = 0;  // known from the header until decoded
    int _channels;
    int _frequency;
    mutable float _length;
    uint64_t _serial;
};

// Registers the AudioClip loader ("ogg", "wav") with the resource store. Audio::Init does it;
// tools that only decode call it themselves.
void RegisterAudioClipLoader();

}  // namespace engine
