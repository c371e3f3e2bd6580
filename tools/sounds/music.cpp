// The game's three music loops. Each is a short song in a major key with a simple tune, a
// soft chord pad and a gentle bass, at a walking tempo; each has its own instruments and
// feel. The last bar of every song is a breath (the tune rests and the band thins out), so
// the loop point falls where the music is nearly silent, and every tail that runs past the
// end is wrapped around to the start: played in a loop, the songs have no seam.

#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/sounds/catalogue.h"

namespace sounds {
namespace {

// --- notes and chords --------------------------------------------------------------------

int PitchClass(const std::string& s, size_t& i) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (i >= s.size() || s[i] < 'A' || s[i] > 'G') throw std::runtime_error("bad note: " + s);
    int pc = base[s[i] - 'A'];
    ++i;
    if (i < s.size() && s[i] == '#')
        ++pc, ++i;
    else if (i < s.size() && s[i] == 'b')
        --pc, ++i;
    return (pc + 12) % 12;
}

// "F#5" -> MIDI 78.
int NoteMidi(const std::string& s) {
    size_t i = 0;
    int pc = PitchClass(s, i);
    int octave = std::stoi(s.substr(i));
    return (octave + 1) * 12 + pc;
}

struct Chord {
    int root = 0;  // pitch class
    bool minor = false;
    bool seventh = false;
    std::vector<int> Tones() const {
        std::vector<int> t = {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12};
        if (seventh) t.push_back((root + 10) % 12);
        return t;
    }
};

Chord ParseChord(const std::string& s) {
    size_t i = 0;
    Chord c;
    c.root = PitchClass(s, i);
    if (i < s.size() && s[i] == 'm') c.minor = true, ++i;
    if (i < s.size() && s[i] == '7') c.seventh = true, ++i;
    if (i != s.size()) throw std::runtime_error("bad chord: " + s);
    return c;
}

// The lowest note of pitch class pc at or above lo.
int NoteAtOrAbove(int pc, int lo) {
    return lo + ((pc - lo % 12) + 12) % 12;
}

struct Note {
    double beat;
    double beats;
    int midi;  // -1: rest
};

// "E5:1 G5:1 C6:1.5 B5:.5 | A5:2 r:2 | ..." Every bar must fill exactly its beats, which
// catches a mistyped tune at build time.
std::vector<Note> ParseTune(const std::string& text, int beatsPerBar, int bars) {
    std::vector<Note> notes;
    std::string spaced;
    for (char c : text) spaced += c == '|' ? std::string(" | ") : std::string(1, c);
    std::istringstream in(spaced);
    std::string tok;
    double beat = 0, barStart = 0;
    int bar = 0;
    auto closeBar = [&] {
        if (std::fabs(beat - barStart - beatsPerBar) > 1e-9)
            throw std::runtime_error("tune bar " + std::to_string(bar + 1) + " has " +
                                     std::to_string(beat - barStart) + " beats");
        ++bar;
        barStart = beat;
    };
    while (in >> tok) {
        if (tok == "|") {
            closeBar();
            continue;
        }
        size_t colon = tok.find(':');
        if (colon == std::string::npos) throw std::runtime_error("bad tune token: " + tok);
        std::string pitch = tok.substr(0, colon);
        double beats = std::stod(tok.substr(colon + 1));
        notes.push_back({beat, beats, pitch == "r" ? -1 : NoteMidi(pitch)});
        beat += beats;
    }
    closeBar();
    if (bar != bars) throw std::runtime_error("tune has " + std::to_string(bar) + " bars");
    return notes;
}

// One chord per bar, or two ("F G") splitting it in halves.
struct ChordSpan {
    double beat, beats;
    Chord chord;
};
std::vector<ChordSpan> ParseChords(const std::vector<std::string>& bars, int beatsPerBar) {
    std::vector<ChordSpan> out;
    for (size_t b = 0; b < bars.size(); ++b) {
        std::istringstream in(bars[b]);
        std::vector<std::string> names;
        for (std::string s; in >> s;) names.push_back(s);
        if (names.empty() || names.size() > 2)
            throw std::runtime_error("bad chord bar: " + bars[b]);
        double each = double(beatsPerBar) / double(names.size());
        for (size_t k = 0; k < names.size(); ++k)
            out.push_back({double(b) * beatsPerBar + each * double(k), each, ParseChord(names[k])});
    }
    return out;
}

// --- instruments ---------------------------------------------------------------------------

Voice MusicBox() {
    Voice v;
    v.partials = {{1, 1.0f, 0.9}, {2, 0.2f, 0.35}, {4.07, 0.07f, 0.12}};
    v.attack = 0.003;
    v.maxLength = 2.2;
    return v;
}

Voice Harp() {
    Voice v;
    v.partials = {{1, 1.0f, 0.55}, {2, 0.3f, 0.28}, {3, 0.1f, 0.14}};
    v.attack = 0.004;
    v.maxLength = 1.6;
    return v;
}

Voice Marimba() {
    Voice v;
    v.partials = {{1, 1.0f, 0.42}, {3.93, 0.22f, 0.07}, {9.2, 0.04f, 0.03}};
    v.attack = 0.002;
    v.maxLength = 1.4;
    return v;
}

Voice Whistle() {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.22f, 0}, {3, 0.07f, 0}};
    v.held = true;
    v.adsr = {0.04, 0.1, 0.8f, 0.12};
    v.vibratoDepth = 0.005f;
    v.vibratoDelay = 0.18;
    v.breath = 0.04f;
    return v;
}

