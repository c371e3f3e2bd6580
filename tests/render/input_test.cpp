#include <gtest/gtest.h>

#include "engine/backend/backend.h"
#include "engine/core/scene_object.h"
#include "engine/input/collider.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_runner.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

using namespace engine;

namespace {

// Records every pointer event it gets, with the screen position.
struct Probe : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler,
               BeginDragHandler, DragHandler, EndDragHandler {
    // In order of arrival, so a test can compare whole sequences and not just which events came.
    std::vector<std::string> got;
    // Positions are cut to whole pixels, which gives entries such as "down@400,300" that compare
    // exactly as text.
    void Note(const char* what, const PointerEventData& e) {
        got.push_back(std::string(what) + "@" + std::to_string(int(e.position.x)) + "," +
                      std::to_string(int(e.position.y)));
    }
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }
};

// Shared scene for the pointer tests: an 800x600 screen with the camera at the world origin. World
// x lands on pixel 400 + 100 * x, so the pixel positions in the tests can be worked out by hand.
class Pointers : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRenderModule();
        // Listed from back to front: a target in DragItem is hit before one in FinishItem,
        // whatever their orders within the layer.
        SortingLayers::Set({"Default", "FinishItem", "DragItem"});
        NullBackend::Install(800, 600);
        auto* cam = SceneObject::Create("cam");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        // Half the visible height in world units: 600 pixels / (2 * 3) = 100 pixels per unit.
        // Every pixel position in these tests that is meant to hit a square depends on it.
        camera->orthographicSize = 3;  // 100 pixels per world unit
    }
    // A unit square collider with a renderer in the given layer, at world x.
    Probe* Square(const char* name, float x, const char* layer, int order) {
        auto* o = SceneObject::Create(name);
        o->GetTransform().SetLocalPosition({x, 0, 0});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        auto* c = o->AddComponent<PolygonCollider2D>();
        // The corners are relative to the object, so a square at x = 0 covers pixels 350 to 450
        // across and 250 to 350 down the screen's height.
        c->SetPath(0, {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}});
        return o->AddComponent<Probe>();
    }
    // Press and release are both given before a single frame runs, so that one frame has to
    // deliver down, up and click. The position is in screen pixels.
    void Tap(Vector2 p) {
        Input::PointerDown(0, p);
        Input::PointerUp(0, p);
        runner.Frame();
    }
    // As a member it is constructed before SetUp runs, so it already exists when the scene is
    // built.
    TestRunner runner;
    Camera* camera = nullptr;
};

TEST(PolygonHit, ConcaveOutlinesAndHoles) {
    // A "U": the notch in the middle is outside.
    std::vector<std::vector<Vector2>> u = {{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}};
    EXPECT_TRUE(PointInPaths(u, {0.5f, 2.5f}));
    EXPECT_TRUE(PointInPaths(u, {2.5f, 2.5f}));
    EXPECT_FALSE(PointInPaths(u, {1.5f, 2.5f}));
    EXPECT_TRUE(PointInPaths(u, {1.5f, 0.5f}));
    EXPECT_FALSE(PointInPaths(u, {3.5f, 0.5f}));
    // A second path inside the first is a hole.
    u.push_back({{1.2f, 0.2f}, {1.8f, 0.2f}, {1.8f, 0.8f}, {1.2f, 0.8f}});
    // Both paths run in the same direction, so the hole can't come from opposite winding: the
    // point lies inside two outlines, and an even count means outside.
    EXPECT_FALSE(PointInPaths(u, {1.5f, 0.5f}));
}

TEST_F(Pointers, WorldTargetsRankBySortingLayerThenOrder) {
    Probe* low = Square("low", 0, "DragItem", 1);
    Probe* high = Square("high", 0.2f, "DragItem", 2);
    Probe* finish = Square("finish", 0.1f, "FinishItem", 50);
    // Pixel 410 is world x 0.1, which lies inside all three squares, so only the ranking decides.
    // The finish square has the highest order, 50, yet loses because its layer is compared first.
    Tap({400 + 10, 300});
    EXPECT_EQ(high->got.size(), 3u);  // down, up, click
    EXPECT_TRUE(low->got.empty());
    EXPECT_TRUE(finish->got.empty());
    high->GetSceneObject().SetActive(false);
    Tap({400 + 10, 300});
    EXPECT_FALSE(low->got.empty());
    // A disabled target is skipped: the next one under the pointer takes it.
    low->got.clear();
    // Only the collider is switched off; the object and its renderer stay active. That alone must
    // be enough to take it out of the hit test.
    low->GetSceneObject().GetComponent<PolygonCollider2D>()->SetEnabled(false);
    Tap({400 + 10, 300});
    EXPECT_TRUE(low->got.empty());
    EXPECT_FALSE(finish->got.empty());
}

