// The sounds a finished picture makes: a ship's horn, a fire engine's siren, a lion's roar, a
// rocket lifting off. Each is a cartoon of the real thing, friendly rather than loud: soft
// starts, no shriek above 4 kHz held for long, levelled like the other effects.

#include <algorithm>
#include <cmath>

#include "tools/sounds/catalogue.h"

namespace sounds {
namespace {

constexpr float kCeilingDb = -1.5f;

Mono Levelled(Mono m, float loudnessDb, double fadeOut = 0.08) {
    RemoveDc(m);
    FadeEdges(m, 0.002, fadeOut);
    float peak = Peak(m), loud = MaxWindowRms(m, 0.05);
    if (peak <= 0 || loud <= 0) return m;
    Scale(m, std::min(DbToGain(kCeilingDb) / peak, DbToGain(loudnessDb) / loud));
    return m;
}

void Room(Mono& m, float wet) {
    Reverb room(0.8f, 0.35f);
    for (float& x : m) {
        float l, r;
        room.Process(x, l, r);
        x += wet * 0.5f * (l + r);
    }
}

// A band-limited-enough sawtooth for low voices: the sum of its first partials.
float Saw(double phase, int partials) {
    float s = 0;
    for (int k = 1; k <= partials; ++k) s += float(std::sin(phase * k)) / float(k);
    return s * 0.6f;
}

// A glide between two pitches over a note, shaped by a raised cosine.
double Glide(double t, double length, double from, double to) {
    return from * std::pow(to / from, double(Rise(t, length)));
}

// A voiced sound through vowel-like resonances: the mouth of a cartoon animal.
struct Mouth {
    Svf f1, f2, f3;
    float Process(float x, float hz1, float hz2, float hz3) {
        f1.Set(hz1, 6.0f);
        f2.Set(hz2, 7.0f);
        f3.Set(hz3, 8.0f);
        return f1.Process(x).band + 0.7f * f2.Process(x).band + 0.35f * f3.Process(x).band;
    }
};

}  // namespace

// A ship's horn: two deep blasts, a fifth over the fundamental for warmth.
Mono ShipHorn() {
    Mono m(SamplesFor(2.2));
    OnePole warm;
    warm.SetLowpass(1400);
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float env = Rise(t, 0.08) * (1 - Rise(t - 0.45, 0.12)) + Rise(t - 0.7, 0.08) * (1 - Rise(t - 1.7, 0.3));
        double f = 98.0 * (1 + 0.004 * std::sin(2 * kPi * 4.5 * t));
        m[i] = warm.Process((Saw(ph, 12) + 0.5f * Saw(ph * 1.5, 8)) * env);
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.3f);
    return Levelled(std::move(m), -14, 0.25);
}

// A ship's bell: ding-ding, ding-ding, as on deck.
Mono ShipBell() {
    Mono m(SamplesFor(2.2));
    Voice bell;
    bell.partials = {{1, 1.0f, 0.9}, {2.0, 0.5f, 0.6}, {2.76, 0.3f, 0.4}, {5.4, 0.12f, 0.15}, {8.9, 0.05f, 0.08}};
    bell.attack = 0.002;
    bell.maxLength = 1.8;
    for (double at : {0.0, 0.28, 0.85, 1.13}) PlayNote(m, bell, at, 880, 0, at < 0.5 ? 0.9f : 0.8f, false);
    Room(m, 0.3f);
    return Levelled(std::move(m), -14, 0.3);
}

// A submarine's sonar: a ping and its echoes across the water.
Mono SonarPing() {
    Mono m(SamplesFor(2.4));
    Voice ping;
    ping.partials = {{1, 1.0f, 0.35}, {2.01, 0.15f, 0.12}};
    ping.attack = 0.004;
    ping.maxLength = 1.0;
    const double echoes[][2] = {{0.0, 1.0}, {0.55, 0.45}, {1.1, 0.2}, {1.65, 0.08}};
    for (auto& e : echoes) PlayNote(m, ping, e[0], 1320, 0, float(e[1]), false);
    Room(m, 0.45f);
    return Levelled(std::move(m), -15, 0.4);
}

// A fire engine's siren: a two-tone nee-naw, twice.
Mono Siren() {
    Mono m(SamplesFor(2.0));
    double ph = 0;
    OnePole soft;
    soft.SetLowpass(3000);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        const double step = 0.45;
        int k = int(t / step);
        double f = k % 2 == 0 ? 740 : 587;
        // Each change of note slides a little, as a real horn does.
        double prev = k % 2 == 0 ? 587 : 740;
        f = prev + (f - prev) * double(Rise(t - k * step, 0.03));
        m[i] = soft.Process(Saw(ph, 5)) * Rise(t, 0.03) * (1 - Rise(t - 1.8, 0.18));
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.2f);
    return Levelled(std::move(m), -15, 0.15);
}