Voice Glockenspiel() {
    Voice v;
    v.partials = {{1, 1.0f, 0.5}, {2.76, 0.25f, 0.15}, {5.4, 0.08f, 0.06}};
    v.attack = 0.002;
    v.maxLength = 1.5;
    return v;
}

Voice Pad(float detuneCents) {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.3f, 0}, {3, 0.12f, 0}, {4, 0.05f, 0}};
    v.held = true;
    v.adsr = {0.45, 0.3, 0.8f, 0.6};
    v.detuneCents = detuneCents;
    v.lowpassHz = 1600;
    return v;
}

Voice SoftBass(double decay, float sustain) {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.3f, 0}, {3, 0.08f, 0}};
    v.held = true;
    v.adsr = {0.012, decay, sustain, 0.09};
    v.lowpassHz = 900;
    return v;
}

Voice Organ() {
    Voice v;
    v.partials = {{1, 1.0f, 0}, {2, 0.45f, 0}, {3, 0.2f, 0}, {4, 0.1f, 0}};
    v.held = true;
    v.adsr = {0.012, 0.08, 0.6f, 0.08};
    v.lowpassHz = 2200;
    return v;
}

// --- the band ------------------------------------------------------------------------------

struct Part {
    Mono dry;
    float pan;   // -1 left .. 1 right
    float send;  // into the room
};

class Band {
  public:
    Band(double bpm, int beatsPerBar, int bars)
        : _beat(60.0 / bpm), _samples(SamplesFor(double(bars) * beatsPerBar * 60.0 / bpm)) {}

    double Seconds(double beat) const { return beat * _beat; }
    size_t Samples() const { return _samples; }

    Part& NewPart(float pan, float send) {
        _parts.push_back(Part{Mono(_samples, 0.0f), pan, send});
        return _parts.back();
    }
    void Play(Part& p, const Voice& v, double beat, int midi, double beats, float vel) {
        PlayNote(p.dry, v, Seconds(beat), MidiHz(midi), Seconds(beats), vel, true,
                 uint64_t(beat * 97 + midi));
    }

    // Pans, adds the room (run around the loop twice so its tail reaches the start), and
    // levels the mix.
    Stereo Mixdown(float roomLevel) {
        Stereo out{Mono(_samples, 0.0f), Mono(_samples, 0.0f)};
        Mono send(_samples, 0.0f);
        for (auto& p : _parts) {
            float angle = float((p.pan + 1) * kPi / 4);
            float gl = std::cos(angle), gr = std::sin(angle);
            for (size_t i = 0; i < _samples; ++i) {
                out.left[i] += p.dry[i] * gl;
                out.right[i] += p.dry[i] * gr;
                send[i] += p.dry[i] * p.send;
            }
        }
        Reverb room(0.8f, 0.35f);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < _samples; ++i) {
                float l, r;
                room.Process(send[i], l, r);
                if (pass == 1) {
                    out.left[i] += roomLevel * l;
                    out.right[i] += roomLevel * r;
                }
            }
        RemoveDc(out.left, true);
        RemoveDc(out.right, true);
        Mono both = out.left;
        both.insert(both.end(), out.right.begin(), out.right.end());
        float gain = std::min(DbToGain(-1.5f) / Peak(both), DbToGain(-19.0f) / Rms(both));
        Scale(out.left, gain);
        Scale(out.right, gain);
        // The loop point sits in the breath; these only make sure the very first and last
        // samples are silent.
        FadeEdges(out.left, 0.006, 0.006);
        FadeEdges(out.right, 0.006, 0.006);
        return out;
    }

  private:
    double _beat;
    size_t _samples;
    // A deque: callers keep the Part& that NewPart hands out while further parts are added.
    std::deque<Part> _parts;
};