TEST_F(Pointers, UserInterfaceTakesTheTapBeforeTheWorld) {
    Probe* world = Square("world", 0, "DragItem", 100);
    auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    canvasObj->AddComponent<Canvas>();
    auto* b = SceneObject::Create("btn", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
    // Centred on the screen, the button covers pixels 375 to 425 across, wholly in front of the
    // world square's 350 to 450.
    b->GetRectTransform()->SetSizeDelta({50, 50});
    b->AddComponent<Image>();
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick += Event<>::Handler::Lambda([&] { ++clicks; });
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(world->got.empty());
    // Pixel 440 is 15 past the button's right edge but still 10 inside the square.
    Tap({400 + 40, 300});  // beside the button: the world square
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(world->got.empty());
    // The tap lands on the same spot as the first one, but a button that is not interactable must
    // not raise onClick, so the count stays at 1.
    button->SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointers, DragSequenceWithThreshold) {
    // The object that took the press also took the drag: the press stays a click while the
    // release lies within 3 % of the screen's height (18 pixels here) of the press.
    struct Case {
        Vector2 release;
        bool click;
    };
    for (Case c : {Case{{415, 300}, true}, Case{{430, 310}, false}}) {
        Probe* p = Square("p", 0, "Default", 0);
        Input::PointerDown(0, {400, 300});
        runner.Frame();
        Input::PointerMove(0, {405, 300});  // under the threshold: no drag yet
        runner.Frame();
        Input::PointerMove(0, {412, 300});
        runner.Frame();
        Input::PointerMove(0, c.release);
        Input::PointerUp(0, c.release);
        runner.Frame();
        const std::string at = "@" + std::to_string(int(c.release.x)) + "," + std::to_string(int(c.release.y));
        std::vector<std::string> expect{"down@400,300", "begin@412,300", "drag@412,300", "drag" + at, "up" + at};
        if (c.click) expect.push_back("click" + at);
        expect.push_back("end" + at);
        EXPECT_EQ(p->got, expect) << "release" << at;
        Destroy(&p->GetSceneObject());
        runner.Frame();
    }
}

TEST_F(Pointers, OneFingerIsFollowedUntilItLiftsAndOthersAreIgnoredMeanwhile) {
    Probe* held = Square("held", 0, "Default", 0);
    Probe* other = Square("other", 2, "Default", 0);
    Input::PointerDown(1, {400, 300});
    runner.Frame();
    // A second finger lands on another object, moves and lifts: nothing of it reaches the game.
    Input::PointerDown(2, {600, 300});
    runner.Frame();
    Input::PointerMove(1, {420, 300});
    Input::PointerMove(2, {620, 300});
    runner.Frame();
    Input::PointerUp(2, {620, 300});
    Input::PointerMove(1, {440, 300});
    runner.Frame();
    EXPECT_TRUE(other->got.empty());
    // The first finger's own position drives its drag, whichever finger came first in the list.
    EXPECT_EQ(held->got, (std::vector<std::string>{"down@400,300", "begin@420,300", "drag@420,300", "drag@440,300"}));
    // A finger still resting when the first lifts stays ignored until it lifts too.
    Input::PointerDown(3, {600, 300});
    runner.Frame();
    Input::PointerUp(1, {440, 300});
    runner.Frame();
    Input::PointerUp(3, {600, 300});
    runner.Frame();
    EXPECT_TRUE(other->got.empty());
    // Then the next finger down is the one followed.
    Tap({600, 300});
    EXPECT_EQ(other->got, (std::vector<std::string>{"down@600,300", "up@600,300", "click@600,300"}));
}

// Keeps the wheel turns it gets.
struct WheelProbe : Component, ScrollHandler {
    std::vector<Vector2> turns;
    void OnScroll(PointerEventData& e) override { turns.push_back(e.scrollDelta); }
};

TEST_F(Pointers, TheWheelGoesToTheNearestScrollHandlerUnderTheMouseAndTouchesNothing) {
    auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    canvasObj->AddComponent<Canvas>();
    auto* panel = SceneObject::Create("panel", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
    panel->GetRectTransform()->SetSizeDelta({300, 100});
    panel->AddComponent<Image>();
    auto* list = panel->AddComponent<WheelProbe>();
    auto* b = SceneObject::Create("btn", &panel->GetTransform(), SceneObject::Kind::Rect);
    b->GetRectTransform()->SetSizeDelta({50, 50});
    b->AddComponent<Image>();
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick += Event<>::Handler::Lambda([&] { ++clicks; });
    // World x 3 is pixel 700, so this square spans 650 to 750 and stays clear of the panel, which
    // ends at 550.
    WheelProbe* world = Square("world", 3, "Default", 0)->GetSceneObject().AddComponent<WheelProbe>();

    // The button has no scroll handler of its own, so the turn passes up to the panel that is its
    // parent.
    Input::MouseWheel({400, 300}, {0, 1});      // over the button, inside the panel
    Input::MouseWheel({520, 300}, {0.5f, -2});  // over the panel beside it
    Input::MouseWheel({700, 300}, {0, 1});      // over the world square
    Input::MouseWheel({100, 550}, {0, 1});      // over nothing
    runner.Frame();
    // Two turns in one frame arrive separately and in order, with their deltas unchanged rather
    // than summed.
    EXPECT_EQ(list->turns, (std::vector<Vector2>{{0, 1}, {0.5f, -2}}));
    EXPECT_EQ(world->turns, (std::vector<Vector2>{{0, 1}}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::PointerHeld());
    // A tap after the wheel is an ordinary tap.
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointers, TheFirstTouchIsThePointerAndTheMouseCountsAsOne) {
    Input::PointerDown(Input::kMouseId, {10, 20});
    runner.Frame();
    EXPECT_TRUE(Input::PointerHeld());
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));
    // A second finger goes down while the mouse is held. It adds to the touch count, but the
    // pointer position keeps following the mouse, which was first.
    Input::PointerDown(5, {100, 100});
    Input::PointerMove(Input::kMouseId, {15, 25});
    runner.Frame();
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::PointerPosition(), (Vector2{15, 25}));
    Input::PointerUp(Input::kMouseId, {15, 25});
    Input::PointerUp(5, {100, 100});
    runner.Frame();
    runner.Frame();
    EXPECT_FALSE(Input::PointerHeld());
}

