/*
 * Runs an endless horizontal strip: the elements sit on a loop as long as their widths and gaps
 * together, and what leaves one end comes in at the other. Init lays out the loop and must come
 * before any skip. A drag or a push ends in SlizeMove, where FixedUpdate lets the speed fade and,
 * with stayOnIndex set, picks the nearest element. Settle then brings the element at MoveToIndex
 * to the centre and shows the buttons again. The flags drag, btnScroll and freez make Settle and
 * the physics step give way.
 */
#include "menus/unlimited_scroll.h"

#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"

namespace {
using engine::Mathf::Repeat;
}  // namespace

void UnlimitedScroll::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "offsetElements", offsetElements);
    engine::Field(v, "defaultSpeed", defaultSpeed);
    engine::Field(v, "fadingPover", fadingPover);
    engine::Field(v, "rightButton", rightButton);
    engine::Field(v, "leftButton", leftButton);
    engine::Field(v, "stayOnIndex", stayOnIndex);
}

engine::RectTransform* UnlimitedScroll::RectTransform() {
    if (!rectTransform) rectTransform = GetSceneObject().GetRectTransform();
    return rectTransform.Get();
}

// --- geometry ----------------------------------------------------------------------------

float UnlimitedScroll::Wrap(float x) const {
    const float w = screenDelta;
    // An empty strip has no length to wrap around.
    if (!(w > 0)) return x;
    // Folds x into the range from -w/2 up to w/2: on a loop of 1000, 620 becomes 1120 - 1000 - 500
    // = -380.
    return Repeat(x + w / 2, w) - w / 2;
}

int UnlimitedScroll::IndexOf(const engine::RectTransform* frame) const {
    // Without this a null frame would match an element that no longer exists.
    if (!frame) return -1;
    for (size_t i = 0; i < childs.size(); ++i)
        if (childs[i].Get() == frame) return static_cast<int>(i);
    return -1;
}

// An element that is gone, or an index past the end, counts as having no width.
float UnlimitedScroll::Width(size_t i) const {
    const engine::RectTransform* r = i < childs.size() ? childs[i].Get() : nullptr;
    return r ? r->Size().x : 0.0f;
}

float UnlimitedScroll::PosX(size_t i) const {
    const engine::RectTransform* r = i < childs.size() ? childs[i].Get() : nullptr;
    return r ? r->LocalPosition().x : 0.0f;
}

// Sets the height within the strip to 0 as well, so cards are raised or lowered by moving the
// strip itself.
void UnlimitedScroll::SetPosX(size_t i, float x) {
    if (engine::RectTransform* r = i < childs.size() ? childs[i].Get() : nullptr)
        r->SetLocalPosition({x, 0, 0});
}

float UnlimitedScroll::ComputeScreenDelta() const {
    float w = 0;
    // A gap follows the last element too, since the first comes next on the loop: three cards of
    // 300 with gaps of 20 make 960.
    for (size_t i = 0; i < childs.size(); ++i) w += Width(i) + offsetElements;
    return w;
}

// --- set-up ------------------------------------------------------------------------------

void UnlimitedScroll::Init(const std::vector<engine::RectTransform*>& elements) {
    engine::Transform* own = &GetTransform();
    for (engine::RectTransform* e : elements) {
        if (!e) continue;
        e->SetParent(own, false);
        childs.emplace_back(e);
    }
    screenDelta = ComputeScreenDelta();
    const float w = screenDelta;
    const size_t count = childs.size();
    // Starting at half the loop puts the first element in the centre. With three cards of 300 and
    // gaps of 20 they land at 0, 320 and -320, the last one to the left of the first.
    float s = w / 2;
    for (size_t i = 0; i < count; ++i) {
        SetPosX(i, w > 0 ? Repeat(s, w) - w / 2 : 0.0f);
        // Positions are centres, so the step to the next one is half of each neighbour's width
        // plus the gap.
        s += offsetElements + Width(i) / 2 + Width((i + 1) % count) / 2;
    }
    if (engine::Button* l = leftButton.Get()) l->onClick += engine::Handler<&UnlimitedScroll::MoveToPrev>(this);
    if (engine::Button* r = rightButton.Get()) r->onClick += engine::Handler<&UnlimitedScroll::MoveToNext>(this);
}

