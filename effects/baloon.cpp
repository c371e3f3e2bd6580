/*
 * Carries one balloon from below the view to above it, or bursts it under a finger. Awake has to
 * come before Ini, which stacks the drawing order on the one Awake noted and fits size, speed and
 * sway to the camera for FixedUpdate to use. Presses reach Explosion through the catcher added in
 * Awake or through the held pointer in Update. Clearing _isMove there ends both movement and
 * touch, and OnDestroy reports the end either way.
 */
#include "effects/baloon.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

void Baloon::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_spriteRender", _spriteRender);
    engine::Field(v, "_particle", _particle);
    engine::Field(v, "_minSpeed", _minSpeed);
    engine::Field(v, "_maxSpeed", _maxSpeed);
    engine::Field(v, "amplitudaMin", amplitudaMin);
    engine::Field(v, "amplitudaMax", amplitudaMax);
    engine::Field(v, "_baloon", _baloon);
    engine::Field(v, "_radius", _radius);
    engine::Field(v, "_drawnHalfHeight", _drawnHalfHeight);
}

void Baloon::Awake() {
    if (engine::SpriteRenderer* r = _spriteRender.Get()) _baseOrder = r->sortingOrder;
    _catcher = engine::EventSystem::AddPressCatcher(
        [this](engine::Vector2 screen, const engine::RaycastHit* top) { return CatchPress(screen, top); });
}

void Baloon::Ini(const std::shared_ptr<engine::Sprite>& sprite, const std::vector<engine::Color>& colors,
                 int order) {
    if (engine::SpriteRenderer* r = _spriteRender.Get()) {
        r->sprite = sprite;
        r->sortingOrder = _baseOrder + order;
    }

    if (engine::Camera* cam = engine::Camera::Main()) {
        heightHaf = cam->orthographicSize;
        width = 2 * heightHaf * cam->Aspect();
    } else {
        // Without a camera heightHaf and width keep their initial 0 and k below becomes 1, so
        // nothing is scaled.
        engine::Log::Warning("Balloon '", Name(), "' found no main camera; it starts at the origin");
    }
    _speed = engine::Random::Range(_minSpeed, _maxSpeed);
    // A balloon drawn for a half-height of 5 under a camera of 7.5 gets k = 1.5. A camera no
    // taller than the drawn one gives 1, so balloons grow but never shrink.
    const float k = _drawnHalfHeight > 0 && heightHaf > _drawnHalfHeight ? heightHaf / _drawnHalfHeight : 1.0f;

    engine::Transform& tr = GetTransform();
    if (k != 1.0f) {
        tr.SetLocalScale(tr.LocalScale() * k);
        _speed *= k;
        _radius *= k;
    }
    // The pivot is turned from pixels into world units with the scale already multiplied by k. At
    // scale 1 and 100 pixels per unit, a pivot of 100 starts the balloon 1 unit below the bottom
    // edge.
    const float pivotY = sprite ? sprite->Pivot().y : 0.0f;
    const float ppu = sprite && sprite->PixelsPerUnit() > 0 ? sprite->PixelsPerUnit() : 100.0f;
    engine::Vector3 p = tr.Position();
    p.x = engine::Random::Range(-width / 2, width / 2);
    // The authored balloons are scaled evenly, so the x scale stands for both.
    p.y = -heightHaf - pivotY * tr.LocalScale().x / ppu;
    tr.SetPosition(p);

    // This is the extra climb past the top edge before FixedUpdate removes the balloon: a picture
    // 300 pixels high gives 3 units times k.
    _heightBaloon = (sprite ? sprite->GetRect().height / 100.0f : 0.0f) * k;
    amplituda = engine::Random::Range(amplitudaMin, amplitudaMax) * k;
    _offsetSin = engine::Random::Range(0.0f, 1.0f);

    // A stepped gradient of the two colours: each particle of the burst takes one of them.
    if (engine::ParticleSystem* ps = _particle.Get(); ps && !colors.empty()) {
        engine::Gradient g;
        g.mode = engine::Gradient::Mode::Fixed;
        for (size_t j = 0; j < colors.size() && j < 2; ++j) {
            // The keys fall at 0.5 and 1, so two colours get half of the gradient each.
            const float time = static_cast<float>(j + 1) / 2.0f;
            g.colorKeys.push_back({colors[j], time});
            g.alphaKeys.push_back({1.0f, time});
        }
        ps->startGradient = g;
        ps->startColorMode = engine::ParticleSystem::ColorMode::RandomFromGradient;
    }
}