void PlayTune(Band& band, Part& part, const Voice& v, const std::vector<Note>& tune, float vel,
              int transpose = 0, double fromBeat = 0, double toBeat = 1e9) {
    for (auto& n : tune)
        if (n.midi >= 0 && n.beat >= fromBeat && n.beat < toBeat)
            band.Play(part, v, n.beat, n.midi + transpose, n.beats * 0.95, vel);
}

// A chord pad; the last span of the song is cut to `lastBeats`.
void PlayPad(Band& band, Part& part, const Voice& v, const std::vector<ChordSpan>& chords,
             float vel, int low, double lastBeats) {
    for (size_t k = 0; k < chords.size(); ++k) {
        double beats = k + 1 == chords.size() ? lastBeats : chords[k].beats;
        for (int pc : chords[k].chord.Tones())
            band.Play(part, v, chords[k].beat, NoteAtOrAbove(pc, low), beats, vel);
    }
}


// --- more songs, written by rule -------------------------------------------------------------
//
// A day of play should not hear one loop all day, so every scene's playlist carries a few more
// songs. They are written by simple rules from a seed: a form of eight-bar phrases (A A' B A'),
// common chord changes, and a tune that steps through the scale, lands on chord tones on the
// strong beats and ends each phrase on a long note, the last on the home note, followed by the
// breath bar that every loop of the game ends with.

struct Style {
    uint64_t seed;
    int tonic;        // MIDI of the home note of the tune, about C5
    double bpm;
    int beatsPerBar;  // 4, or 3 for a waltz
    enum class Band { Dreamy, Bouncy, Waltz } band;
    int lead;         // which voice sings the tune (0, 1 or 2 of the band's)
};

const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};

// Scale degree (0-based, may run past an octave) to MIDI.
int DegreeMidi(int tonic, int degree) {
    int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return tonic + 12 * octave + kMajor[degree - 7 * octave];
}

Chord DegreeChord(int tonic, int degree) {
    Chord c;
    c.root = (tonic + kMajor[degree % 7]) % 12;
    c.minor = degree == 1 || degree == 2 || degree == 5;
    return c;
}

// Beats of the notes in a bar; the last bars of phrases hold a long note.
std::vector<double> BarRhythm(Rng& rng, int beats, bool phraseEnd) {
    static const std::vector<std::vector<double>> four = {{1, 1, 1, 1}, {1, 1, 2},     {2, 1, 1},  {.5, .5, 1, 2},
                                                          {1.5, .5, 1, 1}, {1, .5, .5, 2}, {.5, .5, .5, .5, 1, 1}};
    static const std::vector<std::vector<double>> three = {{1, 1, 1}, {2, 1}, {1, 2}, {1.5, .5, 1}, {.5, .5, 1, 1}};
    if (phraseEnd) return beats == 4 ? std::vector<double>{2, -2} : std::vector<double>{2, -1};
    const auto& set = beats == 4 ? four : three;
    return set[size_t(rng.Uniform() * float(set.size())) % set.size()];
}

struct Phrase {
    std::vector<int> chords;  // scale degrees, one a bar
    std::vector<Note> notes;  // beats from the phrase start
};