// An engine starting up and a friendly beep-beep of the horn: the bus.
Mono CarHorn() {
    Mono m(SamplesFor(1.9));
    Rng rng(31);
    OnePole rumble;
    rumble.SetLowpass(500);
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = Glide(t, 0.7, 45, 90);
        float pulse = float(0.5 + 0.5 * std::sin(ph));
        float engine = rumble.Process(pulse * pulse * pulse * (1.0f + 0.4f * rng.Bipolar()));
        m[i] = 0.9f * engine * Rise(t, 0.1) * (1 - Rise(t - 0.9, 0.5));
        ph += 2 * kPi * f / kRate;
    }
    Voice horn;
    horn.partials = {{1, 1.0f, 0}, {2, 0.6f, 0}, {3, 0.35f, 0}, {4, 0.2f, 0}};
    horn.held = true;
    horn.adsr = {0.01, 0.05, 0.85f, 0.05};
    horn.lowpassHz = 2500;
    for (double at : {0.95, 1.25})
        for (double hz : {415.0, 523.0}) PlayNote(m, horn, at, hz, 0.18, 0.45f, false);
    return Levelled(std::move(m), -14, 0.1);
}

// A tractor (or a moon rover): a slow chug-chug-chug that picks up speed.
Mono EngineChug() {
    Mono m(SamplesFor(1.8));
    Rng rng(32);
    Svf body;
    body.Set(260, 1.2f);
    double beat = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double rate = Glide(t, 1.2, 3.5, 7.5);  // chugs a second
        beat += rate / kRate;
        double within = beat - std::floor(beat);
        float chug = float(std::exp(-within / 0.09)) * Rise(within, 0.006);
        m[i] = body.Process(rng.Bipolar() * chug * 2.0f).band * Rise(t, 0.05) * (1 - Rise(t - 1.5, 0.3));
    }
    return Levelled(std::move(m), -15, 0.1);
}

// A steam engine: chuff-chuff, then the whistle's chord.
Mono SteamWhistle() {
    Mono m(SamplesFor(2.2));
    Rng rng(33);
    Svf steam;
    steam.Set(2200, 0.9f);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float chuffs = 0;
        for (double at : {0.0, 0.22, 0.44, 0.66}) chuffs += Strike(t - at, 0.01, 0.07);
        m[i] = 0.8f * steam.Process(rng.Bipolar()).band * chuffs;
    }
    Voice whistle;
    whistle.partials = {{1, 1.0f, 0}, {2, 0.12f, 0}};
    whistle.held = true;
    whistle.adsr = {0.06, 0.1, 0.85f, 0.25};
    whistle.breath = 0.15f;
    whistle.vibratoDepth = 0.003f;
    for (double hz : {587.0, 740.0, 880.0}) PlayNote(m, whistle, 0.95, hz, 0.9, 0.3f, false);
    Room(m, 0.25f);
    return Levelled(std::move(m), -14, 0.25);
}

// An aeroplane flying by: a propeller's buzz that rises and falls as it passes.
Mono PlaneBuzz() {
    Mono m(SamplesFor(2.0));
    OnePole soft;
    soft.SetLowpass(1800);
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double pass = std::tanh((t - 1.0) * 3.0);  // -1 coming, +1 gone
        double f = 140 * (1 - 0.12 * pass);
        float level = float(1.0 / (1.0 + 4.0 * (t - 1.0) * (t - 1.0)));
        float blade = float(0.6 + 0.4 * std::sin(2 * kPi * 28 * t));
        m[i] = soft.Process(Saw(ph, 10) * blade) * level * Rise(t, 0.2);
        ph += 2 * kPi * f / kRate;
    }
    return Levelled(std::move(m), -15, 0.2);
}

// A helicopter: the rotor's chop-chop-chop over its whine.
Mono Rotor() {
    Mono m(SamplesFor(2.0));
    Rng rng(34);
    Svf chop;
    chop.Set(420, 1.0f);
    double ph = 0, beat = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        beat += 11.0 / kRate;
        double within = beat - std::floor(beat);
        float blade = float(std::exp(-within / 0.03));
        float whine = 0.12f * float(std::sin(ph));
        ph += 2 * kPi * 880 / kRate;
        m[i] = (chop.Process(rng.Bipolar() * blade * 2.5f).band + whine) * Rise(t, 0.25) * (1 - Rise(t - 1.6, 0.4));
    }
    return Levelled(std::move(m), -15, 0.15);
}