void Baloon::FixedUpdate() {
    if (!_isMove) return;
    engine::Transform& tr = GetTransform();
    engine::Vector3 p = tr.Position();
    // With a half-height of 5 and a balloon height of 3, the balloon goes once y passes 8. The
    // return matters because Destroy removes the object at once, and its transform must not be
    // used afterwards.
    if (p.y - _heightBaloon > heightHaf) {
        Destroy();
        return;
    }
    // The sway follows real time, so all balloons drift in step with their own phase.
    p.x += amplituda * std::sin(engine::Time::RealtimeSinceStartup() + _offsetSin);
    p.y += _speed;
    tr.SetPosition(p);
}

bool Baloon::Touches(engine::Vector2 screen) const {
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return false;
    const engine::Vector3 touch = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    const engine::Vector3 p = GetTransform().Position();
    // Depth is left out of the distance, since the camera and the balloon may differ in z. A touch
    // exactly on the radius counts.
    return std::hypot(touch.x - p.x, touch.y - p.y) <= _radius;
}

void Baloon::Update() {
    // Held, not only pressed: a finger swept across the screen bursts every balloon it meets.
    if (_isMove && engine::Input::PointerHeld() && Touches(engine::Input::PointerPosition())) Explosion();
}

bool Baloon::DrawnAbove(const engine::SceneObject& ui) const {
    const engine::Canvas* group = nullptr;
    for (const engine::Transform* t = &ui.GetTransform(); t && !group; t = t->Parent())
        if (const auto* c = t->GetSceneObject().GetComponent<engine::Canvas>(); c && c->IsSortingGroup()) group = c;
    // The nearest sorting canvas up the parents decides. An element without one, or on an overlay
    // canvas, counts as above the balloon and keeps the press.
    if (!group || group->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay) return true;
    const engine::SpriteRenderer* r = _spriteRender.Get();
    if (!r) return true;
    // The layer outranks the order within it. On a tie in both, the interface element wins.
    if (group->SortingLayerIndex() != r->SortingLayerIndex()) return group->SortingLayerIndex() > r->SortingLayerIndex();
    return group->sortingOrder >= r->sortingOrder;
}

bool Baloon::CatchPress(engine::Vector2 screen, const engine::RaycastHit* top) {
    if (!_isMove || !IsActiveAndEnabled()) return false;
    if (top && top->ui && top->object && DrawnAbove(*top->object)) return false;
    if (!Touches(screen)) return false;
    Explosion();
    return true;
}

// The event handler and Update can both call this for one press; the flag lets only the first
// through, so the sound and the burst play once. The object outlives its hidden picture for the
// length of the burst, or goes without delay when there is no particle system.
void Baloon::Explosion() {
    if (!_isMove) return;
    _isMove = false;
    engine::ParticleSystem* ps = _particle.Get();
    if (ps) ps->Play();
    if (engine::SpriteRenderer* r = _spriteRender.Get()) r->SetEnabled(false);
    if (_baloon) AudioController::PlaySound(_baloon, 1);
    engine::Destroy(&GetSceneObject(), ps ? ps->Duration() : 0.0f);
}

void Baloon::Destroy() { engine::DestroyNow(&GetSceneObject()); }

void Baloon::OnDestroy() {
    // The catcher's lambda holds a bare pointer to this balloon, so it must be removed before the
    // component is gone.
    engine::EventSystem::RemovePressCatcher(_catcher);
    OnDestroyBalloon.Raise();
}
