// The game's sound effects. Each is short and soft-edged: every one starts from silence over
// at least a millisecond and dies away before its end, then is levelled so that the loud
// moment of each sits at about the same loudness and its peak stays well under full scale.

#include <algorithm>
#include <cmath>

#include "tools/sounds/catalogue.h"

namespace sounds {
namespace {

constexpr float kPeakCeilingDb = -1.5f;

// DC out, soft ends, then the level: the loudest 50 ms at `loudnessDb` RMS, unless that
// would put the peak above the ceiling.
Mono Finished(Mono m, float loudnessDb, double fadeOut = 0.02) {
    RemoveDc(m);
    FadeEdges(m, 0.0005, fadeOut);
    float peak = Peak(m);
    float loud = MaxWindowRms(m, 0.05);
    if (peak <= 0 || loud <= 0) return m;
    float gain = std::min(DbToGain(kPeakCeilingDb) / peak, DbToGain(loudnessDb) / loud);
    Scale(m, gain);
    return m;
}

// A touch of room for the tuneful effects, mixed into the mono sound.
void AddRoom(Mono& m, float wet) {
    Reverb room(0.78f, 0.35f);
    for (float& x : m) {
        float l, r;
        room.Process(x, l, r);
        x += wet * 0.5f * (l + r);
    }
}

Voice Bell() {
    Voice v;
    v.partials = {{1, 1.0f, 0.45},
                  {2.0, 0.32f, 0.2},
                  {3.0, 0.14f, 0.1},
                  {4.16, 0.07f, 0.06},
                  {5.43, 0.04f, 0.04}};
    v.attack = 0.002;
    v.maxLength = 1.5;
    return v;
}

Voice Brass() {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.55f, 0}, {3, 0.33f, 0},
                  {4, 0.2f, 0}, {5, 0.11f, 0}, {6, 0.06f, 0}};
    v.held = true;
    v.adsr = {0.025, 0.12, 0.7f, 0.14};
    v.vibratoDepth = 0.004f;
    v.vibratoDelay = 0.15;
    v.lowpassHz = 3800;
    return v;
}

Voice SoftPad() {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.12f, 0}, {3, 0.04f, 0}};
    v.held = true;
    v.adsr = {0.15, 0.2, 0.6f, 0.45};
    v.detuneCents = 7;
    return v;
}

// A click: a short, damped high tone with a breath of noise.
Mono Click(double toneHz, double tau, uint64_t seed) {
    Mono m(SamplesFor(0.07));
    Rng rng(seed);
    Svf bright;
    bright.Set(4200, 1.5f);
    double ph1 = 0, ph2 = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float s = float(std::sin(ph1)) * Strike(t, 0.0015, tau) +
                  0.3f * float(std::sin(ph2)) * Strike(t, 0.0012, tau * 0.4) +
                  0.25f * bright.Process(rng.Bipolar()).band * Strike(t, 0.0012, 0.002);
        ph1 += 2 * kPi * toneHz / kRate;
        ph2 += 2 * kPi * toneHz * 2.13 / kRate;
        m[i] = s;
    }
    return m;
}

}  // namespace

// A soft pick-up blip: a short rising tone.
Mono PartTaken() {
    Mono m(SamplesFor(0.16));
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        double f = 520.0 * std::pow(880.0 / 520.0, double(Rise(t, 0.07)));
        m[i] = (float(std::sin(ph)) + 0.15f * float(std::sin(2 * ph))) * Strike(t, 0.004, 0.045);
        ph += 2 * kPi * f / kRate;
    }
    return Finished(std::move(m), -14);
}

// A gentle falling whoosh: band-passed noise sweeping down, with a soft sliding tone.
Mono PartBack() {
    Mono m(SamplesFor(0.5));
    Rng rng(2);
    Svf band;
    OnePole soft;
    soft.SetLowpass(4500);  // no hiss on top
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        band.Set(float(2000.0 * std::pow(350.0 / 2000.0, t / 0.5)), 2.5f);
        float air = band.Process(soft.Process(rng.Bipolar())).band;
        float env = Rise(t, 0.12) * (1.0f - Rise(t - 0.15, 0.33));
        double f = 700.0 * std::pow(0.5, t / 0.45);
        m[i] = (1.4f * air + 0.35f * float(std::sin(ph))) * env;
        ph += 2 * kPi * f / kRate;
    }
    return Finished(std::move(m), -17);
}

