/*
 * Lets the keyboard, a game pad or a single switch work screens made for a finger: one object has
 * the focus, a glowing ring frames it, and taps and drags are sent as a simulated pointer at a
 * point on it. Update drives it each frame: it first drops what a scene load or a snapped part
 * made stale, then reads either the switch or the keys and pad, then draws the ring. The possible
 * targets are not stored but found again from the live scene by Targets, and focus_nav picks among
 * their points. _focus, _shown and _holding are shared by these steps; while _holding is set the
 * simulated pointer is down, and Release is the normal way to lift it.
 */
#include "app/pad_focus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ads/banner_controller.h"
#include "ads/interstitial_banner_controller.h"
#include "app/back_key.h"
#include "cars/car_scene_controller.h"
#include "core/stored_key.h"
#include "effects/baloon.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/input/collider.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/input/pointer_events.h"
#include "engine/platform/image.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "windows/acceleration_state.h"
#include "windows/calcualte_wnd.h"
#include "windows/fresh_start_wnd.h"
#include "windows/window_controller.h"

namespace app {

// --- the rules --------------------------------------------------------------------------------

namespace focus_nav {
namespace {
// Centres this close in height sit in one row (layouts place rows by hand, a pixel apart).
constexpr float kRowSlack = 2;

// Up is +y, as in the screen coordinates the centres come in.
engine::Vector2 Unit(Dir d) {
    switch (d) {
        case Dir::Left: return {-1, 0};
        case Dir::Right: return {1, 0};
        case Dir::Up: return {0, 1};
        case Dir::Down: return {0, -1};
    }
    return {};
}
}  // namespace

// Returns indices into c, top row first and left to right within a row. For (300,100), (100,101),
// (50,400) the result is 2, 1, 0: the last is highest, and the other two count as one row, sorted
// by x. Equal centres keep their input order.
std::vector<int> ReadingOrder(const std::vector<engine::Vector2>& c) {
    std::vector<int> order(c.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (std::fabs(c[a].y - c[b].y) > kRowSlack) return c[a].y > c[b].y;
        return c[a].x < c[b].x;
    });
    return order;
}

// Finds the nearest centre within 45 degrees either side of the direction, or -1 when there is
// none or from is out of range. Sideways distance counts double: going right from (0,0), a centre
// at (100,0) scores 100 and one at (60,30) scores 60 + 2*30 = 120, so the straight one wins though
// it is further away.
int Step(const std::vector<engine::Vector2>& c, int from, Dir dir) {
    if (from < 0 || from >= static_cast<int>(c.size())) return -1;
    const engine::Vector2 u = Unit(dir);
    std::vector<int> order = ReadingOrder(c);
    std::vector<int> rank(c.size());
    // The inverse of order: the place of each index in reading order, used to settle equal scores
    // the same way whatever order the centres came in.
    for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<int>(i);
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < static_cast<int>(c.size()); ++i) {
        if (i == from) continue;
        const engine::Vector2 v = c[i] - c[from];
        const float along = v.x * u.x + v.y * u.y;
        // The cross product with a unit vector is the distance off the line of travel.
        const float across = std::fabs(v.x * u.y - v.y * u.x);
        // Drops what lies behind or at the same spot, and what is further to the side than ahead:
        // going right, (50,60) is out.
        if (along <= 0 || across > along) continue;
        const float score = along + 2 * across;
        if (best < 0 || score < bestScore || (score == bestScore && rank[i] < rank[best])) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Goes round in reading order, wrapping at both ends. A from that is not in the list, such as -1,
// gives the first one.
int Tab(const std::vector<engine::Vector2>& c, int from, bool back) {
    if (c.empty()) return -1;
    std::vector<int> order = ReadingOrder(c);
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return order.front();
    const int n = static_cast<int>(order.size());
    const int at = static_cast<int>(it - order.begin());
    // Stepping back adds n - 1 instead of subtracting 1, so the remainder never meets a negative
    // number: of four, from place 0, (0 + 3) % 4 is 3, the last.
    return order[(at + (back ? n - 1 : 1)) % n];
}
}  // namespace focus_nav


// --- targets ----------------------------------------------------------------------------------

namespace {

// True if a live, enabled component handles a click or a press. A disabled handler does not count,
// so PressTarget looks past it to the parents.
bool Takes(const engine::SceneObject& o) {
    for (auto& c : o.Components()) {
        if (!c || !c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<engine::PointerClickHandler*>(c.get()) || dynamic_cast<engine::PointerDownHandler*>(c.get()))
            return true;
    }
    return false;
}

// The object a finger at this hit would press: the hit, or the nearest above it that takes presses.
engine::SceneObject* PressTarget(engine::SceneObject* hit) {
    for (engine::SceneObject* o = hit; o;) {
        if (Takes(*o)) return o;
        engine::Transform* p = o->GetTransform().Parent();
        o = p ? &p->GetSceneObject() : nullptr;
    }
    return nullptr;
}

// On an overlay canvas world positions are already screen pixels, so they pass through; anything
// else goes through the main camera. The root canvas decides, since a nested one is drawn as part
// of it. Without a camera the world point comes back unchanged.
engine::Vector2 ToScreen(engine::Transform& t, engine::Vector3 world) {
    engine::Canvas* canvas = engine::FindCanvas(t);
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    if (root && root->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay) return world.XY();
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return world.XY();
    engine::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// The smallest upright rectangle round the points. The list must not be empty, because front()
// starts the search.
engine::Rect Around(const std::vector<engine::Vector2>& pts) {
    float x0 = pts.front().x, x1 = x0, y0 = pts.front().y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Points a finger would try, in world space, and the outline of the object on screen.
struct Shape {
    // In order of preference: TargetOf takes the first that works.
    std::vector<engine::Vector3> tries;
    engine::Rect rect;
    // False when there is neither a rectangle nor a usable collider; callers then frame a small
    // square instead of the empty rect.
    bool known = false;
};

// A UI object gives its rectangle and one try, its middle. Another object gives its position and,
// with a collider of a known kind, the collider's outline and more tries taken from it.
Shape ShapeOf(engine::SceneObject& o) {
    Shape s;
    engine::Transform& t = o.GetTransform();
    if (engine::RectTransform* r = t.AsRect()) {
        auto c = r->GetWorldCorners();
        // Corners 0 and 2 lie opposite each other, so their mean is the middle even when the
        // rectangle is turned.
        s.tries.push_back((c[0] + c[2]) * 0.5f);
        std::vector<engine::Vector2> pts;
        for (auto& p : c) pts.push_back(ToScreen(t, p));
        s.rect = Around(pts);
        s.known = true;
        return s;
    }
    const engine::Affine2D m = t.LocalToWorld();
    // Outline points in the object's own space; they are turned into world space below, so its
    // scale and rotation count.
    std::vector<engine::Vector3> local;
    // The part's own outline, or a larger hit area of a child, decides where it is.
    std::vector<engine::Collider2D*> colliders;
    if (auto* c = o.GetComponent<engine::Collider2D>()) colliders.push_back(c);
    for (engine::Collider2D* c : colliders) {
        if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(c)) {
            for (int i = 0; i < poly->PathCount(); ++i)
                for (const engine::Vector2& v : poly->GetPath(i)) local.push_back({v.x, v.y, 0});
        } else if (auto* box = dynamic_cast<engine::BoxCollider2D*>(c)) {
            const engine::Vector2 h = box->size * 0.5f;
            local.insert(local.end(), {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}});
        } else if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(c)) {
            // A circle is stood in for by the square around it, which is enough for a frame and a
            // few tries.
            const float r = circle->radius;
            local.insert(local.end(), {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}});
        }
    }
    s.tries.push_back(t.Position());
    if (!local.empty()) {
        std::vector<engine::Vector2> pts;
        engine::Vector3 mid{};
        for (auto& p : local) {
            pts.push_back(ToScreen(t, m.Apply(p)));
            mid += p;
        }
        // The mean of the outline's points, not of its area: on a curved or hollow part it can
        // fall outside the shape, which is why the tries near the corners follow.
        mid = mid * (1.0f / static_cast<float>(local.size()));
        s.tries.push_back(m.Apply(mid));
        // A little way in from each corner of the outline: a thin or hollow part is touched there.
        for (auto& p : local) s.tries.push_back(m.Apply(mid + (p - mid) * 0.8f));
        s.rect = Around(pts);
        s.known = true;
    }
    return s;
}

