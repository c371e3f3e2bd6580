#pragma once
// The keyboard's Escape as a back key. Whatever stands on top takes it: a full-screen ad, then
// the newest open window, then the garage's close-up of a car, then the scene. Each presses the
// button a finger would, so the same sound plays and a button behind the parental gate stays
// behind it; where that button is hidden or disabled, or there is none (the pack menu: a
// child's stray key must not end the game), Escape does nothing. Leaving full screen is the
// backend's: there Escape never reaches the game.

#include "engine/core/component.h"

namespace engine {
class Button;
}

namespace app {

class BackKey : public engine::Component {
public:
    const char* TypeName() const override { return "BackKey"; }
    // Start-up hook: one object that outlives the scenes.
    static void Ini();
    void Update() override;

    // What Escape stands for now: true when something took it.
    static bool Press();
    // The button Escape presses now (none when a network's full-screen ad or nothing takes it).
    static engine::Button* Target();
};

}  // namespace app