void UnlimitedScroll::OnDestroy() {
    if (engine::Button* l = leftButton.Get()) l->onClick -= engine::Handler<&UnlimitedScroll::MoveToPrev>(this);
    if (engine::Button* r = rightButton.Get()) r->onClick -= engine::Handler<&UnlimitedScroll::MoveToNext>(this);
}

void UnlimitedScroll::RecalculatePos() {
    screenDelta = ComputeScreenDelta();
    const float w = screenDelta;
    const int count = static_cast<int>(childs.size());
    // The layout begins with the selected element, which thereby lands in the centre. With no
    // valid selection this is -1, which Repeat turns into the last element.
    const int a = IndexOf(SelectedItem());
    float s = w / 2;
    for (int i = 0; i < count; ++i) {
        const auto idx = static_cast<size_t>(Repeat(static_cast<float>(a + i), static_cast<float>(count)));
        SetPosX(idx, w > 0 ? Repeat(s, w) - w / 2 : 0.0f);
        s += Width(idx) + offsetElements;
    }
}

void UnlimitedScroll::RemoveChild(engine::RectTransform* item) {
    int i = IndexOf(item);
    if (i >= 0) childs.erase(childs.begin() + i);
    MoveToIndex = std::max(MoveToIndex - 1, 0);
    RecalculatePos();
}

engine::RectTransform* UnlimitedScroll::SelectedItem() const {
    if (MoveToIndex < 0 || MoveToIndex >= static_cast<int>(childs.size())) return nullptr;
    return childs[static_cast<size_t>(MoveToIndex)].Get();
}

std::vector<engine::RectTransform*> UnlimitedScroll::Childs() const {
    std::vector<engine::RectTransform*> out;
    out.reserve(childs.size());
    for (auto& c : childs) out.push_back(c.Get());
    return out;
}

// --- moving ------------------------------------------------------------------------------

void UnlimitedScroll::Move(engine::Vector3 delta) {
    // Each element wraps by itself, so one that passes the end appears on the other side while the
    // rest move on.
    for (size_t i = 0; i < childs.size(); ++i) SetPosX(i, Wrap(PosX(i) + delta.x));
    OnMove.Raise(delta);
}

void UnlimitedScroll::SkipToImmediately(engine::RectTransform* frame) {
    const int a = IndexOf(frame);
    if (a < 0) return;
    const int old = MoveToIndex;
    MoveToIndex = a;
    // The new element takes the place the old one had, or the centre if the old index is not
    // valid. No event is raised, unlike in Move.
    const float p0 = old >= 0 && old < static_cast<int>(childs.size()) ? PosX(static_cast<size_t>(old)) : 0.0f;
    const float p1 = PosX(static_cast<size_t>(a));
    for (size_t i = 0; i < childs.size(); ++i) SetPosX(i, Wrap(PosX(i) + p0 - p1));
}

void UnlimitedScroll::SkipTo(engine::RectTransform* frame) {
    const int a = IndexOf(frame);
    if (a < 0) return;
    MoveToIndex = a;
    // The state itself does not change here; listeners are only told that a move begins.
    OnChangeState.Raise(state, state, true);
    StartSettling();
}

void UnlimitedScroll::MoveToNext() {
    ShowButtons(false);
    const int count = static_cast<int>(childs.size());
    if (count == 0) return;
    // After the last element comes the first again.
    MoveToIndex = (MoveToIndex + 1) % count;
    OnChangeState.Raise(state, state, true);
    StartSettling();
}

void UnlimitedScroll::MoveToPrev() {
    ShowButtons(false);
    const int count = static_cast<int>(childs.size());
    if (count == 0) return;
    // Adding count keeps the number from going below zero: of 5 elements, index 0 goes to (0 + 5 -
    // 1) % 5 = 4.
    MoveToIndex = (MoveToIndex + count - 1) % count;
    OnChangeState.Raise(state, state, true);
    StartSettling();
}