// A cat's meow: a voice gliding up and down through an "ee-ow" mouth.
Mono Meow() {
    Mono m(SamplesFor(1.0));
    Mouth mouth;
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = t < 0.3 ? Glide(t, 0.3, 520, 700) : Glide(t - 0.3, 0.5, 700, 450);
        float open = Rise(t, 0.35) * (1 - Rise(t - 0.35, 0.45));
        float x = Saw(ph, 14);
        m[i] = mouth.Process(x, float(500 + 700 * open), float(1800 - 600 * open), 3000) * Rise(t, 0.05) *
               (1 - Rise(t - 0.7, 0.25));
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.15f);
    return Levelled(std::move(m), -14, 0.1);
}

// An elephant's trumpet: a brassy call sliding up and wavering.
Mono Trumpet() {
    Mono m(SamplesFor(1.6));
    Mouth mouth;
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = Glide(t, 0.35, 330, 620) * (1 + 0.02 * std::sin(2 * kPi * 7 * t) * Rise(t - 0.3, 0.2));
        float x = Saw(ph, 16);
        m[i] = mouth.Process(x, 900, 1900, 3200) * Rise(t, 0.06) * (1 - Rise(t - 1.1, 0.45));
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.2f);
    return Levelled(std::move(m), -14, 0.15);
}

// A roar, rough and growly: a low voice with a rattle, through an "aaw" mouth. `low` lowers
// it for the big dinosaurs.
Mono RoarOf(double low, double length, uint64_t seed) {
    Mono m(SamplesFor(length));
    Mouth mouth;
    Rng rng(seed);
    OnePole rough;
    rough.SetLowpass(900);
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = low * (t < 0.25 ? Glide(t, 0.25, 0.8, 1.25) : Glide(t - 0.25, length - 0.4, 1.25, 0.7));
        float rattle = 1.0f + 0.5f * float(std::sin(2 * kPi * 31 * t)) + 0.3f * rough.Process(rng.Bipolar());
        float x = Saw(ph, 20) * rattle + 0.25f * rng.Bipolar();
        m[i] = mouth.Process(x, float(600 * low / 110), float(1100 * low / 110), 2400) * Rise(t, 0.08) *
               (1 - Rise(t - (length - 0.5), 0.45));
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.25f);
    return Levelled(std::move(m), -14, 0.15);
}

Mono LionRoar() { return RoarOf(110, 1.5, 35); }
Mono DinoRoar() { return RoarOf(70, 1.9, 36); }

// A little chirp: a bird-like trill for a flying reptile or a baby dinosaur.
Mono Chirp() {
    Mono m(SamplesFor(1.0));
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double within = std::fmod(t, 0.16);
        double f = Glide(within, 0.1, 1500, 2300);
        float env = Rise(within, 0.01) * (1 - Rise(within - 0.08, 0.05));
        m[i] = (float(std::sin(ph)) + 0.2f * float(std::sin(2 * ph))) * env * (t < 0.8 ? 1.0f : 0.0f);
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.15f);
    return Levelled(std::move(m), -16, 0.12);
}

// An owl: hoo, hoo-hoo.
Mono Hoot() {
    Mono m(SamplesFor(1.6));
    Voice hoo;
    hoo.partials = {{1, 1.0f, 0}, {2, 0.08f, 0}};
    hoo.held = true;
    hoo.adsr = {0.06, 0.05, 0.9f, 0.12};
    hoo.breath = 0.2f;
    PlayNote(m, hoo, 0.0, 392, 0.35, 0.9f, false);
    PlayNote(m, hoo, 0.6, 349, 0.16, 0.75f, false);
    PlayNote(m, hoo, 0.85, 330, 0.4, 0.8f, false);
    Room(m, 0.3f);
    return Levelled(std::move(m), -15, 0.2);
}

// A springy boing: a happy bounce for the giraffe's long neck and the turtle.
Mono Boing() {
    Mono m(SamplesFor(1.0));
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = 220 * (1 + 0.35 * std::sin(2 * kPi * 9 * t) * std::exp(-t / 0.35)) * Glide(t, 0.6, 1.0, 1.5);
        m[i] = (float(std::sin(ph)) + 0.3f * float(std::sin(2 * ph))) * Strike(t, 0.004, 0.3);
        ph += 2 * kPi * f / kRate;
    }
    return Levelled(std::move(m), -14, 0.1);
}

