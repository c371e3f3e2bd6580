/*
 * Checks the game's sound layer with the audio engine started in its silent options. The fixture
 * mounts generated WAV files as resources, loads four of them as clips and empties the
 * controller's static lists before starting it. The tests then call the controller, the native
 * sound table or a trigger component, move time on through the runner, and read the static state
 * and the sources that result. Clip lengths matter throughout, because many checks wait for a clip
 * to end or rely on it still playing.
 */
#include "audio/audio_controller.h"
#include "audio/sound_triggers.h"
#include "engine/audio/audio.h"
#include "engine/audio/native_sound_pool.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game_fixture.h"

using namespace engine;

namespace {

// A WAV file of silence of the given length.
std::string Wav(float seconds) {
    int rate = 8000;
    uint32_t frames = static_cast<uint32_t>(seconds * rate);
    // Two bytes per frame, for one channel of 16 bits: Wav(2) has 16000 frames and 32000 bytes of
    // data.
    uint32_t data = frames * 2;
    std::string w = "RIFF";
    // RIFF numbers are little-endian, so the lowest byte is written first whatever the host's own
    // order is.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w += char((v >> (8 * i)) & 0xff); };
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + data);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(data);
    w += std::string(data, '\0');
    return w;
}

class Sound : public gametest::Game {
protected:
    // The resources must be mounted before they are loaded. The controller's lists are static and
    // outlive a test, so they are emptied before Init; otherwise a playlist from an earlier test
    // could be resumed here.
    void SetUp() override {
        Audio::Init(AudioOptions::Silent());
        RegisterSoundTriggerComponents();
        ResourceStore::Mount("Sounds/a", "wav", Wav(2));
        ResourceStore::Mount("Sounds/b", "wav", Wav(3));
        ResourceStore::Mount("Sounds/c", "wav", Wav(1));
        ResourceStore::Mount("Sounds/d", "wav", Wav(1));
        ResourceStore::Mount("Android Native Audio/btn", "wav", Wav(0.1f));
        a = ResourceStore::Load<AudioClip>("Sounds/a");
        b = ResourceStore::Load<AudioClip>("Sounds/b");
        c = ResourceStore::Load<AudioClip>("Sounds/c");
        d = ResourceStore::Load<AudioClip>("Sounds/d");
        AudioController::_currentList.reset();
        AudioController::_lists.clear();
        AudioController::_ambients.clear();
        AudioController::Init();
    }
    void TearDown() override { Audio::Shutdown(); }
    // Gives null both without a music source and with one that has stopped, so a match with a clip
    // also proves that it is playing.
    AudioClip* Playing() {
        AudioSource* m = AudioController::_music.Get();
        return m && m->IsPlaying() ? m->Clip().get() : nullptr;
    }
    // Lengths the tests count on: a lasts 2 s, b 3 s, c and d 1 s.
    std::shared_ptr<AudioClip> a, b, c, d;
};

