/*
 * Connects scene events to sounds. Fields brings in the settings, and Start then either hooks a
 * handler to a control on the same object or starts a routine that waits and plays. Nearly
 * everything goes through AudioController, where muting is a matter of listener volume; the button
 * with a path plays from the native pool instead and asks the switch itself. What is shared and
 * lasts, such as ambient loops and pool entries, is given back in OnDestroy, while one-shot
 * effects end by themselves.
 */
#include "audio/sound_triggers.h"

#include "audio/audio_controller.h"
#include "engine/anim/particle_system.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

using engine::Field;

// --- PlayItemSound ---------------------------------------------------------------------------

void PlayItemSound::Fields(engine::FieldVisitor& v) {
    if (v.Reading()) {
        // The array is opened here just to learn whether it is present; the Field call below does
        // the actual reading. EndArray pairs only with a BeginArray that succeeded.
        size_t n = 0;
        // A loop list that is present counts, even when it is empty.
        _hasClipLoop = v.BeginArray("_clipLoop", n);
        if (_hasClipLoop) v.EndArray();
    }
    Field(v, "_clipLoop", _clipLoop);
    Field(v, "_clipOnce", _clipOnce);
    Field(v, "cicleCount", cicleCount);
    Field(v, "_delay", _delay);
}

// The loops and the single clip are independent: either, both or neither may be set, and each
// waits out the same _delay in its own routine. With no delay they start inside this call.
void PlayItemSound::Start() {
    // The second test covers a list filled in by code, for which Fields never set the flag. A list
    // that is present but empty simply plays nothing.
    if (_hasClipLoop || !_clipLoop.empty()) {
        if (_delay <= 0)
            PlayLoops();
        else
            StartRoutine(AfterDelay([this] { PlayLoops(); }));
    }
    if (_clipOnce) {
        if (_delay <= 0)
            PlayOnce();
        else
            StartRoutine(AfterDelay([this] { PlayOnce(); }));
    }
}

void PlayItemSound::PlayLoops() {
    for (auto& clip : _clipLoop) AudioController::PlayAmbient(clip, 1);
}

// Needs _clipOnce to be set, which Start has checked, because its length becomes the interval. A
// clip of 2 seconds with cicleCount 3 sounds at about 0, 2 and 4 seconds; counts below 2,
// including 0, play it once.
void PlayItemSound::PlayOnce() {
    if (cicleCount < 2)
        PlaySound();
    else
        StartRoutine(DoAction(_clipOnce->Length(), cicleCount, [this] { PlaySound(); }));
}

// Each repeat replaces the reference, so it follows the latest source only, and it empties when
// that source is destroyed.
void PlayItemSound::PlaySound() { _audioSourceOnce = AudioController::PlaySound(_clipOnce, 1); }

// step is taken by value so that the coroutine keeps its own copy across the wait; a reference
// would outlive the temporary passed by Start.
engine::Routine PlayItemSound::AfterDelay(std::function<void()> step) {
    co_await engine::Seconds{_delay};
    step();
}

// The wait follows every action, the last one too, so the routine ends one interval after the
// final call. A count of 0 does nothing.
engine::Routine PlayItemSound::DoAction(float intervalSec, int count, std::function<void()> action) {
    for (int i = 0; i < count; ++i) {
        if (action) action();
        co_await engine::Seconds{intervalSec};
    }
}

// The loops play on the controller's lasting object, so they would go on after this component is
// gone unless stopped here. Clips whose delay had not yet run out are not found and are passed
// over. A one-shot already sounding plays to its end.
void PlayItemSound::OnDestroy() {
    for (auto& clip : _clipLoop) AudioController::StopAmbient(clip);
}

// --- buttons ---------------------------------------------------------------------------------

void PlaySoundOnClickButton::Fields(engine::FieldVisitor& v) {
    Field(v, "_sound", _sound);
    Field(v, "volume", volume);
}

