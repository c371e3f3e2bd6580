/*
 * Simulates short-lived sprite particles and draws them as textured quads. Play resets the cycle
 * clock and fires the bursts due at zero; after that Update passes the frame time to Simulate,
 * which ages and moves the living particles, removes the expired ones and then emits new ones
 * through Emit. Emission runs on one clock, with an index into the burst list and a fractional
 * debt for the steady stream, all three reset by Play. Particles outlive emission, so Stop lets
 * them finish while Clear drops them at once. Draw only reads the particles and works out size and
 * fade from their age.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"

namespace engine {

void Gradient::ColorKey::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "time", time);
}
void Gradient::AlphaKey::Fields(FieldVisitor& v) {
    Field(v, "alpha", alpha);
    Field(v, "time", time);
}
void Gradient::Fields(FieldVisitor& v) {
    Field(v, "mode", mode);
    Field(v, "colorKeys", colorKeys);
    Field(v, "alphaKeys", alphaKeys);
}

namespace {
// Works on a sorted copy because keys may be stored in any order; the stable sort keeps keys of
// equal time in list order. Times before the first key take its value and times past the last key
// take the last one.
template <class K, class V, class Get>
V EvaluateKeys(const std::vector<K>& keys, float t, bool fixed, V fallback, Get get) {
    if (keys.empty()) return fallback;
    std::vector<K> k = keys;
    std::stable_sort(k.begin(), k.end(), [](const K& a, const K& b) { return a.time < b.time; });
    // With fixed keys at 0.5 and 1, t = 0.5 still takes the first key and t = 0.6 takes the
    // second.
    if (fixed) {
        for (auto& key : k)
            if (t <= key.time) return get(key);
        return get(k.back());
    }
    if (t <= k.front().time) return get(k.front());
    for (size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time) {
            float span = k[i].time - k[i - 1].time;
            // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25, a quarter of the way to the later
            // key.
            float f = span > 0 ? (t - k[i - 1].time) / span : 1;
            return get(k[i - 1]) + (get(k[i]) - get(k[i - 1])) * f;
        }
    return get(k.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    bool fixed = mode == Mode::Fixed;
    Color c = EvaluateKeys(colorKeys, t, fixed, Color::White(), [](const ColorKey& k) { return k.color; });
    // Alpha has its own keys, so whatever alpha the colour keys carry is overwritten here. A
    // gradient without keys gives opaque white.
    c.a = EvaluateKeys(alphaKeys, t, fixed, 1.0f, [](const AlphaKey& k) { return k.alpha; });
    return c;
}

void FloatRange::Fields(FieldVisitor& v) {
    Field(v, "min", min);
    Field(v, "max", max);
}
// The ends may be given in either order. Equal ends return at once and draw no random number.
float FloatRange::Pick() const { return min == max ? min : Random::Range(std::min(min, max), std::max(min, max)); }

void ParticleSystem::Burst::Fields(FieldVisitor& v) {
    Field(v, "time", time);
    Field(v, "count", count);
}

void ParticleSystem::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    Field(v, "duration", duration);
    Field(v, "loop", loop);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "startLifetime", startLifetime);
    Field(v, "startSpeed", startSpeed);
    Field(v, "startSize", startSize);
    Field(v, "startRotation", startRotation);
    Field(v, "startColorMode", startColorMode);
    Field(v, "startColor", startColor);
    Field(v, "startColor2", startColor2);
    Field(v, "startGradient", startGradient);
    Field(v, "gravity", gravity);
    Field(v, "maxParticles", maxParticles);
    Field(v, "worldSpace", worldSpace);
    Field(v, "rateOverTime", rateOverTime);
    Field(v, "bursts", bursts);
    Field(v, "angleMin", angleMin);
    Field(v, "angleMax", angleMax);
    Field(v, "radius", radius);
    Field(v, "endAlpha", endAlpha);
    Field(v, "endSize", endSize);
    Field(v, "rotationSpeed", rotationSpeed);
    Field(v, "sprite", sprite);
}

namespace {
// Built on the first call and kept for the life of the program, so every system without a sprite
// shares one texture.
std::shared_ptr<Sprite> SoftDot() {
    static std::shared_ptr<Sprite> dot = [] {
        Bitmap b;
        b.width = b.height = 32;
        b.rgba.resize(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 16) / 16;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque out to two thirds of the radius, then a linear fade to nothing at the
                // rim: at d = 0.8 alpha is about 0.6.
                float a = Mathf::Clamp01((1 - d) * 3);
                uint8_t* p = b.Pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * 255);
            }
        return Sprite::FromImage(std::move(b), {0.5f, 0.5f}, 32, "ParticleDot");
    }();
    return dot;
}
}  // namespace

void ParticleSystem::Awake() {}

void ParticleSystem::Start() {
    // If Play was called before Start, it is not called again here, as that would restart the
    // cycle and repeat the opening bursts.
    if (playOnAwake && !_played) Play();
}

void ParticleSystem::Play() {
    _played = true;
    _emitting = true;
    _time = 0;
    _emitDebt = 0;
    _nextBurst = 0;
    // Bursts at the very start go off at once.
    while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= 0) Emit(bursts[_nextBurst++].count);
}

void ParticleSystem::Stop() { _emitting = false; }
void ParticleSystem::Clear() { _particles.clear(); }
bool ParticleSystem::IsPlaying() const { return _emitting || !_particles.empty(); }

Color ParticleSystem::PickColor() const {
    switch (startColorMode) {
        // One random number blends all channels together, so the result lies on the straight line
        // between the two colours.
        case ColorMode::RandomBetweenTwo: return Color::Lerp(startColor, startColor2, Random::Value());
        case ColorMode::RandomFromGradient: return startGradient.Evaluate(Random::Value());
        case ColorMode::Single: break;
    }
    return startColor;
}

// Stops at maxParticles and drops the rest: with 498 alive and a limit of 500, Emit(10) adds two.
void ParticleSystem::Emit(int n) {
    // In world space a particle takes the object's position once, at birth, and does not follow it
    // later. Otherwise positions are relative to the object and Draw applies the transform.
    Vector3 origin = worldSpace ? GetTransform().Position() : Vector3{};
    for (int i = 0; i < n && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        Particle p;
        float ang = Random::Range(angleMin, angleMax) * Mathf::Deg2Rad;
        Vector2 dir{std::cos(ang), std::sin(ang)};
        // The square root spreads spawn points evenly over the disc's area; a plain random radius
        // would crowd them at the centre. With radius 2, a draw of 0.25 lands at distance 1.
        float r = radius > 0 ? radius * std::sqrt(Random::Value()) : 0;
        p.position = origin + Vector3{dir.x * r, dir.y * r, 0};
        p.velocity = dir * startSpeed.Pick();
        // The floor keeps the lifetime above zero, since Draw divides by it.
        p.lifetime = std::max(0.01f, startLifetime.Pick());
        p.size = startSize.Pick();
        p.rotation = startRotation.Pick();
        p.color = PickColor();
        _particles.push_back(p);
    }
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so a step's gravity already affects that step's
        // movement.
        p.velocity.y -= gravity * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.rotation += rotationSpeed * dt;
    }
    // Expired particles go before anything is emitted, which frees their places under
    // maxParticles.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!_emitting) return;
    float end = _time + dt;
    // Bursts due in this step, then the steady stream.
    for (;;) {
        // Bursts are taken in list order, so the list must be sorted by time: a late entry holds
        // back those behind it. A burst timed after duration is not reached.
        while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= std::min(end, duration)) {
            // A step covers the times after _time up to its end, so no burst fires in two steps.
            // Time zero belongs to no such span and is let in separately when a cycle starts; the
            // bursts Play already fired lie behind _nextBurst.
            if (bursts[_nextBurst].time > _time || (_time == 0 && bursts[_nextBurst].time <= 0))
                Emit(bursts[_nextBurst].count);
            ++_nextBurst;
        }
        float until = std::min(end, duration);
        if (rateOverTime > 0 && until > _time) {
            // The fraction is carried over so that low rates still emit at short frames. At 10 per
            // second and steps of 0.016 s the debt grows by 0.16, reaches 1.12 on the seventh
            // step, emits one and keeps 0.12.
            _emitDebt += (until - _time) * rateOverTime;
            int n = static_cast<int>(_emitDebt);
            _emitDebt -= n;
            Emit(n);
        }
        if (end < duration) {
            _time = end;
            return;
        }
        if (!loop) {
            _time = duration;
            _emitting = false;
            return;
        }
        // Next cycle.
        end -= duration;
        _time = 0;
        _nextBurst = 0;
        if (end <= 0) return;
    }
}

void ParticleSystem::Draw(Batch& batch) {
    if (_particles.empty()) return;
    // When SoftDot's result is used, binding it to a const reference keeps that temporary pointer
    // alive until Draw returns.
    const std::shared_ptr<Sprite>& sp = sprite ? sprite : SoftDot();
    const Texture* tex = sp->GetTexture().get();
    float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
    engine::Rect r = sp->GetRect();
    float u0 = r.x / tw, v0 = r.y / th, u1 = (r.x + r.width) / tw, v1 = (r.y + r.height) / th;
    Affine2D local = worldSpace ? Affine2D{} : GetTransform().LocalToWorld();
    for (const Particle& p : _particles) {
        float f = Mathf::Clamp01(p.age / p.lifetime);
        // Goes from full size at birth to endSize at death: with endSize 0.5, a particle halfway
        // through its life is drawn at 0.75 of its size. Alpha below works the same way.
        float size = p.size * (1 + (endSize - 1) * f);
        Color c = p.color;
        c.a *= 1 + (endAlpha - 1) * f;
        float h = size / 2;
        float cs = std::cos(p.rotation * Mathf::Deg2Rad), sn = std::sin(p.rotation * Mathf::Deg2Rad);
        // Turns a corner offset about the particle's own centre, then moves it to the particle's
        // position.
        auto at = [&](float x, float y) {
            return Vector2{p.position.x + x * cs - y * sn, p.position.y + x * sn + y * cs};
        };
        Vector2 corners[4] = {at(-h, -h), at(-h, h), at(h, h), at(h, -h)};
        batch.Quad(tex, local, corners, u0, v0, u1, v1, c);
    }
}

void RegisterParticleComponents() { ComponentRegistry::Register<ParticleSystem>("ParticleSystem"); }

}  // namespace engine