// A tune over the chords: strong beats on chord tones near the last note, steps between.
std::vector<Note> WriteTune(Rng& rng, const Style& st, const std::vector<int>& chords, int endDegree, int& last) {
    std::vector<Note> out;
    const int lo = -1, hi = 9;  // scale degrees the tune keeps to
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const bool end = bar == 3 || bar + 1 == chords.size();
        std::vector<double> rhythm = BarRhythm(rng, st.beatsPerBar, end);
        double beat = double(bar) * st.beatsPerBar;
        for (size_t k = 0; k < rhythm.size(); ++k) {
            double len = rhythm[k];
            if (len < 0) {
                out.push_back({beat, -len, -1});
                beat -= len;
                continue;
            }
            const bool strong = k == 0 || len >= 1.5;
            int next;
            if (end && bar + 1 == chords.size()) {
                next = endDegree;
            } else if (strong) {
                // The chord tone (root, third or fifth, any octave) nearest the last note.
                int root = chords[bar] % 7, best = last, dist = 99;
                for (int d = lo; d <= hi; ++d) {
                    int rel = ((d - root) % 7 + 7) % 7;
                    if (rel != 0 && rel != 2 && rel != 4) continue;
                    int dd = std::abs(d - last) + (d == last ? 1 : 0);
                    if (dd < dist || (dd == dist && rng.Uniform() < 0.5f)) dist = dd, best = d;
                }
                next = best;
            } else {
                int step = rng.Uniform() < 0.75f ? 1 : 2;
                int dir = rng.Uniform() < 0.5f ? -1 : 1;
                if (last + dir * step < lo || last + dir * step > hi) dir = -dir;
                next = last + dir * step;
            }
            out.push_back({beat, len, DegreeMidi(st.tonic, next)});
            last = next;
            beat += len;
        }
    }
    return out;
}