// Without a Button on the same object nothing is hooked up and the component stays silent. The
// slider and toggle versions behave alike.
void PlaySoundOnClickButton::Start() {
    if (auto* b = GetComponent<engine::Button>())
        b->onClick += engine::Handler<&PlaySoundOnClickButton::OnClick>(this);
}

void PlaySoundOnClickButton::OnClick() { AudioController::PlaySound(_sound, volume); }

void PlaySoundOnClickSlider::Fields(engine::FieldVisitor& v) { Field(v, "_sound", _sound); }

void PlaySoundOnClickSlider::Start() {
    if (auto* s = GetComponent<engine::Slider>())
        s->onValueChanged += engine::Handler<&PlaySoundOnClickSlider::OnValueChanged>(this);
}

// Plays for each change notice, whatever the value, so dragging can start several overlapping
// sounds.
void PlaySoundOnClickSlider::OnValueChanged(float) { AudioController::PlaySound(_sound, 1); }

void PlaySoundOnClickToggle::Fields(engine::FieldVisitor& v) {
    Field(v, "_sound", _sound);
    Field(v, "_delayBeforeWork", _delayBeforeWork);
}

void PlaySoundOnClickToggle::Start() {
    if (_delayBeforeWork <= 0)
        Attach();
    else
        StartRoutine(AttachLater());
}

engine::Routine PlaySoundOnClickToggle::AttachLater() {
    co_await engine::Seconds{_delayBeforeWork};
    Attach();
}

// The handler is attached late rather than told to ignore early changes, so nothing that happens
// during the delay has to be remembered.
void PlaySoundOnClickToggle::Attach() {
    if (auto* t = GetComponent<engine::Toggle>())
        t->onValueChanged += engine::Handler<&PlaySoundOnClickToggle::OnValueChanged>(this);
}

void PlaySoundOnClickToggle::OnValueChanged(bool) { AudioController::PlaySound(_sound, 1); }

void PlaySoundDiffOnClickButton::Fields(engine::FieldVisitor& v) { Field(v, "_pathSound", _pathSound); }

void PlaySoundDiffOnClickButton::Start() {
    AndroidSound::NativeSoundAndroid::Load(_pathSound);
    // Marks that this component holds one use of the path. If it is destroyed before Start has
    // run, OnDestroy must not give back a use that belongs to another button.
    _loaded = true;
    if (auto* b = GetComponent<engine::Button>())
        b->onClick += engine::Handler<&PlaySoundDiffOnClickButton::OnClick>(this);
}

void PlaySoundDiffOnClickButton::OnClick() {
    // The switch is checked before the pool is asked, whereas the clicks above leave muting to the
    // listener volume.
    if (AudioController::isSoundOn()) AndroidSound::NativeSoundAndroid::Play(_pathSound);
}

void PlaySoundDiffOnClickButton::OnDestroy() {
    if (_loaded) AndroidSound::NativeSoundAndroid::Unload(_pathSound);
}

// --- appearing and going ----------------------------------------------------------------------

void PlaySoundEnableDisable::Fields(engine::FieldVisitor& v) {
    Field(v, "_enable", _enable);
    Field(v, "_disable", _disable);
}

void PlaySoundEnableDisable::OnEnable() {
    // Either clip may be left out. Testing here avoids the warning that AudioController logs for a
    // null clip, and the same goes for OnDisable.
    if (_enable) AudioController::PlaySound(_enable, 1);
}

void PlaySoundEnableDisable::OnDisable() {
    if (_disable) AudioController::PlaySound(_disable, 1);
}

// --- particle cycles --------------------------------------------------------------------------

void PlaySoundOnEmitParticlySystem::Fields(engine::FieldVisitor& v) { Field(v, "_sound", _sound); }

void PlaySoundOnEmitParticlySystem::Start() { StartRoutine(Watch()); }

