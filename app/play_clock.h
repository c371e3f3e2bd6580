#pragma once
// Counts play time into the play log: the engine clock's unscaled time while the window is
// shown and no goodbye of the play-time limit stands (headless runs count simulated time). One object that outlives the scenes; what has
// gathered is stored when it goes, as the game closes.

#include "engine/core/component.h"

namespace app {

class PlayClock : public engine::Component {
public:
    const char* TypeName() const override { return "PlayClock"; }
    static void Ini();
    void Update() override;
    void OnDestroy() override;
};

}  // namespace app