Stereo Composed(const Style& st) {
    Rng rng(st.seed);
    const int beats = st.beatsPerBar;
    // Two kinds of eight-bar changes: the A phrase home to home, the B phrase away and back
    // to the dominant.
    static const std::vector<std::vector<int>> aChanges = {
        {0, 5, 3, 4, 0, 3, 4, 0}, {0, 3, 4, 0, 5, 3, 1, 4}, {0, 4, 5, 3, 0, 3, 4, 0}, {0, 0, 3, 4, 5, 1, 4, 0}};
    static const std::vector<std::vector<int>> bChanges = {
        {3, 0, 3, 4, 5, 3, 1, 4}, {5, 3, 0, 4, 5, 1, 3, 4}, {3, 4, 2, 5, 1, 4, 0, 4}};
    std::vector<int> a = aChanges[size_t(rng.Uniform() * 4) % 4];
    std::vector<int> b = bChanges[size_t(rng.Uniform() * 3) % 3];
    int last = 2;
    auto tuneA = WriteTune(rng, st, a, 4, last);   // ends open, on the fifth
    auto tuneA2 = WriteTune(rng, st, a, 0, last);  // ends at home
    // A' keeps the first four bars of A.
    for (auto& n : tuneA2) if (n.beat < 4.0 * beats) n.midi = -2;
    auto tuneB = WriteTune(rng, st, b, 4, last);
    std::vector<Note> tune;
    std::vector<int> chordDegrees;
    auto add = [&](const std::vector<Note>& part, const std::vector<int>& ch, double at) {
        for (const Note& n : part) tune.push_back({n.beat + at, n.beats, n.midi});
        chordDegrees.insert(chordDegrees.end(), ch.begin(), ch.end());
    };
    const double phrase = 8.0 * beats;
    add(tuneA, a, 0);
    std::vector<Note> a2;
    for (const Note& n : tuneA) if (n.beat < 4.0 * beats) a2.push_back(n);
    for (const Note& n : tuneA2) if (n.midi != -2) a2.push_back(n);
    add(a2, a, phrase);
    add(tuneB, b, 2 * phrase);
    add(a2, a, 3 * phrase);
    // A waltz goes round its second half once more, to be as long as the others.
    if (beats == 3) {
        add(tuneB, b, 4 * phrase);
        add(a2, a, 5 * phrase);
    }
    const int bars = int(chordDegrees.size());
    // The breath: the last bar the tune rests and the band thins out.
    chordDegrees.push_back(0);
    const int total = bars + 1;
    const double end = double(total) * beats;

    Band band(st.bpm, beats, total);
    std::vector<ChordSpan> chords;
    for (int k = 0; k < total; ++k) chords.push_back({double(k) * beats, double(beats), DegreeChord(st.tonic, chordDegrees[size_t(k)])});

    auto leadVoice = [&]() {
        switch (st.band) {
            case Style::Band::Dreamy: return st.lead == 0 ? MusicBox() : st.lead == 1 ? Glockenspiel() : Harp();
            case Style::Band::Bouncy: return st.lead == 0 ? Marimba() : st.lead == 1 ? MusicBox() : Glockenspiel();
            case Style::Band::Waltz: return st.lead == 0 ? Whistle() : st.lead == 1 ? Glockenspiel() : MusicBox();
        }
        return MusicBox();
    };
    Part& lead = band.NewPart(0.05f, 0.3f);
    PlayTune(band, lead, leadVoice(), tune, st.band == Style::Band::Waltz && st.lead == 0 ? 0.6f : 0.8f);
    // The third time round a second voice doubles the tune an octave down, for colour.
    Part& echo = band.NewPart(-0.4f, 0.3f);
    PlayTune(band, echo, st.band == Style::Band::Bouncy ? Marimba() : Harp(), tune, 0.22f, -12, 2 * phrase, 3 * phrase);

    Part& pad = band.NewPart(0.0f, 0.45f);
    PlayPad(band, pad, Pad(6), chords, st.band == Style::Band::Dreamy ? 0.1f : 0.06f, 55, 1.5);

    Part& bass = band.NewPart(0.0f, 0.08f);
    Part& comp = band.NewPart(-0.3f, 0.35f);
    for (size_t k = 0; k < chords.size(); ++k) {
        const ChordSpan& span = chords[k];
        const bool breath = span.beat >= end - beats;
        const int root = NoteAtOrAbove(span.chord.root, st.band == Style::Band::Bouncy ? 40 : 36);
        const auto tones = span.chord.Tones();
        switch (st.band) {
            case Style::Band::Dreamy: {
                band.Play(bass, SoftBass(0.3, 0.55f), span.beat, root, breath ? 1.5 : 1.8, 0.5f);
                if (!breath) band.Play(bass, SoftBass(0.3, 0.55f), span.beat + 2, root + 7, 1.8, 0.4f);
                const int pattern[] = {0, 1, 2, 1, 0, 1, 2, 1};
                for (double b2 = 0; b2 < span.beats - 1e-9 && !breath; b2 += 0.5) {
                    int idx = pattern[int(std::lround(b2 * 2)) % 8];
                    band.Play(comp, Harp(), span.beat + b2, NoteAtOrAbove(tones[size_t(idx)], 60), 0.5,
                              std::fmod(b2, 1.0) == 0 ? 0.3f : 0.22f);
                }
                break;
            }
            case Style::Band::Bouncy: {
                const int steps[] = {root, root + 7, root + 12, root + 7};
                for (int q = 0; q < (breath ? 1 : 4); ++q)
                    band.Play(bass, SoftBass(0.15, 0.3f), span.beat + q, steps[q], 0.7, q == 0 ? 0.55f : 0.42f);
                for (int q = 0; q < 4 && !breath; ++q)
                    for (int pc : tones) band.Play(comp, Marimba(), span.beat + q + 0.5, NoteAtOrAbove(pc, 62), 0.3, 0.09f);
                break;
            }
            case Style::Band::Waltz: {
                band.Play(bass, SoftBass(0.2, 0.45f), span.beat, k % 2 ? root + 7 : root, 0.8, 0.55f);
                for (int b2 = 1; b2 < (breath ? 1 : 3); ++b2)
                    for (int pc : tones) band.Play(comp, Organ(), span.beat + b2, NoteAtOrAbove(pc, 58), 0.35, 0.1f);
                break;
            }
        }
    }
    return band.Mixdown(0.28f);
}

}  // namespace

