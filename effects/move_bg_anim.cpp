/*
 * Sizes a tiled strip to the main camera's view, places it and hands it to an endless routine.
 * Play does the measuring once, so a later change of the camera or screen does not alter a running
 * loop. Scroll then repeats one move and one jump back between the two points Play worked out.
 */
#include "effects/move_bg_anim.h"

#include <cmath>

#include "effects/anim_extension.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace Animation {

namespace {

// The arguments are taken by value because the routine goes on running long after Play has
// returned.
engine::Routine Scroll(engine::Ref<engine::SceneObject> strip, engine::Vector3 from, engine::Vector3 to,
                       float sec) {
    for (;;) {
        // sec is positive, so every move waits at least one frame.
        co_await AnimExtension::Move(strip, to, sec);
        if (engine::SceneObject* o = strip.Get()) o->GetTransform().SetPosition(from);
    }
}

}  // namespace

void MoveBgAnim::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_bg", _bg);
    engine::Field(v, "_sec", _sec);
    engine::Field(v, "rightAnim", rightAnim);
}

void MoveBgAnim::Play() {
    engine::SpriteRenderer* bg = _bg.Get();
    engine::Camera* cam = engine::Camera::Main();
    if (!bg || !bg->sprite || !cam) {
        engine::Log::Warning("Backdrop of '", Name(), "' has no strip, sprite or main camera; it stays put");
        return;
    }
    const engine::Rect rect = bg->sprite->GetRect();
    const float ppu = bg->sprite->PixelsPerUnit();
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(_sec > 0) || !(rect.width > 0) || !(ppu > 0)) {
        engine::Log::Warning("Backdrop of '", Name(), "' needs a positive loop time and tile width (_sec ", _sec,
                             ", width ", rect.width, " px); it stays put");
        return;
    }

    const float viewW = 2 * cam->orthographicSize *
                        (static_cast<float>(cam->PixelWidth()) / static_cast<float>(cam->PixelHeight()));
    const float wPx = rect.width, hPx = rect.height;
    // World width over pixel width, as the backdrops were authored against: a tile at least as
    // wide as the view makes this one tile.
    const int c = static_cast<int>(std::ceil(viewW / wPx));
    bg->size = {(c + 1) * wPx / ppu, hPx / ppu};
    const float size = bg->size.x;

    const float f = rightAnim ? 1.0f : -1.0f;
    const engine::Vector3 cp = cam->GetTransform().Position();
    engine::Transform& tr = bg->GetTransform();
    // The strip starts with one edge on the view's edge and its spare length on the other side.
    // With a view 10 wide, a strip 20 wide and rightAnim set, it starts 5 right of the camera and
    // covers -5 to 15.
    start = {cp.x + f * (size - viewW) / 2, cp.y, tr.Position().z};
    tr.SetPosition(start);
    // The travel is c whole tiles. In the same example, one tile of 10 takes the strip to -15 to
    // 5, which still fills the view.
    end = {start.x - f * c * wPx / ppu, start.y, start.z};

    _moveBg = StartRoutine(Scroll(&bg->GetSceneObject(), start, end, _sec));
}

void MoveBgAnim::OnDestroy() { _moveBg.Cancel(); }

void MoveBgAnimAuto::Start() { Play(); }

}  // namespace Animation