// A happy click and chime: a tick, then a quick rising major arpeggio on a bell.
Mono PartPlaced() {
    Mono m(SamplesFor(0.8));
    Mono tick = Click(2200, 0.006, 3);
    for (size_t i = 0; i < tick.size(); ++i) m[i] += 0.5f * tick[i];
    Voice bell = Bell();
    bell.partials[0].tau = 0.3;
    const double notes[] = {84, 88, 91};  // C6 E6 G6
    for (int k = 0; k < 3; ++k)
        PlayNote(m, bell, 0.012 + 0.07 * k, MidiHz(notes[k]), 0, 0.75f + 0.12f * k, false);
    AddRoom(m, 0.18f);
    return Finished(std::move(m), -14, 0.08);
}

// The finish fanfare: ta-ta-ta-taaa on a soft horn over a chord, with a sparkle on top.
Mono Finish() {
    Mono m(SamplesFor(1.75));
    Voice horn = Brass();
    const double lead[] = {67, 72, 76};  // G4 C5 E5
    for (int k = 0; k < 3; ++k) PlayNote(m, horn, 0.15 * k, MidiHz(lead[k]), 0.11, 0.7f, false);
    PlayNote(m, horn, 0.45, MidiHz(79), 0.85, 0.9f, false);  // G5, held
    for (double n : {60.0, 64.0, 67.0}) PlayNote(m, horn, 0.47, MidiHz(n), 0.8, 0.3f, false);
    Voice bell = Bell();
    const double sparkle[] = {96, 100, 103, 108};  // C7 E7 G7 C8
    for (int k = 0; k < 4; ++k)
        PlayNote(m, bell, 0.5 + 0.08 * k, MidiHz(sparkle[k]), 0, 0.18f, false);
    AddRoom(m, 0.25f);
    return Finished(std::move(m), -13, 0.2);
}

// A balloon pop: a snap of noise that darkens at once, over a small thump.
Mono BalloonPop() {
    Mono m(SamplesFor(0.3));
    Rng rng(5);
    OnePole tone;
    double ph = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        tone.SetLowpass(float(1500.0 + 5500.0 * std::exp(-t / 0.02)));
        float snap = tone.Process(rng.Bipolar()) * Strike(t, 0.0015, 0.018);
        double f = 70.0 + 130.0 * std::exp(-t / 0.02);
        float thump = 0.3f * float(std::sin(ph)) * Strike(t, 0.002, 0.025);
        ph += 2 * kPi * f / kRate;
        m[i] = snap + thump;
    }
    return Finished(std::move(m), -15, 0.05);
}

// Paper tearing: crackling grains of noise in tugs, over a bed of rustle.
Mono PaperTear() {
    Mono m(SamplesFor(0.6));
    Rng rng(6);
    Svf band;
    band.Set(2600, 0.7f);
    Svf bed;
    bed.Set(3500, 0.9f);
    size_t grainLeft = 0, grainLength = 1;
    float grainLevel = 0;
    float tug = 0, tugTarget = 1;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        if (i % 441 == 0) tugTarget = 0.45f + 0.55f * rng.Uniform();  // a new tug every 10 ms
        tug += (tugTarget - tug) * 0.004f;
        float density = 0.0025f + 0.004f * Rise(t, 0.25);
        if (grainLeft == 0 && rng.Uniform() < density) {
            grainLength = size_t(66 + rng.Uniform() * 200);  // 1.5 .. 6 ms
            grainLeft = grainLength;
            grainLevel = 0.3f + 0.7f * rng.Uniform();
        }
        float grain = 0;
        if (grainLeft > 0) {
            double g = 1.0 - double(grainLeft) / double(grainLength);
            grain = grainLevel * float(std::sin(kPi * g)) * rng.Bipolar();
            --grainLeft;
        }
        float rustle = 0.3f * bed.Process(rng.Bipolar()).band;
        float env = Rise(t, 0.05) * (1.0f - Rise(t - 0.38, 0.2));
        m[i] = band.Process(grain + rustle).band * tug * env * 2.0f;
    }
    return Finished(std::move(m), -16);
}

