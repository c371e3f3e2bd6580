/*
 * Places two sprites once, at Start, relative to the bottom corners of the main camera's view.
 */
#include "effects/spot_light_bottom.h"

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace {
void PlaceAt(engine::SpriteRenderer* spot, engine::Vector3 corner, engine::Vector2 offset) {
    if (!spot) return;
    engine::Transform& tr = spot->GetTransform();
    // The spot keeps its own z, so its depth stays as authored.
    tr.SetPosition({corner.x + offset.x, corner.y + offset.y, tr.Position().z});
}
}  // namespace

void SpotLightBottom::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_spotL", _spotL);
    engine::Field(v, "_spotR", _spotR);
}

void SpotLightBottom::Start() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) {
        engine::Log::Warning("Spotlights of '", Name(), "' found no main camera; they stay where authored");
        return;
    }
    // The offsets are in world units, so each spot sits one unit outward and half a unit up at any
    // resolution.
    PlaceAt(_spotL.Get(), cam->ScreenToWorldPoint({0, 0, 0}), {-1, 0.5f});
    PlaceAt(_spotR.Get(), cam->ScreenToWorldPoint({static_cast<float>(cam->PixelWidth()), 0, 0}), {1, 0.5f});
}
