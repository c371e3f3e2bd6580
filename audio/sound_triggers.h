#pragma once
// Small components that make the sounds of the scenes: a button that clicks, a toggle or a
// slider that ticks, an object that sounds when it appears or goes, a particle effect that
// sounds with every cycle, a sound at random intervals, and an object that runs ambient loops.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

class PlayItemSound : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> _clipLoop;
    bool _hasClipLoop = false;  // the loop list is present (also when it is empty)
    std::shared_ptr<engine::AudioClip> _clipOnce;
    int cicleCount = 1;
    float _delay = 0;
    engine::Ref<engine::AudioSource> _audioSourceOnce;

    const char* TypeName() const override { return "PlayItemSound"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void PlaySound();
    engine::Routine DoAction(float intervalSec, int count, std::function<void()> action);

private:
    engine::Routine AfterDelay(std::function<void()> step);
    void PlayLoops();
    void PlayOnce();
};

class PlaySoundOnClickButton : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _sound;
    float volume = 1;
    const char* TypeName() const override { return "PlaySoundOnClickButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnClick();
};

class PlaySoundOnClickSlider : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _sound;
    const char* TypeName() const override { return "PlaySoundOnClickSlider"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnValueChanged(float value);
};

// Ticks on every change of the toggle, but only once _delayBeforeWork seconds have passed
// since the scene started: the scene's own restoring of saved states stays silent.
class PlaySoundOnClickToggle : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _sound;
    float _delayBeforeWork = 0;
    const char* TypeName() const override { return "PlaySoundOnClickToggle"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnValueChanged(bool on);

private:
    engine::Routine AttachLater();
    void Attach();
};

class PlaySoundEnableDisable : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _enable;
    std::shared_ptr<engine::AudioClip> _disable;
    const char* TypeName() const override { return "PlaySoundEnableDisable"; }
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

class PlaySoundOnEmitParticlySystem : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _sound;
    const char* TypeName() const override { return "PlaySoundOnEmitParticlySystem"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Watch();
};

class PlaySoundRandomInterval : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _clip;
    float _minSec = 1;
    float _maxSec = 2;
    const char* TypeName() const override { return "PlaySoundRandomInterval"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Repeat();
};

class PlaySoundDiffOnClickButton : public engine::Component {
public:
    std::string _pathSound = "Android Native Audio/btn.ogg";
    const char* TypeName() const override { return "PlaySoundDiffOnClickButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    void OnClick();

private:
    bool _loaded = false;
};

namespace Test {
class PlaySound : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> _clip;
    const char* TypeName() const override { return "PlaySound"; }
    void Fields(engine::FieldVisitor& v) override;
    void Play();
    void OnDestroy() override;
};
}  // namespace Test

void RegisterSoundTriggerComponents();