TEST_F(Sound, FirstStartStoresTheSwitchAndFollowsIt) {
    // The default of -1 would show a missing key, so reading 1 proves that the switch was stored.
    EXPECT_EQ(Preferences::GetInt("soundState", -1), 1);
    EXPECT_TRUE(AudioController::isSoundOn());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

TEST_F(Sound, MutingKeepsEverythingPlayingAtVolumeZero) {
    AudioController::PlayMusic(a);
    AudioSource* once = AudioController::PlaySound(b, 0.5f);
    AudioController::PlayAmbient(c, 1);
    AudioController::setSoundOn(false);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
    EXPECT_EQ(Preferences::GetInt("soundState", -1), 0);
    runner.Frame();
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_NE(Playing(), nullptr);
    AudioController::setSoundOn(true);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
    EXPECT_FLOAT_EQ(once->Volume(), 0.5f);  // own volumes untouched
}

TEST_F(Sound, PlaylistRules) {
    ListMusicConfig menus({a, b, c});
    AudioController::PlayListMusic(menus);
    EXPECT_EQ(Playing(), b.get());  // a fresh playlist starts at index 1
    // The same playlist, or a subset with the same repeat count: no restart.
    AudioController::PlayListMusic(menus);
    // Only {b} is asked for here, and b is already playing from the longer list, so it carries on.
    AudioController::PlayListMusic(ListMusicConfig({b}));
    EXPECT_EQ(Playing(), b.get());
    // Another playlist, then back: the first resumes after the track it was on.
    ListMusicConfig game({d});
    AudioController::PlayListMusic(game);
    EXPECT_EQ(Playing(), d.get());
    AudioController::PlayListMusic(ListMusicConfig({a, b, c}));
    // The list is built anew but matched by its contents: it was on b, index 1, so it goes on with
    // c.
    EXPECT_EQ(Playing(), c.get());
    // {a, b, c} and {d} are remembered; the subset {b} got no entry of its own.
    EXPECT_EQ(AudioController::_lists.size(), 2u);
    // With a repeat count the first start plays index 0 and holds it for k+1 starts.
    ListMusicConfig held({a, b});
    held._countRepeatedBeforeNext = 1;
    // With a count of 1 the calls give a once, b twice, then a again. Next() does not wait for the
    // count and moves to b at once.
    EXPECT_EQ(held.Current(), a);
    EXPECT_EQ(held.Current(), b);
    EXPECT_EQ(held.Current(), b);
    EXPECT_EQ(held.Current(), a);
    EXPECT_EQ(held.Next(), b);
}

TEST_F(Sound, AFinishedTrackIsFollowedByTheNext) {
    AudioController::PlayListMusic(ListMusicConfig({a, c}));  // starts with c (1 s)
    EXPECT_EQ(Playing(), c.get());
    // 22 steps of 0.05 s end just after c's one second. c is the last of the list, so the next
    // track wraps round to a.
    runner.RunFor(1.1f, 0.05f);
    EXPECT_EQ(Playing(), a.get());
    AudioController::StopListMusic();
    // These frames give a follow-up track the chance to start after the stop; none may.
    runner.Frames(3);
    EXPECT_EQ(Playing(), nullptr);
}

TEST_F(Sound, OneShotsGoAfterTheirLengthAmbientsOncePerClip) {
    // Held by Ref because the source is destroyed once its clip is over; the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<AudioSource> once = AudioController::PlaySound(c, 1);
    runner.RunFor(1.2f, 0.05f);
    EXPECT_FALSE(once);
    LogCapture log;
    EXPECT_EQ(AudioController::PlaySound(nullptr, 1), nullptr);
    EXPECT_TRUE(log.Contains("Try play null sound."));
    AudioController::PlayAmbient(a, 1);
    AudioController::PlayAmbient(a, 0.2f);
    ASSERT_EQ(AudioController::_ambients.size(), 1u);
    // Still 1, not 0.2: the second request for the same clip neither adds a source nor changes the
    // volume.
    EXPECT_FLOAT_EQ(AudioController::_ambients[0]->Volume(), 1);
    AudioController::StopAmbient(a);
    EXPECT_TRUE(AudioController::_ambients.empty());
    AudioController::StopAmbient(a);  // nothing left: nothing happens
}

TEST_F(Sound, FadingStepsShortOfItsTarget) {
    auto* host = SceneObject::Create("host")->AddComponent<ListMusic>();
    std::vector<float> seen;
    // The fade goes from 0 towards 1 by 0.25 a frame and ends at 0.75. Quarters are exact in a
    // float, so the vectors can be compared for equality.
    host->StartRoutine(AudioController::SoundVolume(0, 1, 0.25f));
    for (int i = 0; i < 6; ++i) {
        seen.push_back(AudioListener::Volume());
        runner.Frame();
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f}));
}

// Two loads share one entry, which outlives the first unload and goes with the second.
TEST_F(Sound, NativeSoundsAreSharedByCount) {
    using AndroidSound::NativeSoundAndroid;
    NativeSoundAndroid::Load("Android Native Audio/btn.wav");
    NativeSoundAndroid::Load("Android Native Audio/btn.wav");
    ASSERT_EQ(NativeSoundAndroid::_loadedSound.size(), 1u);
    EXPECT_GT(NativeSoundAndroid::_loadedSound.begin()->second.Id, 0);
    NativeSoundAndroid::Unload("Android Native Audio/btn.wav");
    EXPECT_EQ(NativeSoundAndroid::_loadedSound.size(), 1u);
    NativeSoundAndroid::Unload("Android Native Audio/btn.wav");
    EXPECT_TRUE(NativeSoundAndroid::_loadedSound.empty());
    NativeSoundAndroid::Load("Sounds/missing.ogg");  // 0 from the pool: nothing recorded
    EXPECT_TRUE(NativeSoundAndroid::_loadedSound.empty());
    NativeSoundAndroid::Play("Sounds/missing.ogg");
}

