/*
 * Plays the listed particle systems in turn from one endless routine.
 */
#include "effects/fire_works_interval.h"

#include "engine/core/log.h"
#include "engine/data/fields.h"

void FireWorksInterval::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_particles", _particles);
    engine::Field(v, "_indervalSec", _indervalSec);
}

void FireWorksInterval::Start() {
    if (_particles.empty()) {
        engine::Log::Warning("Fireworks of '", Name(), "' have no particle systems");
        return;
    }
    StartRoutine(Fire());
}

engine::Routine FireWorksInterval::Fire() {
    size_t index = 0;
    while (!_particles.empty()) {
        // Wrapping before the access keeps the index valid even if the list shrank during the
        // wait. With three systems it runs 0, 1, 2, then 3 % 3 = 0.
        index %= _particles.size();
        if (engine::ParticleSystem* ps = _particles[index].Get()) ps->Play();
        ++index;
        co_await engine::Seconds{_indervalSec};
    }
}
