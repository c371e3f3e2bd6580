/*
 * Creates a drifting cloud object for each picture. Start launches two routines that share
 * _clouds: Release adds a cloud, then waits, until the pictures run out, and Drift shifts the
 * living ones every frame without end. Clouds that leave the view are not removed here.
 */
#include "effects/cloud_generator.h"

#include <algorithm>
#include <utility>

#include "engine/core/random.h"
#include "engine/data/fields.h"
#include "engine/render/sprite_renderer.h"

void CloudGenerator::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_cloud", _cloud);
    engine::Field(v, "interval", interval);
    engine::Field(v, "intervalDelta", intervalDelta);
    engine::Field(v, "speed", speed);
    engine::Field(v, "randDeltaY", randDeltaY);
    engine::Field(v, "orderIndex", orderIndex);
}

void CloudGenerator::Start() {
    StartRoutine(Release());
    StartRoutine(Drift());
}

engine::Routine CloudGenerator::Release() {
    std::vector<std::pair<float, std::shared_ptr<engine::Sprite>>> order;
    order.reserve(_cloud.size());
    for (auto& s : _cloud) order.emplace_back(engine::Random::Value(), s);
    // Sorting by random keys shuffles the pictures. Only the keys are compared, so equal ones keep
    // their authored order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (auto& [key, sprite] : order) {
        engine::SceneObject* obj = engine::SceneObject::Create("Cloud");
        auto* r = obj->AddComponent<engine::SpriteRenderer>();
        r->sortingOrder = orderIndex;
        _clouds.emplace_back(obj);
        r->sprite = sprite;
        // Read after the sprite is set, because the width comes from it. The shift by half puts
        // the left edge of a centred picture at the generator.
        const float halfWidth = r->LocalBounds().width / 2;
        obj->GetTransform().SetPosition(GetTransform().Position() +
                                        engine::Vector3{halfWidth, engine::Random::Range(-randDeltaY, randDeltaY), 0});
        // With interval 3 and intervalDelta 1 the pause lies between 2 and 4 seconds.
        co_await engine::Seconds{interval + engine::Random::Range(-intervalDelta, intervalDelta)};
    }
}

engine::Routine CloudGenerator::Drift() {
    for (;;) {
        // The wait sits outside this loop, so Release cannot grow the list while it is being
        // walked.
        for (engine::SceneObject* c : engine::Alive(_clouds)) {
            engine::Vector3 p = c->GetTransform().Position();
            p.x -= speed;
            c->GetTransform().SetPosition(p);
        }
        co_await engine::NextFrame{};
    }
}
