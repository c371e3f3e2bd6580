/*
 * Ties each sound file of the store to the function that synthesizes it. The synthesis functions
 * return either one channel or a left and right pair, so two small templates wrap them into plain
 * functions that give the same interleaved Rendered. Catalogue holds these wrappers as function
 * pointers beside the file name, format and Vorbis quality. Building the table therefore renders
 * nothing: samples are made when a caller invokes an entry's render, and again on each further
 * call.
 */
#include "tools/sounds/catalogue.h"

namespace sounds {
namespace {

// The synthesis function is a template argument rather than a captured value, so each instance is
// an ordinary function whose address fits SoundDef's render pointer.
template <Mono (*F)()>
Rendered MonoSound() {
    // One channel is already in interleaved order, so the samples need no rearranging.
    return Rendered{F(), 1};
}

// Weaves the two channels into one buffer, left sample first in each frame. The left channel sets
// the length, so the right one must hold at least as many samples.
template <Stereo (*F)()>
Rendered StereoSound() {
    Stereo s = F();
    Rendered r;
    // Rendered starts out as mono; without this the woven samples would count as a single channel
    // of twice the length.
    r.channels = 2;
    r.samples.resize(s.left.size() * 2);
    for (size_t i = 0; i < s.left.size(); ++i) {
        // Frame i fills slots 2i and 2i + 1: frame 3 puts left in slot 6 and right in slot 7.
        r.samples[2 * i] = s.left[i];
        r.samples[2 * i + 1] = s.right[i];
    }
    return r;
}

}  // namespace

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid until the program's static objects are destroyed. In each row the extension agrees with
// the format; WAV rows carry 0 as their quality, Vorbis effects 0.6 and music 0.4.
const std::vector<SoundDef>& Catalogue() {
    static const std::vector<SoundDef> all = {
        {"Sounds/part_taken.wav", Format::Wav, 0, MonoSound<PartTaken>},
        {"Sounds/part_back.wav", Format::Wav, 0, MonoSound<PartBack>},
        {"Sounds/part_placed.wav", Format::Wav, 0, MonoSound<PartPlaced>},
        {"Sounds/finish.ogg", Format::Vorbis, 0.6f, MonoSound<Finish>},
        {"Sounds/balloon_pop.wav", Format::Wav, 0, MonoSound<BalloonPop>},
        {"Sounds/paper_tear.wav", Format::Wav, 0, MonoSound<PaperTear>},
        {"Sounds/knock.wav", Format::Wav, 0, MonoSound<Knock>},
        {"Sounds/prize.ogg", Format::Vorbis, 0.6f, MonoSound<Prize>},
        {"Sounds/win.ogg", Format::Vorbis, 0.6f, MonoSound<Win>},
        {"Sounds/beep.wav", Format::Wav, 0, MonoSound<Beep>},
        {"Sounds/button_click.wav", Format::Wav, 0, MonoSound<ButtonClick>},
        {"Sounds/Items/ship_horn.ogg", Format::Vorbis, 0.6f, MonoSound<ShipHorn>},
        {"Sounds/Items/ship_bell.ogg", Format::Vorbis, 0.6f, MonoSound<ShipBell>},
        {"Sounds/Items/sonar.ogg", Format::Vorbis, 0.6f, MonoSound<SonarPing>},
        {"Sounds/Items/siren.ogg", Format::Vorbis, 0.6f, MonoSound<Siren>},
        {"Sounds/Items/car_horn.ogg", Format::Vorbis, 0.6f, MonoSound<CarHorn>},
        {"Sounds/Items/engine_chug.ogg", Format::Vorbis, 0.6f, MonoSound<EngineChug>},
        {"Sounds/Items/steam_whistle.ogg", Format::Vorbis, 0.6f, MonoSound<SteamWhistle>},
        {"Sounds/Items/plane.ogg", Format::Vorbis, 0.6f, MonoSound<PlaneBuzz>},
        {"Sounds/Items/rotor.ogg", Format::Vorbis, 0.6f, MonoSound<Rotor>},
        {"Sounds/Items/meow.wav", Format::Wav, 0, MonoSound<Meow>},
        {"Sounds/Items/trumpet.ogg", Format::Vorbis, 0.6f, MonoSound<Trumpet>},
        {"Sounds/Items/lion_roar.ogg", Format::Vorbis, 0.6f, MonoSound<LionRoar>},
        {"Sounds/Items/dino_roar.ogg", Format::Vorbis, 0.6f, MonoSound<DinoRoar>},
        {"Sounds/Items/chirp.wav", Format::Wav, 0, MonoSound<Chirp>},
        {"Sounds/Items/hoot.ogg", Format::Vorbis, 0.6f, MonoSound<Hoot>},
        {"Sounds/Items/boing.wav", Format::Wav, 0, MonoSound<Boing>},
        {"Sounds/Items/rocket.ogg", Format::Vorbis, 0.6f, MonoSound<RocketLaunch>},
        {"Sounds/Items/saucer.ogg", Format::Vorbis, 0.6f, MonoSound<Saucer>},
        {"Sounds/Items/bleeps.ogg", Format::Vorbis, 0.6f, MonoSound<Bleeps>},
        {"Sounds/Items/big_bell.ogg", Format::Vorbis, 0.6f, MonoSound<BigBell>},
        {"Sounds/Items/windmill.ogg", Format::Vorbis, 0.6f, MonoSound<Windmill>},
        {"Sounds/Items/mystic.ogg", Format::Vorbis, 0.6f, MonoSound<Mystic>},
        {"Sounds/Music/menus.ogg", Format::Vorbis, 0.4f, StereoSound<MenusMusic>},
        {"Sounds/Music/game.ogg", Format::Vorbis, 0.4f, StereoSound<GameMusic>},
        {"Sounds/Music/garage.ogg", Format::Vorbis, 0.4f, StereoSound<GarageMusic>},
        {"Sounds/Music/menus2.ogg", Format::Vorbis, 0.4f, StereoSound<MenusSong2>},
        {"Sounds/Music/menus3.ogg", Format::Vorbis, 0.4f, StereoSound<MenusSong3>},
        {"Sounds/Music/menus4.ogg", Format::Vorbis, 0.4f, StereoSound<MenusSong4>},
        {"Sounds/Music/game2.ogg", Format::Vorbis, 0.4f, StereoSound<GameSong2>},
        {"Sounds/Music/game3.ogg", Format::Vorbis, 0.4f, StereoSound<GameSong3>},
        {"Sounds/Music/game4.ogg", Format::Vorbis, 0.4f, StereoSound<GameSong4>},
        {"Sounds/Music/garage2.ogg", Format::Vorbis, 0.4f, StereoSound<GarageSong2>},
        {"Sounds/Music/garage3.ogg", Format::Vorbis, 0.4f, StereoSound<GarageSong3>},
        {"Sounds/Music/garage4.ogg", Format::Vorbis, 0.4f, StereoSound<GarageSong4>},
        {"Sounds/Music/lullaby.ogg", Format::Vorbis, 0.4f, StereoSound<LullabyMusic>},
        {"Android Native Audio/btn.ogg", Format::Vorbis, 0.6f, MonoSound<NativeClick>},
    };
    return all;
}

}  // namespace sounds
