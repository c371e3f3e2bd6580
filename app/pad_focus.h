#pragma once
// Playing without a pointer: a gamepad, the keyboard or a single switch move a focus over the
// screen's targets (buttons, carousel cards, scattered parts, cars, balloons, the gate's keys)
// and tap them through the engine's pointer events, as a finger would, so every outcome is the
// mouse's. A soft glowing outline that pulses shows the focus; it comes up with the first key
// or button and goes away with the next mouse or touch input.
//
// In the puzzle a tap on a part picks it up; the stick, the d-pad or the arrows then drag it
// and the next tap lets it go; the back key while a part is held only puts it back.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "windows/switch_scan_row.h"

namespace engine {
class SceneObject;
class Image;
}  // namespace engine

namespace app {

// The rules of moving the focus, on target centres in screen pixels (origin bottom-left).
namespace focus_nav {
enum class Dir { Left, Right, Up, Down };
// The indices in reading order: rows by centre height from the top, then left to right.
std::vector<int> ReadingOrder(const std::vector<engine::Vector2>& centres);
// The target a direction picks from `from`: among those whose centre lies within 45 degrees of
// the direction, the least distance along it plus twice the distance across; ties go to
// reading order. Nothing (-1) when none lies that way.
int Step(const std::vector<engine::Vector2>& centres, int from, Dir dir);
// The next (or previous) target in reading order, wrapping around.
int Tab(const std::vector<engine::Vector2>& centres, int from, bool back);
}  // namespace focus_nav


class PadFocus final : public engine::Component {
public:
    // The pointer the focus taps and drags with (not a finger the screen can report).
    static constexpr int kPointer = -2;
    // Dead zone of the stick, as a fraction of full deflection.
    static constexpr float kDeadZone = 0.25f;
    // Speeds of a held part, world units a second.
    static constexpr float kPadSpeed = 4;
    static float StickSpeed(float deflection, float heldSeconds);

    const char* TypeName() const override { return "PadFocus"; }
    // Start-up hook: one object that outlives the scenes.
    static void Ini();
    static PadFocus* Instance();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    struct Target {
        engine::Ref<engine::SceneObject> object;
        engine::Vector2 point;  // where a finger would touch it, screen pixels
        engine::Rect rect;      // what the outline goes round, screen pixels
    };
    // What the focus may land on now, in reading order.
    static std::vector<Target> Targets();

    // The actions, as the keys and buttons call them (the scripted child too).
    void Show();
    void Hide();
    bool Shown() const { return _shown; }
    void Move(focus_nav::Dir dir);
    void TabStep(bool back);
    void Tap();
    void Back();
    void Page(bool next);
    void PressSettings();
    engine::SceneObject* Focused() const { return _focus.Get(); }
    void SetFocus(engine::SceneObject* o);
    bool Holding() const { return _holding; }

private:
    void ReadKeys();
    void ReadPad();
    void ReadSwitch();
    void MoveHeld(engine::Vector2 worldPerSecond);
    void Release(bool putBack);
    void DrawHighlight();
    void MakeHighlight();
    std::optional<Target> Current() const;
    engine::Routine TapAt(engine::Vector2 at);

    engine::Ref<engine::SceneObject> _focus;
    engine::Ref<engine::SceneObject> _canvas;
    engine::Ref<engine::Image> _glow;
    bool _shown = false;
    bool _byPad = false;  // the focus was last moved by a controller (else by keys)
    bool _holding = false;
    engine::Ref<engine::Component> _holdButton;  // a hold button held down by the pad's A
    engine::Vector2 _holdAt, _pressAt;
    float _stickHeld = 0;
    bool _stickArmed = true;
    engine::Vector2 _lastMouse;
    float _pulse = 0;
    // After a carousel turned: the place whose card takes the focus when it stops.
    std::optional<engine::Vector2> _refocusAt;
    float _refocusIn = 0;
    float _scanClock = 0;
    uint64_t _loads = 0;
};

}  // namespace app