// The far edges are excluded: on a screen 1280 wide, x = 1279.5 is on it and 1280 is not.
bool OnScreen(engine::Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < engine::Screen::Width() && p.y < engine::Screen::Height();
}

// An object is a target only if a press at one of its points would really reach it. The raycast
// settles that: when something else lies on top at each try, or the points are off screen, the
// result is empty and the object cannot take the focus. The point returned is the one that passed,
// so a tap there lands on this object.
std::optional<PadFocus::Target> TargetOf(engine::SceneObject& o) {
    Shape s = ShapeOf(o);
    for (const engine::Vector3& w : s.tries) {
        const engine::Vector2 p = ToScreen(o.GetTransform(), w);
        if (!OnScreen(p)) continue;
        auto hit = engine::EventSystem::Raycast(p);
        if (!hit || PressTarget(hit->object) != &o) continue;
        // With no outline, a square of 80 pixels centred on the point.
        engine::Rect r = s.known ? s.rect : engine::Rect{p.x - 40, p.y - 40, 80, 80};
        return PadFocus::Target{&o, p, r};
    }
    return std::nullopt;
}

// The object itself counts as under the root; a null root holds nothing.
bool Under(const engine::SceneObject& o, const engine::SceneObject* root) {
    return root && (&o == root || o.GetTransform().IsChildOf(&root->GetTransform()));
}

template <class T>
T* Find() {
    return engine::SceneObject::FindObjectOfType<T>();
}

// A puzzle is told by an ItemObj in the scene, not by the scene's name.
bool InPuzzle() { return Find<ItemObj>() != nullptr; }

