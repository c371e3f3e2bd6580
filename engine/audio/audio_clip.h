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

// Reads a clip's samples a piece at a time, so a long track plays without ever being held
// whole. Owns what it reads from: it may outlive the clip and be used on another thread.
class AudioClipReader {
  public:
    virtual ~AudioClipReader() = default;
    // Up to `frames` frames of interleaved samples; fewer only at the end (0 once there, or
    // when the data proves damaged part-way).
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Back to the first frame; false when that fails.
    virtual bool Rewind() = 0;
};

class AudioClip {
  public:
    // Interleaved samples; frames = samples / channels.
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    // A clip of a known format and length whose samples `decode` makes on first use.
    // `open`, when given, makes readers over the clip's source for playing it piece by piece.
    AudioClip(std::string name, int channels, int frequency, size_t frames,
              std::function<std::vector<int16_t>()> decode,
              std::function<std::unique_ptr<AudioClipReader>()> open = {});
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
    // Lets go of the decoded samples of a clip that can decode them again (a backend that
    // keeps its own converted copy calls it); a clip made from samples keeps them.
    void ReleaseSamples() const;
    // A reader over the clip's source, or null when the clip has only its decoded samples.
    std::unique_ptr<AudioClipReader> OpenReader() const;
    bool CanStream() const { return static_cast<bool>(_open); }
    // Bytes of decoded samples the clip holds now.
    size_t HeldBytes() const { return _samples.size() * sizeof(int16_t); }
    // Unique for the life of the process; backends key their converted copies by it.
    uint64_t Serial() const { return _serial; }

  private:
    std::string _name;
    mutable std::vector<int16_t> _samples;
    mutable std::function<std::vector<int16_t>()> _decode;  // kept to decode again after a release
    mutable bool _decoded = false;
    std::function<std::unique_ptr<AudioClipReader>()> _open;
    mutable size_t _frames = 0;  // known from the header until decoded
    int _channels;
    int _frequency;
    mutable float _length;
    uint64_t _serial;
};

// Registers the AudioClip loader ("ogg", "wav") with the resource store. Audio::Init does it;
// tools that only decode call it themselves.
void RegisterAudioClipLoader();

}  // namespace engine
