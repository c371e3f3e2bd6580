#pragma once
// Every sound the game ships, by its file in the resource store. tools/sounds/README.md has
// the same table for people; tools/sounds.cmake lists the files for the build.

#include <string>
#include <vector>

#include "tools/sounds/synth.h"

namespace sounds {

enum class Format { Wav, Vorbis };

struct Rendered {
    std::vector<float> samples;  // interleaved
    int channels = 1;
};

struct SoundDef {
    std::string file;  // inside the store, with its extension
    Format format;
    float vorbisQuality;
    Rendered (*render)();
};

const std::vector<SoundDef>& Catalogue();

// Effects (mono, ready to write: levelled, with soft ends).
Mono PartTaken();
Mono PartBack();
Mono PartPlaced();
Mono Finish();
Mono BalloonPop();
Mono PaperTear();
Mono Knock();
Mono Prize();
Mono Win();
Mono Beep();
Mono ButtonClick();
Mono NativeClick();

// The finish of each picture (mono effects, levelled like the others).
Mono ShipHorn();
Mono ShipBell();
Mono SonarPing();
Mono Siren();
Mono CarHorn();
Mono EngineChug();
Mono SteamWhistle();
Mono PlaneBuzz();
Mono Rotor();
Mono Meow();
Mono Trumpet();
Mono LionRoar();
Mono DinoRoar();
Mono Chirp();
Mono Hoot();
Mono Boing();
Mono RocketLaunch();
Mono Saucer();
Mono Bleeps();
Mono BigBell();
Mono Windmill();
Mono Mystic();

// Music (stereo loops).
Stereo MenusMusic();
Stereo GameMusic();
Stereo GarageMusic();
Stereo MenusSong2();
Stereo MenusSong3();
Stereo MenusSong4();
Stereo GameSong2();
Stereo GameSong3();
Stereo GameSong4();
Stereo GarageSong2();
Stereo GarageSong3();
Stereo GarageSong4();
Stereo LullabyMusic();

}  // namespace sounds