// Menus: a dreamy music box over a harp and a soft pad, C major, 92 beats a minute.
Stereo MenusMusic() {
    constexpr int kBars = 12, kBeats = 4;
    Band band(92, kBeats, kBars);
    auto chords =
        ParseChords({"C", "Am", "F", "G", "C", "Em", "F G", "C", "F", "C", "Dm G", "C"}, kBeats);
    auto tune = ParseTune(
        "E5:1 G5:1 C6:1.5 B5:.5 | A5:2 E5:2 | F5:1 A5:1 C6:1 A5:1 | G5:3 r:1 |"
        "E5:1 G5:1 C6:1 E6:1 | D6:1.5 C6:.5 B5:2 | A5:1 C6:1 B5:1 D6:1 | C6:3 r:1 |"
        "A5:1 G5:1 F5:1 A5:1 | G5:1 E5:1 C5:2 | D5:1 F5:1 B4:1 D5:1 | C5:2 r:2",
        kBeats, kBars);
    const double end = kBars * kBeats;

    Part& lead = band.NewPart(0.0f, 0.35f);
    PlayTune(band, lead, MusicBox(), tune, 0.8f);

    Part& harp = band.NewPart(-0.35f, 0.4f);
    const int pattern[] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (auto& span : chords) {
        auto tones = span.chord.Tones();
        for (double b = 0; b < span.beats - 1e-9; b += 0.5) {
            double beat = span.beat + b;
            if (beat >= end - 2) break;  // the breath
            int idx = pattern[int(std::lround(b * 2)) % 8];
            int midi = NoteAtOrAbove(tones[size_t(idx)], 60);
            float vel = std::fmod(b, 1.0) == 0 ? 0.32f : 0.24f;
            band.Play(harp, Harp(), beat, midi, 0.5, vel);
        }
    }

    Part& padL = band.NewPart(-0.6f, 0.5f);
    Part& padR = band.NewPart(0.6f, 0.5f);
    PlayPad(band, padL, Pad(6), chords, 0.11f, 55, 2);
    PlayPad(band, padR, Pad(-6), chords, 0.11f, 55, 2);

    Part& bass = band.NewPart(0.0f, 0.1f);
    for (auto& span : chords) {
        int root = NoteAtOrAbove(span.chord.root, 36);
        int fifth = NoteAtOrAbove((span.chord.root + 7) % 12, 36);
        bool last = span.beat >= end - kBeats;
        band.Play(bass, SoftBass(0.3, 0.55f), span.beat, root,
                  last ? 1.5 : std::min(1.8, span.beats * 0.9), 0.5f);
        if (span.beats >= 4 && !last)
            band.Play(bass, SoftBass(0.3, 0.55f), span.beat + 2, fifth, 1.8, 0.42f);
    }
    return band.Mixdown(0.32f);
}

// Game: a bright marimba with a bouncy bass and a light shaker, G major, 108 beats a minute.
Stereo GameMusic() {
    constexpr int kBars = 16, kBeats = 4;
    Band band(108, kBeats, kBars);
    auto chords = ParseChords(
        {"G", "C", "D", "G", "Em", "C", "D", "D", "G", "C", "G", "D", "C", "D7", "G", "G"}, kBeats);
    auto tune = ParseTune(
        "G5:.5 B5:.5 D6:1 B5:1 G5:1 | E5:1 G5:.5 E5:.5 C5:2 | F#5:1 A5:1 D6:1 A5:1 |"
        "G5:1.5 A5:.5 B5:2 | B5:.5 B5:.5 G5:1 E5:1 G5:1 | C6:1 B5:.5 A5:.5 G5:2 |"
        "A5:1 F#5:1 D5:1 F#5:1 | A5:3 r:1 | D6:1 B5:1 G5:.5 A5:.5 B5:1 | C6:1 G5:1 E5:1 G5:1 |"
        "B5:.5 A5:.5 G5:1 D5:1 G5:1 | F#5:1 A5:1 D6:2 | E6:1 D6:.5 C6:.5 G5:1 E5:1 |"
        "F#5:1 A5:1 C6:1 A5:1 | G5:2 B5:1 D6:1 | G5:1 r:3",
        kBeats, kBars);
    const double end = kBars * kBeats;

    Part& lead = band.NewPart(0.1f, 0.25f);
    PlayTune(band, lead, Marimba(), tune, 0.85f);
    // An octave-down echo of the tune in the second half, for a little more colour.
    Part& echo = band.NewPart(-0.4f, 0.3f);
    PlayTune(band, echo, Marimba(), tune, 0.25f, -12, 32, end - 4);

    Part& bass = band.NewPart(0.0f, 0.08f);
    for (auto& span : chords) {
        int root = NoteAtOrAbove(span.chord.root, 40);
        int fifth = root + 7;
        bool last = span.beat >= end - kBeats;
        const int steps[] = {root, fifth, root + 12, fifth};
        for (int q = 0; q < (last ? 1 : 4); ++q)
            band.Play(bass, SoftBass(0.15, 0.3f), span.beat + q, steps[q], 0.7,
                      q == 0 ? 0.55f : 0.42f);
    }

    Part& pad = band.NewPart(0.0f, 0.45f);
    PlayPad(band, pad, Pad(5), chords, 0.07f, 55, 1.5);

    // Soft shaker on the off-beats, a quiet kick on the bar.
    Part& shaker = band.NewPart(0.4f, 0.15f);
    Part& kick = band.NewPart(0.0f, 0.05f);
    Mono& sh = shaker.dry;
    Mono& kk = kick.dry;
    Rng rng(21);
    Svf hiss;
    hiss.Set(6500, 0.7f);
    for (double beat = 0; beat < end - 2; beat += 1) {
        size_t at = SamplesFor(band.Seconds(beat + 0.5));
        float vel = int(beat) % 2 ? 0.11f : 0.08f;
        for (size_t i = 0; i < SamplesFor(0.08) && at + i < sh.size(); ++i)
            sh[at + i] +=
                vel * hiss.Process(rng.Bipolar()).high * Strike(double(i) / kRate, 0.004, 0.022);
    }
    for (int bar = 0; bar < kBars; ++bar) {
        size_t at = SamplesFor(band.Seconds(bar * kBeats));
        double ph = 0;
        for (size_t i = 0; i < SamplesFor(0.25) && at + i < kk.size(); ++i) {
            double t = double(i) / kRate;
            kk[at + i] +=
                0.28f * float(std::sin(ph)) * Strike(t, 0.003, 0.07) * Rise(0.25 - t, 0.03);
            ph += 2 * kPi * (48.0 + 60.0 * std::exp(-t / 0.03)) / kRate;
        }
    }
    return band.Mixdown(0.25f);
}

