/*
 * Turns key presses into focus moves and button presses for whichever window is topmost. Update
 * looks that window up first and drops the old focus and hold when it has changed, so the key
 * handling after it works on the current window. Arrow and Tab presses go to Move, which has
 * Controls gather the usable buttons afresh and passes its choice to Focus, the one place that
 * sets the focus and its glow. A hold is remembered apart from the focus, because it ends in a
 * later frame than it began.
 */
#include "app/window_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/data/resource_store.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "windows/calcualte_wnd.h"
#include "windows/fresh_start_wnd.h"
#include "windows/window_controller.h"

namespace app {
namespace {

// Searches from the back of the list and passes over entries whose window no longer resolves; null
// means that no window is open.
CloseWindow* TopWindow() {
    for (auto it = WindowController::listWindows.rbegin(); it != WindowController::listWindows.rend(); ++it)
        if (CloseWindow* w = it->second.Get()) return w;
    return nullptr;
}

// The midpoint of two opposite corners does not depend on the pivot, so controls with different
// pivots still compare by their middles.
engine::Vector2 Centre(engine::Component& c) {
    engine::RectTransform* r = c.GetSceneObject().GetRectTransform();
    if (!r) return c.GetTransform().Position().XY();
    auto k = r->GetWorldCorners();
    return ((k[0] + k[2]) * 0.5f).XY();
}

bool Usable(engine::Component* c) {
    if (!c || !c->GetSceneObject().ActiveInHierarchy()) return false;
    // A Button must also be interactable; for a HoldButton, being active in the hierarchy is
    // enough.
    if (auto* b = dynamic_cast<engine::Button*>(c)) return b->IsInteractable();
    return dynamic_cast<HoldButton*>(c) != nullptr;
}

}  // namespace

void WindowKeys::Ini() {
    // A repeated call leaves the existing object alone; two of them would each act on the same key
    // press.
    if (engine::SceneObject::FindObjectOfType<WindowKeys>()) return;
    engine::SceneObject* obj = engine::SceneObject::Create("WindowKeys");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<WindowKeys>();
}

std::vector<engine::Component*> WindowKeys::Controls(CloseWindow& window) const {
    std::vector<engine::Component*> out;
    for (auto* b : window.GetSceneObject().GetComponentsInChildren<engine::Button>())
        if (Usable(b)) out.push_back(b);
    for (auto* h : window.GetSceneObject().GetComponentsInChildren<HoldButton>())
        if (Usable(h)) out.push_back(h);
    // Reading order: top to bottom, then left to right.
    std::sort(out.begin(), out.end(), [](engine::Component* a, engine::Component* b) {
        engine::Vector2 pa = Centre(*a), pb = Centre(*b);
        if (std::fabs(pa.y - pb.y) > 0.05f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

void WindowKeys::Focus(engine::Component* c) {
    // The old glow goes before anything else, so Focus(nullptr) clears both focus and glow.
    if (engine::SceneObject* g = _glow.Get()) engine::DestroyNow(g);
    _focus = c;
    if (!c) return;
    // A warm halo just behind the focused control, larger than it; it takes no taps.
    engine::RectTransform* target = c->GetSceneObject().GetRectTransform();
    engine::Transform* parent = c->GetTransform().Parent();
    if (!target || !parent) return;
    engine::SceneObject* glow = engine::SceneObject::Create("KeyFocus", parent, engine::SceneObject::Kind::Rect);
    // Taking the control's own place among its siblings is what puts the glow behind it instead of
    // over it.
    glow->GetTransform().SetSiblingIndex(c->GetTransform().SiblingIndex());
    engine::RectTransform* r = glow->GetRectTransform();
    r->SetAnchorMin(target->AnchorMin());
    r->SetAnchorMax(target->AnchorMax());
    r->SetPivot(target->Pivot());
    r->SetAnchoredPosition(target->AnchoredPosition());
    r->SetSizeDelta(target->SizeDelta() * 1.4f);
    r->SetLocalScale(target->LocalScale());
    auto* img = glow->AddComponent<engine::Image>();
    img->sprite = engine::ResourceStore::Load<engine::Sprite>("Sprites/UI/mark_dot_full");
    img->color = {1.0f, 0.9f, 0.35f, 0.8f};
    img->raycastTarget = false;
    _glow = glow;
}

void WindowKeys::Move(int dx, int dy, bool next) {
    CloseWindow* window = _window.Get();
    if (!window) return;
    std::vector<engine::Component*> controls = Controls(*window);
    if (controls.empty()) return;
    engine::Component* current = _focus.Get();
    auto at = std::find(controls.begin(), controls.end(), current);
    // With no focus yet, or one that is no longer usable, any direction starts at the first
    // control in reading order.
    if (at == controls.end()) {
        Focus(controls.front());
        return;
    }
    if (next) {
        // Tab after the last control wraps round to the first.
        Focus(++at == controls.end() ? controls.front() : *at);
        return;
    }
    // The nearest control that way, a sideways step counted double.
    const engine::Vector2 from = Centre(*current);
    engine::Component* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (engine::Component* c : controls) {
        if (c == current) continue;
        const engine::Vector2 d = Centre(*c) - from;
        // For a move right (1, 0), a control offset by (3, 1) has along 3 and across 1, so it
        // costs 5 and loses to one straight ahead at (4, 0), which costs 4.
        const float along = d.x * static_cast<float>(dx) + d.y * static_cast<float>(dy);
        // Controls level with or behind the current one are skipped, so at an edge the focus stays
        // where it is.
        if (along <= 1e-3f) continue;
        const float across = std::fabs(d.x * static_cast<float>(dy) - d.y * static_cast<float>(dx));
        const float cost = along + 2 * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    if (best) Focus(best);
}

void WindowKeys::Update() {
    using engine::Input;
    using engine::Key;
    CloseWindow* top = TopWindow();
    if (top != _window.Get()) {
        // The hold is released before its reference is dropped; otherwise the button would never
        // hear that the key's hold had ended.
        if (auto* h = dynamic_cast<HoldButton*>(_holding.Get())) h->KeyHold(false);
        _holding = nullptr;
        _window = top;
        Focus(nullptr);
    }
    if (!top) return;
    if (_focus && !Usable(_focus.Get())) Focus(nullptr);

    // Up is +1 because y grows upwards here, as in the reading order of Controls.
    if (Input::KeyPressedThisFrame(Key::Left)) Move(-1, 0, false);
    if (Input::KeyPressedThisFrame(Key::Right)) Move(1, 0, false);
    if (Input::KeyPressedThisFrame(Key::Up)) Move(0, 1, false);
    if (Input::KeyPressedThisFrame(Key::Down)) Move(0, -1, false);
    if (Input::KeyPressedThisFrame(Key::Tab)) Move(0, 0, true);

    // The parental gate takes its answer from the digit keys as from its own.
    if (auto* gate = dynamic_cast<Calculator::CalcualteWnd*>(top))
        for (int d = 0; d <= 9; ++d)
            if (Input::KeyPressedThisFrame(static_cast<Key>(static_cast<int>(Key::Digit0) + d)))
                for (auto& k : gate->_btns)
                    if (Calculator::CalculateBtn* key = k.Get(); key && key->num == d && key->Interactive()) {
                        // Leaving the loop after the click lets one digit press reach one key at
                        // most.
                        key->Click();
                        break;
                    }

    const bool pressed = Input::KeyPressedThisFrame(Key::Enter) || Input::KeyPressedThisFrame(Key::Space);
    const bool held = Input::KeyHeld(Key::Enter) || Input::KeyHeld(Key::Space);
    // Runs before the return below, since nothing is newly pressed in the frame of a release. With
    // both Enter and Space down, letting go of one keeps the hold.
    if (auto* h = dynamic_cast<HoldButton*>(_holding.Get()); h && !held) {
        h->KeyHold(false);
        _holding = nullptr;
    }
    if (!pressed) return;
    if (!_focus) {
        // The first Enter or Space only brings up the focus; it takes another press to use the
        // button.
        Move(0, 0, false);
        return;
    }
    if (auto* b = dynamic_cast<engine::Button*>(_focus.Get())) {
        b->Press();
    } else if (auto* h = dynamic_cast<HoldButton*>(_focus.Get())) {
        h->KeyHold(true);
        // Kept so that the release reaches this button even if an arrow moves the focus meanwhile.
        _holding = h;
    }
}

}  // namespace app