// A carousel card's carousel, if the object is one of its cards.
UnlimitedScroll* CarouselOf(const engine::SceneObject* o) {
    if (!o) return nullptr;
    auto* scroll = Find<UnlimitedScroll>();
    if (!scroll) return nullptr;
    for (engine::RectTransform* r : scroll->Childs())
        if (r && Under(*o, &r->GetSceneObject())) return scroll;
    return nullptr;
}

std::shared_ptr<engine::Sprite> GlowSprite() {
    // Built on the first call and then shared, so the pixel loop runs once in a run.
    static std::shared_ptr<engine::Sprite> sprite = [] {
        // A soft ring, nine-sliced round whatever it frames: a dark halo outside for light
        // backgrounds, a warm yellow band, and a white line at its heart.
        constexpr int N = 96, kBorder = 44;
        engine::Bitmap b;
        b.width = b.height = N;
        b.rgba.assign(static_cast<size_t>(N) * N * 4, 0);
        const float inner = kBorder, radius = 30;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Distance outward from the framed rectangle's rounded edge (which sits kBorder in).
                const float cx = std::clamp(x + 0.5f, inner, N - inner), cy = std::clamp(y + 0.5f, inner, N - inner);
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                // With kBorder 44 and radius 30 this is the distance from the inner square less
                // 14. The pixel at (16, 48) has its centre 27.5 left of the square, so d is 13.5,
                // almost at 14 where the white line peaks.
                const float d = std::sqrt(dx * dx + dy * dy) - (kBorder - radius) + 0.0f;
                // d: 0 at the framed edge, growing outward to about radius.
                auto band = [](float v, float at, float width) {
                    const float t = (v - at) / width;
                    return std::exp(-t * t);
                };
                const float white = band(d, 14, 3.0f);
                const float yellow = band(d, 14, 7.5f);
                // The dark halo peaks further out than the other two bands and is at most 0.55
                // strong, so it fades into the background.
                const float dark = band(d, 22, 9.0f) * 0.55f;
                float a = std::min(1.0f, white + yellow * 0.9f + dark * (1 - yellow));
                float r = 0, g = 0, bl = 0;
                if (a > 0) {
                    // Each colour gets what the stronger ones leave: white first, then yellow,
                    // then the dark halo. Dividing by the sum keeps the hue of faint pixels, since
                    // their faintness is carried by alpha alone; the floor of 1e-4 prevents a
                    // division by zero.
                    const float w = white, yl = yellow * (1 - white), dk = dark * (1 - yellow) * (1 - white);
                    const float sum = std::max(1e-4f, w + yl + dk);
                    r = (w * 255 + yl * 255 + dk * 40) / sum;
                    g = (w * 255 + yl * 205 + dk * 30) / sum;
                    bl = (w * 255 + yl * 60 + dk * 70) / sum;
                }
                uint8_t* px = b.Pixel(x, y);
                px[0] = static_cast<uint8_t>(r);
                px[1] = static_cast<uint8_t>(g);
                px[2] = static_cast<uint8_t>(bl);
                px[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255);
            }
        auto s = engine::Sprite::FromImage(std::move(b), {0.5f, 0.5f}, 100, "FocusGlow");
        // Corners of 44 pixels stay unstretched and the 8 pixels left in the middle (96 - 2*44)
        // take up the size, so the ring stays round on a long button.
        s->border = {kBorder, kBorder, kBorder, kBorder};
        return s;
    }();
    return sprite;
}

// How far the glow reaches outside the framed rectangle, in screen pixels.
float GlowMargin() { return std::max(18.0f, engine::Screen::Height() * 0.035f); }

// Measured as the distance on screen between two world points one unit apart, so it follows the
// camera's zoom. Without a camera, 100.
float WorldUnitPixels() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return 100;
    return cam->WorldToScreenPoint({1, 0, 0}).x - cam->WorldToScreenPoint({0, 0, 0}).x;
}

}  // namespace