void UnlimitedScroll::ShowButtons(bool show) {
    for (engine::Button* b : {rightButton.Get(), leftButton.Get()})
        if (b) b->GetSceneObject().SetActive(show);
}

void UnlimitedScroll::SetState(StateOfMove now, bool move) {
    StateOfMove before = state;
    state = now;
    OnChangeState.Raise(before, now, move);
}

void UnlimitedScroll::StartSettling() {
    // Two settling routines at once would both move the strip in the same frame.
    _settleCorout.Cancel();
    _settleCorout = StartRoutine(Settle());
}

engine::Routine UnlimitedScroll::Settle() {
    // What is left of a drag must not push the strip once it is being settled.
    lastDragDelta = 0;
    engine::Ref<engine::RectTransform> target;
    if (MoveToIndex >= 0 && MoveToIndex < static_cast<int>(childs.size()))
        target = childs[static_cast<size_t>(MoveToIndex)];
    auto targetX = [&target] { return target ? target->LocalPosition().x : 0.0f; };
    // Ends within 10 units of the centre, or as soon as something else takes over the strip. A
    // target that is gone reads as 0 and ends the loop too.
    while (std::fabs(targetX()) > 10 && !drag && !btnScroll && !freez) {
        co_await engine::NextFrame{};
        // Covers a share of the remaining way each frame, so the strip slows as it arrives: at a
        // fadingPover of 5 and a frame of 0.02 s, 200 units shrink to 180.
        Move({-targetX() * fadingPover * engine::Time::DeltaTime(), 0, 0});
    }
    // When interrupted, the strip is not at rest, so neither the state nor the buttons may say so.
    if (drag || btnScroll || freez) co_return;
    SetState(StateOfMove::NotMove, false);
    ShowButtons(true);
}

void UnlimitedScroll::MoveToSec(float sec, float dist) {
    _btnScrollCorout.Cancel();
    // A cancelled push cannot clear its own flag.
    btnScroll = false;
    _btnScrollCorout = StartRoutine(Push(sec, dist));
}

engine::Routine UnlimitedScroll::Push(float sec, float dist) {
    btnScroll = true;
    float frame = engine::Time::DeltaTime();
    // Before the first frame has a duration, count with the physics step instead.
    if (!(frame > 0)) frame = engine::Time::FixedDeltaTime();
    // The frame's length is taken once, at the start, so n is the expected number of frames.
    const float n = sec / frame;
    const float step = n > 0 ? dist / n : 0.0f;
    for (float i = 0;; i += 1) {
        // Handing over as SlizeMove lets the physics step find the nearest element; during a drag
        // it waits for the release.
        if (i >= n || drag) {
            btnScroll = false;
            state = StateOfMove::SlizeMove;
            co_return;
        }
        // The steps shrink evenly to nothing, so the strip covers about half of dist: 640 in 100
        // frames starts at 6.4 and adds up to about 323.
        Move({step * (1 - engine::Mathf::Clamp(i / n, 0.0f, 1.0f)), 0, 0});
        co_await engine::NextFrame{};
    }
}

// Returns -1 when there is no live element, which callers must check before using it as an index.
int UnlimitedScroll::NearestToCentre() const {
    int nearest = -1;
    float best = 0;
    for (size_t i = 0; i < childs.size(); ++i) {
        const engine::RectTransform* r = childs[i].Get();
        if (!r) continue;
        const float dist = std::fabs(r->AnchoredPosition().x);
        // On equal distance the later element wins.
        if (nearest < 0 || dist <= best) {
            nearest = static_cast<int>(i);
            best = dist;
        }
    }
    return nearest;
}

// --- physics step ------------------------------------------------------------------------

