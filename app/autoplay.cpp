#include "app/autoplay.h"

#include "app/pad_focus.h"
#include "app/window_keys.h"
#include "engine/backend/backend.h"
#include "engine/input/event_system.h"

#include <algorithm>
#include <cmath>

#include "ads/interstitial_banner_controller.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/car_scene_controller.h"
#include "cars/move_car_anim.h"
#include "cars/prize_scene_controller.h"
#include "cars/scroll_cars.h"
#include "core/game_controller.h"
#include "effects/baloon.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"
#include "windows/calcualte_wnd.h"
#include "engine/render/screenshots.h"
#include "windows/parents_corner_wnd.h"
#include "windows/settings_wnd.h"
#include "windows/window_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/collider.h"
#include "engine/input/input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "engine/render/ad_overlay.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"

namespace app {

namespace {
constexpr int kFinger = 7;       // the child's finger, as a touch
constexpr int kRestingHand = 9;  // a second finger that rests on the screen now and then

engine::Vector2 ScreenCentreOf(engine::Transform& t);

// A point on the part that its collider takes, in world units: where a child would touch it.
engine::Vector3 GrabPoint(ItemPart* part) {
    engine::Vector3 centre = part->GetTransform().Position();
    auto* col = part->GetComponent<engine::PolygonCollider2D>();
    // The centre serves when it lies on the collider, or when there is no collider to ask. A ring
    // or a crescent can have its centre in a hole, where a touch would miss the part, and then the
    // outline is searched.
    if (!col || col->OverlapPoint(centre.XY())) return centre;
    engine::Affine2D m = part->GetTransform().LocalToWorld();
    for (int i = 0; i < col->PathCount(); ++i)
        for (const engine::Vector2& v : col->GetPath(i)) {
            // A little way in from each corner of the outline.
            engine::Vector3 p = m.Apply({v.x * 0.8f, v.y * 0.8f, 0});
            if (col->OverlapPoint(p.XY())) return p;
        }
    return centre;
}
}  // namespace

Autoplay::Way Autoplay::WayOf(const std::string& name) {
    if (name == "touch") return Way::Touch;
    if (name == "keys") return Way::Keys;
    if (name == "gamepad") return Way::Gamepad;
    if (name == "switch") return Way::Switch;
    return Way::Mouse;
}

Autoplay* Autoplay::Begin(uint64_t seed, Way way) {
    engine::Random::Seed(seed);
    engine::SceneObject* obj = engine::SceneObject::Create("Autoplay");
    engine::KeepAcrossLoads(obj);
    auto* bot = obj->AddComponent<Autoplay>();
    bot->_way = way;
    if (way == Way::Gamepad && !engine::SdlBackend::PlugInVirtualPad())
        engine::Log::Error("Autoplay: no virtual controller; the child cannot play by gamepad");
    // One-switch play, for this data folder: a step a second.
    if (way == Way::Switch) switch_scan::Store(10);
    return bot;
}

int Autoplay::Finger() const { return _way == Way::Mouse ? engine::Input::kMouseId : kFinger; }

void Autoplay::Awake() {
    // Two separate routines, because an ad can come up in the middle of a scene routine, whose
    // waits in game time then stand still while the house interstitial holds the time scale at 0.
    StartRoutine(Run());
    StartRoutine(CloseInterstitials());
}

engine::Routine Autoplay::RealTap(engine::Vector2 at) {
    constexpr int kOtherFinger = 8;  // the other hand: the first may be resting on the screen
    // Its own finger and real time: Tap or Swipe may be frozen with kFinger still down, and this
    // touch has to finish while game time is stopped.
    engine::Input::PointerDown(kOtherFinger, at);
    co_await engine::RealSeconds{0.08f};
    engine::Input::PointerUp(kOtherFinger, at);
    co_await engine::RealSeconds{0.15f};
}

engine::Routine Autoplay::CloseInterstitials() {
    for (;;) {
        co_await engine::NextFrame{};
        if (engine::Services::AdNetworks().CurrentView().fullScreen) {
            // A child looks at it a little, then finds the cross.
            co_await engine::RealSeconds{1.0f};
            if (!engine::Services::AdNetworks().CurrentView().fullScreen) continue;
            const engine::Rect c = engine::AdOverlay::CloseButtonRect();
            const float h = static_cast<float>(engine::Screen::Height());
            // The network's own cross: a finger (or the mouse) whatever the child plays with.
            co_await RealTap({c.x + c.width / 2, h - (c.y + c.height / 2)});
            ++interstitialsClosed;
            engine::Log::Info("Autoplay: closed the network's interstitial");
            continue;
        }
        auto* house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
        if (!house) continue;
        engine::SceneObject* close = house->closeBtn.Get();
        if (!close || !close->ActiveInHierarchy()) continue;
        co_await engine::RealSeconds{0.5f};
        if (!house->closeBtn || !close->ActiveInHierarchy()) continue;
        if (ByFocus())
            co_await FocusTap(ScreenCentreOf(close->GetTransform()));
        else
            co_await RealTap(ScreenCentreOf(close->GetTransform()));
        ++interstitialsClosed;
        engine::Log::Info("Autoplay: closed the house interstitial");
    }
}

engine::Vector2 Autoplay::ScreenOf(engine::Vector3 world) const {
    engine::Camera* cam = engine::Camera::Main();
    // With no main camera the answer is (0, 0), not an error, so callers cannot tell it from a
    // real point.
    if (!cam) return {};
    engine::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

engine::Routine Autoplay::Tap(engine::Vector2 at) {
    if (ByFocus()) {
        co_await FocusTap(at);
        co_return;
    }
    engine::Input::PointerDown(Finger(), at);
    co_await engine::Seconds{0.08f};
    engine::Input::PointerUp(Finger(), at);
    co_await engine::Seconds{0.15f};
}

engine::Routine Autoplay::Swipe(engine::Vector2 from, engine::Vector2 to, float seconds, bool lift) {
    if (ByFocus()) {
        co_await FocusSwipe(from, to);
        co_return;
    }
    const int finger = Finger();
    engine::Input::PointerDown(finger, from);
    co_await engine::NextFrame{};
    // Now and then the other hand comes to rest on the screen while the first finger moves.
    bool resting = false;
    if (_way == Way::Touch && engine::Random::Range(0, 3) == 0) {
        engine::Input::PointerDown(kRestingHand, {engine::Random::Range(0.0f, static_cast<float>(engine::Screen::Width())),
                                                  engine::Random::Range(0.0f, static_cast<float>(engine::Screen::Height()))});
        resting = true;
    }
    // A finger wanders a little on its way: a soft bow and some tremble.
    engine::Vector2 d = to - from;
    engine::Vector2 normal{-d.y, d.x};
    float len = std::max(1.0f, d.Magnitude());
    normal = normal / len;
    float bow = engine::Random::Range(-0.12f, 0.12f) * len;
    float t = 0;
    while (t < seconds) {
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
        float f = engine::Mathf::Clamp01(t / seconds);
        float ease = f * f * (3 - 2 * f);
        engine::Vector2 p = from + d * ease + normal * (bow * std::sin(f * engine::Mathf::PI));
        p += {engine::Random::Range(-1.5f, 1.5f), engine::Random::Range(-1.5f, 1.5f)};
        if (f >= 1) p = to;
        engine::Input::PointerMove(finger, p);
    }
    if (resting) engine::Input::PointerUp(kRestingHand, {});
    if (lift) {
        co_await engine::NextFrame{};
        engine::Input::PointerUp(finger, to);
        co_await engine::NextFrame{};
    }
}

// --- playing without a pointer -------------------------------------------------------------

namespace {
// The focus target a finger at `at` would take: the smallest outline round the point, else the
// nearest one close by.
std::optional<PadFocus::Target> TargetAt(engine::Vector2 at) {
    std::optional<PadFocus::Target> best;
    float bestArea = 0;
    for (auto& t : PadFocus::Targets()) {
        const engine::Rect& r = t.rect;
        if (at.x < r.x || at.x > r.x + r.width || at.y < r.y || at.y > r.y + r.height) continue;
        const float area = r.width * r.height;
        if (!best || area < bestArea) {
            best = t;
            bestArea = area;
        }
    }
    if (best) return best;
    float bestDist = engine::Screen::Height() * 0.15f;
    for (auto& t : PadFocus::Targets())
        if (const float d = engine::Vector2::Distance(t.point, at); d < bestDist) {
            best = t;
            bestDist = d;
        }
    return best;
}

}  // namespace

engine::SceneObject* Autoplay::FocusedNow() const {
    // The keys in a window move the window's own focus.
    if (_way == Way::Keys && !WindowController::listWindows.empty()) {
        auto* keys = engine::SceneObject::FindObjectOfType<WindowKeys>();
        engine::Component* c = keys ? keys->Focused() : nullptr;
        return c ? &c->GetSceneObject() : nullptr;
    }
    PadFocus* focus = PadFocus::Instance();
    return focus ? focus->Focused() : nullptr;
}

engine::Routine Autoplay::Key(int key) {
    const auto k = static_cast<engine::Key>(key);
    engine::Input::KeyDown(k);
    co_await engine::NextFrame{};
    engine::Input::KeyUp(k);
    co_await engine::NextFrame{};
}

engine::Routine Autoplay::PadPress(int button) {
    const auto b = static_cast<engine::PadButton>(button);
    engine::SdlBackend::SetVirtualPadButton(b, true);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    engine::SdlBackend::SetVirtualPadButton(b, false);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
}

engine::Routine Autoplay::Select(bool hold) {
    switch (_way) {
        case Way::Keys: co_await Key(static_cast<int>(engine::Key::Enter)); break;
        case Way::Gamepad: co_await PadPress(static_cast<int>(engine::PadButton::A)); break;
        case Way::Switch: co_await Key(static_cast<int>(engine::Key::Other)); break;
        default: break;
    }
    (void)hold;
}

engine::Routine Autoplay::FocusOn(engine::SceneObject* target) {
    PadFocus* focus = PadFocus::Instance();
    if (!focus || !target) co_return;
    engine::Ref<engine::SceneObject> ref = target;
    if (_way == Way::Switch) {
        // The switch's step goes round by itself: wait for it to come to the target.
        const size_t n = PadFocus::Targets().size();
        const float wait = (static_cast<float>(n) + 1) * static_cast<float>(switch_scan::Current()) / 10.0f + 1;
        float waited = 0;
        while (ref && focus->Focused() != ref.Get() && waited < wait) {
            co_await engine::NextFrame{};
            waited += engine::Time::UnscaledDeltaTime();
        }
        co_return;
    }
    if (!focus->Shown()) {
        if (_way == Way::Keys) co_await Key(static_cast<int>(engine::Key::Tab));
        else co_await PadPress(static_cast<int>(engine::PadButton::DpadRight));
    }
    if (_way == Way::Keys) {
        // Tab round the screen until the focus comes to it; in a window the window's own focus.
        const size_t n = PadFocus::Targets().size();
        auto focused = [&] { return FocusedNow(); };
        for (size_t i = 0; i <= n + 1 && ref && focused() != ref.Get(); ++i)
            co_await Key(static_cast<int>(engine::Key::Tab));
        if (ref && focused() != ref.Get()) engine::Log::Warning("Autoplay: Tab did not reach ", ref->Name());
        co_return;
    }
    // The d-pad toward it: the way whose next stop lies nearest to it (the child sees where
    // each way leads).
    using engine::PadButton;
    using focus_nav::Dir;
    const std::pair<Dir, PadButton> ways[] = {{Dir::Left, PadButton::DpadLeft}, {Dir::Right, PadButton::DpadRight},
                                              {Dir::Up, PadButton::DpadUp}, {Dir::Down, PadButton::DpadDown}};
    for (int step = 0; step < 60 && ref && focus->Focused() != ref.Get(); ++step) {
        auto targets = PadFocus::Targets();
        std::vector<engine::Vector2> centres;
        int from = -1, want = -1;
        for (size_t i = 0; i < targets.size(); ++i) {
            centres.push_back(targets[i].point);
            if (targets[i].object.Get() == focus->Focused()) from = static_cast<int>(i);
            if (targets[i].object.Get() == ref.Get()) want = static_cast<int>(i);
        }
        if (want < 0) break;
        if (from < 0) {
            // The focus is not on this screen's targets (a window came up): any way brings it in.
            co_await PadPress(static_cast<int>(PadButton::DpadRight));
            continue;
        }
        float best = engine::Vector2::Distance(centres[from], centres[want]);
        std::optional<PadButton> pick;
        for (auto& [dir, button] : ways) {
            const int to = focus_nav::Step(centres, from, dir);
            if (to < 0) continue;
            const float d = engine::Vector2::Distance(centres[to], centres[want]);
            if (d < best) {
                best = d;
                pick = button;
            }
        }
        // Nothing nearer any way from here: a step any way, as a child tries another.
        co_await PadPress(static_cast<int>(pick ? *pick : ways[engine::Random::Range(0, 4)].second));
    }
    if (ref && focus->Focused() != ref.Get()) engine::Log::Warning("Autoplay: the d-pad did not reach ", ref->Name());
}

engine::Routine Autoplay::FocusTap(engine::Vector2 at) {
    auto t = TargetAt(at);
    if (!t) co_return;
    engine::SceneObject* o = t->object.Get();
    // One switch never picks a balloon.
    if (_way == Way::Switch && o->GetComponent<Baloon>()) co_return;
    co_await FocusOn(o);
    PadFocus* focus = PadFocus::Instance();
    if (!focus || FocusedNow() != o) co_return;
    co_await Select();
    co_await engine::Seconds{0.15f};
    // A part picked by a tap is held: the same key lets it go (it flies back).
    if (focus->Holding()) co_await Select();
}

engine::Routine Autoplay::FocusSwipe(engine::Vector2 from, engine::Vector2 to) {
    PadFocus* focus = PadFocus::Instance();
    if (!focus) co_return;
    auto t = TargetAt(from);
    ItemPart* part = t ? t->object.Get()->GetComponent<ItemPart>() : nullptr;
    if (!part) {
        auto* balloon = t ? t->object.Get()->GetComponent<Baloon>() : nullptr;
        if (balloon) {
            co_await FocusTap(from);
            co_return;
        }
        // A swipe across a carousel or the garage's pages: the page keys or the shoulders.
        const bool next = to.x < from.x;
        if (_way == Way::Keys)
            co_await Key(static_cast<int>(next ? engine::Key::PageDown : engine::Key::PageUp));
        else if (_way == Way::Gamepad)
            co_await PadPress(static_cast<int>(next ? engine::PadButton::RightShoulder : engine::PadButton::LeftShoulder));
        co_return;
    }
    engine::Ref<ItemPart> ref = part;
    co_await FocusOn(&part->GetSceneObject());
    if (!ref || focus->Focused() != &ref->GetSceneObject()) co_return;
    co_await Select();
    if (_way == Way::Switch || !focus->Holding()) co_return;
    co_await engine::NextFrame{};
    const engine::PointerEventData* d = engine::EventSystem::Pointer(PadFocus::kPointer);
    if (!d) co_return;
    const engine::Vector2 goal = d->position + (to - from);
    // Steer the held part by the arrows or the stick until it snaps or lies over the goal.
    float steered = 0;
    while (focus->Holding() && steered < 10) {
        d = engine::EventSystem::Pointer(PadFocus::kPointer);
        if (!d) break;
        const engine::Vector2 miss = goal - d->position;
        const float dist = miss.Magnitude();
        if (dist < 3) break;
        if (_way == Way::Keys) {
            std::vector<engine::Key> keys;
            if (miss.x > 2) keys.push_back(engine::Key::Right);
            if (miss.x < -2) keys.push_back(engine::Key::Left);
            if (miss.y > 2) keys.push_back(engine::Key::Up);
            if (miss.y < -2) keys.push_back(engine::Key::Down);
            for (auto k : keys) engine::Input::KeyDown(k);
            co_await engine::NextFrame{};
            for (auto k : keys) engine::Input::KeyUp(k);
        } else {
            // Softer as it comes near, never inside the dead zone.
            const float push = std::clamp(dist / (engine::Screen::Height() * 0.15f), 0.35f, 1.0f);
            engine::SdlBackend::SetVirtualPadStick(miss * (push / dist));
            co_await engine::NextFrame{};
        }
        steered += engine::Time::DeltaTime();
    }
    if (_way == Way::Gamepad) {
        engine::SdlBackend::SetVirtualPadStick({});
        co_await engine::NextFrame{};
    }
    if (focus->Holding()) co_await Select();
}

namespace {
// The screen point of a user-interface element's centre (or a world object's position).
engine::Vector2 ScreenCentre(engine::Transform& t) {
    engine::Vector3 w = t.Position();
    // The position of a user-interface element is its pivot, which need not be the middle, so two
    // opposite corners are averaged: (0, 0) and (200, 100) give (100, 50).
    if (engine::RectTransform* r = t.AsRect()) {
        auto c = r->GetWorldCorners();
        w = (c[0] + c[2]) * 0.5f;
    }
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return {w.x, w.y};
    engine::Vector3 s = cam->WorldToScreenPoint(w);
    return {s.x, s.y};
}

// For an element of an overlay canvas, whose world units are the screen's pixels as well.
engine::Vector2 ScreenCentreOf(engine::Transform& t) {
    engine::Canvas* canvas = engine::FindCanvas(t);
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    engine::RectTransform* r = t.AsRect();
    // The render mode is read from the root canvas, not from a nested one. Other canvases and
    // plain world objects go through the camera in ScreenCentre.
    if (root && r && root->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay) {
        auto c = r->GetWorldCorners();
        engine::Vector3 w = (c[0] + c[2]) * 0.5f;
        return {w.x, w.y};
    }
    return ScreenCentre(t);
}

engine::SceneObject* FindPath(const std::string& path) {
    // "Canvas/SettingsWnd/Panel/Rate" looks up "Canvas" by name and then "SettingsWnd/Panel/Rate"
    // below it. A path without a slash is the root object itself.
    size_t slash = path.find('/');
    engine::SceneObject* root = engine::SceneObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
    return t ? &t->GetSceneObject() : nullptr;
}
}  // namespace

engine::Routine Autoplay::TapObject(const std::string& path) {
    engine::SceneObject* o = FindPath(path);
    // A missing or inactive object costs a warning and no touch. The caller is not told, so it has
    // to look for the effect it wanted.
    if (!o || !o->ActiveInHierarchy()) {
        engine::Log::Warning("Autoplay: nothing to tap at ", path);
        co_return;
    }
    co_await Tap(ScreenCentre(o->GetTransform()));
}

engine::Routine Autoplay::PlayPacksScene() {
    uint64_t load = engine::Scenes::LoadCount();
    ++_packVisits;
    UnlimitedScroll* scroll = engine::SceneObject::FindObjectOfType<UnlimitedScroll>();
    if (!scroll) co_return;
    engine::Ref<UnlimitedScroll> scrollRef = scroll;
    engine::Vector2 mid = ScreenCentre(scroll->GetTransform());
    float w = static_cast<float>(engine::Screen::Width());
    // A swipe each way, as children do, and a look at the settings now and then.
    co_await Swipe(mid + engine::Vector2{w * 0.2f, 0}, mid - engine::Vector2{w * 0.15f, 0}, 0.35f);
    co_await engine::Seconds{1.2f};
    co_await Swipe(mid - engine::Vector2{w * 0.15f, 0}, mid + engine::Vector2{w * 0.2f, 0}, 0.4f);
    co_await engine::Seconds{1.5f};
    if (engine::Scenes::LoadCount() != load) co_return;
    if (_packVisits <= 2) co_await PlaySettings();
    if (engine::Scenes::LoadCount() != load || !scrollRef) co_return;
    // Bring the pack to play to the middle with the arrows, then tap it.
    // The packs the carousel shows (the parents' pictures only while one is ready), starting
    // with the pack chosen on the command line.
    std::vector<std::string> packs;
    for (const auto& p : GameController::Data().PackDatas())
        if (!p.Items().empty()) packs.push_back(p.nameID);
    if (packs.empty()) co_return;
    if (_packVisits == 1)
        if (const auto& key = GameController::PlayerData().CurrPackKey())
            if (auto it = std::find(packs.begin(), packs.end(), *key); it != packs.end())
                _packIndex = static_cast<int>(it - packs.begin());
    const std::string want = packs[static_cast<size_t>(_packIndex) % packs.size()];
    for (int step = 0; step < 12 && engine::Scenes::LoadCount() == load; ++step) {
        // A window opened while the strip was settling leaves it standing without its arrows
        // until a finger moves it: a small nudge, as a child would give.
        engine::SceneObject* right = FindPath("Canvas/Right");
        if (right && !right->ActiveInHierarchy()) {
            co_await Swipe(mid, mid - engine::Vector2{w * 0.05f, 0}, 0.25f);
            co_await engine::Seconds{3.0f};
            continue;
        }
        engine::RectTransform* sel = scrollRef ? scrollRef->SelectedItem() : nullptr;
        MenuItemBtn* btn = sel ? sel->GetSceneObject().GetComponent<MenuItemBtn>() : nullptr;
        if (btn && btn->_id == want && std::fabs(sel->AnchoredPosition().x) < 40) {
            co_await Tap(ScreenCentre(btn->GetTransform()));
            co_return;
        }
        co_await TapObject("Canvas/Right");
        co_await engine::Seconds{1.6f};
    }
}

engine::Routine Autoplay::PlayItemsScene() {
    uint64_t load = engine::Scenes::LoadCount();
    // The counter is reset and the pack index moved on before going back, so that the next visit
    // to the packs scene looks for the following pack.
    if (_itemsInThisPack >= kItemsPerPack) {
        _itemsInThisPack = 0;
        ++_packIndex;
        co_await engine::Seconds{0.5f};
        co_await TapObject("Canvas/Back");
        co_return;
    }
    UnlimitedScroll* scroll = engine::SceneObject::FindObjectOfType<UnlimitedScroll>();
    co_await engine::Seconds{0.8f};
    if (!scroll || engine::Scenes::LoadCount() != load) co_return;
    engine::RectTransform* sel = scroll->SelectedItem();
    if (!sel) co_return;
    // Counted when the item is tapped, not when its puzzle is finished.
    ++_itemsInThisPack;
    co_await Tap(ScreenCentre(*sel));
}

engine::Routine Autoplay::PlaySettings() {
    uint64_t load = engine::Scenes::LoadCount();
    co_await TapObject("Canvas/Settings");
    co_await engine::Seconds{0.8f};
    if (!engine::SceneObject::FindObjectOfType<SettingsWnd>() || engine::Scenes::LoadCount() != load) co_return;
    // Rating goes through the parental gate: the grown-up answers right the first time and
    // wrong the second.
    co_await TapObject("Canvas/SettingsWnd/Panel/Rate");
    co_await engine::Seconds{0.8f};
    co_await AnswerGate(_gateAnswers++ == 0);
    co_await engine::Seconds{1.0f};
    // On the first visit the grown-up also looks into the parents' corner.
    if (_packVisits == 1 && engine::Scenes::LoadCount() == load) {
        co_await TapObject("Canvas/SettingsWnd/Panel/Parents");
        co_await engine::Seconds{0.8f};
        co_await AnswerGate(true);
        co_await engine::Seconds{1.2f};
        if (engine::SceneObject::FindObjectOfType<ParentsCornerWnd>()) {
            engine::Screenshots::Request("parents-corner");
            co_await engine::Seconds{0.5f};
            // What the child did, and a look at the fresh start (closed again untouched).
            co_await TapObject("Canvas/ParentsCornerWnd/Panel/Rows/Pages/Stats");
            co_await engine::Seconds{0.8f};
            engine::Screenshots::Request("child-stats");
            co_await engine::Seconds{0.5f};
            co_await TapObject("Canvas/ChildStatsWnd/Panel/Close");
            co_await engine::Seconds{0.6f};
            co_await TapObject("Canvas/ParentsCornerWnd/Panel/Rows/Pages/Afresh");
            co_await engine::Seconds{0.8f};
            engine::Screenshots::Request("fresh-start");
            co_await engine::Seconds{0.5f};
            co_await TapObject("Canvas/FreshStartWnd/Panel/Close");
            co_await engine::Seconds{0.6f};
            co_await TapObject("Canvas/ParentsCornerWnd/Panel/Close");
            co_await engine::Seconds{0.6f};
        }
    }
    co_await TapObject("Canvas/SettingsWnd/Panel/Close");
    co_await engine::Seconds{0.6f};
}

engine::Routine Autoplay::AnswerGate(bool right) {
    Calculator::CalcualteWnd* gate = engine::SceneObject::FindObjectOfType<Calculator::CalcualteWnd>();
    if (!gate) co_return;
    // The wrong answer is a neighbour of the right one: 12 becomes 13, but 18 becomes 17. It is
    // worked out before the first key, so the window is not read again while keys are tapped.
    int answer = right ? gate->res : (gate->res == 18 ? 17 : gate->res + 1);
    // Two keys are pressed, tens first: 15 is 1 then 5, and 7 is 0 then 7. The answer has to lie
    // between 0 and 99, since 100 would ask for a key named Key10.
    for (int digit : {answer / 10, answer % 10}) {
        co_await TapObject("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit));
        co_await engine::Seconds{0.3f};
    }
    ++gatesAnswered;
    engine::Log::Info("Autoplay: answered the gate ", right ? "right" : "wrong");
}

engine::Routine Autoplay::Run() {
    for (;;) {
        co_await engine::NextFrame{};
        // A load that has been dealt with is not played twice. The scene routine is awaited below,
        // so a new load is noticed only after that routine returns; this is why they must stop
        // when the count changes.
        if (engine::Scenes::LoadCount() == _loads) continue;
        _loads = engine::Scenes::LoadCount();
        uint64_t load = _loads;
        const std::string scene = engine::Scenes::ActiveName();
        // Let the scene settle, as a child looks before touching.
        co_await engine::Seconds{0.6f};
        // Another scene came in during the pause: back to the top, where its count is picked up
        // and it gets a pause of its own.
        if (engine::Scenes::LoadCount() != load) continue;
        if (scene == "GameScene") co_await PlayGameScene();
        if (scene == "PacksScene") co_await PlayPacksScene();
        if (scene == "ItemsScene") co_await PlayItemsScene();
        if (scene == "PrizeScene") co_await PlayPrizeScene();
        if (scene == "CarScene") co_await PlayCarScene();
    }
}

engine::Routine Autoplay::PlayPrizeScene() {
    uint64_t load = engine::Scenes::LoadCount();
    PrizeSceneController* prize = engine::SceneObject::FindObjectOfType<PrizeSceneController>();
    if (!prize) co_return;
    engine::Ref<PrizeSceneController> ref = prize;
    // The first gift waits long enough untouched for the hint hand to come.
    bool waitForHand = giftsOpened == 0;
    while (engine::Scenes::LoadCount() == load && ref && ref->State() != PrizeSceneController::CurrState::showCar) {
        // No taps while the state is fly; the loop just looks again a little later.
        if (ref->State() == PrizeSceneController::CurrState::fly) {
            co_await engine::Seconds{0.3f};
            continue;
        }
        if (waitForHand) {
            // Half a second longer than the controller's own delay, so that the hand has time to
            // appear: a delay of 5 gives 5.5 seconds.
            co_await engine::Seconds{ref->_waitHandHelp + 0.5f};
            waitForHand = false;
            engine::Log::Info("Autoplay: waited for the hint hand");
        }
        co_await TapObject("Canvas/Tap");
        co_await engine::Seconds{0.5f};
    }
    // A gift counts when the loop ended within the same scene, not when a scene load cut it short.
    if (engine::Scenes::LoadCount() == load) ++giftsOpened;
}

engine::Routine Autoplay::PlayCarScene() {
    uint64_t load = engine::Scenes::LoadCount();
    ++garageVisits;
    CarScene::CarSceneController* garage = engine::SceneObject::FindObjectOfType<CarScene::CarSceneController>();
    if (!garage) co_return;
    engine::Ref<CarScene::CarSceneController> ref = garage;
    while (engine::Scenes::LoadCount() == load && ref && !ref->Loaded()) co_await engine::Seconds{0.2f};
    co_await engine::Seconds{2.2f};  // the loading cover
    if (engine::Scenes::LoadCount() != load || !ref) co_return;
    // A swipe to the page before, then the newest car in close-up and back again.
    if (ref->_cars.size() > 4) {
        engine::Vector2 mid{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
        float w = static_cast<float>(engine::Screen::Width());
        co_await Swipe(mid - engine::Vector2{w * 0.25f, 0}, mid + engine::Vector2{w * 0.2f, 0}, 0.4f);
        co_await engine::Seconds{1.6f};
    }
    if (engine::Scenes::LoadCount() != load || !ref) co_return;
    // An empty garage has nothing to look at: straight back to play.
    CarScene::CarBtn* btn = ref->_cars.empty() ? nullptr : ref->_cars.back().Get();
    if (btn) {
        co_await Tap(ScreenCentre(btn->GetTransform()));
        co_await engine::Seconds{2.0f};
        CarScene::MoveCarAnim* anim = engine::SceneObject::FindObjectOfType<CarScene::MoveCarAnim>();
        if (anim && anim->CurrentCar()) {
            ++closeUps;
            engine::Log::Info("Autoplay: a car in close-up");
            co_await TapObject("Canvas/OtherGame");
            co_await engine::Seconds{0.5f};
            co_await Tap({engine::Screen::Width() * 0.1f, engine::Screen::Height() * 0.2f});
            co_await engine::Seconds{1.2f};
        }
    }
    if (engine::Scenes::LoadCount() == load) co_await TapObject("Canvas/Play");
}

engine::Routine Autoplay::PlayGameScene() {
    uint64_t load = engine::Scenes::LoadCount();
    ItemObj* item = engine::SceneObject::FindObjectOfType<ItemObj>();
    if (!item) co_return;
    engine::Ref<ItemObj> itemRef = item;
    int moves = 0;
    while (engine::Scenes::LoadCount() == load && itemRef) {
        std::vector<ItemPart*> waiting;
        for (ItemPart* p : itemRef->Parts())
            if (!p->IsFinish() && p->DragPart() && p->DragPart()->Enabled() && !p->DragPart()->moveCorout.IsRunning())
                waiting.push_back(p);
        if (waiting.empty()) {
            bool anyLeft = false;
            for (ItemPart* p : itemRef->Parts()) anyLeft |= !p->IsFinish();
            if (!anyLeft) break;
            co_await engine::Seconds{0.3f};  // parts still on their way
            continue;
        }
        ItemPart* part = waiting[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(waiting.size())))];
        FinishPartZone* target = part->DragPart()->NearFinish(part->GetTransform().Position().XY());
        if (!target) {
            co_await engine::Seconds{0.3f};
            continue;
        }
        engine::Vector3 grab = GrabPoint(part);
        engine::Vector3 offset = grab - part->GetTransform().Position();
        engine::Vector2 from = ScreenOf(grab);
        engine::Vector2 to = ScreenOf(target->GetTransform().Position() + offset);
        int style = engine::Random::Range(0, 10);
        // Without a pointer there is no tap on an outline: the part is carried there.
        if (ByFocus() && style < 2) style = 5;
        ++moves;
        if (style < 2) {
            // Tap the part, then its outline: it flies there by itself.
            co_await Tap(from);
            co_await engine::Seconds{0.4f};
            co_await Tap(to);
            co_await engine::Seconds{2.3f};
        } else if (style < 4) {
            // Drop it short: it flies back home, then try again later.
            engine::Vector2 shortOf = from + (to - from) * engine::Random::Range(0.4f, 0.7f);
            co_await Swipe(from, shortOf, engine::Random::Range(0.5f, 0.9f));
            co_await engine::Seconds{0.5f};
        } else {
            co_await Swipe(from, to, engine::Random::Range(0.6f, 1.1f), true);
            co_await engine::Seconds{0.3f};
        }
    }
    if (engine::Scenes::LoadCount() != load) co_return;
    ++itemsFinished;
    engine::Log::Info("Autoplay: item finished after ", moves, " moves");
    co_await engine::Seconds{0.8f};
    co_await PopBalloons();
}

engine::Routine Autoplay::PopBalloons() {
    uint64_t load = engine::Scenes::LoadCount();
    // Pop a few balloons as they come up, then watch the rest fly away.
    for (int tries = 0; tries < 6 && engine::Scenes::LoadCount() == load; ++tries) {
        co_await engine::Seconds{engine::Random::Range(0.3f, 0.8f)};
        Baloon* target = nullptr;
        // The whole list is walked and the last match is kept. A balloon counts once it is moving
        // and has risen above -4 in world units.
        for (engine::SceneObject* o : engine::World::AllObjects())
            if (auto* b = o->GetComponent<Baloon>(); b && b->_isMove && o->GetTransform().Position().y > -4)
                target = b;
        // Finding no balloon still uses up one of the six tries, so the routine ends even if none
        // ever comes.
        if (!target) continue;
        engine::Vector2 at = ScreenOf(target->GetTransform().Position());
        // The balloon keeps moving after its place is read, so a quick stroke 60 pixels wide is
        // drawn across it instead of a tap on one point.
        co_await Swipe(at - engine::Vector2{30, 0}, at + engine::Vector2{30, 10}, 0.15f);
        ++balloonsPopped;
    }
}

}  // namespace app
