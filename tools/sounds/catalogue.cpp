#include "tools/sounds/catalogue.h"

namespace sounds {
namespace {

template <Mono (*F)()>
Rendered MonoSound() {
    return Rendered{F(), 1};
}

template <Stereo (*F)()>
Rendered StereoSound() {
    Stereo s = F();
    Rendered r;
    r.channels = 2;
    r.samples.resize(s.left.size() * 2);
    for (size_t i = 0; i < s.left.size(); ++i) {
        r.samples[2 * i] = s.left[i];
        r.samples[2 * i + 1] = s.right[i];
    }
    return r;
}

}  // namespace

const std::vector<SoundDef>& Catalogue() {
    static const std::vector<SoundDef> all = {
        {"Sounds/part_taken.wav", Format::Wav, 0, MonoSound<PartTaken>},
        {"Sounds/part_back.wav", Format::Wav, 0, MonoSound<PartBack>},
        {"Sounds/part_placed.wav", Format::Wav, 0, MonoSound<PartPlaced>},
        {"Sounds/finish.wav", Format::Wav, 0, MonoSound<Finish>},
        {"Sounds/balloon_pop.wav", Format::Wav, 0, MonoSound<BalloonPop>},
        {"Sounds/paper_tear.wav", Format::Wav, 0, MonoSound<PaperTear>},
        {"Sounds/knock.wav", Format::Wav, 0, MonoSound<Knock>},
        {"Sounds/prize.wav", Format::Wav, 0, MonoSound<Prize>},
        {"Sounds/win.wav", Format::Wav, 0, MonoSound<Win>},
        {"Sounds/beep.wav", Format::Wav, 0, MonoSound<Beep>},
        {"Sounds/button_click.wav", Format::Wav, 0, MonoSound<ButtonClick>},
        {"Sounds/Music/menus.ogg", Format::Vorbis, 0.4f, StereoSound<MenusMusic>},
        {"Sounds/Music/game.ogg", Format::Vorbis, 0.4f, StereoSound<GameMusic>},
        {"Sounds/Music/garage.ogg", Format::Vorbis, 0.4f, StereoSound<GarageMusic>},
        {"Android Native Audio/btn.ogg", Format::Vorbis, 0.6f, MonoSound<NativeClick>},
    };
    return all;
}

}  // namespace sounds
