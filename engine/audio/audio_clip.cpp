/*
 * Turns Ogg Vorbis and WAV bytes into AudioClip objects holding interleaved 16-bit samples, and
 * teaches the resource store to do so. For an ogg entry the loader first probes the header; when
 * that is enough, the clip gets two closures over one FileBytes holder, one decoding everything
 * when Samples is first called, the other opening a VorbisReader for piecewise play. WAV data, and
 * ogg data the probe declines, is decoded in full at load. The Vorbis paths share the same memory
 * callbacks and sample scaling, so streamed and decoded sound match.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "engine/core/log.h"
#include "engine/data/resource_store.h"

namespace engine {
namespace {

// Longer than any sound the game ships; a file that claims more is damaged or hostile, and
// decoding it would only eat memory.
constexpr double kMaxSeconds = 20 * 60;
constexpr int kMaxChannels = 8;
constexpr int kMinFrequency = 4000;
constexpr int kMaxFrequency = 192000;

// Later code divides by the channel count and multiplies by the rate, so both must be in range
// first. With these limits the longest accepted sound is 1200 s at 192000 Hz, or 230,400,000
// frames.
bool PlausibleFormat(int channels, long frequency) {
    return channels >= 1 && channels <= kMaxChannels && frequency >= kMinFrequency &&
           frequency <= kMaxFrequency;
}

// A function-local static is ready at its first use, even during static initialisation. Callers
// pre-increment it, so the first clip gets serial 1, and the atomic keeps serials distinct across
// threads.
std::atomic<uint64_t>& SerialCounter() {
    static std::atomic<uint64_t> c{0};
    return c;
}

// --- Ogg Vorbis through libvorbisfile, reading from memory ------------------------------

struct MemoryReader {
    // Only a view: whoever opens a decoder on it must keep the bytes alive until ov_clear.
    std::string_view bytes;
    // Stays within 0 and bytes.size(), which keeps the subtraction in ReadCb from wrapping round.
    size_t pos = 0;
};

// Follows fread: it hands over whole items only and returns their number. With 10 bytes left, size
// 4 and count 5, it copies 2 items, moves pos by 8 and leaves 2 bytes unread.
size_t ReadCb(void* dst, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemoryReader*>(src);
    if (size == 0) return 0;
    size_t n = std::min(count, (m->bytes.size() - m->pos) / size);
    std::memcpy(dst, m->bytes.data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}
// Follows fseek: the end itself is a valid position, and a target outside the data returns -1 with
// pos unchanged. In 10 bytes, SEEK_END with offset -4 gives position 6, while offset 1 is refused.
int SeekCb(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryReader*>(src);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(m->pos)
                                            : ogg_int64_t(m->bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(m->bytes.size())) return -1;
    m->pos = size_t(to);
    return 0;
}
long TellCb(void* src) {
    return long(static_cast<MemoryReader*>(src)->pos);
}

struct Pcm {
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
};

// Decodes the whole file or returns nothing: an error part-way discards the samples gathered so
// far, whereas VorbisReader lets them play.
std::optional<Pcm> DecodeVorbisPcm(std::string_view bytes, const std::string& name) {
    MemoryReader reader{bytes};
    // There is no close callback because the caller owns the bytes.
    ov_callbacks cb{ReadCb, SeekCb, nullptr, TellCb};
    OggVorbis_File vf;
    if (int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, cb); rc != 0) {
        Log::Error("Sound '", name, "' is not an Ogg Vorbis file (error ", rc, ")");
        return std::nullopt;
    }
    // Declared once the open has succeeded, so every return below releases the decoder's state.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&vf};

    vorbis_info* info = ov_info(&vf, -1);
    if (!info || !PlausibleFormat(info->channels, info->rate)) {
        Log::Error("Sound '", name, "' has an unusable format");
        return std::nullopt;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    // At 44100 Hz this is 52,920,000 frames.
    const size_t maxFrames = size_t(kMaxSeconds * double(rate));
    std::vector<int16_t> samples;
    // The stated total only sizes the reservation. It is negative when the length can't be told,
    // and an excessive claim must not allocate memory; the loop enforces the real limit on what is
    // decoded.
    if (ogg_int64_t total = ov_pcm_total(&vf, -1); total > 0 && size_t(total) <= maxFrames)
        samples.reserve(size_t(total) * size_t(channels));

    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        // Yields at most 4096 frames, often fewer, as one float array per channel; link tells
        // which logical stream they came from.
        long frames = ov_read_float(&vf, &pcm, 4096, &link);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the data: vorbisfile resynchronises
        if (frames < 0) {
            Log::Error("Sound '", name, "' is damaged (error ", frames, ")");
            return std::nullopt;
        }
        // Chained streams may each have their own format, but a clip has just one channel count
        // and rate, so every block is compared with the first.
        vorbis_info* li = ov_info(&vf, link);
        if (!li || li->channels != channels || li->rate != rate) {
            Log::Error("Sound '", name, "' changes its format part-way");
            return std::nullopt;
        }
        // Checked before appending, so the vector never grows past the limit.
        if (samples.size() / size_t(channels) + size_t(frames) > maxFrames) {
            Log::Error("Sound '", name, "' is longer than ", kMaxSeconds, " s");
            return std::nullopt;
        }
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                // Decoded floats can overshoot the nominal range, and without the clamp the 16-bit
                // conversion would overflow. A value of 1.2 becomes 32767, -1 becomes -32767 and 0
                // stays 0.
                float v = std::clamp(pcm[c][i], -1.0f, 1.0f);
                samples.push_back(int16_t(std::lrint(v * 32767.0f)));
            }
    }
    return Pcm{std::move(samples), channels, int(rate)};
}

std::shared_ptr<AudioClip> DecodeVorbis(std::string_view bytes, const std::string& name) {
    auto pcm = DecodeVorbisPcm(bytes, name);
    if (!pcm) return nullptr;
    return std::make_shared<AudioClip>(name, std::move(pcm->samples), pcm->channels, pcm->rate);
}

// Samples in the same form DecodeVorbis gives, a piece at a time, from bytes it shares.
class VorbisReader final : public AudioClipReader {
  public:
    // Opens the decoder over the shared bytes. If that fails or the channel count differs from the
    // clip's, _good stays false, so Read gives 0 frames and Rewind fails. The decoder keeps a
    // pointer to _reader, so the object must stay where it was built.
    VorbisReader(std::shared_ptr<const std::string> bytes, int channels)
        : _bytes(std::move(bytes)), _reader{*_bytes}, _channels(channels) {
        ov_callbacks cb{ReadCb, SeekCb, nullptr, TellCb};
        _open = ov_open_callbacks(&_reader, &_vf, nullptr, 0, cb) == 0;
        vorbis_info* info = _open ? ov_info(&_vf, -1) : nullptr;
        _good = info && info->channels == _channels;
    }
    ~VorbisReader() override {
        if (_open) ov_clear(&_vf);
    }
    // Loops because one decoder call may give less than was asked for; out moves on with each
    // block, so blocks join without gaps. A request for 10000 frames asks for no more than 4096 at
    // a time.
    size_t Read(int16_t* out, size_t frames) override {
        size_t done = 0;
        while (_good && done < frames) {
            float** pcm = nullptr;
            int link = 0;
            long got = ov_read_float(&_vf, &pcm, int(std::min<size_t>(frames - done, 4096)), &link);
            // A normal end leaves _good set, so Rewind still works for looping.
            if (got == 0) break;
            if (got == OV_HOLE) continue;
            vorbis_info* li = got > 0 ? ov_info(&_vf, link) : nullptr;
            if (got < 0 || !li || li->channels != _channels) {
                _good = false;  // damaged part-way: what came before plays, then silence
                break;
            }
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < _channels; ++c) {
                    float v = std::clamp(pcm[c][i], -1.0f, 1.0f);
                    *out++ = int16_t(std::lrint(v * 32767.0f));
                }
            done += size_t(got);
        }
        return done;
    }
    bool Rewind() override { return _good && ov_pcm_seek(&_vf, 0) == 0; }

  private:
    // Must be declared before _reader: members are initialised in declaration order, and _reader
    // views this string.
    std::shared_ptr<const std::string> _bytes;
    MemoryReader _reader;
    OggVorbis_File _vf{};
    int _channels;
    bool _open = false;
    bool _good = false;
};

struct VorbisInfo {
    int channels;
    int rate;
    size_t frames;
};

// The format and length an Ogg Vorbis file states, without decoding it; nothing when the file
// needs a full decode to tell (unseekable, implausible): the caller decodes it then and there.
// A sound file's bytes, shared by whoever reads them and read from the file again once nobody
// does. Readers are made on the main thread and decodes may run anywhere: guarded.
class FileBytes {
public:
    FileBytes(std::filesystem::path file, std::string name, std::shared_ptr<const std::string> pinned)
        : _file(std::move(file)), _name(std::move(name)), _pinned(std::move(pinned)) {}
    // Kept weakly, so remembering the bytes does not hold them in memory.
    void Keep(const std::shared_ptr<const std::string>& bytes) {
        std::lock_guard lock(_mutex);
        _cached = bytes;
    }
    // The lock is held during the file read, so callers arriving together wait and share one copy
    // instead of each reading the file. Returns null when the file is unreadable or empty.
    std::shared_ptr<const std::string> Get() {
        std::lock_guard lock(_mutex);
        if (_pinned) return _pinned;
        if (auto b = _cached.lock()) return b;
        std::optional<std::string> read = ResourceStore::ReadFile(_file);
        std::string data = read ? std::move(*read) : std::string{};
        if (data.empty()) {
            Log::Error("Sound '", _name, "' could not be read again from ", _file.string());
            return nullptr;
        }
        auto b = std::make_shared<const std::string>(std::move(data));
        _cached = b;
        return b;
    }

private:
    std::mutex _mutex;
    std::filesystem::path _file;
    std::string _name;
    std::shared_ptr<const std::string> _pinned;  // an in-memory resource: kept as it is
    std::weak_ptr<const std::string> _cached;
};

// Accepts only a single logical stream, since a chained file could change format later on. A
// length that can't be told comes back negative and fails the total > 0 test.
std::optional<VorbisInfo> ProbeVorbis(std::string_view bytes) {
    MemoryReader reader{bytes};
    ov_callbacks cb{ReadCb, SeekCb, nullptr, TellCb};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) return std::nullopt;
    std::optional<VorbisInfo> out;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (info && PlausibleFormat(info->channels, info->rate) && ov_streams(&vf) == 1 && total > 0 &&
        double(total) <= kMaxSeconds * double(info->rate))
        out = VorbisInfo{info->channels, int(info->rate), size_t(total)};
    ov_clear(&vf);
    return out;
}

// --- WAV through SDL (PCM, float, ADPCM, a-law, mu-law) ---------------------------------

// The bytes of sound a WAV file's data chunk claims and the bytes it has (equal when it is
// whole); both 0 when there is no data chunk to look at.
std::pair<size_t, size_t> WavDataBytes(std::string_view b) {
    // Builds the number byte by byte, so host byte order and alignment don't matter; the uint8_t
    // casts stop a negative char from spreading its sign bits. Bytes 2C 01 00 00 give 300.
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return {0, 0};
    size_t at = 12;
    // Guarantees a full chunk header, so le32 and the subtraction below stay in bounds.
    while (at + 8 <= b.size()) {
        const size_t size = le32(at + 4);
        // A data chunk at 36 claiming 2000 bytes in a 1044-byte file gives {2000, 1000}.
        if (b.substr(at, 4) == "data") return {size, std::min(size, b.size() - at - 8)};
        // Chunks are padded to an even length: a 16-byte chunk at 12 leads to 36, and a 5-byte
        // chunk takes up 14 bytes with its header.
        at += 8 + size + (size & 1);
    }
    return {0, 0};
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, const std::string& name) {
    SDL_RWops* rw =
        SDL_RWFromConstMem(bytes.data(), int(std::min<size_t>(bytes.size(), INT32_MAX)));
    if (!rw) {
        Log::Error("Sound '", name, "' could not be read: ", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw, whether or not loading succeeds.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Log::Error("Sound '", name, "' is not a readable WAV file: ", SDL_GetError());
        return nullptr;
    }
    struct Freer {
        Uint8* b;
        ~Freer() { SDL_FreeWAV(b); }
    } freer{buf};
    if (const auto [claimed, there] = WavDataBytes(bytes); there < claimed)
        Log::ErrorOnce("wav " + name, "Sound '", name, "' is cut short: ", there, " of its ", claimed,
                       " bytes of sound are there, and only those are played");
    if (!PlausibleFormat(spec.channels, spec.freq)) {
        Log::Error("Sound '", name, "' has an unusable format");
        return nullptr;
    }
    const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    // The zero test has to come first, as it guards the division. A 16-bit stereo frame is 4
    // bytes.
    if (frameBytes == 0 || double(len / frameBytes) > kMaxSeconds * spec.freq) {
        Log::Error("Sound '", name, "' is longer than ", kMaxSeconds, " s");
        return nullptr;
    }

    std::vector<int16_t> samples;
    // Samples already in native 16-bit form are copied; others go through a stream that changes
    // the sample format but keeps rate and channels.
    if (spec.format == AUDIO_S16SYS) {
        samples.resize(len / 2);
        std::memcpy(samples.data(), buf, samples.size() * 2);
    } else {
        SDL_AudioStream* st = SDL_NewAudioStream(spec.format, spec.channels, spec.freq,
                                                 AUDIO_S16SYS, spec.channels, spec.freq);
        if (!st) {
            Log::Error("Sound '", name, "' could not be converted: ", SDL_GetError());
            return nullptr;
        }
        // Only whole frames go in: for float stereo, with 8 bytes a frame, 20 bytes become 16. The
        // flush makes available whatever the stream was holding back.
        bool ok = SDL_AudioStreamPut(st, buf, int(len - len % frameBytes)) == 0 &&
                  SDL_AudioStreamFlush(st) == 0;
        int avail = ok ? SDL_AudioStreamAvailable(st) : 0;
        samples.resize(size_t(std::max(avail, 0)) / 2);
        if (ok && avail > 0) ok = SDL_AudioStreamGet(st, samples.data(), avail) == avail;
        SDL_FreeAudioStream(st);
        if (!ok) {
            Log::Error("Sound '", name, "' could not be converted: ", SDL_GetError());
            return nullptr;
        }
    }
    samples.resize(samples.size() - samples.size() % size_t(spec.channels));
    return std::make_shared<AudioClip>(name, std::move(samples), spec.channels, spec.freq);
}

}  // namespace

// The channel count is raised to at least 1 before it is used as a divisor, and a trailing partial
// frame is cut: 7 stereo samples become 6. The length is computed last because Frames counts the
// trimmed samples.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : _name(std::move(name)),
      _samples(std::move(samples)),
      _channels(std::max(channels, 1)),
      _frequency(std::max(frequency, 1)),
      _serial(++SerialCounter()) {
    _samples.resize(_samples.size() - _samples.size() % size_t(_channels));
    _length = float(double(Frames()) / double(_frequency));
}

// Decodes nothing: until Samples is called, length and frame count rest on the caller's figures.
AudioClip::AudioClip(std::string name, int channels, int frequency, size_t frames,
                     std::function<std::vector<int16_t>()> decode,
                     std::function<std::unique_ptr<AudioClipReader>()> open)
    : _name(std::move(name)),
      _decode(std::move(decode)),
      _open(std::move(open)),
      _frames(frames),
      _channels(std::max(channels, 1)),
      _frequency(std::max(frequency, 1)),
      _length(float(double(frames) / double(std::max(frequency, 1)))),
      _serial(++SerialCounter()) {}

// The result refers to the clip's own storage, which ReleaseSamples empties, so finish with it
// before releasing.
const std::vector<int16_t>& AudioClip::Samples() const {
    if (_decode && !_decoded) {
        _samples = _decode();
        _samples.resize(_samples.size() - _samples.size() % size_t(_channels));
        _decoded = true;
        // The decoded count replaces the header's, so Frames and Length agree with the samples
        // actually there.
        _frames = _samples.size() / size_t(_channels);
        _length = float(double(_frames) / double(_frequency));
        if (_samples.empty()) _decode = nullptr;  // unreadable (logged): it stays empty
    }
    return _samples;
}

// Swapping with a temporary frees the memory, which clear() would not. _frames and _length stay,
// so the clip still reports its size, and the next Samples call decodes again.
void AudioClip::ReleaseSamples() const {
    if (!_decode || !_decoded) return;
    std::vector<int16_t>().swap(_samples);
    _decoded = false;
}

std::unique_ptr<AudioClipReader> AudioClip::OpenReader() const {
    return _open ? _open() : nullptr;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, std::string_view kind,
                                             std::string name) {
    if (kind == "ogg") return DecodeVorbis(bytes, name);
    if (kind == "wav") return DecodeWav(bytes, name);
    Log::Error("Sound '", name, "' is of a kind no decoder reads: '", kind, "'");
    return nullptr;
}

void RegisterAudioClipLoader() {
    ResourceStore::RegisterLoader<AudioClip>(
        {"ogg", "wav"}, [](const ResourceEntry& e) -> std::shared_ptr<AudioClip> {
            auto bytes = ResourceStore::ReadBytes(e);
            if (!bytes) {
                Log::Error("Sound '", e.path, "' could not be read");
                return nullptr;
            }
            if (e.kind == "ogg") {
                // When the probe declines, the bytes have not been moved yet, so the full decode
                // at the end can still use them.
                if (auto info = ProbeVorbis(*bytes)) {
                    auto first = std::make_shared<const std::string>(std::move(*bytes));
                    // A file's bytes are read again when the clip is decoded or played: a
                    // track of the playlist that is not playing holds none.
                    auto holder = std::make_shared<FileBytes>(e.memory ? std::filesystem::path{}
                                                                       : ResourceStore::FullPath(e),
                                                              e.path, e.memory ? first : nullptr);
                    holder->Keep(first);
                    const int channels = info->channels;
                    return std::make_shared<AudioClip>(
                        e.path, info->channels, info->rate, info->frames,
                        [holder, name = e.path]() -> std::vector<int16_t> {
                            auto file = holder->Get();
                            auto pcm = file ? DecodeVorbisPcm(*file, name) : std::nullopt;
                            // An empty vector is how Samples learns that decoding failed.
                            return pcm ? std::move(pcm->samples) : std::vector<int16_t>{};
                        },
                        [holder, channels]() -> std::unique_ptr<AudioClipReader> {
                            auto file = holder->Get();
                            if (!file) return nullptr;
                            // The reader shares ownership of the bytes, so it can outlive the
                            // clip.
                            return std::make_unique<VorbisReader>(std::move(file), channels);
                        });
                }
            }
            return AudioClip::Decode(*bytes, e.kind, e.path);
        });
}

}  // namespace engine
