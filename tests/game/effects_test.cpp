/*
 * Exercises the celebration balloons, scrolling strips, item animations, rotation loops, fades,
 * blinkers and spotlights against a running engine with silent audio. The tests build objects from
 * inline JSON templates or by hand, advance time with frames of chosen length, then compare
 * positions, colours or counts with values worked out from those lengths. The Effects fixture
 * supplies the camera, the registered components and a mounted pop sound, and derived fixtures add
 * balloon or tile data. Components have to be registered before a template naming them is
 * instantiated. Handlers often write to fixture members or locals, so they must be removed, or
 * their objects destroyed, before those go.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "effects/anim_extension.h"
#include "effects/balloons_controler.h"
#include "effects/baloon.h"
#include "effects/cloud_generator.h"
#include "effects/default_anim.h"
#include "effects/effects.h"
#include "effects/end_anim.h"
#include "effects/fire_works_interval.h"
#include "effects/move_bg_anim.h"
#include "effects/palm_part_anim.h"
#include "effects/rotation_anim.h"
#include "effects/show_anim.h"
#include "effects/show_hide_anim.h"
#include "effects/spot_light_bottom.h"
#include "effects/swap_lights.h"
#include "effects/transparent_anim.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game_fixture.h"

using namespace engine;

namespace {

// One second of silence as a WAV file.
std::string Wav() {
    // 8000 frames of 16-bit mono take 16000 bytes, which at 8000 frames a second last exactly one
    // second.
    const uint32_t frames = 8000, data = frames * 2;
    std::string w = "RIFF";
    // WAV numbers are little-endian, so both helpers append the lowest byte first: 8000 (0x1F40)
    // goes out as 40 1F 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w += char((v >> (8 * i)) & 0xff); };
    // The RIFF size leaves out the eight bytes up to and including itself: 4 for WAVE, 24 for the
    // format chunk and 8 for the data chunk's header make 36, plus the samples.
    u32(36 + data);
    w += "WAVEfmt ";
    // The format chunk has a 16-byte body: PCM, one channel, 8000 frames a second, 16000 bytes a
    // second, 2 bytes a frame, 16 bits a sample. These must agree with the frame count above, or
    // the clip's length changes.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    w += "data";
    u32(data);
    w += std::string(data, '\0');
    return w;
}

// Gives a fully opaque white picture, as every byte is 255. Its size in world units is pixels
// divided by ppu, so 16 x 4 at 2 comes out as 8 x 2. The pivot is a fraction of the picture,
// centred unless given.
std::shared_ptr<Sprite> MakeSprite(int w, int h, float ppu, Vector2 pivot = {0.5f, 0.5f}) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.assign(size_t(w) * size_t(h) * 4, 255);
    return Sprite::FromImage(std::move(b), pivot, ppu);
}

// Changes the first occurrence only. Text that isn't found fails the test and names itself, so an
// edit to a template string can't turn a replacement into a silent no-op; the string then comes
// back unchanged.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A template that doesn't parse is recorded as a failure and gives nullptr. The failure isn't
// fatal, so a caller that goes on to use the object should assert on the result first.
SceneObject* Make(const std::string& json) {
    auto tpl = Template::Parse(json, "test");
    EXPECT_TRUE(tpl);
    return tpl ? Instantiate(*tpl) : nullptr;
}

// Takes a fresh snapshot of the living balloons in the whole world, whichever controller or test
// made them. The pointers are plain ones, so they are good only until a balloon is destroyed;
// tests that outlast a balloon hold a Ref instead.
std::vector<Baloon*> Balloons() {
    std::vector<Baloon*> out;
    for (SceneObject* o : World::AllObjects())
        if (auto* b = o->GetComponent<Baloon>(); b && b->IsAlive()) out.push_back(b);
    return out;
}

// An empty component whose only job is to own routines, so that a routine can outlive the object
// it moves.
struct Host : Component {};

constexpr float kUnitsPerPixel = 1.0f / 64;  // orthographic size 5.625 on 720 pixels

// The screen is 1280 x 720; the main camera shows 20 x 11.25 world units.
class Effects : public gametest::Game {
protected:
    void SetUp() override {
        // Input left over from an earlier test, such as a pointer still held, would otherwise
        // burst balloons here.
        Input::Reset();
        Audio::Init(AudioOptions::Silent());
        RegisterAnimatorComponents();
        RegisterParticleComponents();
        RegisterEffectsComponents();
        // Mounted under the very name the balloon template gives in _baloon, so the sound resolves
        // without a file on disk.
        ResourceStore::Mount("Sounds/pop", "wav", Wav());
        AudioController::Init();
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 5.625f;
        // One balloon test loads another scene and goes on running frames, and it needs this
        // camera afterwards.
        KeepAcrossLoads(cam);
        // A scene that creates nothing: loading it serves purely to unload whatever isn't kept
        // across loads.
        Scenes::Register("Empty", [] {});
        runner.Frame(0.125f);  // frames of a known length from here on
    }
    void TearDown() override {
        // Everything goes while the fixture, whose counters the handlers write, still exists.
        Engine::Shutdown();
        Audio::Shutdown();
    }

    // Moves the camera in the plane only; the depth stays at the -10 chosen in SetUp.
    void PlaceCamera(float x, float y) { camera->GetTransform().SetPosition({x, y, -10}); }
    // Screen pixels of a world point.
    Vector2 ScreenOf(Vector3 world) {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Counts the audio sources on the controller's object that hold a clip with "pop" in its name.
    // It doesn't ask whether they are still playing, so two pops give 2 only if each has a source
    // of its own.
    int PopSounds() {
        int n = 0;
        for (auto* s : AudioController::_gameObject->GetComponents<AudioSource>())
            if (s->IsAlive() && s->Clip() && s->Clip()->Name().find("pop") != std::string::npos) ++n;
        return n;
    }

    // Set in SetUp and owned by its scene object, not by the fixture.
    Camera* camera = nullptr;
};

// --- balloons ------------------------------------------------------------------------------

const char* kBalloon = R"({"$type": "Template", "root": {"name": "Baloon",
    "transform": {"scale": [2, 2, 1]},
    "components": [
      {"type": "SpriteRenderer"},
      {"type": "ParticleSystem", "playOnAwake": false, "duration": 1, "maxParticles": 1000,
       "startLifetime": {"min": 5, "max": 5}, "bursts": [{"time": 0, "count": 300}]},
      {"type": "Baloon", "_spriteRender": ".", "_particle": ".", "_minSpeed": 0, "_maxSpeed": 0,
       "amplitudaMin": 0, "amplitudaMax": 0, "_radius": 1.25, "_baloon": "Sounds/pop"}]}})";

// Adds a ready-made balloon controller and single balloons to the base fixture. Its lastFired
// counts how often the end of the last balloon was reported.
class Celebration : public Effects {
protected:
    // Builds a controller with three pictures of 128, 192 and 256 pixels in height and six
    // colours, two for each picture: picture k owns colours 2k and 2k + 1. The stream doesn't
    // start here; the test calls Play when it is ready.
    BalloonsControler* Controller(int count, float deltaSec, const char* balloonJson = kBalloon) {
        SceneObject* obj = SceneObject::Create("Balloons");
        KeepAcrossLoads(obj);  // so that it hears the balloons of an unloaded scene
        // The object stays inactive while its fields are filled, so the component becomes active
        // with its whole configuration in place.
        obj->SetActive(false);
        auto* c = obj->AddComponent<BalloonsControler>();
        c->count = count;
        c->deltaSec = deltaSec;
        c->_paloonPrefab = Template::Parse(balloonJson, "Baloon");
        // A test may build a second controller, and the list must then hold three pictures again,
        // not six.
        sprites.clear();
        // Pivot a quarter up, 64 pixels per unit: the pivot sits 0.5 units (scaled) above the bottom.
        for (int k = 0; k < 3; ++k) sprites.push_back(MakeSprite(64, 128 + 64 * k, 64, {0.5f, 0.25f}));
        c->_baloonsSprites = sprites;
        c->_colorBaloons = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
        obj->SetActive(true);
        // The handler writes to the fixture, so the controller must be gone before the fixture is.
        c->AddOnDestroyLastBaloon(Delegate<void()>::Lambda([this] { ++lastFired; }));
        return c;
    }
    // A lone balloon at a known place that neither climbs nor sways.
    Baloon* Lone(Vector3 at, const char* json = kBalloon) {
        // The default template sets speed and sway to zero, which keeps the balloon where it is
        // put. The position is set after Ini so that the requested place is the one that stands.
        // Ini gets red and blue and sorting order 0, which the button test relies on.
        auto tpl = Template::Parse(json, "Baloon");
        auto* b = Instantiate<Baloon>(tpl);
        b->Ini(MakeSprite(64, 128, 64), {{1, 0, 0}, {0, 0, 1}}, 0);
        b->GetTransform().SetPosition(at);
        return b;
    }
    // The pictures handed to the latest controller, kept so that a test can tell which one a
    // balloon was given.
    std::vector<std::shared_ptr<Sprite>> sprites;
    int lastFired = 0;
};

// Notes the time at which the number of balloons changes. Half a second is four frames of 0.125 s,
// and multiples of 1/8 are exact in floating point, so the times can be compared without a
// tolerance.
TEST_F(Celebration, AStreamReleasesOneBalloonPerPausePreparedFromItsPicturesAndColours) {
    BalloonsControler* c = Controller(5, 0.5f);
    const float t0 = Time::Now();
    c->Play();
    std::vector<float> released = {0};
    size_t seen = Balloons().size();
    EXPECT_EQ(seen, 1u);  // the first at once
    // Runs two seconds past the fifth release, long enough for an unwanted sixth or seventh to
    // show up.
    while (Time::Now() - t0 < 4) {
        runner.Frame(0.125f);
        if (Balloons().size() != seen) {
            seen = Balloons().size();
            released.push_back(Time::Now() - t0);
        }
    }
    EXPECT_EQ(released, (std::vector<float>{0, 0.5f, 1, 1.5f, 2}));

    std::vector<Baloon*> all = Balloons();
    ASSERT_EQ(all.size(), 5u);
    std::set<int> orders;
    for (Baloon* b : all) {
        auto* r = b->GetComponent<SpriteRenderer>();
        orders.insert(r->sortingOrder);
        // A picture that isn't one of the three gives k = 3, which the next assertion stops before
        // k is used to index the colours.
        size_t k = size_t(std::find(sprites.begin(), sprites.end(), r->sprite) - sprites.begin());
        ASSERT_LT(k, sprites.size());
        // The picture's own two colours, in a stepped gradient.
        const Gradient& g = b->GetComponent<ParticleSystem>()->startGradient;
        EXPECT_EQ(g.mode, Gradient::Mode::Fixed);
        ASSERT_EQ(g.colorKeys.size(), 2u);
        EXPECT_EQ(g.colorKeys[0].color, c->_colorBaloons[2 * k]);
        EXPECT_EQ(g.colorKeys[1].color, c->_colorBaloons[2 * k + 1]);
        EXPECT_FLOAT_EQ(g.colorKeys[0].time, 0.5f);
        EXPECT_FLOAT_EQ(g.colorKeys[1].time, 1.0f);
        // Just below the bottom edge: pivot 0.25 * h pixels, scaled by 2, at 64 pixels per unit.
        Vector3 p = b->GetTransform().Position();
        // For the 128-pixel picture the pivot is 0.25 * 128 * 2 / 64 = 1 unit above the balloon's
        // lower edge, so y is -6.625 and the top still lies in view; the pictures of 192 and 256
        // pixels give 1.5 and 2 units.
        EXPECT_FLOAT_EQ(p.y, -5.625f - 0.25f * r->sprite->GetRect().height * 2 / 64);
        EXPECT_LE(std::fabs(p.x), 10.0f);
        // One value is half the view's height and the other its full width, 5.625 * 2 * 1280 / 720
        // = 20.
        EXPECT_FLOAT_EQ(b->heightHaf, 5.625f);
        EXPECT_NEAR(b->width, 20, 1e-4);
        // This height is pixels divided by a fixed 100, whatever the sprite's own 64 pixels per
        // unit: 128 pixels give 1.28.
        EXPECT_FLOAT_EQ(b->_heightBaloon, r->sprite->GetRect().height / 100);
    }
    // Five different orders from five balloons mean that no two share a drawing layer.
    EXPECT_EQ(orders, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(lastFired, 0);
}

// The ways a balloon can go: burst by Explosion, carried out past the top, or taken away with its
// scene.
enum class End { Burst, FlyOff, Unload };

// The parameter names one end for each of five balloons, applied in the order listed.
class BalloonEnds : public Celebration, public ::testing::WithParamInterface<std::vector<End>> {};

// Ends the balloons one at a time and checks before each end that nothing has been reported yet.
// The report must come once, after the fifth, whatever mix of ends led there.
TEST_P(BalloonEnds, TheLastBalloonIsReportedOnceWhateverTheOrder) {
    BalloonsControler* c = Controller(5, 0.1f);
    // Adds 100 rather than 1, so a handler that survived its removal would show up as 101 in the
    // final count instead of passing for a double report.
    auto removed = Delegate<void()>::Lambda([this] { lastFired += 100; });
    c->AddOnDestroyLastBaloon(removed);
    c->RemoveOnDestroyLastBalloon(removed);
    c->Play();
    // With pauses of 0.1 s the fifth balloon is out after 0.4 s, so the stream has finished before
    // the first balloon is ended.
    runner.RunFor(1);
    // A Ref turns false once its balloon is destroyed, which is how the loop recognises balloons
    // that have already gone.
    std::vector<Ref<Baloon>> all;
    for (Baloon* b : Balloons()) all.emplace_back(b);
    ASSERT_EQ(all.size(), 5u);

    const std::vector<End>& ends = GetParam();
    for (size_t i = 0; i < ends.size(); ++i) {
        Baloon* b = all[i].Get();
        if (!b) continue;  // went with an unloaded scene
        EXPECT_EQ(lastFired, 0) << "before the end of balloon " << i;
        switch (ends[i]) {
            case End::Burst: b->Explosion(); break;
            case End::FlyOff: b->GetTransform().SetPosition({0, 20, 0}); break;
            // Takes every balloon still there at once. The remaining Unload entries then find an
            // empty Ref and are skipped, so five Unloads load the scene just once.
            case End::Unload: Scenes::Load("Empty"); break;
        }
        // A burst balloon lives on for the one second its particle system lasts, so the wait has
        // to be longer than that.
        runner.RunFor(1.2f);
        EXPECT_FALSE(all[i]) << "balloon " << i;
    }
    EXPECT_EQ(lastFired, 1);
    EXPECT_EQ(c->countDestroy, 5);
    // Further time without balloons must not bring a second report.
    runner.RunFor(2);
    EXPECT_EQ(lastFired, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, BalloonEnds,
    ::testing::Values(std::vector<End>{End::Burst, End::Burst, End::Burst, End::Burst, End::Burst},
                      std::vector<End>{End::FlyOff, End::Burst, End::FlyOff, End::Burst, End::FlyOff},
                      std::vector<End>{End::Burst, End::FlyOff, End::Unload, End::Unload, End::Unload},
                      std::vector<End>{End::Unload, End::Unload, End::Unload, End::Unload, End::Unload}),
    [](const ::testing::TestParamInfo<std::vector<End>>& p) {
        // Test names must be unique and alphanumeric, so the ends are simply joined, as in
        // BurstFlyOffUnloadUnloadUnload.
        std::string name;
        for (End e : p.param) name += e == End::Burst ? "Burst" : e == End::FlyOff ? "FlyOff" : "Unload";
        return name;
    });

// Checks first that the random values lie in their authored ranges, then takes a single step by
// hand to test the motion exactly, and at last lets both balloons leave by themselves.
TEST_F(Celebration, UntouchedBalloonsClimbSwayingWithRealTimeAndLeaveAtTheTop) {
    std::string json = Replaced(kBalloon, R"("_minSpeed": 0, "_maxSpeed": 0)", R"("_minSpeed": 0.2, "_maxSpeed": 0.3)");
    json = Replaced(json, R"("amplitudaMin": 0, "amplitudaMax": 0)", R"("amplitudaMin": 0.01, "amplitudaMax": 0.02)");
    BalloonsControler* c = Controller(2, 0.1f, json.c_str());
    c->Play();
    Baloon* b = Balloons().at(0);
    EXPECT_GE(b->_speed, 0.2f);
    EXPECT_LE(b->_speed, 0.3f);
    EXPECT_GE(b->amplituda, 0.01f);
    EXPECT_LE(b->amplituda, 0.02f);
    EXPECT_GE(b->_offsetSin, 0.0f);
    EXPECT_LE(b->_offsetSin, 1.0f);

    // One climbing step: the sway follows real time, which a slowed game does not slow.
    Time::SetTimeScale(0.5f);
    // Three frames at half speed pull game time and real time apart; were the two equal, a sway
    // that followed the wrong clock would go unnoticed.
    runner.Frames(3);
    Vector3 before = b->GetTransform().Position();
    // Called directly so that exactly one step lies between the two positions. The expected sway
    // reads the real-time clock after the step, so that clock must not move on between these
    // calls.
    b->FixedUpdate();
    Vector3 after = b->GetTransform().Position();
    // The climb is _speed units for each step, with no factor for the step's length.
    EXPECT_NEAR(after.y - before.y, b->_speed, 1e-5);
    EXPECT_NEAR(after.x - before.x, b->amplituda * std::sin(Time::RealtimeSinceStartup() + b->_offsetSin), 1e-6);
    Time::SetTimeScale(1);

    runner.RunFor(3);
    EXPECT_TRUE(Balloons().empty());
    EXPECT_EQ(lastFired, 1);
}

// Presses at set offsets from a new balloon each time, then sweeps a held pointer onto one. The
// radius counts in world units: the template's scale of 2 doesn't stretch 1.25 to 2.5.
TEST_F(Celebration, AHeldPointerBurstsABalloonUpToExactlyItsRadius) {
    struct Case {
        Vector2 offset;  // world units from the balloon
        bool bursts;
    };
    // The slanted offset is exactly on the limit, since 0.75² + 1² = 1.5625 = 1.25². The third is
    // a single pixel too far, and the last is about 1.41 away although neither axis exceeds 1.25.
    const Case cases[] = {
        {{1.25f, 0}, true},          // exactly the radius
        {{0.75f, -1.0f}, true},      // the radius on a slant: planar distance, not per axis
        {{0, 1.25f + kUnitsPerPixel}, false},
        {{1.0f, 1.0f}, false},
    };
    for (const Case& k : cases) {
        Baloon* b = Lone({2, 1, 0});
        runner.Frame();
        Input::PointerDown(0, ScreenOf({2 + k.offset.x, 1 + k.offset.y, 0}));
        runner.Frame();
        // _isMove turns false when a balloon bursts, so its negation is the answer wanted here.
        EXPECT_EQ(!b->_isMove, k.bursts) << k.offset.x << ", " << k.offset.y;
        // The finger has to be lifted before the next case, or it would still be held when the
        // next balloon appears near the same spot.
        Input::PointerUp(0, ScreenOf({2 + k.offset.x, 1 + k.offset.y, 0}));
        runner.Frame();
        DestroyNow(&b->GetSceneObject());
    }
    // Held, not pressed: a finger swept onto a balloon bursts it.
    Baloon* b = Lone({-3, 0, 0});
    // Six units from the balloon, well outside its radius, so the press by itself changes nothing;
    // the move below ends half a unit from it.
    Input::PointerDown(0, ScreenOf({3, 0, 0}));
    runner.Frames(2);
    EXPECT_TRUE(b->_isMove);
    Input::PointerMove(0, ScreenOf({-3, 0.5f, 0}));
    runner.Frame();
    EXPECT_FALSE(b->_isMove);
    Input::PointerUp(0, ScreenOf({-3, 0.5f, 0}));
}

// Puts a screen-wide button and a balloon under the same finger and checks which of them gets the
// press. The balloon's sorting order is 0, so canvas orders -5 and 50 lie below and above it,
// while an overlay canvas is drawn over the camera's picture whatever its order.
TEST_F(Celebration, APressThatBurstsABalloonReachesNoButtonDrawnBelowIt) {
    // A button over the whole screen on a canvas drawn below the balloons, or on top of them.
    struct Case {
        Canvas::RenderMode mode;
        int canvasOrder;
        bool balloonTakesIt;
    };
    for (const Case c : {Case{Canvas::RenderMode::ScreenSpaceCamera, -5, true},
                         Case{Canvas::RenderMode::ScreenSpaceCamera, 50, false},
                         Case{Canvas::RenderMode::ScreenSpaceOverlay, -5, false}}) {
        SCOPED_TRACE(c.canvasOrder);
        SceneObject* root = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        auto* canvas = root->AddComponent<Canvas>();
        canvas->renderMode = c.mode;
        canvas->sortingOrder = c.canvasOrder;
        SceneObject* btnObj = SceneObject::Create("Button", &root->GetTransform(), SceneObject::Kind::Rect);
        // Anchors at opposite corners stretch the button over its whole canvas, so there is no
        // spot beside it to press.
        btnObj->GetRectTransform()->SetAnchorMin({0, 0});
        btnObj->GetRectTransform()->SetAnchorMax({1, 1});
        btnObj->AddComponent<Image>();
        auto* btn = btnObj->AddComponent<Button>();
        int clicks = 0;
        // The handler holds a reference to this round's counter, so the canvas is destroyed at the
        // end of the round, while the counter still exists.
        btn->onClick += Event<>::Handler::Lambda([&] { ++clicks; });
        Baloon* b = Lone({2, 1, 0});
        runner.Frame();
        Input::PointerDown(0, ScreenOf({2, 1, 0}));
        runner.Frame();
        // Read while the finger is down: the Pressed state shows who took the press before a click
        // could be counted.
        EXPECT_EQ(btn->CurrentState() == Button::State::Pressed, !c.balloonTakesIt);
        Input::PointerUp(0, ScreenOf({2, 1, 0}));
        runner.Frame();
        EXPECT_EQ(clicks, c.balloonTakesIt ? 0 : 1);
        // A balloon under a button drawn above it is still burst by the held finger.
        EXPECT_FALSE(b->_isMove);

        // A press that starts beside the balloon is the button's, and sweeping on bursts it;
        // a finger lifted that far from where it pressed is no tap of the button.
        Baloon* other = Lone({-3, 0, 0});
        runner.Frame();
        Input::PointerDown(0, ScreenOf({3, 0, 0}));
        runner.Frame();
        Input::PointerMove(0, ScreenOf({-3, 0, 0}));
        runner.Frame();
        EXPECT_FALSE(other->_isMove);
        Input::PointerUp(0, ScreenOf({-3, 0, 0}));
        runner.Frame();
        EXPECT_EQ(clicks, c.balloonTakesIt ? 0 : 1);
        // The burst balloons would live on for a second while their particles play, so they are
        // removed by hand before the next round puts new ones in the same places.
        DestroyNow(&b->GetSceneObject());
        DestroyNow(&other->GetSceneObject());
        DestroyNow(root);
    }
}

// Follows one burst from the press to the balloon's removal. The pointer stays down throughout and
// Explosion is called a second time, yet sound, particles and the removal notice must each come
// once.
TEST_F(Celebration, ABurstBalloonPopsOnceStaysPutAndGoesWhenItsBurstHasPlayed) {
    Baloon* b = Lone({0, 0, 0});
    // The plain pointer is of no use once the balloon is destroyed; the Ref can still be asked.
    Ref<Baloon> ref = b;
    int gone = 0;
    auto counter = Delegate<void()>::Lambda([&gone] { ++gone; });
    // This list belongs to the class and not to one balloon, so the handler would outlive the
    // test's local counter. It is taken out again at the end.
    Baloon::OnDestroyBalloon.Add(counter);
    auto* ps = b->GetComponent<ParticleSystem>();
    Input::PointerDown(0, ScreenOf({0, 0, 0}));
    runner.Frame();
    EXPECT_FALSE(b->_isMove);
    EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->Component::Enabled());
    EXPECT_TRUE(ps->IsEmitting());
    // The template's burst puts out all 300 particles at time 0. They live for 5 seconds, so a
    // later count above 300 could only come from a second burst.
    EXPECT_EQ(ps->ParticleCount(), 300u);
    EXPECT_EQ(PopSounds(), 1);

    // Still touched while the burst plays, and a climbing step due: nothing more happens.
    b->_speed = 1;
    b->amplituda = 1;
    runner.RunFor(0.5f);
    b->Explosion();
    runner.RunFor(0.25f);
    EXPECT_EQ(b->GetTransform().Position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(ps->ParticleCount(), 300u);
    EXPECT_EQ(PopSounds(), 1);
    EXPECT_TRUE(ref);
    // The three waits add up to 1.125 s. The balloon was still there after 0.75 s, so its end
    // falls around the duration of the particle system and not around the particles' 5 seconds of
    // life.
    runner.RunFor(0.375f);  // the burst's one second is up
    EXPECT_FALSE(ref);
    EXPECT_EQ(gone, 1);
    Input::PointerUp(0, ScreenOf({0, 0, 0}));
    Baloon::OnDestroyBalloon.Remove(counter);
}

// Removes the sound from the template and checks that the burst otherwise takes its usual course,
// without a complaint about a null sound in the log.
TEST_F(Celebration, ABalloonWithoutAPopSoundBurstsSilently) {
    std::string json = Replaced(kBalloon, R"(, "_baloon": "Sounds/pop")", "");
    Baloon* b = Lone({0, 0, 0}, json.c_str());
    Ref<Baloon> ref = b;
    ASSERT_FALSE(b->_baloon);
    LogCapture log;
    b->Explosion();
    EXPECT_FALSE(b->_isMove);
    EXPECT_EQ(PopSounds(), 0);
    EXPECT_FALSE(log.Contains("null sound"));
    runner.RunFor(1.1f);
    EXPECT_FALSE(ref);
}

// The particles are read straight after Explosion, with no frame in between. The stepped gradient
// doesn't blend its two keys, so a particle's colour equals one of them exactly and anything else
// is a failure. An even split of 300 would be 150 each; 50 leaves wide room for chance.
TEST_F(Celebration, TheBurstTakesOnlyTheBalloonsTwoColours) {
    Baloon* b = Lone({0, 0, 0});
    auto* ps = b->GetComponent<ParticleSystem>();
    b->Explosion();
    int red = 0, blue = 0;
    for (const auto& p : ps->Particles()) {
        if (p.color == Color(1, 0, 0, 1))
            ++red;
        else if (p.color == Color(0, 0, 1, 1))
            ++blue;
        else
            ADD_FAILURE() << "colour " << p.color.r << " " << p.color.g << " " << p.color.b << " " << p.color.a;
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
}

TEST_F(Celebration, UnusableAuthoringIsLoggedAndTheStreamStillEnds) {
    {
        // No template and a count below one: one balloon that never was, counted as gone.
        LogCapture log;
        // A count of 0 is treated as 1, and the balloon that can't be made still counts as ended,
        // so whoever waits for the last balloon isn't left waiting.
        BalloonsControler* c = Controller(0, 0.1f);
        // Dropped after the helper has filled it in, so that the template is the one thing lacking
        // besides the count.
        c->_paloonPrefab.reset();
        c->Play();
        runner.RunFor(0.5f);
        EXPECT_TRUE(log.Contains("below 1"));
        EXPECT_TRUE(log.Contains("template"));
        EXPECT_EQ(lastFired, 1);
        // The first controller reports into the same lastFired, so it must be gone, which takes a
        // frame, before the second part starts counting.
        Destroy(&c->GetSceneObject());
        runner.Frame();
    }
    {
        // Too few colours for the pictures: the balloons still come, with the burst as authored.
        lastFired = 0;
        LogCapture log;
        BalloonsControler* c = Controller(3, 0.1f);
        // Three pictures need six colours; with one left, not even the first picture has its pair.
        // The log must mention it once for the stream, not once for each of the three balloons.
        c->_colorBaloons.resize(1);
        c->Play();
        runner.RunFor(0.5f);
        EXPECT_EQ(Balloons().size(), 3u);
        EXPECT_EQ(log.Count("colours"), 1);
        for (Baloon* b : Balloons()) b->Explosion();
        runner.RunFor(1.2f);
        EXPECT_EQ(lastFired, 1);
    }
}

// --- moves and strips ------------------------------------------------------------------------

TEST_F(Effects, AMoveStopsAFractionShortOfItsTarget) {
    // Makes the frame before the move as long as those during it, so no step is worked out from
    // the 0.125 s frame of SetUp.
    runner.Frame(0.25f);
    SceneObject* obj = SceneObject::Create("Mover");
    auto* host = obj->AddComponent<Host>();
    RoutineHandle h = host->StartRoutine(Animation::AnimExtension::Move(obj, {4, 2, 0}, 1));
    std::vector<float> xs = {obj->GetTransform().Position().x};
    for (int i = 0; i < 5; ++i) {
        runner.Frame(0.25f);
        xs.push_back(obj->GetTransform().Position().x);
    }
    // Four units in one second are one unit for each 0.25 s frame. The last place written is at
    // three quarters of the way, x = 3 and y = 1.5; when the time is up the move ends without
    // writing the target itself. Code that needs the exact end position must set it.
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 3, 3}));
    EXPECT_FLOAT_EQ(obj->GetTransform().Position().y, 1.5f);
    EXPECT_FALSE(h.IsRunning());

    // An object that goes mid-move leaves the move to run out its time quietly.
    SceneObject* other = SceneObject::Create("Gone");
    // The routine belongs to host and not to the object it moves, so destroying the object doesn't
    // stop it. It is still running after 0.75 s and has ended by 1.25 s.
    h = host->StartRoutine(Animation::AnimExtension::Move(other, {4, 0, 0}, 1));
    runner.Frame(0.25f);
    DestroyNow(other);
    runner.Frames(2, 0.25f);
    EXPECT_TRUE(h.IsRunning());
    runner.Frames(2, 0.25f);
    EXPECT_FALSE(h.IsRunning());
}

// Sprites 16 x 4 pixels at 2 pixels per unit: tiles 8 x 2 world units. The camera stands at
// (3, 1) and shows 20 units across.
class Strips : public Effects, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Effects::SetUp();
        // The base SetUp has to run first, as it creates the camera that is moved here. A camera
        // away from the origin shows up any position worked out without regard to it.
        PlaceCamera(3, 1);
        tile = MakeSprite(16, 4, 2);
    }
    std::shared_ptr<Sprite> tile;
};

// Samples the strip's x over 48 frames, which is 6 seconds: two for sliding in and four loops of
// one second. Both directions share the same expectations, mirrored about the camera's x = 3 by
// the sign d.
TEST_P(Strips, ACloudStripSlidesInAtOneTilePerSecThenLoopsOneTileAtATime) {
    const bool right = GetParam();
    const float d = right ? 1.0f : -1.0f;
    SceneObject* ship = Make(std::string(R"({"$type": "Template", "root": {"name": "Ship",
        "components": [{"type": "ShipAnim", "_cloudPartAnim": {"sec": 1, "_cloud": "Strip", "rightAnim": )") +
                             (right ? "true" : "false") + R"(}}],
        "children": [{"name": "Strip", "transform": {"position": [0, 2.5, 1.5]},
                      "components": [{"type": "SpriteRenderer", "drawMode": 2}]}]}})");
    ASSERT_TRUE(ship);
    auto* anim = ship->GetComponent<Animation::ShipAnim>();
    ASSERT_TRUE(anim);
    SceneObject* strip = &ship->GetTransform().Find("Strip")->GetSceneObject();
    auto* r = strip->GetComponent<SpriteRenderer>();
    // The template carries no picture, so it is set here, before Play works out the strip's size
    // from it.
    r->sprite = tile;
    EXPECT_EQ(anim->_cloudPartAnim._cloud.Get(), r);

    // The game scene plays every finishing animation of a finished item.
    for (auto* a : ship->GetComponentsInChildren<Animation::IItemAnim>()) a->Play();
    // ceil(20 units / 16 pixels) + 1 = 3 tiles.
    EXPECT_EQ(r->size, (Vector2{24, 2}));
    const auto& cp = anim->_cloudPartAnim;
    // Moving right this gives startPos.x = -3 and endPos.x = 5; moving left, 9 and 1. They are one
    // 8-unit tile apart, so the jump back from end to start shows the same tiled picture.
    EXPECT_FLOAT_EQ(cp.startPos.x, 3 + d * (12 - 10 - 8));
    EXPECT_FLOAT_EQ(cp.endPos.x, 3 + d * (24 - 20) / 2);
    EXPECT_FLOAT_EQ(cp.endPos.x - cp.startPos.x, d * 8);
    EXPECT_EQ(cp.startPos.y, 2.5f);
    EXPECT_EQ(cp.endPos.z, 1.5f);
    // The way in leads from x = -19 to -3 when moving right: 16 units at 8 units a second, hence 2
    // seconds.
    EXPECT_FLOAT_EQ(cp._firstMoveSec, 2);

    // Placed entirely outside the view on the side it comes from (its leading edge on the
    // view's edge), then sliding at 8 units a second: one unit per frame of 0.125 s.
    const float x0 = 3 - d * (24 + 20) / 2.0f;
    EXPECT_FLOAT_EQ(x0 + d * 12, 3 - d * 10);
    std::vector<float> xs = {strip->GetTransform().Position().x};  // xs[j]: after frame j
    for (int j = 1; j <= 48; ++j) {
        runner.Frame(0.125f);
        xs.push_back(strip->GetTransform().Position().x);
        EXPECT_EQ(strip->GetTransform().Position().y, 2.5f);
    }
    for (int j = 0; j < 16; ++j) EXPECT_FLOAT_EQ(xs[size_t(j)], x0 + d * j) << j;
    // The slide ends a frame's motion short of startPos; from there every loop starts at
    // startPos, moves one unit a frame and stays within one tile of it.
    for (int j = 16; j <= 48; ++j) {
        EXPECT_GE(d * (xs[size_t(j)] - cp.startPos.x), -1.0f - 1e-4f) << j;
        EXPECT_LT(d * (xs[size_t(j)] - cp.startPos.x), 8.0f) << j;
    }
    // A loop takes 8 frames, so the strip is back at startPos at every eighth frame.
    for (int j : {24, 32, 40, 48}) EXPECT_FLOAT_EQ(xs[size_t(j)], cp.startPos.x) << j;
    // Within a loop the offsets run from 1 to 7. The eighth step would land on endPos, but the
    // next loop has begun by then and frame 32 shows startPos.
    for (int j = 25; j < 32; ++j) EXPECT_FLOAT_EQ(xs[size_t(j)], cp.startPos.x + d * (j - 24)) << j;
}

// Here rightAnim shifts the start to the right and the backdrop then travels left, so f enters the
// start and the travel with opposite signs.
TEST_P(Strips, ABackdropStartsCoveringTheViewAndScrollsTheOtherWay) {
    const bool right = GetParam();
    const float f = right ? 1.0f : -1.0f;
    SceneObject* item = Make(std::string(R"({"$type": "Template", "root": {"name": "Bg",
        "transform": {"position": [0, 4, 2]},
        "components": [{"type": "SpriteRenderer", "drawMode": 2},
                       {"type": "MoveBgAnim", "_bg": ".", "_sec": 1, "rightAnim": )") +
                             (right ? "true" : "false") + "}]}}");
    ASSERT_TRUE(item);
    auto* r = item->GetComponent<SpriteRenderer>();
    r->sprite = tile;
    auto* anim = item->GetComponent<Animation::MoveBgAnim>();
    runner.Frame(0.125f);
    EXPECT_EQ(item->GetTransform().Position(), (Vector3{0, 4, 2}));  // waits for the item's end

    anim->Play();
    // ceil(20 / 16) = 2 tiles to travel, one more drawn.
    EXPECT_EQ(r->size, (Vector2{24, 2}));
    // The 24-unit strip is 4 units wider than the view, and half of that is the shift of 2. With f
    // = 1 it starts at x = 5, its left edge at -7, which is also the left edge of the view.
    EXPECT_EQ(anim->start, (Vector3{3 + f * 2, 1, 2}));  // the camera's height, its own depth
    EXPECT_EQ(anim->end, (Vector3{3 + f * 2 - f * 16, 1, 2}));
    EXPECT_EQ(item->GetTransform().Position(), anim->start);
    runner.Frames(4, 0.125f);
    EXPECT_FLOAT_EQ(item->GetTransform().Position().x, 3 + f * 2 - f * 8);  // halfway, after half of _sec
    runner.Frames(4, 0.125f);
    EXPECT_EQ(item->GetTransform().Position(), anim->start);  // back at the start

    // Gone with its component.
    Destroy(anim);
    runner.Frame(0.125f);
    Vector3 still = item->GetTransform().Position();
    runner.Frames(3, 0.125f);
    EXPECT_EQ(item->GetTransform().Position(), still);
}

INSTANTIATE_TEST_SUITE_P(Directions, Strips, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Right" : "Left"; });

// Nobody calls Play here. One frame after it is made, the backdrop stands at its starting point 3
// + 2 = 5, which is also the start for rightAnim set to true, though the template leaves that out.
TEST_F(Effects, AnAutomaticBackdropStartsWithItsScene) {
    PlaceCamera(3, 1);
    SceneObject* bg = Make(R"({"$type": "Template", "root": {"name": "Bg",
        "components": [{"type": "SpriteRenderer", "drawMode": 2},
                       {"type": "MoveBgAnimAuto", "_bg": ".", "_sec": 1}]}})");
    bg->GetComponent<SpriteRenderer>()->sprite = MakeSprite(16, 4, 2);
    runner.Frame(0.125f);
    EXPECT_FLOAT_EQ(bg->GetTransform().Position().x, 5);
}

// Both components are played twice: first without a sprite, then with one but without a positive
// time, which is 0 for MoveBgAnim and not given for BoatAnim. Each of the four calls logs and
// leaves the object alone.
TEST_F(Effects, StripsWithoutAPictureOrAPositiveTimeStayPut) {
    SceneObject* item = Make(R"({"$type": "Template", "root": {"name": "Bg",
        "components": [{"type": "SpriteRenderer", "drawMode": 2},
                       {"type": "MoveBgAnim", "_bg": ".", "_sec": 0},
                       {"type": "BoatAnim", "_cloudPartAnim": {"_cloud": "."}}]}})");
    LogCapture log;
    item->GetComponent<Animation::MoveBgAnim>()->Play();
    item->GetComponent<Animation::BoatAnim>()->Play();
    item->GetComponent<SpriteRenderer>()->sprite = MakeSprite(16, 4, 2);
    item->GetComponent<Animation::MoveBgAnim>()->Play();
    item->GetComponent<Animation::BoatAnim>()->Play();
    runner.Frames(3);
    EXPECT_EQ(item->GetTransform().Position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(log.Count("stays put"), 4);
}

// --- item animations -------------------------------------------------------------------------

class DefaultAnims : public Effects, public ::testing::WithParamInterface<bool> {};

// The template authors both children the wrong way round, Before inactive and After active, so the
// checks right after creation prove that the component set them itself. Play then reverses both.
TEST_P(DefaultAnims, AnItemShowsItsBeforeStateUntilPlayed) {
    const bool withAnimator = GetParam();
    SceneObject* item = Make(std::string(R"({"$type": "Template", "root": {"name": "Item",
        "components": [{"type": "DefaultAnim", )") +
                             (withAnimator ? R"("_animator": "Anim", )" : "") +
                             R"("_hideObjects": ["Before"], "_showObjects": ["After"]}],
        "children": [{"name": "Before", "active": false}, {"name": "After"},
                     {"name": "Anim", "components": [{"type": "Animator"}]}]}})");
    ASSERT_TRUE(item);
    SceneObject& before = item->GetTransform().Find("Before")->GetSceneObject();
    SceneObject& after = item->GetTransform().Find("After")->GetSceneObject();
    auto* animator = item->GetTransform().Find("Anim")->GetSceneObject().GetComponent<Animator>();
    EXPECT_TRUE(before.ActiveSelf());
    EXPECT_FALSE(after.ActiveSelf());
    // An animator is held back only if the component refers to it; without the reference the
    // child's Animator stays enabled from the start.
    EXPECT_EQ(animator->Enabled(), !withAnimator);
    runner.Frames(3);
    EXPECT_FALSE(after.ActiveSelf());

    // Found through the shared interface, as a caller would that doesn't know the concrete type.
    auto anims = item->GetComponentsInChildren<Animation::IItemAnim>();
    ASSERT_EQ(anims.size(), 1u);
    anims[0]->Play();
    EXPECT_FALSE(before.ActiveSelf());
    EXPECT_TRUE(after.ActiveSelf());
    EXPECT_TRUE(animator->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Animator, DefaultAnims, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "With" : "Without"; });

// --- loops -----------------------------------------------------------------------------------

float Angle(const SceneObject* o) {
    // Brings a rotation into the range from 0 up to but not including 360. fmod keeps the sign of
    // its input, so -45 stays -45 and becomes 315 by the added turn.
    float a = std::fmod(o->GetTransform().Rotation(), 360.0f);
    return a < 0 ? a + 360 : a;
}

// Reads the angle after every 0.25 s frame. A period of 2 seconds makes 45 degrees a frame, and
// the first step is already taken inside Play, so the list starts at 315 and not at 0.
TEST_F(Effects, ARotationTurnsOncePerPeriodAndStopEndsOnlyTheLatestLoop) {
    SceneObject* wheel = Make(R"({"$type": "Template", "root": {"name": "Wheel",
        "components": [{"type": "RotationAnim"}]}})");
    auto* rot = wheel->GetComponent<RotationAnim>();
    EXPECT_EQ(rot->sec, 1);
    EXPECT_EQ(rot->_from, 360);
    EXPECT_EQ(rot->_to, 0);
    runner.Frame(0.25f);
    EXPECT_EQ(Angle(wheel), 0);  // not before Play

    // The period passed here is the one that counts; the field sec is still at its default of 1.
    rot->Play(2);
    std::vector<float> angles = {Angle(wheel)};
    for (int i = 0; i < 8; ++i) {
        runner.Frame(0.25f);
        angles.push_back(Angle(wheel));
    }
    // Clockwise, one turn in two seconds, starting over at the full turn.
    EXPECT_EQ(angles, (std::vector<float>{315, 270, 225, 180, 135, 90, 45, 0, 315}));
    rot->Stop();
    runner.Frames(3, 0.25f);
    EXPECT_EQ(Angle(wheel), 315);

    // Two loops now turn the same wheel, and Stop ends the later one. The earlier keeps turning
    // it, so a caller that plays twice can't halt the wheel with one Stop.
    rot->Play(1);
    rot->Play(1);
    rot->Stop();
    float a = Angle(wheel);
    runner.Frame(0.25f);
    // Movement is checked over two frames in a row, so that a single leftover step wouldn't be
    // taken for a running loop.
    EXPECT_NE(Angle(wheel), a);
    a = Angle(wheel);
    runner.Frame(0.25f);
    EXPECT_NE(Angle(wheel), a);
}

// Starts without a call to Play. Going from 0 up to 360 makes the angle grow, the reverse of the
// defaults in RotationAnim.
TEST_F(Effects, AWheelTurnsByItselfWithItsOwnPeriod) {
    SceneObject* wheel = Make(R"({"$type": "Template", "root": {"name": "Wheel",
        "components": [{"type": "WheelAnim", "sec": 0.5, "_from": 0, "_to": 360}]}})");
    runner.Frame(0.125f);
    EXPECT_EQ(Angle(wheel), 90);  // counter-clockwise: a quarter turn per 0.125 s
    runner.Frame(0.125f);
    EXPECT_EQ(Angle(wheel), 180);
}

// Watches the particle counts of three systems. A particle lives for 100 seconds, so counts never
// fall during the test and each change marks one firing.
TEST_F(Effects, FireworksGoOffInTurnAtEqualIntervalsTheFirstAtOnce) {
    std::string children;
    for (const char* n : {"A", "B", "C"}) {
        if (!children.empty()) children += ",";
        // Each child is a system that puts out a single particle and lasts 0.1 s, far less than
        // the 1.5 s until its next turn.
        children += std::string(R"({"name": ")") + n + R"(", "components": [{"type": "ParticleSystem",
            "playOnAwake": false, "duration": 0.1, "startLifetime": {"min": 100, "max": 100},
            "bursts": [{"time": 0, "count": 1}]}]})";
    }
    SceneObject* fw = Make(R"({"$type": "Template", "root": {"name": "Fireworks",
        "components": [{"type": "FireWorksInterval", "_particles": ["A", "B", "C"], "_indervalSec": 0.5}],
        "children": [)" + children + "]}}");
    ASSERT_TRUE(fw);
    std::vector<ParticleSystem*> ps;
    for (const char* n : {"A", "B", "C"}) ps.push_back(fw->GetTransform().Find(n)->GetSceneObject().GetComponent<ParticleSystem>());
    std::vector<size_t> counts(3, 0);
    std::vector<int> order;
    std::vector<float> times;
    const float t0 = Time::Now() + 0.125f;  // its scene starts with the next frame
    // Six firings end at 2.5 s and a seventh would come at 3, so stopping at 2.8 gives exactly two
    // rounds.
    while (Time::Now() < t0 + 2.8f) {
        runner.Frame(0.125f);
        for (int i = 0; i < 3; ++i)
            if (ps[size_t(i)]->ParticleCount() != counts[size_t(i)]) {
                counts[size_t(i)] = ps[size_t(i)]->ParticleCount();
                order.push_back(i);
                times.push_back(Time::Now() - t0);
            }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(times, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f}));
}

// Runs eight generators side by side with the same four pictures, because a random order can't be
// seen from one of them. Four pictures have 24 possible orders, so eight equal ones would be very
// unlikely by chance.
TEST_F(Effects, ACloudGeneratorLetsEachPictureOutOnceInARandomOrderAndDriftsThemPerFrame) {
    std::vector<std::shared_ptr<Sprite>> pictures;
    for (int w : {10, 20, 30, 40}) pictures.push_back(MakeSprite(w, 10, 10));
    std::vector<CloudGenerator*> gens;
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Sky",
            "transform": {"position": [1, 2, 0]},
            "components": [{"type": "CloudGenerator", "interval": 0.5, "intervalDelta": 0.25,
                            "speed": 0.1, "randDeltaY": 0.5}]}})");
        gens.push_back(o->GetComponent<CloudGenerator>());
        gens.back()->_cloud = pictures;
    }
    EXPECT_EQ(gens[0]->orderIndex, 8);
    std::vector<float> released;
    // Gaps of at most 0.75 s let four clouds out well within the 6 seconds, and the time left over
    // would reveal a fifth.
    while (Time::Now() < 6) {
        size_t before = gens[0]->Clouds().size();
        runner.Frame(0.05f);
        if (gens[0]->Clouds().size() != before) released.push_back(Time::Now());
    }
    ASSERT_EQ(released.size(), 4u);
    for (size_t i = 1; i < released.size(); ++i) {
        // The interval of 0.5 varies by up to 0.25 either way. The extra 0.06 allows for releases
        // being noticed only at the end of a 0.05 s frame.
        EXPECT_GE(released[i] - released[i - 1], 0.25f - 0.06f);
        EXPECT_LE(released[i] - released[i - 1], 0.75f + 0.06f);
    }

    std::set<std::vector<const Sprite*>> orders;
    for (CloudGenerator* g : gens) {
        std::vector<const Sprite*> order;
        for (SceneObject* c : Alive(g->Clouds())) {
            auto* r = c->GetComponent<SpriteRenderer>();
            EXPECT_EQ(r->sortingOrder, 8);
            EXPECT_NEAR(c->GetTransform().Position().y, 2, 0.5f + 1e-5f);
            order.push_back(r->sprite.get());
        }
        std::vector<const Sprite*> sorted = order, all;
        for (auto& p : pictures) all.push_back(p.get());
        std::sort(sorted.begin(), sorted.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(sorted, all);  // each picture exactly once
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);

    // The same step every frame, however long the frame.
    std::vector<float> xs;
    for (SceneObject* c : Alive(gens[0]->Clouds())) xs.push_back(c->GetTransform().Position().x);
    // A frame of 0.3 s and one of 0.01 s each move a cloud by the speed of 0.1, so together by 0.2
    // to the left. The speed is therefore units per frame, and clouds drift faster at a higher
    // frame rate.
    runner.Frame(0.3f);
    runner.Frame(0.01f);
    size_t i = 0;
    for (SceneObject* c : Alive(gens[0]->Clouds())) EXPECT_NEAR(c->GetTransform().Position().x, xs[i++] - 0.2f, 1e-4);
    // Once the pictures are used up the generator falls silent; it doesn't begin a second round.
    runner.RunFor(5);
    EXPECT_EQ(gens[0]->Clouds().size(), 4u);
}

// --- fades -----------------------------------------------------------------------------------

TEST_F(Effects, TransparentAnimPulsesBetweenOpaqueAndItsMinimum) {
    // Matches the length of the frames that follow, so the samples fall on even steps. The
    // template gives no times, and the default is two seconds each way: 8 frames for a drop of
    // 0.7, or 0.0875 a frame, which puts frame 4 at 0.65.
    runner.Frame(0.25f);
    SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Glow",
        "components": [{"type": "SpriteRenderer"},
                       {"type": "TransparentAnim", "_minTransparent": 0.3}]}})");
    auto* r = o->GetComponent<SpriteRenderer>();
    std::vector<float> alphas = {r->color.a};
    for (int k = 1; k <= 24; ++k) {
        runner.Frame(0.25f);
        alphas.push_back(r->color.a);
    }
    EXPECT_FLOAT_EQ(alphas[0], 1);
    EXPECT_FLOAT_EQ(alphas[4], 0.65f);
    EXPECT_FLOAT_EQ(alphas[8], 0.3f);  // two seconds down
    EXPECT_FLOAT_EQ(alphas[12], 0.65f);
    EXPECT_FLOAT_EQ(alphas[16], 1);  // two seconds up
    EXPECT_FLOAT_EQ(alphas[24], 0.3f);
    for (int k = 1; k <= 8; ++k) EXPECT_LT(alphas[size_t(k)], alphas[size_t(k - 1)]) << k;
    for (int k = 9; k <= 16; ++k) EXPECT_GT(alphas[size_t(k)], alphas[size_t(k - 1)]) << k;
}

// The template points _endAnim of the pulse at the ShowAnim beside it, so the pulse waits for that
// fade to end. Until then the two must not both write the sprite's alpha.
TEST_F(Effects, AShowAnimFadesInAfterItsDelayAndThenStartsThePulseWaitingForIt) {
    SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Sun",
        "components": [{"type": "SpriteRenderer"},
                       {"type": "ShowAnim", "_secAnim": 1, "_delaySec": 0.5},
                       {"type": "TransparentAnim", "_endAnim": ".", "_minTransparent": 0.5,
                        "_secAnimMin": 1, "_secAnimMax": 1}]}})");
    auto* r = o->GetComponent<SpriteRenderer>();
    auto* show = o->GetComponent<ShowAnim>();
    auto* pulse = o->GetComponent<TransparentAnim>();
    EXPECT_EQ(pulse->_endAnim.Get(), show);
    int ended = 0;
    show->AddOnEndAnim(Delegate<void()>::Lambda([&ended] { ++ended; }));
    EXPECT_EQ(r->color.a, 0);
    std::vector<float> alphas;
    std::vector<int> endedAt;
    // Frame k is stored at index k - 1. The delay takes frames 1 to 4 and the fade frames 5 to 12,
    // with 1/8 more alpha each: frame 8 has 4/8 and frame 11 has 7/8.
    for (int k = 1; k <= 14; ++k) {
        runner.Frame(0.125f);
        alphas.push_back(r->color.a);
        endedAt.push_back(ended);
    }
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(alphas[size_t(k - 1)], 0) << k;  // the delay
    EXPECT_FLOAT_EQ(alphas[7], 0.5f);                                       // halfway through the fade
    EXPECT_FLOAT_EQ(alphas[10], 0.875f);
    EXPECT_EQ(endedAt[10], 0);
    EXPECT_EQ(endedAt[11], 1);          // one second after the delay
    EXPECT_FLOAT_EQ(alphas[11], 1);     // the pulse takes over from opaque
    // The pulse loses 0.5 in one second, or 0.0625 a frame, so two frames after the handover alpha
    // is 0.875.
    EXPECT_FLOAT_EQ(alphas[13], 0.875f);  // on its way down to 0.5
    EXPECT_EQ(ended, 1);

    // Gone, it leaves nothing behind in the list it joined.
    size_t handlers = show->OnEndAnim.Count();
    // Destroying the waiting component has to take its handler out too, or a later end of the fade
    // would call into an object that is gone.
    Destroy(pulse);
    runner.Frame();
    EXPECT_EQ(show->OnEndAnim.Count(), handlers - 1);
}

// Sends events by name, as an animation clip would, and checks that they reach the right
// component: InvokeEndAnim runs the end handlers and PlayCocos enables the Animator, which the
// template leaves off.
TEST_F(Effects, AnimationEventsReachEndAnimAndThePalm) {
    SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Palm",
        "components": [{"type": "EndAnim"}, {"type": "Animator", "enabled": false},
                       {"type": "PalmPartAnim", "_playCocos": "."}]}})");
    auto* end = o->GetComponent<EndAnim>();
    auto* animator = o->GetComponent<Animator>();
    int ended = 0;
    auto cb = Delegate<void()>::Lambda([&ended] { ++ended; });
    end->AddOnEndAnim(cb);
    RegisterEffectsComponents();  // a second registration must not answer events twice
    EXPECT_TRUE(AnimationEventHandlers::Dispatch(*o, "InvokeEndAnim", ""));
    EXPECT_EQ(ended, 1);
    // Takes the same delegate object that was added, which is why it was kept in a variable.
    // Calling InvokeEndAnim afterwards must leave the count at 1.
    end->RemoveOnEndAnim(cb);
    end->InvokeEndAnim();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(AnimationEventHandlers::Dispatch(*o, "PlayCocos", ""));
    EXPECT_TRUE(animator->Enabled());
}

// --- blinkers and spotlights -----------------------------------------------------------------

TEST_F(Effects, BlinkersKeepTheirOwnTimes) {
    auto first = MakeSprite(4, 4, 4), second = MakeSprite(8, 8, 4);
    SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Lights",
        "components": [{"type": "SpriteRenderer"},
                       {"type": "ShowHideAnim", "_obj": "Lamp", "_showSec": 0.25, "_hideSec": 0.5},
                       {"type": "SwapLights", "_spriteRend": ".", "delayFirst": 0.25, "delaySecond": 0.5}],
        "children": [{"name": "Lamp"}]}})");
    auto* swap = o->GetComponent<SwapLights>();
    swap->_first = first;
    swap->_second = second;
    SceneObject& lamp = o->GetTransform().Find("Lamp")->GetSceneObject();
    auto* r = o->GetComponent<SpriteRenderer>();
    std::string seen;
    for (int k = 0; k < 12; ++k) {
        runner.Frame(0.125f);
        // Each frame adds two characters, the lamp's and then the light's; '2' stands for whatever
        // sprite isn't the first.
        seen += lamp.ActiveSelf() ? 'L' : '.';
        seen += r->sprite == first ? '1' : '2';
    }
    // Lamp: hidden half a second, shown a quarter. Light: first a quarter, second half a second.
    EXPECT_EQ(seen, ".1.1.2.2L2L2.1.1.2.2L2L2");
}

class Spotlights : public Effects, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Spotlights, SpotlightsSitJustOutsideTheBottomCorners) {
    const auto [w, h] = GetParam();
    // The size is set before the object is made, since the corners' places depend on the screen's
    // aspect ratio.
    Screen::Set(w, h);
    PlaceCamera(3, 1);
    SceneObject* o = Make(R"({"$type": "Template", "root": {"name": "Stage",
        "components": [{"type": "SpotLightBottom", "_spotL": "L", "_spotR": "R"}],
        "children": [{"name": "L", "transform": {"position": [0, 0, 2]}, "components": [{"type": "SpriteRenderer"}]},
                     {"name": "R", "transform": {"position": [0, 0, 3]}, "components": [{"type": "SpriteRenderer"}]}]}})");
    runner.Frame();
    // Half the view's width follows from the aspect ratio: 10 units at 1280 x 720, 5.625 on a
    // square screen and about 4.22 at 768 x 1024.
    const float halfW = 5.625f * float(w) / float(h);
    Vector3 l = o->GetTransform().Find("L")->Position();
    Vector3 r = o->GetTransform().Find("R")->Position();
    // At 1280 x 720 the left light sits at x = 3 - 10 - 1 = -8 and y = 1 - 5.625 + 0.5 = -4.125:
    // one unit outside the side edge and half a unit above the bottom. Each light keeps its own
    // depth.
    EXPECT_NEAR(l.x, 3 - halfW - 1, 1e-4);
    EXPECT_NEAR(l.y, 1 - 5.625f + 0.5f, 1e-4);
    EXPECT_EQ(l.z, 2);
    EXPECT_NEAR(r.x, 3 + halfW + 1, 1e-4);
    EXPECT_NEAR(r.y, 1 - 5.625f + 0.5f, 1e-4);
    EXPECT_EQ(r.z, 3);
}

// One wide, one square and one upright screen, so that a width taken as fixed would fail on at
// least two of them.
INSTANTIATE_TEST_SUITE_P(Screens, Spotlights,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 720}, std::pair{768, 1024}));

}  // namespace