TEST_F(Pointers, ScreenAndWorldRoundTripsAtSeveralAspects) {
    for (auto [w, h] : {std::pair{1280, 720}, {1024, 768}, {2340, 1080}, {600, 800}}) {
        NullBackend::Install(w, h);
        camera->GetTransform().SetLocalPosition({1.5f, -2, -10});
        EXPECT_FLOAT_EQ(camera->Aspect(), float(w) / h);
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3, -1, 0}, Vector3{-7.25f, 2.5f, 0}}) {
            Vector3 s = camera->WorldToScreenPoint(p);
            // The depth is the distance from the camera: it stands at z = -10, so 10 reaches the
            // plane z = 0 where the points lie.
            Vector3 back = camera->ScreenToWorldPoint({s.x, s.y, 10});
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
        }
        // The camera's position is the screen's centre; the top edge is half the size above.
        Vector3 c = camera->ViewportToWorldPoint({0.5f, 1, 0});
        EXPECT_NEAR(c.x, 1.5f, 1e-4);
        EXPECT_NEAR(c.y, -2 + 3, 1e-4);
        Vector3 left = camera->ViewportToWorldPoint({0, 0.5f, 0});
        // Half the width is half the height times the aspect: at 1280x720 that is 3 * 1.778 =
        // 5.333, which puts the left edge at 1.5 - 5.333 = -3.833.
        EXPECT_NEAR(left.x, 1.5f - 3 * float(w) / h, 1e-3);
    }
}

