/*
 * Turns the frame's raw input into calls on handler components. Process refreshes the layouts,
 * takes the raw events and passes them to Handle, which follows one pointer at a time, finds the
 * top-most target and walks up its parents to the nearest object with a fitting handler. What was
 * pressed, dragged or hovered is kept per pointer between events in one shared state, so a Down
 * decides who hears the later Move and Up.
 */
#include "engine/input/event_system.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/input/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

// The state behind all of EventSystem's static methods; it lasts across frames until Reset.
struct EsState {
    float threshold = 10;
    // An entry appears with a pointer's first handled event. A touch's entry goes when it lifts,
    // the mouse's stays.
    std::map<int, PointerEventData> pointers;
    std::vector<std::pair<int, EventSystem::PressCatcher>> catchers;
    // Only counts up, and Reset leaves it alone, so an old handle cannot remove a newer catcher.
    int nextCatcher = 1;
    // The pointer followed now: the first one down, until it lifts. Others that come down
    // meanwhile (a second finger, a resting hand) are ignored to their end.
    std::optional<int> followed;
    std::set<int> ignored;
};
EsState& S() {
    static EsState s;
    return s;
}

// Tests the point in each mask's own local space, so turned or scaled masks work too. The point
// must be in all of them; edges count as inside, and an empty list lets everything through.
bool InsideMasks(const std::vector<const RectTransform*>& masks, Vector3 world) {
    for (const RectTransform* m : masks) {
        Vector3 l = m->InverseTransformPoint(world);
        Rect r = m->GetRect();
        if (l.x < r.xMin() || l.x > r.xMax() || l.y < r.yMin() || l.y > r.yMax()) return false;
    }
    return true;
}

void UiHits(Canvas* group, Vector2 screen, std::vector<RaycastHit>& out) {
    Vector3 world = group->ScreenToWorld(screen);
    // Gathered apart from out, which may already hold hits of canvases further in front; only this
    // group's hits are to be reversed.
    std::vector<RaycastHit> inGroup;
    ForEachGraphic(group, [&](Graphic* g, const std::vector<const RectTransform*>& masks) {
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) return;
        RectTransform* r = g->Rect();
        if (!r) return;
        Vector3 l = r->InverseTransformPoint(world);
        if (!g->HitTest({l.x, l.y}) || !InsideMasks(masks, world)) return;
        inGroup.push_back({&g->GetSceneObject(), world, true});
    });
    // Drawn last is on top.
    out.insert(out.end(), inGroup.rbegin(), inGroup.rend());
}

// Drawing rank of a world object, compared by layer, then order, then sequence; the greater one is
// on top.
struct WorldKey {
    int layer;
    int order;
    uint64_t seq;
};

WorldKey KeyOf(SceneObject& obj) {
    if (auto* r = obj.GetComponent<Renderer>(); r && r->IsActiveAndEnabled())
        return {r->SortingLayerIndex(), r->sortingOrder, r->Sequence()};
    // Without an enabled renderer the object gets a very low layer, to rank behind the drawn ones.
    return {-1000000, 0, 0};
}

