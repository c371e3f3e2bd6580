#include "effects/sunset_sun.h"

#include <cmath>

#include "core/play_time.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"

namespace Animation {
namespace {
// The low sun's colour, multiplied in at the end of the warning.
constexpr engine::Color kLowSun{1.0f, 0.62f, 0.42f, 1};
// Steps of the sinking: the picture need not be drawn anew every frame for it.
constexpr float kSteps = 96;

engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void SunsetSun::Fields(engine::FieldVisitor& v) { engine::Field(v, "_drop", _drop); }

void SunsetSun::Start() {
    if (auto* r = GetComponent<engine::SpriteRenderer>()) _color = r->color;
    else if (auto* i = GetComponent<engine::Image>()) _color = i->color;
    _started = true;
    Apply(PlayTime::Evening());
}

void SunsetSun::LateUpdate() { Apply(PlayTime::Evening()); }

void SunsetSun::Apply(float evening) {
    if (!_started) return;
    const float k = std::round(evening * kSteps) / kSteps;
    const float drop = _drop * k;
    engine::Transform& t = GetTransform();
    engine::Vector3 p = t.LocalPosition();
    // Moved by someone else since (the layout of a window of another shape): that is where
    // the sun stands now, not yet sunk.
    if (_applied != 0 && p != _written) _applied = 0;
    if (drop != _applied) {
        p.y += _applied - drop;
        t.SetLocalPosition(p);
        _applied = drop;
    }
    _written = p;
    const engine::Color c = Lerp(_color, _color * kLowSun, k);
    if (auto* r = GetComponent<engine::SpriteRenderer>(); r && (r->color.g != c.g || r->color.b != c.b)) r->color = c;
    if (auto* i = GetComponent<engine::Image>(); i && (i->color.g != c.g || i->color.b != c.b)) i->color = c;
}

}  // namespace Animation