// Collects what can be pressed now, in reading order. A house interstitial leaves just its close
// button, or nothing while that button is hidden; an open window leaves what is inside it; banners
// are skipped, so the focus never lands on one. Each call searches the scene and casts rays, so
// callers keep the result in a local when they need it twice.
std::vector<PadFocus::Target> PadFocus::Targets() {
    std::vector<Target> out;
    // The house interstitial covers everything: only its close button is there.
    if (auto* house = Find<InterstitialBannerController>()) {
        if (engine::SceneObject* close = house->closeBtn.Get(); close && close->ActiveInHierarchy())
            if (auto t = TargetOf(*close)) out.push_back(*t);
        return out;
    }
    // Searched from the end of the list, and entries whose window is gone are passed over, so the
    // last one still alive limits the focus.
    const engine::SceneObject* window = nullptr;
    for (auto it = WindowController::listWindows.rbegin(); it != WindowController::listWindows.rend() && !window; ++it)
        if (CloseWindow* w = it->second.Get()) window = &w->GetSceneObject();
    std::vector<const engine::SceneObject*> banners;
    for (engine::SceneObject* o : engine::SceneObject::ActiveObjects())
        if (o->GetComponent<BannerController>()) banners.push_back(o);
    for (engine::SceneObject* o : engine::SceneObject::ActiveObjects()) {
        if (!o->ActiveInHierarchy() || !Takes(*o)) continue;
        if (window && !Under(*o, window)) continue;
        if (std::any_of(banners.begin(), banners.end(), [&](auto* b) { return Under(*o, b); })) continue;
        // The outlines take taps for a focused part; the focus goes to the parts themselves.
        if (o->GetComponent<FinishPartZone>()) continue;
        if (auto* b = o->GetComponent<engine::Button>(); b && !b->IsInteractable()) continue;
        if (auto* d = o->GetComponent<DragParts>(); d && !d->IsActiveAndEnabled()) continue;
        // Last, because it casts rays, while the tests above only read state and rule out many
        // objects cheaply.
        if (auto t = TargetOf(*o)) out.push_back(*t);
    }
    std::vector<engine::Vector2> centres;
    // Sorted by the point that would be pressed, which for an odd shape may not be the middle of
    // its frame.
    for (auto& t : out) centres.push_back(t.point);
    std::vector<Target> sorted;
    for (int i : focus_nav::ReadingOrder(centres)) sorted.push_back(out[i]);
    return sorted;
}

// --- the component ----------------------------------------------------------------------------

namespace {
// A static inside a function is made on first use, so it does not depend on the order in which
// other files' globals start.
engine::Ref<PadFocus>& TheInstance() {
    static engine::Ref<PadFocus> p;
    return p;
}
}  // namespace

// World units a second for a held part. A full push starts at 3 and reaches 9 after one second,
// then stays there; a half push held for half a second gives 0.5 * (3 + 6*0.5) = 3. Short pushes
// are thus fine steps and long ones cross the screen.
float PadFocus::StickSpeed(float deflection, float heldSeconds) {
    return deflection * (3 + 6 * std::min(std::max(heldSeconds, 0.0f), 1.0f));
}

// May be called again: a living instance makes it return at once. The object is kept across loads,
// so one serves the whole run.
void PadFocus::Ini() {
    if (TheInstance().Get()) return;
    engine::SceneObject* obj = engine::SceneObject::Create("PadFocus");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<PadFocus>();
}

PadFocus* PadFocus::Instance() { return TheInstance().Get(); }

void PadFocus::Awake() {
    TheInstance() = this;
    switch_scan::Read();
    // Noted now so that the first Update does not take the pointer's resting place for a movement.
    _lastMouse = engine::Input::MousePosition();
    MakeHighlight();
}

void PadFocus::OnDestroy() {
    // Cleared only if it still names this object, so a later instance is not forgotten.
    if (TheInstance().Get() == this) TheInstance() = nullptr;
    // The simulated finger must not stay down once nothing is left to lift it.
    if (_holding) engine::Input::PointerUp(kPointer, _pressAt);
    // The ring's canvas is an object of its own, kept across loads, so it does not go with this
    // one.
    if (engine::SceneObject* c = _canvas.Get()) engine::Destroy(c);
}

// Makes the ring on its own overlay canvas, which lets DrawHighlight place it in screen pixels
// over any scene. It starts inactive.
void PadFocus::MakeHighlight() {
    engine::SceneObject* obj = engine::SceneObject::Create("FocusGlow", nullptr, engine::SceneObject::Kind::Rect);
    engine::KeepAcrossLoads(obj);
    auto* canvas = obj->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 450;
    engine::SceneObject* ring = engine::SceneObject::Create("Glow", &obj->GetTransform(), engine::SceneObject::Kind::Rect);
    if (engine::RectTransform* r = ring->GetRectTransform()) {
        // Both anchors in the canvas's lower left corner and the pivot in the middle: the anchored
        // position is then simply the screen point of the ring's centre.
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetPivot({0.5f, 0.5f});
    }
    auto* image = ring->AddComponent<engine::Image>();
    // Otherwise the ring could catch the rays that TargetOf casts and the simulated taps, and hide
    // the object it frames.
    image->raycastTarget = false;
    image->sprite = GlowSprite();
    image->type = engine::Image::Type::Sliced;
    obj->SetActive(false);
    _canvas = obj;
    _glow = image;
}

// Brings the ring up. A focus that can still be pressed is kept; otherwise the first target in
// reading order takes it, or none if there are no targets.
void PadFocus::Show() {
    if (!_shown) {
        _shown = true;
        _pulse = 0;
    }
    if (!Current()) {
        auto targets = Targets();
        _focus = targets.empty() ? nullptr : targets.front().object.Get();
    }
}

// A held part goes back to its place first. _focus is left alone, so the next Show resumes at the
// same object if it is still there.
void PadFocus::Hide() {
    if (_holding) Release(true);
    _shown = false;
}

// Restarting the pulse gives each newly focused object the same beginning of the breath.
void PadFocus::SetFocus(engine::SceneObject* o) {
    _focus = o;
    _pulse = 0;
}

