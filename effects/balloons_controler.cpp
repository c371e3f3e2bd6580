/*
 * Releases a stream of balloons and reports when as many have gone as were due. Play starts the
 * Release routine, which copies the template and prepares each balloon with a random picture, its
 * colours and its drawing order. Every destroyed balloon comes back through the static event of
 * Baloon into OnDestroyBalloon, which counts it and raises OnDestroyLastballoon at the final one.
 */
#include "effects/balloons_controler.h"

#include "effects/baloon.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

void BalloonsControler::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "count", count);
    engine::Field(v, "deltaSec", deltaSec);
    engine::Field(v, "_paloonPrefab", _paloonPrefab);
    engine::Field(v, "_colorBaloons", _colorBaloons);
    engine::Field(v, "_baloonsSprites", _baloonsSprites);
}

void BalloonsControler::Awake() {
    Baloon::OnDestroyBalloon.Add(engine::Handler<&BalloonsControler::OnDestroyBalloon>(this));
}

void BalloonsControler::OnDestroy() {
    // The event is static and outlives this component, so the handler added in Awake must come off
    // here or it would be called on a destroyed object.
    Baloon::OnDestroyBalloon.Remove(engine::Handler<&BalloonsControler::OnDestroyBalloon>(this));
}

void BalloonsControler::OnDestroyBalloon() {
    ++countDestroy;
    // Equality makes this fire once: with count 3 the third balloon raises it and later ones pass
    // by.
    if (countDestroy == count) OnDestroyLastballoon.Raise();
}

void BalloonsControler::AddOnDestroyLastBaloon(engine::Delegate<void()> callback) {
    OnDestroyLastballoon.Add(std::move(callback));
}

void BalloonsControler::RemoveOnDestroyLastBalloon(const engine::Delegate<void()>& callback) {
    OnDestroyLastballoon.Remove(callback);
}

void BalloonsControler::Play() {
    if (count < 1) {
        // With no balloon to end, the game scene would wait for ever.
        engine::Log::Error("Balloons of '", Name(), "': count ", count, " is below 1; releasing one");
        // Written back to the field, because OnDestroyBalloon compares against the same count that
        // bounds the Release loop.
        count = 1;
    }
    StartRoutine(Release());
}

engine::Routine BalloonsControler::Release() {
    const engine::Seconds pause{deltaSec};
    bool reported = false;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* obj = _paloonPrefab ? engine::Instantiate(*_paloonPrefab) : nullptr;
        Baloon* baloon = obj ? obj->GetComponent<Baloon>() : nullptr;
        if (!baloon) {
            // Counted as gone at once, so that the stream still ends.
            engine::Log::Error("Balloons of '", Name(), "': the balloon template is missing or has no Baloon");
            if (obj) engine::Destroy(obj);
            // Called directly, since there is no Baloon whose OnDestroy could raise the event.
            OnDestroyBalloon();
        } else {
            const int n = static_cast<int>(_baloonsSprites.size());
            const int k = engine::Random::Range(0, n);
            std::shared_ptr<engine::Sprite> sprite = k < n ? _baloonsSprites[size_t(k)] : nullptr;
            std::vector<engine::Color> colors;
            // Checks the higher of the two entries: picture 2 uses colours 4 and 5, so at least
            // six are needed.
            if (size_t(2 * k + 1) < _colorBaloons.size()) {
                colors = {_colorBaloons[size_t(2 * k)], _colorBaloons[size_t(2 * k + 1)]};
            } else if (!reported) {
                engine::Log::Error("Balloons of '", Name(), "': ", _baloonsSprites.size(), " pictures but ",
                                   _colorBaloons.size(), " colours; the bursts keep their own colours");
                reported = true;
            }
            if (!sprite && !reported) {
                engine::Log::Error("Balloons of '", Name(), "': no balloon pictures");
                reported = true;
            }
            // The index serves as sorting order, so later balloons are drawn over earlier ones.
            baloon->Ini(sprite, colors, i);
        }
        co_await pause;
    }
}
