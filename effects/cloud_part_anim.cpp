/*
 * Scrolls a strip of repeated cloud tiles endlessly across the camera view. StartAnim checks its
 * inputs, sizes the strip, places it just outside the view and works out the loop's two end
 * points. It then starts Slide on the owner, which brings the strip in once and afterwards repeats
 * a move of one tile. Camera and sprite are measured only at the start, so later changes to them
 * have no effect.
 */
#include "effects/cloud_part_anim.h"

#include <cmath>

#include "effects/anim_extension.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace Animation {

namespace {

engine::Routine Slide(engine::Ref<engine::SceneObject> strip, engine::Vector3 startPos,
                      engine::Vector3 endPos, float firstMoveSec, float sec) {
    co_await AnimExtension::Move(strip, startPos, firstMoveSec);
    for (;;) {
        // sec is positive, so every move waits at least one frame.
        co_await AnimExtension::Move(strip, endPos, sec);
        // startPos and endPos lie exactly one tile apart, so the jump back shows the same picture
        // and is not noticed.
        if (engine::SceneObject* o = strip.Get()) o->GetTransform().SetPosition(startPos);
    }
}

}  // namespace

void CloudPartAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "sec", sec);
    engine::Field(v, "_cloud", _cloud);
    engine::Field(v, "rightAnim", rightAnim);
}

void CloudPartAnim::StartAnim(engine::Component* owner) {
    engine::SpriteRenderer* strip = _cloud.Get();
    engine::Camera* cam = engine::Camera::Main();
    const char* ownerName = owner ? owner->Name().c_str() : "?";
    if (!owner || !strip || !strip->sprite || !cam) {
        engine::Log::Warning("Cloud strip of '", ownerName, "' has no strip, sprite or main camera; it stays put");
        return;
    }
    const engine::Rect rect = strip->sprite->GetRect();
    const float ppu = strip->sprite->PixelsPerUnit();
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(sec > 0) || !(rect.width > 0) || !(ppu > 0)) {
        engine::Log::Warning("Cloud strip of '", ownerName, "' needs a positive tile time and tile width (sec ",
                             sec, ", width ", rect.width, " px); it stays put");
        return;
    }

    const float viewW = 2 * cam->orthographicSize *
                        (static_cast<float>(cam->PixelWidth()) / static_cast<float>(cam->PixelHeight()));
    const float wPx = rect.width, hPx = rect.height;
    // World width over pixel width, as the strips were authored against: a tile at least as
    // wide as the view makes this two tiles.
    const int n = static_cast<int>(std::ceil(viewW / wPx)) + 1;
    strip->size = {n * wPx / ppu, hPx / ppu};
    const float tile = wPx / ppu;
    const float size = strip->size.x;

    const float d = rightAnim ? 1.0f : -1.0f;
    engine::Transform& tr = strip->GetTransform();
    const float camX = cam->GetTransform().Position().x;
    engine::Vector3 p = tr.Position();
    // Puts the leading edge of a centred strip on the view's border: with view 18, tile 20, size
    // 40 and the camera at 0, moving right, x is -29 and the strip ends at -9.
    p.x = camX - d * (size + viewW) / 2;
    tr.SetPosition(p);

    // In the same example startPos is -9 and endPos 11. The strip spans -29 to 11 and then -9 to
    // 31, covering the view from -9 to 9 throughout.
    startPos = {camX + d * (size / 2 - viewW / 2 - tile), p.y, p.z};
    endPos = {camX + d * (size - viewW) / 2, p.y, p.z};
    // Entry runs at the loop's speed, so no change of pace shows. Here 20 units at 20 / sec take
    // sec; a strip of three tiles takes twice that. Moving left, both signs flip and the time
    // stays positive.
    _firstMoveSec = (startPos.x - p.x) / ((endPos.x - startPos.x) / sec);

    owner->StartRoutine(Slide(&strip->GetSceneObject(), startPos, endPos, _firstMoveSec, sec));
}

}  // namespace Animation