// The focused object as a target at this moment, or nothing if it is gone, hidden, covered or
// otherwise not offered by Targets. A held part skips that search: it is on the move, so its point
// is where the simulated pointer is.
std::optional<PadFocus::Target> PadFocus::Current() const {
    engine::SceneObject* o = _focus.Get();
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    if (_holding) {
        Shape s = ShapeOf(*o);
        return Target{o, _holdAt, s.known ? s.rect : engine::Rect{_holdAt.x - 40, _holdAt.y - 40, 80, 80}};
    }
    for (auto& t : Targets())
        if (t.object.Get() == o) return t;
    return std::nullopt;
}

// The first push only shows the ring, so the player sees where the focus is before it moves. After
// that it steps to the neighbour in that direction.
void PadFocus::Move(focus_nav::Dir dir) {
    if (!_shown) return Show();
    auto targets = Targets();
    if (targets.empty()) return;
    std::vector<engine::Vector2> centres;
    int from = -1;
    for (size_t i = 0; i < targets.size(); ++i) {
        centres.push_back(targets[i].point);
        if (targets[i].object.Get() == _focus.Get()) from = static_cast<int>(i);
    }
    // The old focus is no longer among the targets, so there is nothing to step from: start again
    // at the first.
    if (from < 0) {
        SetFocus(targets.front().object.Get());
        return;
    }
    const int to = focus_nav::Step(centres, from, dir);
    if (to >= 0) {
        SetFocus(targets[to].object.Get());
        return;
    }
    // At the row's end a carousel turns and its card coming in takes the focus.
    if (dir == focus_nav::Dir::Left || dir == focus_nav::Dir::Right) {
        if (CarouselOf(_focus.Get())) Page(dir == focus_nav::Dir::Right);
    }
}

// Unlike Move it wraps round and never turns a carousel. An empty list gives -1 and changes
// nothing; a lost focus gives the first target.
void PadFocus::TabStep(bool back) {
    if (!_shown) return Show();
    auto targets = Targets();
    std::vector<engine::Vector2> centres;
    int from = -1;
    for (size_t i = 0; i < targets.size(); ++i) {
        centres.push_back(targets[i].point);
        if (targets[i].object.Get() == _focus.Get()) from = static_cast<int>(i);
    }
    const int to = focus_nav::Tab(centres, from, back);
    if (to >= 0) SetFocus(targets[to].object.Get());
}

// Down and up come a frame apart, so the game sees a press and then a release. The point is taken
// by value because the routine runs on after its caller has returned.
engine::Routine PadFocus::TapAt(engine::Vector2 at) {
    engine::Input::PointerDown(kPointer, at);
    co_await engine::NextFrame{};
    engine::Input::PointerUp(kPointer, at);
}

// What it does depends on the state: with the ring hidden or the focus lost it only shows the
// ring, with a part held it lets go where the part is now, on a loose puzzle part it picks it up,
// and on anything else it taps.
void PadFocus::Tap() {
    if (!_shown) return Show();
    if (_holding) return Release(false);
    auto t = Current();
    if (!t) return Show();
    engine::SceneObject* o = t->object.Get();
    auto* part = o->GetComponent<DragParts>();
    if (part && part->IsActiveAndEnabled() && o->GetComponent<ItemPart>()) {
        // A pointer press on the part; from here the stick or the arrows drag it.
        _holding = true;
        // _pressAt keeps the place of the press for putting the part back; _holdAt moves along
        // with the part.
        _holdAt = _pressAt = t->point;
        _stickHeld = 0;
        engine::Input::PointerDown(kPointer, t->point);
        return;
    }
    StartRoutine(TapAt(t->point));
}

// Does nothing when no part is held, so callers need not check. This is what ends the press begun
// in Tap.
void PadFocus::Release(bool putBack) {
    if (!_holding) return;
    _holding = false;
    // Put back: let go where the part lay, so it flies back to its place.
    engine::Input::PointerUp(kPointer, putBack ? _pressAt : _holdAt);
}

// Takes world units a second and moves the pointer by that much for this frame: 6 units a second
// at 100 pixels a unit and 1/60 of a second is 10 pixels.
void PadFocus::MoveHeld(engine::Vector2 worldPerSecond) {
    if (!_holding || (worldPerSecond.x == 0 && worldPerSecond.y == 0)) return;
    const float px = WorldUnitPixels() * engine::Time::DeltaTime();
    _holdAt += worldPerSecond * px;
    // Held to the last pixel, 1279 on a screen 1280 wide, so the part cannot be carried out of
    // reach.
    _holdAt.x = std::clamp(_holdAt.x, 0.0f, static_cast<float>(engine::Screen::Width() - 1));
    _holdAt.y = std::clamp(_holdAt.y, 0.0f, static_cast<float>(engine::Screen::Height() - 1));
    engine::Input::PointerMove(kPointer, _holdAt);
}

// With a part held, back means putting it down; the screen itself is left only by a second press.
void PadFocus::Back() {
    if (_holding) return Release(true);
    BackKey::Press();
}