// --- the trigger components ------------------------------------------------------------------

TEST_F(Sound, ItemSoundRepeatsItsClipCicleCountTimes) {
    auto* obj = SceneObject::Create("item");
    auto* s = obj->AddComponent<PlayItemSound>();
    s->_clipOnce = a;  // 2 s
    s->cicleCount = 3;
    s->_delay = 0.5f;
    std::vector<float> starts;
    ObjectId seen{};
    // 160 frames of 0.05 s make 8 s. Three plays end at about 0.5 + 3 * 2 = 6.5 s, so a fourth
    // start would still be seen.
    for (int i = 0; i < 160; ++i) {
        runner.Frame(0.05f);
        // Each repeat has a new source, so a new id that is not null marks a start.
        ObjectId now = s->_audioSourceOnce.Id();
        if (!now.IsNull() && !(now == seen)) {
            starts.push_back(Time::Now());
            seen = now;
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 0.5f, 0.06);
    EXPECT_NEAR(starts[1] - starts[0], 2, 0.06);
    EXPECT_NEAR(starts[2] - starts[1], 2, 0.06);
}

TEST_F(Sound, ItemSoundDestroyedDuringItsDelayPlaysAndStopsNothing) {
    AudioController::PlayAmbient(c, 1);  // someone else's ambient
    auto* obj = SceneObject::Create("item");
    auto* s = obj->AddComponent<PlayItemSound>();
    s->_clipOnce = a;
    s->_clipLoop = {b};
    s->_delay = 1;
    // One frame lets the component begin its 1 s delay before it is destroyed; the 2 s that follow
    // run well past that delay.
    runner.Frame();
    Destroy(obj);
    runner.RunFor(2, 0.1f);
    ASSERT_EQ(AudioController::_ambients.size(), 1u);
    EXPECT_EQ(AudioController::_ambients[0]->Clip(), c);
}

TEST_F(Sound, RandomIntervalIsSilentWhenTheSceneStartsMuted) {
    AudioController::setSoundOn(false);
    auto* r = SceneObject::Create("birds")->AddComponent<PlaySoundRandomInterval>();
    r->_clip = c;
    runner.Frame();
    // Turning the sound on later must not wake a component that started muted.
    AudioController::setSoundOn(true);
    runner.RunFor(5, 0.1f);
    // Only the music source lives on the controller's object: no one-shot was made.
    EXPECT_EQ(AudioController::_gameObject->GetComponents<AudioSource>().size(), 1u);
}

// A toggle restored by its scene in the first moments stays silent; a later tap ticks. A slider
// ticks on every change.
TEST_F(Sound, ToggleTicksOnlyAfterItsDelaySliderOnEveryChange) {
    // One source on the controller's object belongs to the music and is not counted.
    auto oneShots = [] { return AudioController::_gameObject->GetComponents<AudioSource>().size() - 1; };
    auto* obj = SceneObject::Create("switch");
    auto* t = obj->AddComponent<Toggle>();
    auto* ts = obj->AddComponent<PlaySoundOnClickToggle>();
    ts->_sound = c;
    ts->_delayBeforeWork = 0.5f;
    runner.Frame();
    t->SetIsOn(true);
    runner.RunFor(0.3f, 0.1f);
    EXPECT_EQ(oneShots(), 0u);
    runner.RunFor(0.4f, 0.1f);
    t->SetIsOn(false);
    EXPECT_EQ(oneShots(), 1u);

    auto* vol = SceneObject::Create("volume");
    auto* s = vol->AddComponent<Slider>();
    vol->AddComponent<PlaySoundOnClickSlider>()->_sound = d;
    runner.Frame();
    s->SetValue(0.5f);
    s->SetValue(0.7f);
    s->SetValue(0.7f);  // no change, no tick
    // One tick from the toggle and two from the slider. c lasts 1 s, so the toggle's source is
    // still there to be counted.
    EXPECT_EQ(oneShots(), 3u);
}

}  // namespace
