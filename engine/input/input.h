#pragma once
// One pointer model for mouse and touch. Backends (and tests) feed raw events; the frame's
// input pass turns them into touches and pointer events. On desktop the held left mouse
// button counts as a touch. Device acceleration comes from an accelerometer where one exists;
// on desktop the arrow keys tilt.

#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Left, Right, Up, Down, Escape, F11, Space, Enter, Backspace, Tab, Shift, PageUp, PageDown,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Other
};

// The buttons of a game controller, by their place (A is the bottom face button).
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftStick, RightStick, Other
};

class Input {
public:
    static constexpr int kMouseId = -1;

    // --- what code reads ---
    static const std::vector<Touch>& Touches();
    static int TouchCount() { return static_cast<int>(Touches().size()); }
    static Touch GetTouch(int i);
    // The primary pointer (the first touch, or the left mouse button) is held down.
    static bool PointerHeld();
    // Where the primary pointer is (or was last).
    static Vector2 PointerPosition();
    static Vector2 MousePosition();
    static bool MouseButtonHeld();
    static bool KeyHeld(Key k);
    static bool KeyPressedThisFrame(Key k);
    static Vector3 Acceleration();
    // The arrow keys tilt the level device in Acceleration() only while this is on (the
    // game turns it on with its tilt option; otherwise the arrows do other work).
    static void SetArrowsTilt(bool on);
    // Game controllers: how many are plugged in, the buttons of all of them together and the
    // left stick's deflection (-1..1 each way, y up).
    static int PadCount();
    static bool PadHeld(PadButton b);
    static bool PadPressedThisFrame(PadButton b);
    static Vector2 PadStick();
    // Any key or controller button went down this frame (keys and buttons not bound count).
    static bool AnyKeyPressedThisFrame();
    static bool AnyPadPressedThisFrame();
    // The primary pointer went down / up during this frame (for the immediate-mode GUI).
    static bool PointerPressedThisFrame();
    static bool PointerReleasedThisFrame();
    static Vector2 PointerPressPosition();

    // --- what backends and tests feed (screen pixels, origin bottom-left) ---
    static void PointerDown(int id, Vector2 pos);
    static void PointerMove(int id, Vector2 pos);
    static void PointerUp(int id, Vector2 pos);
    static void MouseHover(Vector2 pos);
    // The mouse wheel turned with the mouse at pos, in wheel steps (y > 0 away from the user,
    // x > 0 to the right).
    static void MouseWheel(Vector2 pos, Vector2 steps);
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static void PadButtonDown(PadButton b);
    static void PadButtonUp(PadButton b);
    // The left stick, each axis -1..1 (y up).
    static void SetPadStick(Vector2 v);
    static void SetPadCount(int n);
    static void SetAccelerometer(Vector3 a);
    static void ClearAccelerometer();

    // --- frame loop ---
    struct RawEvent {
        enum class Type { Down, Move, Up, Hover, Scroll } type;
        int id;
        Vector2 pos;
        Vector2 scroll{};  // wheel steps, for Scroll
    };
    // Starts the frame's input: returns the raw pointer events queued since the last frame,
    // in order, and brings the touch list up to date.
    static std::vector<RawEvent> BeginFrame();
    static void Reset();
};

}  // namespace engine