// Turns the page of whatever the scene has: the car pages first, else the carousel. Nothing turns
// while the window controller would not let a window open.
void PadFocus::Page(bool next) {
    if (!WindowController::CanOpenWindow()) return;
    if (auto* pages = Find<CarScene::PageController>()) {
        next ? pages->ClickArrowR() : pages->ClickArrowL();
        return;
    }
    auto* scroll = Find<UnlimitedScroll>();
    if (!scroll) return;
    // Both are read before the carousel moves, since the focused card may leave the screen with
    // the turn.
    const auto t = Current();
    const bool onCard = CarouselOf(_focus.Get()) != nullptr;
    next ? scroll->MoveToNext() : scroll->MoveToPrev();
    if (_shown && onCard && t) {
        // The cards need time to slide in, so the spot is noted and Update gives the focus, 0.6
        // seconds later, to the card nearest to it.
        _refocusAt = t->point;
        _refocusIn = 0.6f;
    }
}

void PadFocus::PressSettings() {
    if (!WindowController::CanOpenWindow()) return;
    auto* packs = Find<PacksSceneController>();
    engine::Button* b = packs ? packs->_settingBtn.Get() : nullptr;
    // Pressed directly rather than by a simulated tap, so whether it could be pressed has to be
    // asked here.
    if (b && b->IsInteractable() && b->GetSceneObject().ActiveInHierarchy()) b->Press();
}

// --- reading the devices ------------------------------------------------------------------------

void PadFocus::ReadKeys() {
    using engine::Input;
    using engine::Key;
    // While tilt control is on, the arrows steer it and do not move the focus. In a puzzle they
    // always serve the focus and the held part.
    const bool tilt = AccelerationState::IsOn() && !InPuzzle();
    Input::SetArrowsTilt(tilt);
    // In a window the keys are the window's own (its focus, its keys, the gate's digits);
    // Backspace is the back key there as everywhere.
    if (!WindowController::listWindows.empty()) {
        // A ring brought up by the keyboard goes, as the window shows its own focus; one in use by
        // a pad stays, since the pad has no other way round the window.
        if (_shown && !_byPad) _shown = false;
        if (Input::KeyPressedThisFrame(Key::Backspace)) Back();
        return;
    }
    if (Input::AnyKeyPressedThisFrame()) _byPad = false;
    if (_holding) {
        // Opposite arrows cancel out, and MoveHeld ignores a zero speed.
        engine::Vector2 v;
        if (Input::KeyHeld(Key::Left)) v.x -= 1;
        if (Input::KeyHeld(Key::Right)) v.x += 1;
        if (Input::KeyHeld(Key::Up)) v.y += 1;
        if (Input::KeyHeld(Key::Down)) v.y -= 1;
        MoveHeld(v * kPadSpeed);
    } else if (!tilt) {
        if (Input::KeyPressedThisFrame(Key::Left)) Move(focus_nav::Dir::Left);
        if (Input::KeyPressedThisFrame(Key::Right)) Move(focus_nav::Dir::Right);
        if (Input::KeyPressedThisFrame(Key::Up)) Move(focus_nav::Dir::Up);
        if (Input::KeyPressedThisFrame(Key::Down)) Move(focus_nav::Dir::Down);
    }
    if (Input::KeyPressedThisFrame(Key::Tab) && !_holding) TabStep(Input::KeyHeld(Key::Shift));
    if (Input::KeyPressedThisFrame(Key::Enter) || Input::KeyPressedThisFrame(Key::Space)) Tap();
    if (Input::KeyPressedThisFrame(Key::Backspace)) Back();
    if (Input::KeyPressedThisFrame(Key::PageUp)) Page(false);
    if (Input::KeyPressedThisFrame(Key::PageDown)) Page(true);
    // Escape is the back key's own; with a part held it only puts the part back.
    if (Input::KeyPressedThisFrame(Key::Escape) && _holding) Release(true);
}