void UnlimitedScroll::FixedUpdate() {
    if (drag || btnScroll || freez) return;
    const float a = engine::Input::Acceleration().x;
    // A tilt of 0.2 gives -100, which moves the strip right by 2 units in a step of 0.02 s.
    // Smaller tilts than 0.08 give a slow, steady drift.
    float speed = std::fabs(a) > 0.08f ? a * -500.0f : -10.0f;
    // Tilt counts only when the stored setting is 1; otherwise the default speed is used below.
    if (engine::Preferences::GetInt(accelerationKey, 0) != 1) speed = 0;

    const float dt = engine::Time::FixedDeltaTime();
    if (state == StateOfMove::SlizeMove) {
        if (speed == 0) speed = defaultSpeed;
        Move({lastDragDelta - speed * dt, 0, 0});
    }
    float d = lastDragDelta;
    if (d != 0 && state == StateOfMove::SlizeMove) {
        // The same share is lost in each step, so the glide fades quickly at first and then ever
        // more slowly; the cut at 0.1 ends it.
        d = d - d * fadingPover * dt;
        lastDragDelta = d;
    }
    if (std::fabs(d) < 0.1f) {
        d = 0;
        lastDragDelta = 0;
    }
    // The strip is caught while still gliding a little, below 3 units a step. Leaving SlizeMove
    // keeps this from starting a new settling in every step.
    if (std::fabs(d) < 3 && stayOnIndex && state == StateOfMove::SlizeMove) {
        const int nearest = NearestToCentre();
        if (nearest < 0) return;
        MoveToIndex = nearest;
        SetState(StateOfMove::MoveToIndex, true);
        StartSettling();
    }
}

// --- pointer -----------------------------------------------------------------------------

void UnlimitedScroll::OnBeginDrag(engine::PointerEventData&) {
    // A running Settle or Push sees this flag and stops by itself.
    drag = true;
    SetState(StateOfMove::Drag, true);
    ShowButtons(false);
}

void UnlimitedScroll::OnDrag(engine::PointerEventData& e) {
    // The pointer moves in screen pixels, the strip in canvas units: the strip follows it one
    // to one at every window size.
    engine::Canvas* canvas = engine::FindCanvas(GetTransform());
    const engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    const float f = root ? root->ScaleFactor() : 1.0f;
    // The last movement is kept as the speed of the glide after release. At a scale of 1.5, 30
    // pixels are 20 units.
    lastDragDelta = e.delta.x / (f > 0 ? f : 1.0f);
    Move({lastDragDelta, 0, 0});
}

void UnlimitedScroll::OnEndDrag(engine::PointerEventData&) {
    drag = false;
    state = StateOfMove::SlizeMove;
}

void UnlimitedScroll::OnScroll(engine::PointerEventData& e) {
    const int count = static_cast<int>(childs.size());
    if (freez || drag || count == 0) return;
    const engine::Vector2 w = e.scrollDelta;
    // The stronger axis decides, and the vertical one is turned round, so a negative y goes
    // forward through the list.
    const float turn = std::fabs(w.x) > std::fabs(w.y) ? w.x : -w.y;
    if (!std::isfinite(turn)) return;
    // A turn the other way drops what was left of the last one.
    if (turn * _wheel < 0) _wheel = 0;
    _wheel += turn;
    // Only whole steps count and the rest is saved: two turns of 0.6 make one step and leave 0.2.
    const int steps = static_cast<int>(_wheel);
    if (steps == 0) return;
    _wheel -= static_cast<float>(steps);
    // A strip still gliding or drifting steps from the element it shows, not the last chosen.
    if (state != StateOfMove::NotMove && state != StateOfMove::MoveToIndex) {
        const int nearest = NearestToCentre();
        if (nearest >= 0) MoveToIndex = nearest;
    }
    _btnScrollCorout.Cancel();
    btnScroll = false;
    lastDragDelta = 0;
    // Steps may go below zero or past the end: from index 0 of 5, one step back gives 4.
    MoveToIndex = static_cast<int>(Repeat(static_cast<float>(MoveToIndex + steps), static_cast<float>(count)));
    ShowButtons(false);
    // Settling towards an index: the physics step neither drifts the strip nor picks another.
    SetState(StateOfMove::MoveToIndex, true);
    StartSettling();
}

void AccelerationScroll::Fields(engine::FieldVisitor& v) { engine::Field(v, "_scroll", _scroll); }
