// Synthesises every sound the game ships into the resource store.
//   make_sounds <store dir> [--report] [<file> ...]
// The files named after the store (the build's list) must be exactly the ones this program
// makes, so that the build tracks every output. Each file is read back through the engine's
// decoder and checked before it counts as written: an encoded file whose peak came out
// above -1 dBFS is made again a little quieter.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "tools/sounds/catalogue.h"
#include "tools/sounds/sound_files.h"

namespace {

constexpr float kMaxPeakDb = -1.0f;

struct Result {
    bool ok = false;
    std::string message;
    float seconds = 0;
    float peakDb = 0;
    size_t bytes = 0;
};

// FNV-1a: the same stream serial for a file on every machine.
uint32_t SerialFor(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

float PeakDb(const engine::AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.Samples()) peak = std::max(peak, std::abs(int(s)));
    return sounds::GainToDb(float(peak) / 32767.0f);
}

Result Make(const sounds::SoundDef& def, const std::filesystem::path& root) {
    Result r;
    sounds::Rendered sound;
    try {
        sound = def.render();
    } catch (const std::exception& e) {  // a mistyped tune or chord
        r.message = e.what();
        return r;
    }
    const std::string kind = def.format == sounds::Format::Wav ? "wav" : "ogg";
    float trim = 1.0f;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<float> samples = sound.samples;
        for (float& x : samples) x *= trim;
        std::string bytes;
        if (def.format == sounds::Format::Wav) {
            bytes = sounds::EncodeWav(samples, sound.channels, sounds::kRate);
        } else {
            auto ogg = sounds::EncodeVorbis(samples, sound.channels, sounds::kRate,
                                            def.vorbisQuality, SerialFor(def.file));
            if (!ogg) {
                r.message = "the Vorbis encoder refused the format";
                return r;
            }
            bytes = std::move(*ogg);
        }
        auto clip = engine::AudioClip::Decode(bytes, kind, def.file);
        if (!clip) {
            r.message = "the file does not read back";
            return r;
        }
        r.peakDb = PeakDb(*clip);
        r.seconds = clip->Length();
        if (r.peakDb > kMaxPeakDb) {
            trim *= sounds::DbToGain(kMaxPeakDb - r.peakDb - 0.3f);
            continue;
        }
        if (!sounds::WriteFileAtomically((root / def.file).string(), bytes)) {
            r.message = "cannot write " + (root / def.file).string();
            return r;
        }
        r.ok = true;
        r.bytes = bytes.size();
        return r;
    }
    r.message = "peak stays above " + std::to_string(kMaxPeakDb) + " dBFS";
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sounds <store dir> [--report] [<file> ...]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool report = false;
    std::set<std::string> expected;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            report = true;
        else
            expected.insert(argv[i]);
    }
    const auto& all = sounds::Catalogue();
    if (!expected.empty()) {
        std::set<std::string> made;
        for (auto& d : all) made.insert(d.file);
        bool same = made == expected;
        for (auto& f : made)
            if (!expected.count(f))
                std::fprintf(stderr, "make_sounds: '%s' is not in the build's list\n", f.c_str());
        for (auto& f : expected)
            if (!made.count(f))
                std::fprintf(stderr, "make_sounds: the build lists '%s', which is not made here\n",
                             f.c_str());
        if (!same) return 1;
    }

    std::vector<std::future<Result>> jobs;
    for (auto& def : all)
        jobs.push_back(std::async(std::launch::async, Make, std::cref(def), root));
    int failures = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        Result r = jobs[i].get();
        if (!r.ok) {
            std::fprintf(stderr, "make_sounds: %s: %s\n", all[i].file.c_str(), r.message.c_str());
            ++failures;
            continue;
        }
        // A sound that changed format leaves no file of its old kind behind: the store would
        // hold the same path twice.
        std::filesystem::path old = root / all[i].file;
        old.replace_extension(old.extension() == ".ogg" ? ".wav" : ".ogg");
        std::error_code ec;
        std::filesystem::remove(old, ec);
        if (report) {
            std::printf("%-32s %7.3f s  peak %6.2f dBFS  %7zu bytes\n", all[i].file.c_str(),
                        double(r.seconds), double(r.peakDb), r.bytes);
        }
    }
    return failures ? 1 : 0;
}
