#pragma once
// Delivers pointer events to the top-most target under the pointer: user-interface graphics
// first (the canvas drawn on top first, within it the element drawn last), then 2D colliders
// seen from the main camera, ranked by the sorting layer and order of the renderer on the
// same object. Runs in the frame's input pass. A mouse wheel turn goes the same way to the
// nearest scroll handler under the mouse.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/input/pointer_events.h"

namespace engine {

struct RaycastHit {
    SceneObject* object = nullptr;
    Vector3 worldPosition;
    bool ui = false;
};

class EventSystem {
public:
    // Pixels a pointer must travel before a drag begins.
    static float DragThreshold();
    static void SetDragThreshold(float pixels);

    // Every target under the point, top-most first.
    static std::vector<RaycastHit> RaycastAll(Vector2 screen);
    static std::optional<RaycastHit> Raycast(Vector2 screen);

    // The frame's input pass: raw input, then pointer events.
    static void Process();
    // While the blocker answers true, pointer events reach nothing in the game (a full-screen
    // ad of an SDK lies over it); the pointer state itself stays up to date.
    static void SetBlocker(std::function<bool()> blocker);
    // A press catcher is asked about every pointer down, before any target hears of it, with
    // the top-most target under the point (null when there is none). A press it takes
    // (answers true) reaches nothing in the game: no down, up, click or drag follows it.
    using PressCatcher = std::function<bool(Vector2 screen, const RaycastHit* top)>;
    static int AddPressCatcher(PressCatcher catcher);  // a handle for RemovePressCatcher
    static void RemovePressCatcher(int handle);
    // Delivers one raw pointer event (Process calls it for each).
    static void Handle(const Input::RawEvent& e);
    // The state of a pointer that is down (or of the mouse), for inspection.
    static const PointerEventData* Pointer(int id);
    static void Reset();
};

}  // namespace engine
