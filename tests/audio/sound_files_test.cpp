// Reads back every sound the content pipeline wrote, through the engine's decoder, and checks
// what makes a sound pleasant to a small child and safe to loop: its length, a peak below full
// scale, no DC, ends that start from and return to silence, and music whose loop point falls
// in a quiet breath.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio_clip.h"

using engine::AudioClip;

namespace {

struct Expected {
    const char* file;
    double minSeconds, maxSeconds;
    bool music;
};

const Expected kSounds[] = {
    {"Sounds/part_taken.wav", 0.05, 0.4, false},
    {"Sounds/part_back.wav", 0.2, 0.8, false},
    {"Sounds/part_placed.wav", 0.2, 1.0, false},
    {"Sounds/finish.ogg", 1.0, 2.0, false},
    {"Sounds/balloon_pop.wav", 0.1, 0.5, false},
    {"Sounds/paper_tear.wav", 0.3, 1.0, false},
    {"Sounds/knock.wav", 0.2, 0.8, false},
    {"Sounds/prize.ogg", 0.5, 2.0, false},
    {"Sounds/win.ogg", 0.8, 2.5, false},
    {"Sounds/beep.wav", 0.08, 0.4, false},
    {"Sounds/button_click.wav", 0.02, 0.15, false},
    {"Android Native Audio/btn.ogg", 0.02, 0.15, false},
    {"Sounds/Items/ship_horn.ogg", 0.5, 3.0, false},
    {"Sounds/Items/ship_bell.ogg", 0.5, 3.0, false},
    {"Sounds/Items/sonar.ogg", 0.5, 3.0, false},
    {"Sounds/Items/siren.ogg", 0.5, 3.0, false},
    {"Sounds/Items/car_horn.ogg", 0.5, 3.0, false},
    {"Sounds/Items/engine_chug.ogg", 0.5, 3.0, false},
    {"Sounds/Items/steam_whistle.ogg", 0.5, 3.0, false},
    {"Sounds/Items/plane.ogg", 0.5, 3.0, false},
    {"Sounds/Items/rotor.ogg", 0.5, 3.0, false},
    {"Sounds/Items/meow.wav", 0.5, 3.0, false},
    {"Sounds/Items/trumpet.ogg", 0.5, 3.0, false},
    {"Sounds/Items/lion_roar.ogg", 0.5, 3.0, false},
    {"Sounds/Items/dino_roar.ogg", 0.5, 3.0, false},
    {"Sounds/Items/chirp.wav", 0.5, 3.0, false},
    {"Sounds/Items/hoot.ogg", 0.5, 3.0, false},
    {"Sounds/Items/boing.wav", 0.5, 3.0, false},
    {"Sounds/Items/rocket.ogg", 0.5, 3.0, false},
    {"Sounds/Items/saucer.ogg", 0.5, 3.0, false},
    {"Sounds/Items/bleeps.ogg", 0.5, 3.0, false},
    {"Sounds/Items/big_bell.ogg", 0.5, 3.0, false},
    {"Sounds/Items/windmill.ogg", 0.5, 3.0, false},
    {"Sounds/Items/mystic.ogg", 0.5, 3.0, false},
    {"Sounds/Music/menus.ogg", 20, 40, true},
    {"Sounds/Music/game.ogg", 20, 40, true},
    {"Sounds/Music/garage.ogg", 20, 40, true},
    {"Sounds/Music/menus2.ogg", 40, 100, true},
    {"Sounds/Music/menus3.ogg", 40, 100, true},
    {"Sounds/Music/menus4.ogg", 40, 100, true},
    {"Sounds/Music/game2.ogg", 40, 100, true},
    {"Sounds/Music/game3.ogg", 40, 100, true},
    {"Sounds/Music/game4.ogg", 40, 100, true},
    {"Sounds/Music/garage2.ogg", 40, 100, true},
    {"Sounds/Music/garage3.ogg", 40, 100, true},
    {"Sounds/Music/garage4.ogg", 40, 100, true},
    {"Sounds/Music/lullaby.ogg", 40, 100, true},
};

std::shared_ptr<AudioClip> Read(const std::string& file) {
    std::ifstream in(std::filesystem::path(CONSTRUCTOR_RESOURCES_DIR) / file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string kind = file.substr(file.rfind('.') + 1);
    return AudioClip::Decode(ss.str(), kind, file);
}

float Db(double level) {
    return level > 0 ? float(20 * std::log10(level)) : -200.0f;
}

// Channel c's samples, in full-scale units.
std::vector<double> Channel(const AudioClip& clip, int c) {
    std::vector<double> out(clip.Frames());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = clip.Samples()[i * size_t(clip.Channels()) + size_t(c)] / 32768.0;
    return out;
}

double MaxAbs(const std::vector<double>& x, size_t from, size_t to) {
    double m = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}

double RmsOf(const std::vector<double>& x, size_t from, size_t to) {
    double acc = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < x.size(); ++i, ++n) acc += x[i] * x[i];
    return n ? std::sqrt(acc / double(n)) : 0;
}

TEST(SoundFiles, EverySoundIsSoftEdgedLevelledAndOfItsLength) {
    std::printf("%-30s %8s %10s %10s\n", "file", "seconds", "peak dBFS", "RMS dBFS");
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.file);
        auto clip = Read(e.file);
        ASSERT_TRUE(clip) << "missing or unreadable";
        EXPECT_EQ(clip->Frequency(), 44100);
        EXPECT_EQ(clip->Channels(), e.music ? 2 : 1);
        EXPECT_GE(clip->Length(), e.minSeconds);
        EXPECT_LE(clip->Length(), e.maxSeconds);
        // Effects longer than a second are Vorbis, shorter ones plain WAV (no decoding when
        // a child taps).
        const std::string file = e.file;
        if (!e.music && file.starts_with("Sounds/")) {
            EXPECT_EQ(file.substr(file.rfind('.')), clip->Length() > 1.0f ? ".ogg" : ".wav");
        }

