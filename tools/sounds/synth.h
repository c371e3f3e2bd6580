#pragma once
// Small synthesis kit for the game's sounds: envelopes without corners, tones made of
// partials, filters, a room, and level tools. Everything is mono float at 44.1 kHz; music
// is mixed to stereo from mono parts. Sounds are rendered from fixed seeds, so every build
// writes the same files.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;
struct Stereo {
    Mono left, right;
};

size_t SamplesFor(double seconds);
double MidiHz(double midi);
float DbToGain(float db);
float GainToDb(float gain);

class Rng {
  public:
    explicit Rng(uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float Uniform();  // [0, 1)
    float Bipolar();  // [-1, 1)

  private:
    uint64_t _s;
};

// 0 -> 1 over `seconds` along a raised cosine: no corner where it starts or ends.
float Rise(double t, double seconds);
// A raised-cosine rise, then an exponential decay with time constant tau.
float Strike(double t, double attack, double tau);

struct Adsr {
    double attack = 0.01;
    double decay = 0.1;
    float sustain = 0.8;
    double release = 0.1;
    // The level t seconds after the start of a note held for `gate` seconds.
    float At(double t, double gate) const;
};

// One sine of a tone: frequency ratio, level, decay time constant (0: held).
struct Partial {
    double ratio;
    float level;
    double tau;
};

// An instrument voice: struck tones ring out on their partials' decays; held tones follow
// the ADSR over the note's length.
struct Voice {
    std::vector<Partial> partials;
    double attack = 0.003;
    bool held = false;
    Adsr adsr;
    double maxLength = 3.0;  // struck tones end (softly) after at most this long
    float vibratoDepth = 0;  // fraction of the frequency
    float vibratoHz = 5.5f;
    double vibratoDelay = 0.2;
    float detuneCents = 0;  // a second copy this far away: a slow, gentle beating
    float breath = 0;       // filtered noise shaped like the envelope
    float lowpassHz = 0;    // 0: none
};

// Adds one note of `voice` into dst. With wrap the note's tail continues at the start of
// dst, which is what a seamless loop needs.
void PlayNote(Mono& dst, const Voice& voice, double startSeconds, double hz, double gateSeconds,
              float velocity, bool wrap, uint64_t seed = 1);

// Topology-preserving state-variable filter.
class Svf {
  public:
    void Set(float hz, float q);
    struct Out {
        float low, band, high;
    };
    Out Process(float x);

  private:
    float _k = 1, _a1 = 0, _a2 = 0, _a3 = 0;
    float _ic1 = 0, _ic2 = 0;
};

class OnePole {
  public:
    void SetLowpass(float hz);
    float Process(float x) { return _z += _a * (x - _z); }

  private:
    float _a = 1, _z = 0;
};

// A small room: parallel damped combs into all-passes, a little wider on the right.
class Reverb {
  public:
    explicit Reverb(float feedback = 0.82f, float damping = 0.3f);
    void Process(float in, float& left, float& right);

  private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    float CombStep(Comb& c, float in);
    static float AllPassStep(AllPass& a, float in);
    std::vector<Comb> _combs[2];
    std::vector<AllPass> _allPasses[2];
    float _feedback, _damping;
};

float Peak(const Mono& m);
float Rms(const Mono& m);
// The loudest stretch: RMS over a sliding window.
float MaxWindowRms(const Mono& m, double windowSeconds);
void Scale(Mono& m, float gain);
// Raised-cosine fades at the ends.
void FadeEdges(Mono& m, double inSeconds, double outSeconds);
// Takes out DC and rumble below ~20 Hz. With loop the filter runs over the sound twice, so
// its end flows into its start.
void RemoveDc(Mono& m, bool loop = false);

}  // namespace sounds
