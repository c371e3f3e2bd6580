/*
 * Works out the rectangles for scattering parts and runs the outlines that receive them. GetZone
 * turns a PartZone's anchor, size and direction into a rectangle, and IntersectionSolution cuts
 * that by each blocking rectangle and stores the result through MoveZone. A FinishPartZone takes
 * id, place and shape from a part in Ini, then passes presses to its delegate.
 */
#include "puzzle/part_zone.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "puzzle/item_part.h"

using engine::Field;

void PartZone::Fields(engine::FieldVisitor& v) {
    Field(v, "_direction", _direction);
    Field(v, "_size", _size);
    Field(v, "_marginTopRight", _marginTopRight);
    Field(v, "_marginBottomLeft", _marginBottomLeft);
    Field(v, "_spriteRender", _spriteRender);
}

void PartZone::Start() {
    if (engine::SpriteRenderer* s = _spriteRender.Get()) s->GetSceneObject().SetActive(false);
}

engine::Rect PartZone::GetZone() const {
    engine::Camera* cam = engine::Camera::Main();
    float ortho = cam ? cam->orthographicSize : 5.0f;
    float aspect = cam ? cam->Aspect() : 16.0f / 9.0f;
    engine::Vector3 c = cam ? cam->GetTransform().Position() : engine::Vector3{};
    engine::Vector3 pos = GetTransform().Position();
    // A zero size means reaching from the anchor to the nearer camera edge. With half-height 5,
    // aspect 1.6, the camera at 0 and the anchor at x 3, sx is 8 - 3 = 5.
    float sx = _size.x != 0 ? _size.x : (2 * ortho * aspect) * 0.5f - std::fabs(c.x - pos.x);
    float sy = _size.y != 0 ? _size.y : (2 * ortho) * 0.5f - std::fabs(c.y - pos.y);
    // A negative direction extends the area left of or below the anchor. Anchor 3, size 2,
    // direction -1 and margins 0.1 give x 1.1 and width 1.8.
    float x = pos.x - (_direction.x < 0 ? sx : 0) + _marginBottomLeft.x;
    float y = pos.y - (_direction.y < 0 ? sy : 0) + _marginBottomLeft.y;
    float w = sx * std::fabs(_direction.x) - _marginTopRight.x - _marginBottomLeft.x;
    float h = sy * std::fabs(_direction.y) - _marginTopRight.y - _marginBottomLeft.y;
    return {x, y, w, h};
}

void PartZone::IntersectionSolution(const std::vector<engine::Rect>& ignoreZones) {
    for (const engine::Rect& b : ignoreZones) {
        // Read again for each block, because the previous one may have moved the zone.
        engine::Rect z = GetZone();
        if (!z.Overlaps(b)) continue;
        bool L = b.xMin() < z.xMin() && b.xMax() > z.xMin();
        bool R = b.xMin() < z.xMax() && b.xMax() > z.xMax();
        bool Bot = b.yMin() > z.yMin() && b.yMin() < z.yMax();
        bool Top = b.yMax() > z.yMin() && b.yMax() < z.yMax();
        float dy = Bot && (L || R) ? z.yMax() - b.yMin() : 0.0f;
        float dx = 0, e = 0;
        if (L != R && (Bot || Top)) {
            float s = z.x - b.x;
            // A block starting at or left of the zone's left edge also pushes that edge right by
            // e; otherwise only the width shrinks.
            if (s >= 0) {
                dx = b.width + b.x - z.x;
                e = dx;
            } else {
                dx = z.width - b.x + z.x;
                e = 0;
            }
        }
        // With one side fixed and the other reaching for the camera edge, only the reaching side
        // gives way.
        if (_size.x != 0 && _size.y == 0) {
            dx = e = 0;
        } else if (_size.x == 0 && _size.y != 0) {
            dy = 0;
        } else {
            // 32-bit float rules on purpose: a zero cut gives an infinite or undefined ratio,
            // which keeps that zero cut.
            bool keepHorizontal;
            // Only one cut is kept. If one is over twice the other, the smaller share of its side
            // wins: a 4 by 3 zone with dx 3 and dy 0.5 loses height. Otherwise the longer side is
            // cut, the width on a tie.
            if (dx / dy > 2 || dy / dx > 2)
                keepHorizontal = z.width / dx > z.height / dy;
            else
                keepHorizontal = !(z.width < z.height);
            if (keepHorizontal)
                dy = 0;
            else
                dx = e = 0;
        }
        z.width -= dx;
        z.height -= dy;
        z.x += e;
        MoveZone(z);
    }
}

// The rectangle is stored from its lower left corner, hence direction 1, 1. A non-zero size also
// stops the area following the camera.
void PartZone::MoveZone(engine::Rect r) {
    _size = {r.width, r.height};
    GetTransform().SetPosition({r.x, r.y, 0});
    _direction = {1, 1};
}

void FinishPartZone::Fields(engine::FieldVisitor& v) {
    Field(v, "_collider", _collider);
    Field(v, "_stars", _stars);
    Field(v, "_putPart", _putPart);
    Field(v, "_isLocked", _isLocked);
    Field(v, "_id", _id);
}

void FinishPartZone::Awake() {
    if (engine::ParticleSystem* s = _stars.Get()) s->GetSceneObject().SetActive(false);
}

// Call this while the part is still at its authored place, as its position is copied now.
void FinishPartZone::Ini(ItemPart& part, engine::Delegate<void(FinishPartZone*)> OnPointetrDown) {
    _id = part.Id();
    _OnAction = std::move(OnPointetrDown);
    GetTransform().SetPosition(part.GetTransform().Position());
    engine::PolygonCollider2D* mine = _collider.Get();
    auto* theirs = part.GetComponent<engine::PolygonCollider2D>();
    if (!mine || !theirs) return;
    for (int i = 0; i < theirs->PathCount(); ++i) mine->SetPath(i, theirs->GetPath(i));
}

void FinishPartZone::SetIsLocked(bool value) {
    if (value) {
        if (engine::ParticleSystem* s = _stars.Get()) {
            s->GetSceneObject().SetActive(true);
            s->Play();
        }
        AudioController::PlaySound(_putPart, 1);
    }
    _isLocked = value;
}

void FinishPartZone::OnPointerDown(engine::PointerEventData&) {
    // The delegate may outlive its target, so that is checked before the call.
    if (_OnAction && _OnAction.TargetAlive()) _OnAction(this);
}