// Finds the nearest object, from start upwards, with a live and enabled component that implements
// H. A hit on a label inside a button thus reaches the button. A null start gives null.
template <class H>
SceneObject* HandlerTarget(SceneObject* start) {
    for (SceneObject* o = start; o;) {
        for (auto& c : o->Components())
            if (c && c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
        Transform* p = o->GetTransform().Parent();
        o = p ? &p->GetSceneObject() : nullptr;
    }
    return nullptr;
}

// Calls f on every enabled component of obj that implements H.
template <class H, class F>
void Execute(SceneObject* obj, F&& f) {
    if (!obj || !obj->IsAlive()) return;
    // The targets are collected first because a handler may add or remove components while it
    // runs; each is checked again just before its call.
    std::vector<Ref<Component>> targets;
    for (auto& c : obj->Components())
        if (c && c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& t : targets)
        if (Component* c = t.Get(); c && c->IsActiveAndEnabled()) f(*dynamic_cast<H*>(c));
}

// Sends exit and enter only when the hovered object changes. The object tracked is the nearest one
// with an enter handler, and exit calls go to that same object.
void UpdateHover(PointerEventData& d, SceneObject* hit) {
    SceneObject* enter = HandlerTarget<PointerEnterHandler>(hit);
    SceneObject* exitTarget = d.pointerEnter.Get();
    if (enter == exitTarget) return;
    if (exitTarget) Execute<PointerExitHandler>(exitTarget, [&](PointerExitHandler& h) { h.OnPointerExit(d); });
    // Set between the two calls: the exit handlers still see the old object in pointerEnter, the
    // enter handlers see the new one.
    d.pointerEnter = enter;
    if (enter) Execute<PointerEnterHandler>(enter, [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
}

// Every catcher hears of the press (a copy of the list: one may go while it answers).
bool Caught(Vector2 screen, const RaycastHit* top) {
    auto catchers = S().catchers;
    bool caught = false;
    // No early stop after the first catch, so the later catchers are asked as well.
    for (auto& [handle, catcher] : catchers)
        if (catcher && catcher(screen, top)) caught = true;
    return caught;
}

}  // namespace

int EventSystem::AddPressCatcher(PressCatcher catcher) {
    const int handle = S().nextCatcher++;
    S().catchers.emplace_back(handle, std::move(catcher));
    return handle;
}

void EventSystem::RemovePressCatcher(int handle) {
    auto& c = S().catchers;
    // An unknown handle matches nothing and changes nothing.
    c.erase(std::remove_if(c.begin(), c.end(), [handle](const auto& p) { return p.first == handle; }), c.end());
}

float EventSystem::DragThreshold() { return S().threshold; }
void EventSystem::SetDragThreshold(float pixels) { S().threshold = pixels; }

// Builds the list front to back: overlay canvases, world canvases, then colliders. Raycast relies
// on this order when it takes the first entry.
std::vector<RaycastHit> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastHit> out;
    std::vector<Canvas*> overlay = OverlayGroups();
    // Walked backwards because the canvas drawn last has to come first.
    for (auto it = overlay.rbegin(); it != overlay.rend(); ++it) UiHits(*it, screen, out);
    std::vector<Canvas*> world = WorldGroups();
    for (auto it = world.rbegin(); it != world.rend(); ++it) UiHits(*it, screen, out);
    Camera* cam = Camera::Main();
    // Colliders can only be tested through a camera; without one the interface hits still count.
    if (!cam) return out;
    Vector3 p = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    std::vector<std::pair<WorldKey, RaycastHit>> hits;
    for (Collider2D* c : Collider2D::Enabled()) {
        if (!c->IsActiveAndEnabled() || !c->OverlapPoint({p.x, p.y})) continue;
        SceneObject& o = c->GetSceneObject();
        bool dup = false;
        // An object with several colliders under the point is listed once.
        for (auto& h : hits) dup |= h.second.object == &o;
        if (!dup) hits.push_back({KeyOf(o), {&o, {p.x, p.y, o.GetTransform().Position().z}, false}});
    }
    // Layer 2 with order 0 comes before layer 1 with order 50. The sort is stable, so equal keys
    // keep the order of Collider2D::Enabled().
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        if (a.first.layer != b.first.layer) return a.first.layer > b.first.layer;
        if (a.first.order != b.first.order) return a.first.order > b.first.order;
        return a.first.seq > b.first.seq;
    });
    for (auto& h : hits) out.push_back(h.second);
    return out;
}

std::optional<RaycastHit> EventSystem::Raycast(Vector2 screen) {
    auto all = RaycastAll(screen);
    if (all.empty()) return std::nullopt;
    return all.front();
}