// Looks the particle system up again on each pass, so one that is added later is noticed, and
// while there is none the routine just checks every frame.
engine::Routine PlaySoundOnEmitParticlySystem::Watch() {
    for (;;) {
        auto* ps = GetComponent<engine::ParticleSystem>();
        // A play time of about zero marks the start of a cycle.
        if (ps && engine::Mathf::Approximately(ps->PlayTime(), 0)) {
            AudioController::PlaySound(_sound, 1);
            // Sleeping for half the cycle keeps the same start from sounding again on the next
            // frame. With a duration of 2 seconds it waits 1, then checks each frame until the
            // time returns to zero.
            co_await engine::Seconds{ps->Duration() * 0.5f};
        } else {
            co_await engine::NextFrame{};
        }
    }
}

// --- random intervals -------------------------------------------------------------------------

void PlaySoundRandomInterval::Fields(engine::FieldVisitor& v) {
    Field(v, "_clip", _clip);
    Field(v, "_minSec", _minSec);
    Field(v, "_maxSec", _maxSec);
}

// The switch is read only once, here. If sound is off at this moment the routine never starts,
// even if it is turned on later; if it is turned off afterwards, the routine keeps running
// silently.
void PlaySoundRandomInterval::Start() {
    if (AudioController::isSoundOn()) StartRoutine(Repeat());
}

// The first sound comes at once, and a new random wait is drawn after each. The wait counts from
// the start of the sound, so a clip longer than the wait overlaps the next one.
engine::Routine PlaySoundRandomInterval::Repeat() {
    for (;;) {
        AudioController::PlaySound(_clip, 1);
        co_await engine::Seconds{engine::Random::Range(_minSec, _maxSec)};
    }
}

// --- test sound ----------------------------------------------------------------------------------

namespace Test {

void PlaySound::Fields(engine::FieldVisitor& v) { Field(v, "_clip", _clip); }

// All instances share one object, found by its name, with a single source. Playing again therefore
// replaces the clip that is sounding instead of adding to it.
void PlaySound::Play() {
    engine::SceneObject* obj = engine::SceneObject::Find("PlaytestSound");
    if (!obj) {
        obj = engine::SceneObject::Create("PlaytestSound");
        obj->AddComponent<engine::AudioSource>()->SetPlayOnAwake(false);
    }
    auto* src = obj->GetComponent<engine::AudioSource>();
    // An object of that name made elsewhere may have no source, so both are checked before use.
    if (!src || !_clip) return;
    src->SetClip(_clip);
    src->Play();
}

// Removes the shared object, which also cuts off a sound started by another instance; the next
// Play creates it afresh.
void PlaySound::OnDestroy() {
    if (engine::SceneObject* obj = engine::SceneObject::Find("PlaytestSound")) engine::Destroy(obj);
}

}  // namespace Test

// The strings match what each TypeName returns, so a renamed component must change in both places.
// Test::PlaySound is registered without its namespace.
void RegisterSoundTriggerComponents() {
    engine::ComponentRegistry::Register<PlayItemSound>("PlayItemSound");
    engine::ComponentRegistry::Register<PlaySoundOnClickButton>("PlaySoundOnClickButton");
    engine::ComponentRegistry::Register<PlaySoundOnClickSlider>("PlaySoundOnClickSlider");
    engine::ComponentRegistry::Register<PlaySoundOnClickToggle>("PlaySoundOnClickToggle");
    engine::ComponentRegistry::Register<PlaySoundEnableDisable>("PlaySoundEnableDisable");
    engine::ComponentRegistry::Register<PlaySoundOnEmitParticlySystem>("PlaySoundOnEmitParticlySystem");
    engine::ComponentRegistry::Register<PlaySoundRandomInterval>("PlaySoundRandomInterval");
    engine::ComponentRegistry::Register<PlaySoundDiffOnClickButton>("PlaySoundDiffOnClickButton");
    engine::ComponentRegistry::Register<Test::PlaySound>("PlaySound");
}