// Garage: a bouncy little waltz for the toy workshop: a whistled tune, oom-pah-pah, F major,
// 132 beats a minute.
Stereo GarageMusic() {
    constexpr int kBars = 24, kBeats = 3;
    Band band(132, kBeats, kBars);
    auto chords = ParseChords({"F",  "F", "C", "C", "C7", "C", "F", "F",  "Bb", "Bb", "F", "F",
                               "C7", "C", "F", "F", "Bb", "C", "F", "Dm", "Gm", "C",  "F", "F"},
                              kBeats);
    auto tune = ParseTune(
        "C5:1 F5:1 A5:1 | C6:2 A5:1 | G5:1 E5:1 C5:1 | G5:3 | E5:1 G5:1 Bb5:1 | C6:2 G5:1 |"
        "A5:1 C6:1 A5:1 | F5:3 | D5:1 F5:1 Bb5:1 | D6:2 C6:1 | A5:1 C6:1 A5:1 | F5:2 A5:1 |"
        "G5:1 Bb5:1 G5:1 | E5:2 G5:1 | F5:1 A5:1 C6:1 | A5:2 r:1 | D6:1 C6:1 Bb5:1 |"
        "C6:1 Bb5:1 G5:1 | A5:1 G5:1 F5:1 | D5:1 F5:1 A5:1 | G5:1 Bb5:1 D6:1 | E5:1 G5:1 C6:1 |"
        "A5:2 G5:1 | F5:2 r:1",
        kBeats, kBars);
    const double end = kBars * kBeats;

    Part& lead = band.NewPart(0.0f, 0.3f);
    PlayTune(band, lead, Whistle(), tune, 0.6f);
    // A glockenspiel joins the tune for the middle verse.
    Part& glock = band.NewPart(0.3f, 0.35f);
    PlayTune(band, glock, Glockenspiel(), tune, 0.22f, 12, 24, 48);

    Part& oom = band.NewPart(0.0f, 0.08f);
    Part& pah = band.NewPart(-0.25f, 0.3f);
    for (size_t k = 0; k < chords.size(); ++k) {
        const ChordSpan& span = chords[k];
        bool last = span.beat >= end - kBeats;
        int root = NoteAtOrAbove(span.chord.root, 36);
        int bassNote = k % 2 ? NoteAtOrAbove((span.chord.root + 7) % 12, 36) : root;
        band.Play(oom, SoftBass(0.2, 0.45f), span.beat, bassNote, 0.8, 0.55f);
        for (int b = 1; b < (last ? 2 : 3); ++b)
            for (int pc : span.chord.Tones())
                band.Play(pah, Organ(), span.beat + b, NoteAtOrAbove(pc, 58), 0.35, 0.1f);
    }

    Part& pad = band.NewPart(0.0f, 0.4f);
    PlayPad(band, pad, Pad(6), chords, 0.05f, 53, 1.5);
    return band.Mixdown(0.25f);
}