void EventSystem::Handle(const Input::RawEvent& e) {
    EsState& s = S();
    switch (e.type) {
        case Input::RawEvent::Type::Down:
            // With finger 1 down, finger 2 is put in ignored and its moves are dropped. It stays
            // ignored even after finger 1 lifts, until its own Up. A second Down of the followed
            // pointer passes and starts a new press.
            if (s.followed && *s.followed != e.id) {
                s.ignored.insert(e.id);
                return;
            }
            s.followed = e.id;
            break;
        case Input::RawEvent::Type::Move:
            if (s.ignored.count(e.id)) return;
            break;
        case Input::RawEvent::Type::Up:
            // erase reports whether the pointer was ignored, so this both drops its Up and frees
            // the id for a later press.
            if (s.ignored.erase(e.id)) return;
            if (s.followed == e.id) s.followed.reset();
            break;
        default: break;
    }
    PointerEventData& d = s.pointers[e.id];
    d.pointerId = e.id;
    // Must come before position is overwritten. For a new entry there is no real earlier position,
    // and Down clears the delta below.
    d.delta = e.pos - d.position;
    d.position = e.pos;
    auto hit = Raycast(e.pos);
    SceneObject* hitObj = hit ? hit->object : nullptr;
    d.rawPointerHit = hitObj;
    // With nothing under the pointer, worldPosition keeps its last value.
    if (hit) d.worldPosition = hit->worldPosition;

    switch (e.type) {
        case Input::RawEvent::Type::Hover:
            UpdateHover(d, hitObj);
            break;
        case Input::RawEvent::Type::Scroll: {
            d.delta = {};
            d.scrollDelta = e.scroll;
            if (SceneObject* target = HandlerTarget<ScrollHandler>(hitObj))
                Execute<ScrollHandler>(target, [&](ScrollHandler& h) { h.OnScroll(d); });
            // Cleared again so that later events of this pointer don't carry an old wheel turn.
            d.scrollDelta = {};
            break;
        }
        case Input::RawEvent::Type::Down: {
            d.delta = {};
            d.pressPosition = e.pos;
            d.dragging = false;
            d.eligibleForClick = true;
            // Hover is updated before the catchers are asked, so a caught press can still cause
            // enter and exit calls.
            UpdateHover(d, hitObj);
            if (Caught(e.pos, hit ? &*hit : nullptr)) {
                // With press, drag and click cleared, the later Move and Up find no one to call.
                d.eligibleForClick = false;
                d.pointerPress = nullptr;
                d.pointerDrag = nullptr;
                break;
            }
            SceneObject* press = HandlerTarget<PointerDownHandler>(hitObj);
            // An object with a down handler takes the press; failing that, the nearest one with a
            // click handler does, so it can be clicked without handling downs.
            if (press)
                Execute<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
            else
                press = HandlerTarget<PointerClickHandler>(hitObj);
            d.pointerPress = press;
            // Searched separately from the press: a button inside a draggable list can be pressed
            // while the list is the one to drag.
            SceneObject* drag = HandlerTarget<DragHandler>(hitObj);
            d.pointerDrag = drag;
            if (drag)
                Execute<InitializePotentialDragHandler>(
                    drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
            break;
        }
        case Input::RawEvent::Type::Move: {
            // A mouse moving with no button held and nothing pressed can only change the hover.
            if (e.id == Input::kMouseId && !Input::MouseButtonHeld() && !d.pointerPress && !d.pointerDrag) {
                UpdateHover(d, hitObj);
                break;
            }
            SceneObject* drag = d.pointerDrag.Get();
            // Measures the straight distance from the press, not the path travelled. With a
            // threshold of 10, going from (100, 100) to (106, 108) is exactly 10 and begins the
            // drag.
            if (drag && !d.dragging &&
                Vector2::Distance(d.pressPosition, e.pos) >= s.threshold) {
                Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
                // Set after the begin calls, so OnBeginDrag still sees dragging as false.
                d.dragging = true;
                // A drag that another object took ends the press: no click follows.
                if (d.pointerPress && d.pointerPress.Get() != drag) {
                    Execute<PointerUpHandler>(d.pointerPress.Get(),
                                              [&](PointerUpHandler& h) { h.OnPointerUp(d); });
                    d.eligibleForClick = false;
                    d.pointerPress = nullptr;
                }
            }
            // pointerDrag is read again because a begin handler may have destroyed the object. The
            // first OnDrag comes in the same event as OnBeginDrag.
            if (d.dragging && (drag = d.pointerDrag.Get()))
                Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(d); });
            UpdateHover(d, hitObj);
            break;
        }
        case Input::RawEvent::Type::Up: {
            // The order on release is up, then click, then end of drag. The pressed object hears
            // the up wherever the pointer is now.
            SceneObject* press = d.pointerPress.Get();
            if (press) Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
            SceneObject* clickTarget = HandlerTarget<PointerClickHandler>(hitObj);
            // A finger that wandered off while pressing (more than 3 % of the screen's height)
            // meant something else than a tap.
            const bool stayed = Vector2::Distance(d.pressPosition, e.pos) <= 0.03f * static_cast<float>(Screen::Height());
            // The click needs the release to lead to the very object that took the press. On a
            // screen 1000 pixels high the pointer may end up to 30 pixels from where it went down.
            if (press && d.eligibleForClick && clickTarget == press && stayed) {
                // Nothing here sets it back, so the mouse's count keeps growing, while a touch
                // loses its entry on lifting.
                ++d.clickCount;
                Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(d); });
            }
            if (d.dragging)
                if (SceneObject* drag = d.pointerDrag.Get())
                    Execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(d); });
            d.dragging = false;
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.pointerDrag = nullptr;
            if (e.id != Input::kMouseId) {
                // A lifted finger hovers over nothing, so the exit is sent while the entry still
                // exists. After the erase d refers to nothing and must not be used.
                UpdateHover(d, nullptr);
                s.pointers.erase(e.id);
            } else {
                UpdateHover(d, hitObj);
            }
            break;
        }
    }
}

namespace {
// Empty until SetBlocker is called, and Process tests for that before calling it. Reset does not
// clear it.
std::function<bool()>& Blocker() {
    static std::function<bool()> b;
    return b;
}
}  // namespace

void EventSystem::SetBlocker(std::function<bool()> blocker) { Blocker() = std::move(blocker); }

void EventSystem::Process() {
    // Layouts come first so that the hit tests use this frame's rectangles.
    Canvas::UpdateAllLayouts();
    std::vector<Input::RawEvent> events = Input::BeginFrame();
    // Input::BeginFrame has already run, so Input itself keeps up while blocked; this frame's
    // events are dropped, not kept for later.
    if (Blocker() && Blocker()()) return;
    for (const Input::RawEvent& e : events) Handle(e);
}

// Null for an unknown id. The result points into the stored state, so it holds only until that
// touch lifts or Reset is called.
const PointerEventData* EventSystem::Pointer(int id) {
    auto it = S().pointers.find(id);
    return it == S().pointers.end() ? nullptr : &it->second;
}

// Drops all pointers and catchers without calling a handler: no up, exit or end of drag is sent.
void EventSystem::Reset() {
    S().pointers.clear();
    S().catchers.clear();
    S().followed.reset();
    S().ignored.clear();
    S().threshold = 10;
}

}  // namespace engine