// A wooden knock-knock: a few damped modes of a board and the tap of the knuckle.
Mono Knock() {
    Mono m(SamplesFor(0.5));
    Voice wood;
    wood.partials = {{1, 1.0f, 0.05}, {2.34, 0.55f, 0.03}, {4.32, 0.3f, 0.018}, {7.0, 0.15f, 0.01}};
    wood.attack = 0.0015;
    wood.maxLength = 0.3;
    PlayNote(m, wood, 0.0, 190, 0, 1.0f, false);
    PlayNote(m, wood, 0.17, 196, 0, 0.85f, false);
    Rng rng(7);
    Svf tap;
    tap.Set(1800, 1.5f);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float env = Strike(t, 0.001, 0.003) + 0.85f * Strike(t - 0.17, 0.001, 0.003);
        m[i] += 0.4f * tap.Process(rng.Bipolar()).band * env;
    }
    return Finished(std::move(m), -13, 0.05);
}

// The prize: a run of bright bells up a pentatonic scale over a soft chord, with glitter.
Mono Prize() {
    Mono m(SamplesFor(1.4));
    Voice bell = Bell();
    bell.partials[0].tau = 0.35;
    const double run[] = {84, 86, 88, 91, 93, 96, 98, 100, 103};  // C6 .. G7, pentatonic
    Rng jitter(8);
    for (int k = 0; k < 9; ++k) {
        double at = 0.02 + 0.07 * k + 0.01 * jitter.Uniform();
        float vel = 0.45f + 0.35f * float(std::sin(kPi * (k + 1) / 10.0));
        PlayNote(m, bell, at, MidiHz(run[k]), 0, vel, false);
    }
    PlayNote(m, bell, 0.7, MidiHz(96), 0, 0.6f, false);
    PlayNote(m, bell, 0.7, MidiHz(100), 0, 0.45f, false);
    Voice pad = SoftPad();
    for (double n : {72.0, 76.0, 79.0}) PlayNote(m, pad, 0.0, MidiHz(n), 0.6, 0.22f, false);
    Rng glitter(9);
    Svf air;
    air.Set(8000, 0.8f);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float env = Rise(t, 0.1) * float(std::exp(-t / 0.4));
        m[i] += 0.05f * air.Process(glitter.Bipolar()).high * env;
    }
    AddRoom(m, 0.25f);
    return Finished(std::move(m), -14, 0.2);
}

// The win jingle: up the chord to a ringing top note, with little bells on every step.
Mono Win() {
    Mono m(SamplesFor(1.9));
    Voice bell = Bell();
    bell.partials[0].tau = 0.6;
    bell.maxLength = 1.3;
    const struct {
        double at, midi;
        float vel;
    } tune[] = {{0.0, 79, 0.7f},   {0.12, 84, 0.75f}, {0.24, 88, 0.8f}, {0.36, 91, 0.85f},
                {0.54, 88, 0.75f}, {0.66, 91, 0.9f},  {0.66, 96, 0.6f}};
    for (auto& n : tune) PlayNote(m, bell, n.at, MidiHz(n.midi), 0, n.vel, false);
    Voice pad = SoftPad();
    for (double n : {72.0, 76.0, 79.0}) PlayNote(m, pad, 0.62, MidiHz(n), 0.7, 0.3f, false);
    Voice bass = SoftPad();
    bass.detuneCents = 0;
    PlayNote(m, bass, 0.64, MidiHz(48), 0.6, 0.35f, false);
    Rng rng(10);
    Svf metal;
    metal.Set(7000, 2.0f);
    for (size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        float env = 0;
        for (auto& n : tune) env += Strike(t - n.at, 0.0015, 0.03);
        m[i] += 0.12f * metal.Process(rng.Bipolar()).band * env;
    }
    AddRoom(m, 0.22f);
    return Finished(std::move(m), -13, 0.25);
}

// A short friendly beep.
Mono Beep() {
    Mono m(SamplesFor(0.2));
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.18f, 0}, {3, 0.05f, 0}};
    v.held = true;
    v.adsr = {0.01, 0.05, 0.85f, 0.04};
    PlayNote(m, v, 0.0, 880, 0.14, 1.0f, false);
    return Finished(std::move(m), -16);
}

Mono ButtonClick() {
    return Finished(Click(1500, 0.010, 11), -15, 0.015);
}

// The click of the low-latency pool: a little rounder than the button click. It goes out as
// Ogg Vorbis, whose blocks smear a sharp start a few milliseconds early: a short lead-in of
// silence takes that smear, so the file still starts from silence.
Mono NativeClick() {
    Mono click = Click(1200, 0.012, 12);
    click.insert(click.begin(), SamplesFor(0.004), 0.0f);
    return Finished(std::move(click), -15, 0.015);
}

}  // namespace sounds
