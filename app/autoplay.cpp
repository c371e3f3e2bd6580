#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "effects/baloon.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/collider.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"

namespace app {

namespace {
constexpr int kFinger = 7;  // the child's finger, as a touch

// A point on the part that its collider takes, in world units: where a child would touch it.
engine::Vector3 GrabPoint(ItemPart* part) {
    engine::Vector3 centre = part->GetTransform().Position();
    auto* col = part->GetComponent<engine::PolygonCollider2D>();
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

template <class T>
T* FindFirst() {
    for (engine::SceneObject* o : engine::World::AllObjects())
        if (o->ActiveInHierarchy())
            if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}
}  // namespace

Autoplay* Autoplay::Begin(uint64_t seed) {
    engine::Random::Seed(seed);
    engine::SceneObject* obj = engine::SceneObject::Create("Autoplay");
    engine::KeepAcrossLoads(obj);
    return obj->AddComponent<Autoplay>();
}

void Autoplay::Awake() { StartRoutine(Run()); }

engine::Vector2 Autoplay::ScreenOf(engine::Vector3 world) const {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return {};
    engine::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

engine::Routine Autoplay::Tap(engine::Vector2 at) {
    engine::Input::PointerDown(kFinger, at);
    co_await engine::Seconds{0.08f};
    engine::Input::PointerUp(kFinger, at);
    co_await engine::Seconds{0.15f};
}

engine::Routine Autoplay::Swipe(engine::Vector2 from, engine::Vector2 to, float seconds, bool lift) {
    engine::Input::PointerDown(kFinger, from);
    co_await engine::NextFrame{};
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
        engine::Input::PointerMove(kFinger, p);
    }
    if (lift) {
        co_await engine::NextFrame{};
        engine::Input::PointerUp(kFinger, to);
        co_await engine::NextFrame{};
    }
}

engine::Routine Autoplay::Run() {
    for (;;) {
        co_await engine::NextFrame{};
        if (engine::Scenes::LoadCount() == _loads) continue;
        _loads = engine::Scenes::LoadCount();
        uint64_t load = _loads;
        const std::string scene = engine::Scenes::ActiveName();
        // Let the scene settle, as a child looks before touching.
        co_await engine::Seconds{0.6f};
        if (engine::Scenes::LoadCount() != load) continue;
        if (scene == "GameScene") co_await PlayGameScene();
    }
}

engine::Routine Autoplay::PlayGameScene() {
    uint64_t load = engine::Scenes::LoadCount();
    ItemObj* item = FindFirst<ItemObj>();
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
        for (engine::SceneObject* o : engine::World::AllObjects())
            if (auto* b = o->GetComponent<Baloon>(); b && b->_isMove && o->GetTransform().Position().y > -4)
                target = b;
        if (!target) continue;
        engine::Vector2 at = ScreenOf(target->GetTransform().Position());
        co_await Swipe(at - engine::Vector2{30, 0}, at + engine::Vector2{30, 10}, 0.15f);
        ++balloonsPopped;
    }
}

}  // namespace app
