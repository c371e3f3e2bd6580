#pragma once
// One balloon of the celebration: it rises from below the screen swaying from side to side,
// bursts under the child's finger, and tells everyone listening when its object goes, however
// that happens (burst, flown off the top, scene unloaded). Balloons are drawn above the
// scene's buttons; a press that bursts one is the balloon's alone, and no button under it hears
// of it.

#include <memory>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/event_system.h"
#include "engine/render/sprite_renderer.h"

class Baloon : public engine::Component {
public:
    // Raised by every balloon when its object is destroyed.
    static inline engine::Event<> OnDestroyBalloon;

    engine::Ref<engine::SpriteRenderer> _spriteRender;
    engine::Ref<engine::ParticleSystem> _particle;
    float _minSpeed = 0;  // climb per fixed step
    float _maxSpeed = 0;
    float amplitudaMin = 0;
    float amplitudaMax = 0;
    std::shared_ptr<engine::AudioClip> _baloon;  // pop sound, may be unset
    float _radius = 0.9f;
    // The camera half-height the balloon's size and speed were drawn for; a camera grown for a
    // narrow window scales them alike, so balloons keep their share of the screen and their
    // time across it. 0: never scaled.
    float _drawnHalfHeight = 0;

    float heightHaf = 0;
    float width = 0;
    float _speed = 0;
    float _heightBaloon = 0;
    float amplituda = 0;
    float _offsetSin = 0;
    bool _isMove = true;

    const char* TypeName() const override { return "Baloon"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    // Prepares a fresh copy: its picture, drawing order, speed, sway and burst colours, and its
    // place just below the bottom edge. colors holds the picture's two colours.
    void Ini(const std::shared_ptr<engine::Sprite>& sprite, const std::vector<engine::Color>& colors, int order);
    // Bursts once; a burst balloon neither climbs nor answers touches, and goes when the burst
    // has played.
    void Explosion();
    // Destroys the balloon's object at once.
    void Destroy();

    // Within the touch radius of the screen point.
    bool Touches(engine::Vector2 screen) const;
    // A press coming down on the balloon bursts it, unless what lies under the finger on top
    // is an interface element drawn above the balloon.
    bool CatchPress(engine::Vector2 screen, const engine::RaycastHit* top);

private:
    bool DrawnAbove(const engine::SceneObject& ui) const;
    int _baseOrder = 0;  // the template's drawing order; a stream's balloons stack on it
    int _catcher = 0;
};