        const size_t n = clip->Frames();
        const size_t ms = 44;  // samples in a millisecond
        double peak = 0, rms = 0;
        for (int c = 0; c < clip->Channels(); ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            auto x = Channel(*clip, c);
            double p = MaxAbs(x, 0, n);
            peak = std::max(peak, p);
            rms = std::max(rms, RmsOf(x, 0, n));
            EXPECT_LE(Db(p), -1.0f);   // headroom: never at full scale
            EXPECT_GE(Db(p), -20.0f);  // and not lost under the rest

            double mean = 0;
            for (double v : x) mean += v;
            EXPECT_LT(std::fabs(mean / double(n)), 0.002);  // no DC

            // Starts from silence and rises (no click), ends back at silence.
            EXPECT_LT(std::fabs(x.front()), 0.003);
            EXPECT_LT(std::fabs(x.back()), 0.003);
            EXPECT_LT(MaxAbs(x, 0, ms / 4), 0.3 * p);
            if (!e.music) {
                EXPECT_LT(Db(MaxAbs(x, n - 10 * ms, n)), -30.0f);  // died away, not cut off
            } else {
                // The loop point follows a breath: the last tenth of a second is far under
                // the music, and the start is the soft rise checked above.
                EXPECT_LT(Db(RmsOf(x, n - 100 * ms, n)), Db(RmsOf(x, 0, n)) - 20.0f);
            }
        }
        std::printf("%-30s %8.3f %10.2f %10.2f\n", e.file, double(clip->Length()), double(Db(peak)),
                    double(Db(rms)));
    }
}

// Each music loop has its own character: they must not be one song three times.
TEST(SoundFiles, MusicTracksDiffer) {
    auto a = Read("Sounds/Music/menus.ogg");
    auto b = Read("Sounds/Music/game.ogg");
    auto c = Read("Sounds/Music/garage.ogg");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a->Frames(), b->Frames());
    EXPECT_NE(b->Frames(), c->Frames());
    EXPECT_NE(a->Frames(), c->Frames());
}

}  // namespace
