#pragma once
// Scatter areas around the picture, and the target outlines the parts go to.


#include "engine/anim/particle_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/collider.h"
#include "engine/input/pointer_events.h"
#include "engine/render/sprite_renderer.h"

class ItemPart;

class PartZone : public engine::Component {
public:
    engine::Vector2 _direction{1, 1};
    engine::Vector2 _size{1, 1};
    engine::Vector2 _marginTopRight{0.1f, 0.1f};
    engine::Vector2 _marginBottomLeft{0.1f, 0.1f};
    engine::Ref<engine::SpriteRenderer> _spriteRender;

    const char* TypeName() const override { return "PartZone"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // The current area, recomputed from the camera on every call.
    engine::Rect GetZone() const;
    // Cuts the area back so that it no longer overlaps the given rectangles.
    void IntersectionSolution(const std::vector<engine::Rect>& ignoreZones);
    void MoveZone(engine::Rect newRect);
};

class FinishPartZone : public engine::Component, public engine::PointerDownHandler {
public:
    engine::Ref<engine::PolygonCollider2D> _collider;
    engine::Ref<engine::ParticleSystem> _stars;
    std::shared_ptr<engine::AudioClip> _putPart;
    engine::Delegate<void(FinishPartZone*)> _OnAction;
    bool _isLocked = false;
    int _id = 0;

    const char* TypeName() const override { return "FinishPartZone"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void Ini(ItemPart& item, engine::Delegate<void(FinishPartZone*)> OnPointetrDown);
    bool IsLocked() const { return _isLocked; }
    void SetIsLocked(bool value);
    int ID() const { return _id; }
    void OnPointerDown(engine::PointerEventData& e) override;
};