TEST_F(Pointers, CanvasScaleFollowsTheScreen) {
    auto* o = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    auto* scaler = o->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1920, 1280};
    scaler->matchWidthOrHeight = 1;
    auto* canvas = o->AddComponent<Canvas>();
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // Match 1 goes by height alone (720 / 1280 = 0.5625) and match 0 by width alone (1920 / 1920 =
    // 1, though the height is halved). Between them the blend is geometric: ratios 0.5 and 1 at
    // match 0.5 give the square root of 0.5, about 0.7071, where a plain average would give 0.75.
    for (Case c : {Case{1920, 1280, 1, 1}, Case{1280, 720, 1, 0.5625f}, Case{2560, 1440, 1, 1.125f},
                   Case{1920, 640, 0, 1}, Case{960, 1280, 0.5f, 0.70710678f}}) {
        scaler->matchWidthOrHeight = c.match;
        NullBackend::Install(c.w, c.h);
        // No frame runs in this test, so the layout has to be asked for after each change of
        // screen or match.
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4) << c.w << "x" << c.h;
        // The canvas measures itself in scaled units: 1280 pixels at 0.5625 make it about 2275.6
        // wide, and 720 make it 1280 high, the reference height.
        EXPECT_NEAR(o->GetRectTransform()->Size().x, c.w / c.scale, 1e-2);
        EXPECT_NEAR(o->GetRectTransform()->Size().y, c.h / c.scale, 1e-2);
    }
}

}  // namespace

namespace {

// Runs frames through the SDL backend until `done` holds (or a second has gone by).
template <class F>
bool PumpUntil(TestRunner& runner, F done) {
    for (int i = 0; i < 60; ++i) {
        SdlBackend::PumpEvents();
        runner.Frame();
        if (done()) return true;
    }
    return false;
}

}  // namespace

TEST(Gamepad, AControllerPluggedInMidGameIsReadAndLetsGoOfEverythingWhenPulledOut) {
    TestRunner runner;
    InstallRenderModule();
    WindowOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 200;
    ASSERT_TRUE(SdlBackend::Start(o));
    EXPECT_EQ(Input::PadCount(), 0);
    ASSERT_TRUE(SdlBackend::PlugInVirtualPad());
    ASSERT_TRUE(PumpUntil(runner, [] { return Input::PadCount() == 1; })) << "plugged in while running";

    // Each button arrives as itself, once as pressed, then as held.
    for (PadButton b : {PadButton::A, PadButton::B, PadButton::Start, PadButton::LeftShoulder,
                        PadButton::RightShoulder, PadButton::DpadUp, PadButton::DpadLeft}) {
        SdlBackend::SetVirtualPadButton(b, true);
        EXPECT_TRUE(PumpUntil(runner, [b] { return Input::PadPressedThisFrame(b); })) << static_cast<int>(b);
        SdlBackend::PumpEvents();
        runner.Frame();
        EXPECT_FALSE(Input::PadPressedThisFrame(b));
        EXPECT_TRUE(Input::PadHeld(b));
        SdlBackend::SetVirtualPadButton(b, false);
        EXPECT_TRUE(PumpUntil(runner, [b] { return !Input::PadHeld(b); }));
    }
    // The stick, y up.
    SdlBackend::SetVirtualPadStick({0.5f, -1});
    ASSERT_TRUE(PumpUntil(runner, [] { return Input::PadStick().y < -0.9f; }));
    EXPECT_NEAR(Input::PadStick().x, 0.5f, 0.01f);

    // Pulled out holding a button and the stick: nothing stays held.
    SdlBackend::SetVirtualPadButton(PadButton::A, true);
    ASSERT_TRUE(PumpUntil(runner, [] { return Input::PadHeld(PadButton::A); }));
    SdlBackend::UnplugVirtualPad();
    ASSERT_TRUE(PumpUntil(runner, [] { return Input::PadCount() == 0; }));
    EXPECT_FALSE(Input::PadHeld(PadButton::A));
    EXPECT_EQ(Input::PadStick().x, 0);
    // And plugged in again, it works again.
    ASSERT_TRUE(SdlBackend::PlugInVirtualPad());
    ASSERT_TRUE(PumpUntil(runner, [] { return Input::PadCount() == 1; }));
    SdlBackend::SetVirtualPadButton(PadButton::B, true);
    EXPECT_TRUE(PumpUntil(runner, [] { return Input::PadPressedThisFrame(PadButton::B); }));
    SdlBackend::Stop();
}
