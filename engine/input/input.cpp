/*
 * Collects pointer, key and controller input as it is reported and turns it into the state that
 * game code polls. The pointer calls only append raw events to a queue; BeginFrame takes the queue
 * out in one go, replays it in order on the touch list and hands the events back to its caller.
 * New key and button presses gather in queue sets that BeginFrame moves into this-frame sets,
 * while the held sets change at once. The "this frame" answers therefore last from one BeginFrame
 * to the next, so it has to run once per frame.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

namespace engine {
namespace {
struct InputState {
    std::mutex mutex;
    std::vector<Input::RawEvent> queue;
    std::vector<Touch> touches;
    // A press sits in pressedQueue until BeginFrame moves it to pressedThisFrame. A key tapped
    // between two frames is thus still reported as pressed, although held no longer contains it.
    std::set<Key> held, pressedQueue, pressedThisFrame;
    Vector2 mouse;
    bool mouseHeld = false;
    // Outlives the touch list, so that PointerPosition has an answer when no touch is left.
    Vector2 lastPrimary;
    Vector2 primaryPress;
    bool pressedFrame = false, releasedFrame = false;
    std::optional<Vector3> accelerometer;
    bool arrowsTilt = true;
    std::set<PadButton> padHeld, padQueue, padThisFrame;
    Vector2 stick;
    int pads = 0;
    bool anyKeyQueue = false, anyKeyFrame = false;
};
// The function-local static is built on the first call, exactly once even if several threads get
// here together.
InputState& S() {
    static InputState s;
    return s;
}
}  // namespace

// This is the live list, which BeginFrame edits in place: iterators and element references must
// not be kept across frames.
const std::vector<Touch>& Input::Touches() { return S().touches; }
Touch Input::GetTouch(int i) {
    auto& t = S().touches;
    // An index out of range gives a default Touch, whose phase is Began, so check TouchCount first
    // to tell it from a real one.
    return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : Touch{};
}

bool Input::PointerHeld() {
    // An ended touch stays listed until the next BeginFrame, hence the phase test. Any live touch
    // counts here, not just the front one.
    for (auto& t : S().touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}
Vector2 Input::PointerPosition() {
    if (!S().touches.empty()) return S().touches.front().position;
    return S().lastPrimary;
}
Vector2 Input::MousePosition() { return S().mouse; }
bool Input::MouseButtonHeld() { return S().mouseHeld; }
bool Input::KeyHeld(Key k) { return S().held.count(k) > 0; }
bool Input::KeyPressedThisFrame(Key k) { return S().pressedThisFrame.count(k) > 0; }
bool Input::PointerPressedThisFrame() { return S().pressedFrame; }
bool Input::PointerReleasedThisFrame() { return S().releasedFrame; }
Vector2 Input::PointerPressPosition() { return S().primaryPress; }

Vector3 Input::Acceleration() {
    // A real reading wins over the arrow keys until ClearAccelerometer is called.
    if (S().accelerometer) return *S().accelerometer;
    if (!S().arrowsTilt) return {0, 0, -1};
    // Arrow keys tilt a level device: a quarter of gravity to the left or right.
    float x = 0, y = 0;
    // Opposite keys cancel out: Left and Right together give x = 0, while Left and Up give {-0.25,
    // 0.25, -1}.
    if (KeyHeld(Key::Left)) x -= 0.25f;
    if (KeyHeld(Key::Right)) x += 0.25f;
    if (KeyHeld(Key::Up)) y += 0.25f;
    if (KeyHeld(Key::Down)) y -= 0.25f;
    return {x, y, -1};
}

void Input::PointerDown(int id, Vector2 pos) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back({RawEvent::Type::Down, id, pos});
}
void Input::PointerMove(int id, Vector2 pos) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back({RawEvent::Type::Move, id, pos});
}
void Input::PointerUp(int id, Vector2 pos) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back({RawEvent::Type::Up, id, pos});
}
void Input::MouseHover(Vector2 pos) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back({RawEvent::Type::Hover, kMouseId, pos});
}
void Input::MouseWheel(Vector2 pos, Vector2 steps) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back({RawEvent::Type::Scroll, kMouseId, pos, steps});
}
void Input::KeyDown(Key k) {
    std::lock_guard lock(S().mutex);
    // Key repeat sends further downs for a key already held; only the change from up to down
    // counts as a press.
    if (!S().held.count(k)) {
        S().pressedQueue.insert(k);
        S().anyKeyQueue = true;
    }
    S().held.insert(k);
}
void Input::KeyUp(Key k) {
    std::lock_guard lock(S().mutex);
    S().held.erase(k);
}
void Input::SetArrowsTilt(bool on) { S().arrowsTilt = on; }
int Input::PadCount() { return S().pads; }
bool Input::PadHeld(PadButton b) { return S().padHeld.count(b) > 0; }
bool Input::PadPressedThisFrame(PadButton b) { return S().padThisFrame.count(b) > 0; }
Vector2 Input::PadStick() { return S().stick; }
bool Input::AnyKeyPressedThisFrame() { return S().anyKeyFrame; }
bool Input::AnyPadPressedThisFrame() { return !S().padThisFrame.empty(); }
void Input::PadButtonDown(PadButton b) {
    std::lock_guard lock(S().mutex);
    // One set serves all controllers, so a button held on one gives no new press when another
    // sends it too.
    if (!S().padHeld.count(b)) S().padQueue.insert(b);
    S().padHeld.insert(b);
}
void Input::PadButtonUp(PadButton b) {
    std::lock_guard lock(S().mutex);
    S().padHeld.erase(b);
}
void Input::SetPadStick(Vector2 v) {
    std::lock_guard lock(S().mutex);
    S().stick = v;
}
void Input::SetPadCount(int n) {
    std::lock_guard lock(S().mutex);
    S().pads = n;
    // A controller pulled out lets go of everything it held.
    if (n == 0) {
        S().padHeld.clear();
        S().stick = {};
    }
}
void Input::SetAccelerometer(Vector3 a) { S().accelerometer = a; }
void Input::ClearAccelerometer() { S().accelerometer.reset(); }

std::vector<Input::RawEvent> Input::BeginFrame() {
    InputState& s = S();
    std::vector<RawEvent> events;
    {
        // The lock covers only the hand-over, so backends can queue new events while the touches
        // are worked out below.
        std::lock_guard lock(s.mutex);
        events.swap(s.queue);
        s.pressedThisFrame.swap(s.pressedQueue);
        // After the swap this set holds last frame's presses; left in place, they would be
        // reported again next frame.
        s.pressedQueue.clear();
        s.padThisFrame.swap(s.padQueue);
        s.padQueue.clear();
        s.anyKeyFrame = s.anyKeyQueue;
        s.anyKeyQueue = false;
    }
    // Touches that ended last frame are gone; the others start the frame as stationary.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.pressedFrame = s.releasedFrame = false;
    for (const RawEvent& e : events) {
        // Hover and Scroll events carry kMouseId too, so the mouse position follows them even
        // though they never alter touches.
        if (e.id == kMouseId) s.mouse = e.pos;
        if (e.type == RawEvent::Type::Hover || e.type == RawEvent::Type::Scroll) continue;
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.id; });
        // The first touch in the list is the primary one. With fingers 5 and 7 down, only events
        // of 5 are primary; once 5 is removed, 7 moves to the front without counting as a new
        // press. This must be worked out before the switch, because push_back changes the list and
        // invalidates the iterator.
        bool primary = s.touches.empty() || (it != s.touches.end() && it == s.touches.begin());
        switch (e.type) {
            case RawEvent::Type::Down:
                if (it == s.touches.end()) {
                    s.touches.push_back({e.id, e.pos, {}, TouchPhase::Began});
                    if (primary) {
                        s.pressedFrame = true;
                        s.primaryPress = e.pos;
                    }
                }
                if (e.id == kMouseId) s.mouseHeld = true;
                break;
            case RawEvent::Type::Move:
                if (it != s.touches.end()) {
                    // Several moves in one frame add up: x going from 10 to 14 and then 17 gives 4
                    // + 3 = 7.
                    it->deltaPosition += e.pos - it->position;
                    it->position = e.pos;
                    // A touch that began this frame keeps Began even when it moves, so that
                    // polling code does not miss its start.
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                }
                break;
            case RawEvent::Type::Up:
                if (it != s.touches.end()) {
                    it->deltaPosition += e.pos - it->position;
                    it->position = e.pos;
                    // A tap that starts and ends within one frame is seen only as Ended, but
                    // pressedFrame and releasedFrame are then both true.
                    it->phase = TouchPhase::Ended;
                    if (primary) s.releasedFrame = true;
                }
                if (e.id == kMouseId) s.mouseHeld = false;
                break;
            case RawEvent::Type::Hover:
            case RawEvent::Type::Scroll: break;
        }
        if (primary || s.touches.size() <= 1) s.lastPrimary = e.pos;
    }
    return events;
}

// Drops queued events as well as current state, so nothing from before the call shows up in the
// next BeginFrame. The last mouse and pointer positions are kept.
void Input::Reset() {
    InputState& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.clear();
    s.touches.clear();
    s.held.clear();
    s.pressedQueue.clear();
    s.pressedThisFrame.clear();
    s.mouseHeld = false;
    s.pressedFrame = s.releasedFrame = false;
    s.accelerometer.reset();
    s.arrowsTilt = true;
    s.padHeld.clear();
    s.padQueue.clear();
    s.padThisFrame.clear();
    s.stick = {};
    s.pads = 0;
    s.anyKeyQueue = s.anyKeyFrame = false;
}

}  // namespace engine
