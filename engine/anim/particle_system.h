#pragma once
// Particle bursts and streams, drawn as sprites in a sorting layer.

#include <memory>
#include <vector>

#include "engine/data/field_visitor.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

// Colour keys over 0..1; in fixed mode a time takes the first key at or after it.
struct Gradient {
    enum class Mode { Blend = 0, Fixed = 1 };
    struct ColorKey {
        Color color;
        float time = 0;
        void Fields(FieldVisitor& v);
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
        void Fields(FieldVisitor& v);
    };
    Mode mode = Mode::Blend;
    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;
    void Fields(FieldVisitor& v);
    Color Evaluate(float t) const;
};

struct FloatRange {
    float min = 1, max = 1;
    void Fields(FieldVisitor& v);
    float Pick() const;
};

class ParticleSystem final : public Renderer {
public:
    enum class ColorMode { Single = 0, RandomBetweenTwo = 1, RandomFromGradient = 2 };
    struct Burst {
        float time = 0;
        int count = 10;
        void Fields(FieldVisitor& v);
    };

    // Main module.
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    FloatRange startLifetime{1, 1};
    FloatRange startSpeed{2, 2};
    FloatRange startSize{0.2f, 0.2f};
    FloatRange startRotation{0, 0};  // degrees
    ColorMode startColorMode = ColorMode::Single;
    Color startColor = Color::White();
    Color startColor2 = Color::White();
    Gradient startGradient;
    float gravity = 0;  // world units per second squared, downwards
    int maxParticles = 500;
    bool worldSpace = true;
    // Emission and shape: a direction range in degrees (0 = right, 90 = up) and a spawn radius.
    float rateOverTime = 0;
    std::vector<Burst> bursts;
    float angleMin = 0, angleMax = 360;
    float radius = 0;
    // Over lifetime: alpha fades to this and size scales to this at the end.
    float endAlpha = 1;
    float endSize = 1;
    float rotationSpeed = 0;  // degrees per second
    std::shared_ptr<Sprite> sprite;  // a soft dot when unset

    const char* TypeName() const override { return "ParticleSystem"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void Draw(Batch& batch) override;

    void Play();
    void Stop();  // stops emitting; living particles finish their lives
    void Clear();
    // Emitting or with particles alive.
    bool IsPlaying() const;
    bool IsEmitting() const { return _emitting; }
    // Seconds since this cycle of the system began (wraps for a looping system).
    float PlayTime() const { return _time; }
    float Duration() const { return duration; }
    size_t ParticleCount() const { return _particles.size(); }
    // Emits n particles now.
    void Emit(int n);
    // Advances the simulation by dt seconds (Update does this with the frame's time).
    void Simulate(float dt);

    struct Particle {
        Vector3 position;
        Vector2 velocity;
        float age = 0, lifetime = 1;
        float size = 0.2f;
        float rotation = 0;
        Color color;
    };
    const std::vector<Particle>& Particles() const { return _particles; }

private:
    Color PickColor() const;
    std::vector<Particle> _particles;
    bool _emitting = false;
    bool _played = false;
    float _time = 0;
    float _emitDebt = 0;
    size_t _nextBurst = 0;
};

void RegisterParticleComponents();

}  // namespace engine

ENGINE_ENUM_RANGE(engine::Gradient::Mode, Blend, Fixed);
ENGINE_ENUM_RANGE(engine::ParticleSystem::ColorMode, Single, RandomFromGradient);