// A rocket (or the shuttle) lifting off: a rumble that grows into a rising roar of air.
Mono RocketLaunch() {
    Mono m(SamplesFor(2.4));
    Rng rng(37);
    Svf air;
    OnePole rumble;
    rumble.SetLowpass(180);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        air.Set(float(Glide(t, 2.0, 300, 2600)), 1.0f);
        float n = rng.Bipolar();
        m[i] = (air.Process(n).band + 1.6f * rumble.Process(n)) * Rise(t, 0.6) * (1 - Rise(t - 1.7, 0.65));
    }
    return Levelled(std::move(m), -15, 0.2);
}

// A flying saucer: a wobbling, gliding hum.
Mono Saucer() {
    Mono m(SamplesFor(1.8));
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = Glide(t, 1.6, 400, 900) * (1 + 0.06 * std::sin(2 * kPi * 6 * t));
        m[i] = (float(std::sin(ph)) + 0.25f * float(std::sin(3 * ph))) * Rise(t, 0.15) * (1 - Rise(t - 1.4, 0.38));
        ph += 2 * kPi * f / kRate;
    }
    Room(m, 0.35f);
    return Levelled(std::move(m), -15, 0.2);
}

// Bleeps and bloops from the radio: an astronaut calling home, a satellite's signal.
Mono Bleeps() {
    Mono m(SamplesFor(1.4));
    Voice bleep;
    bleep.partials = {{1, 1.0f, 0}, {3, 0.08f, 0}};
    bleep.held = true;
    bleep.adsr = {0.004, 0.02, 0.8f, 0.03};
    const double notes[][2] = {{0.0, 1568}, {0.12, 2093}, {0.24, 1319}, {0.42, 1760}, {0.54, 2349}, {0.74, 1568}};
    for (auto& n : notes) PlayNote(m, bleep, n[0], n[1], 0.08, 0.6f, false);
    Room(m, 0.3f);
    return Levelled(std::move(m), -17, 0.25);
}

// A big tower bell: bong, bong, with its hum.
Mono BigBell() {
    Mono m(SamplesFor(2.6));
    Voice bell;
    bell.partials = {{0.5, 0.6f, 2.0}, {1, 1.0f, 1.2}, {1.19, 0.5f, 1.0}, {1.5, 0.3f, 0.8},
                     {2.0, 0.35f, 0.6}, {2.5, 0.15f, 0.4}, {3.0, 0.1f, 0.3}};
    bell.attack = 0.003;
    bell.maxLength = 2.4;
    PlayNote(m, bell, 0.0, 392, 0, 1.0f, false);
    PlayNote(m, bell, 0.9, 330, 0, 0.85f, false);
    Room(m, 0.35f);
    return Levelled(std::move(m), -14, 0.5);
}

// A windmill turning: a soft gust and the creak of its sails, round and round.
Mono Windmill() {
    Mono m(SamplesFor(2.0));
    Rng rng(38);
    Svf wind;
    Svf creak;
    creak.Set(700, 9.0f);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        wind.Set(float(600 + 500 * std::sin(2 * kPi * 0.6 * t)), 1.5f);
        float gust = wind.Process(rng.Bipolar()).band * Rise(t, 0.4) * (1 - Rise(t - 1.5, 0.45));
        float c = 0;
        for (double at : {0.3, 0.95, 1.6}) c += Strike(t - at, 0.02, 0.12);
        m[i] = gust + 1.2f * creak.Process(rng.Bipolar() * c).band;
    }
    return Levelled(std::move(m), -16, 0.15);
}

// The pyramids: a harp running up a desert scale over a low drone, a little mysterious.
Mono Mystic() {
    Mono m(SamplesFor(2.2));
    Voice harp;
    harp.partials = {{1, 1.0f, 0.6}, {2, 0.3f, 0.3}, {3, 0.1f, 0.15}};
    harp.attack = 0.003;
    harp.maxLength = 1.6;
    const double scale[] = {62, 63, 66, 67, 69, 70, 73, 74};  // D, Eb, F#, G, A, Bb, C#, D
    for (int k = 0; k < 8; ++k) PlayNote(m, harp, 0.09 * k, MidiHz(scale[k]), 0, 0.6f, false);
    Voice drone;
    drone.partials = {{1, 1.0f, 0}, {2, 0.3f, 0}, {3, 0.15f, 0}};
    drone.held = true;
    drone.adsr = {0.3, 0.2, 0.8f, 0.6};
    PlayNote(m, drone, 0.0, MidiHz(38), 1.4, 0.35f, false);
    PlayNote(m, drone, 0.0, MidiHz(45), 1.4, 0.2f, false);
    Room(m, 0.35f);
    return Levelled(std::move(m), -15, 0.4);
}

}  // namespace sounds
