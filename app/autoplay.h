#pragma once
// --autoplay: a scripted child that plays the game through the engine's pointer events only.
// It looks at the screen's objects to decide where to put its finger, like a child would, and
// never calls game code to act.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace app {

class Autoplay final : public engine::Component {
public:
    const char* TypeName() const override { return "Autoplay"; }
    // How the child plays: a mouse; fingers (now and then a second one resting on the screen);
    // the keyboard; a game controller (a virtual one, through SDL); a single switch.
    enum class Way { Mouse, Touch, Keys, Gamepad, Switch };
    static Way WayOf(const std::string& name);
    // Makes the surviving object that drives the play.
    static Autoplay* Begin(uint64_t seed, Way way = Way::Mouse);
    void Awake() override;

    int itemsFinished = 0;
    int gatesAnswered = 0;
    int balloonsPopped = 0;
    int giftsOpened = 0;
    int garageVisits = 0;
    int closeUps = 0;
    int interstitialsClosed = 0;

private:
    engine::Routine Run();
    // Closes every interstitial it meets, house or network, waiting in unscaled time (the
    // house interstitial stops the game's clock).
    engine::Routine CloseInterstitials();
    engine::Routine RealTap(engine::Vector2 at);
    engine::Routine PlayGameScene();
    engine::Routine PopBalloons();
    engine::Routine PlayPacksScene();
    engine::Routine PlayItemsScene();
    engine::Routine PlayPrizeScene();
    engine::Routine PlayCarScene();
    engine::Routine PlaySettings();
    engine::Routine AnswerGate(bool right);
    engine::Routine TapObject(const std::string& path);

    // Gestures, in screen pixels (origin bottom-left).
    engine::Routine Tap(engine::Vector2 at);
    engine::Routine Swipe(engine::Vector2 from, engine::Vector2 to, float seconds, bool lift = true);
    engine::Vector2 ScreenOf(engine::Vector3 world) const;

    // Without a pointer: the focus is brought to what is at `at` and selected.
    bool ByFocus() const { return _way == Way::Keys || _way == Way::Gamepad || _way == Way::Switch; }
    engine::Routine FocusTap(engine::Vector2 at);
    engine::Routine FocusSwipe(engine::Vector2 from, engine::Vector2 to);
    engine::Routine FocusOn(engine::SceneObject* target);
    engine::Routine Select(bool hold = false);
    engine::Routine Key(int key);         // an engine::Key, pressed for a frame
    engine::Routine PadPress(int button); // an engine::PadButton, pressed for a frame
    int Finger() const;
    engine::SceneObject* FocusedNow() const;
    Way _way = Way::Mouse;

    uint64_t _loads = 0;
    int _packIndex = 0;         // the pack the child plays now
    int _itemsInThisPack = 0;
    int _packVisits = 0;
    int _gateAnswers = 0;       // right first, then wrong
    static constexpr int kItemsPerPack = 4;
};

}  // namespace app