// The goodbye at the end of the day's play: a slow lullaby in 3/4 for a music box, rocked by
// a harp and held by a soft pad, F major, 66 beats a minute. The tune climbs gently and sinks
// home twice, the second time lower, as a day does; the last bar is a breath.
Stereo LullabyMusic() {
    constexpr int kBars = 17, kBeats = 3;
    Band band(66, kBeats, kBars);
    auto chords = ParseChords({"F", "C", "Dm", "F", "Dm", "F", "Bb", "C", "F", "F", "C", "Dm", "Bb", "C7", "F", "F",
                               "F"},
                              kBeats);
    auto tune = ParseTune(
        "A5:2 F5:1 | G5:2 E5:1 | F5:1 D5:1 C5:1 | C5:3 | D5:2 F5:1 | A5:2 G5:1 | F5:1 D5:1 Bb4:1 | E5:3 |"
        "A5:2 Bb5:1 | C6:2 A5:1 | G5:1 E5:1 C5:1 | D5:2 F5:1 | D5:2 Bb4:1 | G5:1 E5:1 C5:1 | F5:3 | r:3 | r:3",
        kBeats, kBars);
    const double end = kBars * kBeats;

    Part& lead = band.NewPart(0.0f, 0.4f);
    PlayTune(band, lead, MusicBox(), tune, 0.7f);

    // The rocking: root, fifth, tenth, on every beat, a little softer after the first.
    Part& harp = band.NewPart(-0.3f, 0.45f);
    for (auto& span : chords) {
        if (span.beat >= end - kBeats) break;  // the breath
        const auto tones = span.chord.Tones();
        const int notes[] = {NoteAtOrAbove(tones[0], 53), NoteAtOrAbove(tones[2], 57), NoteAtOrAbove(tones[1], 62)};
        for (int b = 0; b < kBeats; ++b) band.Play(harp, Harp(), span.beat + b, notes[b], 1.0, b == 0 ? 0.26f : 0.2f);
    }

    Part& padL = band.NewPart(-0.5f, 0.5f);
    Part& padR = band.NewPart(0.5f, 0.5f);
    PlayPad(band, padL, Pad(5), chords, 0.08f, 53, 2.5);
    PlayPad(band, padR, Pad(-5), chords, 0.08f, 53, 2.5);

    Part& bass = band.NewPart(0.0f, 0.1f);
    for (auto& span : chords) {
        if (span.beat >= end - kBeats) break;
        band.Play(bass, SoftBass(0.4, 0.7f), span.beat, NoteAtOrAbove(span.chord.root, 36), 2.6, 0.42f);
    }
    return band.Mixdown(0.3f);
}

// The further songs of each scene's playlist.
Stereo MenusSong2() { return Composed({201, 72, 88, 4, Style::Band::Dreamy, 1}); }   // C major, glockenspiel
Stereo MenusSong3() { return Composed({202, 77, 96, 4, Style::Band::Dreamy, 2}); }   // F major, harp
Stereo MenusSong4() { return Composed({203, 74, 84, 4, Style::Band::Dreamy, 0}); }   // D major, music box
Stereo GameSong2() { return Composed({301, 74, 112, 4, Style::Band::Bouncy, 0}); }   // D major, marimba
Stereo GameSong3() { return Composed({302, 72, 104, 4, Style::Band::Bouncy, 1}); }   // C major, music box
Stereo GameSong4() { return Composed({303, 69, 116, 4, Style::Band::Bouncy, 2}); }   // A major, glockenspiel
Stereo GarageSong2() { return Composed({401, 74, 138, 3, Style::Band::Waltz, 0}); }  // D major, whistle
Stereo GarageSong3() { return Composed({402, 70, 126, 3, Style::Band::Waltz, 1}); }  // Bb major, glockenspiel
Stereo GarageSong4() { return Composed({403, 72, 132, 3, Style::Band::Waltz, 2}); }  // C major, music box

}  // namespace sounds