void PadFocus::ReadPad() {
    using engine::Input;
    using engine::PadButton;
    if (Input::PadCount() == 0) {
        // With no pad left the stick counts as centred, so the first push on the next one moves
        // the focus.
        _stickArmed = true;
        return;
    }
    if (Input::AnyPadPressedThisFrame()) _byPad = true;
    engine::Vector2 stick = Input::PadStick();
    const float deflection = std::min(1.0f, stick.Magnitude());
    if (_holding) {
        engine::Vector2 v;
        if (deflection > kDeadZone) {
            _stickHeld += engine::Time::DeltaTime();
            // The stick's direction at length one, times the speed for how far and how long it is
            // pushed.
            v = stick * (1.0f / std::max(deflection, 1e-4f)) * StickSpeed(deflection, _stickHeld);
        } else {
            // Back in the dead zone the next push starts slowly again. The D-pad moves the part
            // only then, at a constant speed.
            _stickHeld = 0;
            if (Input::PadHeld(PadButton::DpadLeft)) v.x -= kPadSpeed;
            if (Input::PadHeld(PadButton::DpadRight)) v.x += kPadSpeed;
            if (Input::PadHeld(PadButton::DpadUp)) v.y += kPadSpeed;
            if (Input::PadHeld(PadButton::DpadDown)) v.y -= kPadSpeed;
        }
        MoveHeld(v);
    } else {
        if (Input::PadPressedThisFrame(PadButton::DpadLeft)) Move(focus_nav::Dir::Left);
        if (Input::PadPressedThisFrame(PadButton::DpadRight)) Move(focus_nav::Dir::Right);
        if (Input::PadPressedThisFrame(PadButton::DpadUp)) Move(focus_nav::Dir::Up);
        if (Input::PadPressedThisFrame(PadButton::DpadDown)) Move(focus_nav::Dir::Down);
        // The stick steps once for each push out of its dead zone.
        if (deflection <= kDeadZone) {
            _stickArmed = true;
        } else if (_stickArmed) {
            // Disarmed until the stick returns to the dead zone, so holding it over does not race
            // through the targets. The longer axis picks the direction, and a tie goes sideways.
            _stickArmed = false;
            if (std::fabs(stick.x) >= std::fabs(stick.y))
                Move(stick.x < 0 ? focus_nav::Dir::Left : focus_nav::Dir::Right);
            else
                Move(stick.y < 0 ? focus_nav::Dir::Down : focus_nav::Dir::Up);
        }
    }
    // Handled before new presses: the button is let go as soon as A is no longer down, even if the
    // focus has moved on since.
    if (auto* h = dynamic_cast<HoldButton*>(_holdButton.Get()); h && !Input::PadHeld(PadButton::A)) {
        h->KeyHold(false);
        _holdButton = nullptr;
    }
    if (Input::PadPressedThisFrame(PadButton::A)) {
        // A hold button must stay pressed as long as A is, which the one-frame tap cannot do, so
        // it is told of the start here and of the end above. With the ring hidden, A goes to Tap,
        // which shows it.
        auto* hold = _shown && _focus.Get() ? _focus.Get()->GetComponent<HoldButton>() : nullptr;
        if (hold && Current()) {
            hold->KeyHold(true);
            _holdButton = hold;
        } else {
            Tap();
        }
    }
    if (Input::PadPressedThisFrame(PadButton::B)) Back();
    if (Input::PadPressedThisFrame(PadButton::Start)) PressSettings();
    if (Input::PadPressedThisFrame(PadButton::LeftShoulder)) Page(false);
    if (Input::PadPressedThisFrame(PadButton::RightShoulder)) Page(true);
}

// One-switch play: the ring walks through the targets by itself, and any key, pad button or touch
// selects the one it is on. The setting counts in tenths of a second per step; 0 means off.
void PadFocus::ReadSwitch() {
    const int tenths = switch_scan::Current();
    if (tenths == 0) return;
    using engine::Input;
    using engine::PadButton;
    bool select = false;
    // Escape and F11 keep their own work, as do Start, Back and Guide on a pad below, so they do
    // not count as the switch.
    if (Input::AnyKeyPressedThisFrame() && !Input::KeyPressedThisFrame(engine::Key::Escape) &&
        !Input::KeyPressedThisFrame(engine::Key::F11))
        select = true;
    if (Input::AnyPadPressedThisFrame() && !Input::PadPressedThisFrame(PadButton::Start) &&
        !Input::PadPressedThisFrame(PadButton::Back) && !Input::PadPressedThisFrame(PadButton::Guide))
        select = true;
    // The simulated pointer is left out, or the tap sent for one selection would count as the
    // next.
    for (const engine::Touch& t : Input::Touches())
        if (t.phase == engine::TouchPhase::Began && t.fingerId != kPointer) select = true;
    _shown = true;
    auto targets = Targets();
    // In the puzzle only the scattered parts while any lies there (never a balloon); once the
    // picture is done, whatever else the screen offers.
    std::vector<Target> parts;
    for (const Target& t : targets)
        if (t.object.Get()->GetComponent<ItemPart>() && t.object.Get()->GetComponent<DragParts>()) parts.push_back(t);
    const bool puzzle = InPuzzle() && !parts.empty();
    if (puzzle) targets = parts;
    else if (InPuzzle())
        std::erase_if(targets, [](const Target& t) { return t.object.Get()->GetComponent<Baloon>() != nullptr; });
    if (targets.empty()) return;
    auto at = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.object.Get() == _focus.Get(); });
    // The focused target is gone, perhaps just placed: start over at the first with a full
    // interval. A selection in this same frame then applies to that first one.
    if (at == targets.end()) {
        SetFocus(targets.front().object.Get());
        _scanClock = 0;
        at = targets.begin();
    }
    if (select) {
        // The next step comes a whole interval after a selection, which leaves time to see what it
        // did.
        _scanClock = 0;
        engine::SceneObject* o = at->object.Get();
        if (puzzle) {
            // The part flies to its nearest free outline by itself.
            auto* part = o->GetComponent<ItemPart>();
            auto* drag = o->GetComponent<DragParts>();
            // A part already being dragged is left alone, so a second press cannot send it off
            // again.
            if (part && drag && drag->IsActiveAndEnabled() && !drag->IsDrag()) {
                if (auto* f = part->FocusObject()) f->SetEnable(false);
                part->SetRealSize();
                part->ToDragLayer();
                drag->MoveToFinish(o->GetTransform().Position().XY());
            }
        } else {
            StartRoutine(TapAt(at->point));
        }
        return;
    }
    // Real time, so scanning goes on even where the game's own time is slowed or stopped.
    _scanClock += engine::Time::UnscaledDeltaTime();
    // A setting of 15 moves the ring every 1.5 seconds, and after the last target it returns to
    // the first.
    if (_scanClock >= tenths / 10.0f) {
        _scanClock = 0;
        ++at;
        if (at == targets.end()) at = targets.begin();
        SetFocus(at->object.Get());
    }
}

