/*
 * Renders notes sample by sample into mono buffers and offers the filters, room and level tools to
 * finish them. PlayNote is the centre: it joins the envelopes, the partials' sines and filtered
 * noise, and adds the result to what the buffer already holds, so notes can overlap. Filters and
 * the room carry state from one sample to the next, so each signal needs its own instance, fed in
 * order. The level tools work on a whole buffer, in place where they change it.
 */
#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace sounds {

// Rounds to the nearest sample; negative times count as 0, which keeps the cast to an unsigned
// size valid.
size_t SamplesFor(double seconds) {
    return size_t(std::llround(std::max(seconds, 0.0) * kRate));
}
// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
double MidiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}
// Zero and negative gains have no logarithm and report -200 dB.
float GainToDb(float gain) {
    return gain > 0 ? 20.0f * std::log10(gain) : -200.0f;
}

// A xorshift step. The top 24 bits fit a float exactly, so the largest result is just below 1 and
// never rounds up to it.
float Rng::Uniform() {
    _s ^= _s << 13;
    _s ^= _s >> 7;
    _s ^= _s << 17;
    return float(_s >> 40) / float(1u << 24);
}
float Rng::Bipolar() {
    return Uniform() * 2.0f - 1.0f;
}

// With zero seconds the second test catches every positive t, so the division is never reached
// with 0.
float Rise(double t, double seconds) {
    if (t <= 0) return 0;
    if (t >= seconds) return 1;
    return float(0.5 - 0.5 * std::cos(kPi * t / seconds));
}

// Both parts equal 1 at t = attack, so they join without a step; one tau later the level is about
// 0.37.
float Strike(double t, double attack, double tau) {
    if (t <= 0) return 0;
    if (t < attack) return Rise(t, attack);
    return float(std::exp(-(t - attack) / tau));
}

float Adsr::At(double t, double gate) const {
    if (t <= 0) return 0;
    // The level while the key is down. With the defaults, u = 0.06 is halfway through the decay: 1
    // - 0.2 * 0.5 = 0.9.
    auto held = [&](double u) -> float {
        if (u < attack) return Rise(u, attack);
        u -= attack;
        if (u < decay) return float(1.0 - (1.0 - sustain) * Rise(u, decay));
        return sustain;
    };
    if (t < gate) return held(t);
    // The release starts from wherever the note was, so a short note has no step.
    float from = held(gate);
    return from * (1.0f - Rise(t - gate, release));
}

void PlayNote(Mono& dst, const Voice& v, double startSeconds, double hz, double gateSeconds,
              float velocity, bool wrap, uint64_t seed) {
    if (dst.empty()) return;
    double longestTau = 0;
    for (auto& p : v.partials) longestTau = std::max(longestTau, p.tau);
    // Seven time constants bring a partial down to e^-7, about -61 dB. An attack of 0.003 and a
    // longest tau of 0.2 give 1.403 s, unless maxLength is shorter.
    const double length =
        v.held ? gateSeconds + v.adsr.release : std::min(v.maxLength, v.attack + 7.0 * longestTau);
    // Struck notes may still sound when cut off, so they fade over their last 50 ms, or 30% of a
    // very short note. Held notes already end at zero through the release.
    const double endFade = v.held ? 0.0 : std::min(0.05, length * 0.3);
    const size_t n = SamplesFor(length);
    const size_t start = SamplesFor(startSeconds);
    const double nyquistGuard = 0.45 * kRate;

    const int copies = v.detuneCents != 0 ? 2 : 1;
    // One running phase per partial and copy. Adding up small steps keeps the sine continuous
    // while vibrato moves the frequency.
    std::vector<double> phase(v.partials.size() * size_t(copies), 0.0);
    Rng noise(seed);
    OnePole breathTone;
    breathTone.SetLowpass(2500);
    OnePole tone;
    if (v.lowpassHz > 0) tone.SetLowpass(v.lowpassHz);

    for (size_t i = 0; i < n; ++i) {
        size_t at = start + i;
        if (at >= dst.size()) {
            if (!wrap) break;
            // The modulo also handles a start beyond the end and a tail that goes round several
            // times.
            at %= dst.size();
        }
        const double t = double(i) / kRate;
        // For struck notes this is only the attack; their decay is in each partial's level below.
        float env = v.held ? v.adsr.At(t, gateSeconds) : Rise(t, v.attack);
        if (endFade > 0) env *= Rise(length - t, endFade);
        double vib = 1.0;
        if (v.vibratoDepth > 0)
            vib += v.vibratoDepth * Rise(t - v.vibratoDelay, 0.3) *
                   std::sin(2 * kPi * v.vibratoHz * t);
        double s = 0;
        for (size_t p = 0; p < v.partials.size(); ++p) {
            const Partial& part = v.partials[p];
            for (int c = 0; c < copies; ++c) {
                double detune = c == 0 ? 1.0 : std::pow(2.0, v.detuneCents / 1200.0);
                double f = hz * part.ratio * detune * vib;
                // Partials at 19845 Hz or above are left out, since beyond half the sample rate
                // they would fold back as false tones.
                if (f >= nyquistGuard) continue;
                double& ph = phase[p * size_t(copies) + size_t(c)];
                double level = part.level * (part.tau > 0 ? std::exp(-t / part.tau) : 1.0);
                // Dividing by copies keeps a detuned pair from peaking higher than a single tone.
                s += level * std::sin(ph) / copies;
                ph += 2 * kPi * f / kRate;
                // One subtraction is enough: the guard above keeps each step below 0.9 pi.
                if (ph > 2 * kPi) ph -= 2 * kPi;
            }
        }
        if (v.breath > 0) s += v.breath * breathTone.Process(noise.Bipolar());
        float out = float(s) * env * velocity;
        if (v.lowpassHz > 0) out = tone.Process(out);
        dst[at] += out;
    }
}