void PadFocus::Update() {
    using engine::Input;
    // A new scene has been loaded: the focus, the held part and the pending carousel card belong
    // to the old one. The switch setting is read again here, so a change takes effect with the
    // next scene.
    if (engine::Scenes::LoadCount() != _loads) {
        _loads = engine::Scenes::LoadCount();
        _holding = false;
        _focus = nullptr;
        _refocusAt.reset();
        switch_scan::Read();
    }
    // A held part that snapped into its outline is no longer held.
    if (_holding) {
        engine::SceneObject* o = _focus.Get();
        auto* d = o ? o->GetComponent<DragParts>() : nullptr;
        // Covers a part that is gone or no longer draggable too. Release(false) lifts the pointer
        // where it is now, not where the part was picked up.
        if (!d || !d->IsActiveAndEnabled() || !d->IsDrag()) Release(false);
    }
    const bool switchOn = switch_scan::Current() != 0;
    // The mouse or a finger takes over: the highlight goes.
    bool pointer = Input::MousePosition().x != _lastMouse.x || Input::MousePosition().y != _lastMouse.y;
    _lastMouse = Input::MousePosition();
    for (const engine::Touch& t : Input::Touches())
        if (t.phase == engine::TouchPhase::Began && t.fingerId != kPointer) pointer = true;
    if (switchOn) {
        // Switch play has no way to steer a held part, so one still held when it is turned on goes
        // back.
        if (_holding) Release(true);
        ReadSwitch();
    } else {
        // Before the keys and pad are read, so a key pressed in the same frame can bring the ring
        // up again.
        if (pointer && _shown) Hide();
        ReadKeys();
        ReadPad();
    }
    if (_refocusAt) {
        _refocusIn -= engine::Time::UnscaledDeltaTime();
        if (_refocusIn <= 0) {
            // Copied first, as reset() ends the stored value.
            const engine::Vector2 at = *_refocusAt;
            _refocusAt.reset();
            float best = 0;
            engine::SceneObject* pick = nullptr;
            for (auto& t : Targets())
                if (CarouselOf(t.object.Get())) {
                    const float d = engine::Vector2::Distance(t.point, at);
                    if (!pick || d < best) {
                        pick = t.object.Get();
                        best = d;
                    }
                }
            // If no card can be pressed after the turn, the focus stays as it was.
            if (pick) SetFocus(pick);
        }
    }
    DrawHighlight();
}

// Runs last in Update so that the ring follows what this frame's input did. With nothing to frame,
// the canvas is switched off but _shown stays, so the ring returns by itself when the focus can be
// pressed again.
void PadFocus::DrawHighlight() {
    engine::SceneObject* canvas = _canvas.Get();
    engine::Image* glow = _glow.Get();
    if (!canvas || !glow) return;
    std::optional<Target> t = _shown ? Current() : std::nullopt;
    if (!t) {
        if (canvas->ActiveSelf()) canvas->SetActive(false);
        return;
    }
    if (!canvas->ActiveSelf()) canvas->SetActive(true);
    // Real time again, so the ring keeps breathing while the game's time stands still.
    _pulse += engine::Time::UnscaledDeltaTime();
    // A gentle breath, about once a second and a half.
    const float breath = 0.5f + 0.5f * std::sin(_pulse * 4.2f);
    // The reach swells by up to a fifth with the breath, in step with the alpha below, which runs
    // from 0.75 to 1.
    const float margin = GlowMargin() * (1 + 0.2f * breath);
    engine::RectTransform* r = glow->Rect();
    if (!r) return;
    const engine::Rect& f = t->rect;
    // In the glow's picture the framed edge lies kInset pixels in from its outer edge; the
    // picture is scaled so that the glow reaches `margin` beyond the frame.
    constexpr float kInset = 26;
    const float scale = margin / kInset;
    r->SetLocalScale({scale, scale, 1});
    r->SetAnchoredPosition({f.x + f.width / 2, f.y + f.height / 2});
    // The size is divided by the scale because the local scale multiplies it again. A frame 100
    // wide with a margin of 26 has scale 1 and size 100 + 52 = 152, which is 26 beyond the frame
    // on each side; at another scale the overhang is again the margin.
    r->SetSizeDelta({f.width / scale + 2 * kInset, f.height / scale + 2 * kInset});
    glow->color.a = 0.75f + 0.25f * breath;
}

}  // namespace app