// The cutoff is held below half the sample rate, where the tangent would blow up, and q at 0.05 or
// more, so _k is at most 20. The filter memory is untouched, so the cutoff can move during a
// sound.
void Svf::Set(float hz, float q) {
    float g = float(std::tan(kPi * std::clamp(double(hz), 10.0, 0.49 * kRate) / kRate));
    _k = 1.0f / std::max(q, 0.05f);
    _a1 = 1.0f / (1.0f + g * (g + _k));
    _a2 = g * _a1;
    _a3 = g * _a2;
}

// v1 is the band output and v2 the low one. The high output is what remains, so low + _k * band +
// high gives back the input.
Svf::Out Svf::Process(float x) {
    float v3 = x - _ic2;
    float v1 = _a1 * _ic1 + _a2 * v3;
    float v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    return {v2, v1, x - _k * v1 - v2};
}

// Turns the cutoff into the share of the gap closed per sample: 2500 Hz gives about 0.3. Until
// this is called _a is 1 and the input passes unchanged.
void OnePole::SetLowpass(float hz) {
    _a = float(1.0 - std::exp(-2 * kPi * double(hz) / kRate));
}

Reverb::Reverb(float feedback, float damping) : _feedback(feedback), _damping(damping) {
    const size_t combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const size_t allPasses[] = {556, 441, 341};
    for (int side = 0; side < 2; ++side) {
        // The right side's delays are 23 samples longer, so the two sides differ even for the same
        // mono input.
        size_t spread = side ? 23 : 0;
        for (size_t len : combs) _combs[side].push_back(Comb{Mono(len + spread, 0.0f)});
        for (size_t len : allPasses) _allPasses[side].push_back(AllPass{Mono(len + spread, 0.0f)});
    }
}

// The slot is read before it is overwritten, so out is the input from one buffer length ago plus
// its echoes. The store smooths what is fed back, so high frequencies die away sooner.
float Reverb::CombStep(Comb& c, float in) {
    float out = c.buf[c.pos];
    c.store = out * (1 - _damping) + c.store * _damping;
    c.buf[c.pos] = in + c.store * _feedback;
    c.pos = (c.pos + 1) % c.buf.size();
    return out;
}

float Reverb::AllPassStep(AllPass& a, float in) {
    float delayed = a.buf[a.pos];
    float out = delayed - in;
    a.buf[a.pos] = in + delayed * 0.5f;
    a.pos = (a.pos + 1) % a.buf.size();
    return out;
}

// Overwrites left and right with the room sound alone; the direct input is not in it, so a caller
// wanting both mixes them.
void Reverb::Process(float in, float& left, float& right) {
    float* outs[2] = {&left, &right};
    for (int side = 0; side < 2; ++side) {
        float acc = 0;
        for (auto& c : _combs[side]) acc += CombStep(c, in);
        acc /= float(_combs[side].size());
        for (auto& a : _allPasses[side]) acc = AllPassStep(a, acc);
        *outs[side] = acc;
    }
}

float Peak(const Mono& m) {
    float p = 0;
    for (float x : m) p = std::max(p, std::fabs(x));
    return p;
}

float Rms(const Mono& m) {
    if (m.empty()) return 0;
    double acc = 0;
    for (float x : m) acc += double(x) * x;
    return float(std::sqrt(acc / double(m.size())));
}

// Keeps a running sum of squares, adding the newest sample and removing the one that leaves, so
// the cost does not grow with the window. Only full windows count: with 5 samples and a window of
// 3, those ending at indices 2, 3 and 4. A shorter sound gives its plain RMS.
float MaxWindowRms(const Mono& m, double windowSeconds) {
    const size_t w = std::max<size_t>(1, SamplesFor(windowSeconds));
    if (m.size() <= w) return Rms(m);
    double acc = 0, best = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        acc += double(m[i]) * m[i];
        if (i >= w) acc -= double(m[i - w]) * m[i - w];
        if (i + 1 >= w) best = std::max(best, acc);
    }
    return float(std::sqrt(std::max(best, 0.0) / double(w)));
}

void Scale(Mono& m, float gain) {
    for (float& x : m) x *= gain;
}

void FadeEdges(Mono& m, double inSeconds, double outSeconds) {
    const size_t in = std::min(m.size(), SamplesFor(inSeconds));
    const size_t out = std::min(m.size(), SamplesFor(outSeconds));
    // The very first and last samples land on zero.
    for (size_t i = 0; i < in; ++i) m[i] *= Rise(double(i), double(in));
    // Counts back from the end, so the last sample gets gain 0. Fades that overlap multiply.
    for (size_t i = 0; i < out; ++i) m[m.size() - 1 - i] *= Rise(double(i), double(out));
}

void RemoveDc(Mono& m, bool loop) {
    // A one-pole high-pass at ~20 Hz.
    const float r = float(std::exp(-2 * kPi * 20.0 / kRate));
    // Shared by both passes, so a looped sound's second pass starts with the state left at its
    // end.
    float x1 = 0, y1 = 0;
    auto pass = [&](bool write) {
        for (float& x : m) {
            float y = x - x1 + r * y1;
            x1 = x;
            y1 = y;
            if (write) x = y;
        }
    };
    // Looped, the filter first runs over the sound once, so its end flows into its start.
    if (loop) pass(false);
    pass(true);
}

}  // namespace sounds
