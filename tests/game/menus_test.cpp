#include <cmath>
#include <tuple>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game_fixture.h"
#include "menus/unlimited_scroll.h"

using namespace engine;
using State = UnlimitedScroll::StateOfMove;

namespace {

// A carousel across an overlay canvas of one pixel per unit on the 1280 x 720 screen: its
// centre is screen point (640, 360). Three elements 100 wide with a gap of 20 (W = 360).
class Carousel : public gametest::Game {
protected:
    // Init is left to the tests, so that options such as stayOnIndex, the stored tilt option or
    // the canvas scale can be set before the strip is laid out.
    void SetUp() override {
        auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        canvasObj->AddComponent<Canvas>();
        SceneObject* strip = SceneObject::Create("Scroll", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
        strip->GetRectTransform()->SetSizeDelta({1280, 200});
        strip->AddComponent<Image>();  // takes the drags
        scroll = strip->AddComponent<UnlimitedScroll>();
        scroll->offsetElements = 20;
        for (const char* side : {"Right", "Left"}) {
            SceneObject* b = SceneObject::Create(side, &canvasObj->GetTransform(), SceneObject::Kind::Rect);
            // The arrows sit 300 units above the centre, while the strip is 200 high and reaches
            // only 100 up. A pointer at (640, 360) therefore meets the strip and not an arrow.
            b->GetRectTransform()->SetAnchoredPosition({side[0] == 'R' ? 600.0f : -600.0f, 300});
            b->AddComponent<Image>();
            (side[0] == 'R' ? scroll->rightButton : scroll->leftButton) = b->AddComponent<Button>();
        }
        // The elements start without a parent; Init puts them under the strip.
        for (int i = 0; i < 3; ++i) {
            SceneObject* e = SceneObject::Create("Element" + std::to_string(i), nullptr, SceneObject::Kind::Rect);
            e->GetRectTransform()->SetSizeDelta({100, 100});
            elements.push_back(e->GetRectTransform());
        }
        scroll->OnChangeState += Event<State, State, bool>::Handler::Lambda(
            [this](State a, State b, bool move) { changes.emplace_back(a, b, move); });
    }

    void Init() { scroll->Init(elements); }
    // Positions are relative to the strip, so 0 means the element is centred.
    float X(int i) const { return elements[static_cast<size_t>(i)]->LocalPosition().x; }
    void ExpectAt(std::vector<float> xs) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(X(i), xs[static_cast<size_t>(i)], 1e-3) << "element " << i;
    }
    bool ButtonsShown() const {
        return scroll->rightButton->GetSceneObject().ActiveSelf() && scroll->leftButton->GetSceneObject().ActiveSelf();
    }
    // No drift: the tilt option off and no default speed.
    void Still() { Preferences::SetInt("Axselerometr", 0); }
    // Settling ends with the state NotMove and the arrows shown again.
    void RunUntilSettled(float limit = 10) {
        // The state alone is not enough to wait for: MoveToNext hides the arrows while the change
        // it reports still reads NotMove to NotMove. The limit is simulated time, about 500 frames
        // by default. Reaching it does not fail the test, so callers check the state afterwards.
        for (float t = 0; t < limit && (scroll->state != State::NotMove || !ButtonsShown()); t += 0.02f)
            runner.Frame(0.02f);
    }

    UnlimitedScroll* scroll = nullptr;
    std::vector<RectTransform*> elements;
    std::vector<std::tuple<State, State, bool>> changes;
};

// One element takes 100 + 20 = 120 units, so three make a strip of 360 and positions wrap into the
// range from -180 to 180. The third element, at 240, appears at -120.
TEST_F(Carousel, InitLaysTheStripOutFromTheCentreAndMovesWrapAround) {
    Init();
    EXPECT_FLOAT_EQ(scroll->screenDelta, 360);
    ExpectAt({0, 120, -120});
    for (RectTransform* e : elements) EXPECT_EQ(e->Parent(), &scroll->GetTransform());
    std::vector<float> moved;
    scroll->OnMove += Event<Vector3>::Handler::Lambda([&](Vector3 d) { moved.push_back(d.x); });
    // The stray y and z must be gone after the move, which also ignores the 7 in its own y.
    elements[1]->SetLocalPosition({120, 33, 4});
    scroll->Move({250, 7, 0});
    // 0 + 250 wraps to -110, 120 + 250 = 370 to 10, and -120 + 250 = 130 stays as it is.
    ExpectAt({-110, 10, 130});
    EXPECT_EQ(elements[1]->LocalPosition().y, 0);
    EXPECT_EQ(elements[1]->LocalPosition().z, 0);
    // Listeners get the distance asked for, not the wrapped one.
    EXPECT_EQ(moved, std::vector<float>{250});
    scroll->Move({-250 - 360 * 3, 0, 0});  // any number of turns
    ExpectAt({0, 120, -120});
}

TEST_F(Carousel, SkipToImmediatelyCentresAnElementAndIgnoresStrangers) {
    Init();
    scroll->SkipToImmediately(elements[2]);
    EXPECT_EQ(scroll->MoveToIndex, 2);
    // Element 2 stood at -120, so everything shifts by 120: element 0 goes to 120 and element 1
    // from 120 over 240 to -120.
    ExpectAt({120, -120, 0});
    EXPECT_EQ(scroll->SelectedItem(), elements[2]);

    SceneObject* stranger = SceneObject::Create("Stranger", nullptr, SceneObject::Kind::Rect);
    scroll->SkipToImmediately(stranger->GetRectTransform());
    scroll->SkipTo(stranger->GetRectTransform());
    scroll->SkipToImmediately(nullptr);
    EXPECT_EQ(scroll->MoveToIndex, 2);
    ExpectAt({120, -120, 0});
    // Neither the immediate jump nor the refused calls report a state change.
    EXPECT_TRUE(changes.empty());
}

TEST_F(Carousel, MoveToNextOnTheLastSettlesOnTheFirst) {
    Still();
    scroll->stayOnIndex = true;
    Init();
    RunUntilSettled();
    ASSERT_EQ(scroll->state, State::NotMove);
    scroll->SkipToImmediately(elements[2]);
    // Drops the changes of the first settling, so that changes[0] below belongs to MoveToNext.
    changes.clear();

    scroll->MoveToNext();
    // The index wraps: 2 + 1 gives 0, and element 0 waits at 120, one place to the right.
    EXPECT_EQ(scroll->MoveToIndex, 0);
    EXPECT_FALSE(ButtonsShown());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0], std::make_tuple(State::NotMove, State::NotMove, true));
    runner.Frame(0.02f);
    EXPECT_GT(X(0), 10);  // on its way from 120
    EXPECT_LT(X(0), 120);
    RunUntilSettled();
    EXPECT_EQ(scroll->state, State::NotMove);
    // Settling stops within 10 units of the centre, not exactly on it.
    EXPECT_LE(std::fabs(X(0)), 10);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(changes.back(), std::make_tuple(State::NotMove, State::NotMove, false));

    // The left arrow steps back round to the last element.
    scroll->leftButton->Press();
    EXPECT_EQ(scroll->MoveToIndex, 2);
    RunUntilSettled();
    EXPECT_LE(std::fabs(X(2)), 10);
}

TEST_F(Carousel, AnArrowTappedWhileTheStripSettlesTakesOverTheSettling) {
    Still();
    scroll->stayOnIndex = true;
    Init();
    RunUntilSettled();
    scroll->MoveToSec(0.5f, 100);  // the push leaves element 0 about 50 off the centre
    // Runs 0.1 s past the end of the push, long enough for settling to begin but not to finish, as
    // the asserts below confirm.
    runner.RunFor(0.6f, 0.02f);
    ASSERT_EQ(scroll->state, State::MoveToIndex);
    ASSERT_GT(X(0), 20);
    ASSERT_TRUE(ButtonsShown());  // a push does not hide the arrows
    scroll->rightButton->Press();
    // The target moves from 0 to 1, so the strip must not return to element 0 first.
    EXPECT_EQ(scroll->MoveToIndex, 1);
    RunUntilSettled();
    EXPECT_EQ(scroll->state, State::NotMove);
    EXPECT_LE(std::fabs(X(1)), 10);
    EXPECT_TRUE(ButtonsShown());
}

TEST_F(Carousel, AFlingSlowerThanThreeSettlesAtOnceAFasterOneGlidesFirst) {
    Still();
    scroll->stayOnIndex = true;
    Init();
    RunUntilSettled();
    // Both flings run on the same strip, the second from wherever the first one settled. Distances
    // are therefore measured from a position read on the way.
    for (float fling : {2.5f, 40.0f}) {
        changes.clear();
        // A drag whose last step is `fling` pixels, released at once.
        Input::PointerDown(0, {640, 360});
        runner.Frame(0.02f);
        Input::PointerMove(0, {660, 360});
        runner.Frame(0.02f);
        ASSERT_TRUE(scroll->drag);
        EXPECT_EQ(scroll->state, State::Drag);
        EXPECT_FALSE(ButtonsShown());
        EXPECT_EQ(changes.front(), std::make_tuple(State::NotMove, State::Drag, true));
        // The move and the lift are sent before the same frame, which makes `fling` the last step
        // of the drag.
        Input::PointerMove(0, {660 + fling, 360});
        Input::PointerUp(0, {660 + fling, 360});
        runner.Frame(0.02f);
        EXPECT_FALSE(scroll->drag);
        EXPECT_FLOAT_EQ(scroll->lastDragDelta, fling);
        EXPECT_EQ(scroll->state, State::SlizeMove);

        const float before = X(0);
        runner.Frame(0.02f);  // one physics step
        if (fling < 3) {
            EXPECT_EQ(scroll->state, State::MoveToIndex) << fling;
            EXPECT_EQ(scroll->lastDragDelta, 0);
        } else {
            EXPECT_EQ(scroll->state, State::SlizeMove) << fling;
            // Wrap gives the short signed way round: from 150 to -170 is -320 as a plain
            // difference but 40 on the strip. The step moves by the full 40 and the speed decays
            // afterwards, to 40 * 0.982 = 39.28.
            EXPECT_NEAR(scroll->Wrap(X(0) - before), 40, 1e-3);
            EXPECT_NEAR(scroll->lastDragDelta, 40 * (1 - 0.9f * 0.02f), 1e-3);
            // The glide decays by 0.9 per second: it falls under 3 per step after about 2.9 s.
            runner.RunFor(2.5f, 0.02f);
            // The two runs lie on either side of the threshold: after 126 steps the speed is still
            // about 4.1, while 151 steps would bring it to about 2.6.
            EXPECT_EQ(scroll->state, State::SlizeMove);
            runner.RunFor(0.5f, 0.02f);
            EXPECT_NE(scroll->state, State::SlizeMove);
        }
        RunUntilSettled();
        EXPECT_EQ(scroll->state, State::NotMove);
        EXPECT_LE(std::fabs(X(scroll->MoveToIndex)), 10);
    }
}

TEST_F(Carousel, DriftFollowsTheTiltOptionAndTheDevice) {
    struct Case {
        int option;  // -1: never stored
        float tilt;
        float defaultSpeed;
        float perSecond;
    };
    // Only a stored 1 is on, as the settings switch shows it: a fresh install does not drift.
    for (Case c : {Case{-1, 0, 0, 0}, Case{1, 0, 0, 10}, Case{2, 0.05f, 0, 0}, Case{0, 0, 0, 0},
                   Case{0, 0.5f, 5, -5}, Case{1, 0.2f, 0, 100}, Case{1, -0.2f, 0, -100}}) {
        if (c.option < 0)
            Preferences::DeleteKey("Axselerometr");
        else
            Preferences::SetInt("Axselerometr", c.option);
        Input::SetAccelerometer({c.tilt, 0, -1});
        scroll->defaultSpeed = c.defaultSpeed;
        if (scroll->childs.empty()) Init();
        scroll->SkipToImmediately(elements[0]);
        const float before = X(0);
        runner.Frames(50, 0.02f);  // 50 physics steps
        EXPECT_NEAR(scroll->Wrap(X(0) - before), c.perSecond, 0.05f)
            << "option " << c.option << ", tilt " << c.tilt << ", default speed " << c.defaultSpeed;
        EXPECT_EQ(scroll->state, State::SlizeMove);
    }
}

TEST_F(Carousel, APushEasesOutOverItsTimeAndADragStopsIt) {
    Still();
    Init();
    runner.Frame(1.0f / 60);
    scroll->MoveToSec(2, 200);
    EXPECT_TRUE(scroll->btnScroll);
    runner.RunFor(1.0f);
    const float half = X(0);
    EXPECT_GT(half, 70);  // most of the way after half the time
    runner.RunFor(1.1f);
    EXPECT_FALSE(scroll->btnScroll);
    // The figures fit a speed that starts at 200 / 2 = 100 a second and falls evenly to zero: that
    // covers 100 units, 75 of them in the first half. Steps of a sixtieth of a second would add
    // half a step, about 0.8.
    EXPECT_NEAR(X(0), 100.8f, 0.5f);  // about half of the distance
    EXPECT_EQ(scroll->state, State::SlizeMove);

    // A new push replaces a running one; a drag ends it at its next frame.
    scroll->MoveToSec(2, 200);
    // If both pushes ran they would cancel out and leave the strip where it was; a smaller X shows
    // that only the second one acts.
    scroll->MoveToSec(2, -200);
    runner.Frames(10);
    EXPECT_LT(X(0), 100.8f);
    Input::PointerDown(0, {640, 360});
    runner.Frame();
    Input::PointerMove(0, {700, 360});
    runner.Frame();
    ASSERT_TRUE(scroll->drag);
    runner.Frame();
    EXPECT_FALSE(scroll->btnScroll);
    const float held = X(0);
    runner.Frames(10);
    EXPECT_FLOAT_EQ(X(0), held);  // only the finger moves it now
    Input::PointerUp(0, {700, 360});
    runner.Frame();
    EXPECT_EQ(scroll->state, State::SlizeMove);
}

// Still is not called here, so the tilt drift stays switched on and the freeze has to hold that
// back too.
TEST_F(Carousel, FrozenItNeitherDriftsNorSettlesButFollowsTheFinger) {
    scroll->stayOnIndex = true;
    Init();
    RunUntilSettled();
    scroll->SkipToImmediately(elements[1]);
    scroll->MoveToNext();  // settling towards element 2 ...
    runner.Frame(0.02f);
    scroll->freez = true;  // ... ends when frozen, short of the centre
    runner.Frame(0.02f);
    const float x = X(0);
    runner.RunFor(2.0f, 0.02f);
    EXPECT_FLOAT_EQ(X(0), x);
    EXPECT_GT(std::fabs(X(2)), 10);
    // The arrows come back when settling ends, and the freeze cut it short.
    EXPECT_FALSE(ButtonsShown());

    Input::PointerDown(0, {640, 360});
    runner.Frame();
    Input::PointerMove(0, {680, 360});
    runner.Frame();
    EXPECT_NEAR(scroll->Wrap(X(0) - x), 40, 1e-3);
    Input::PointerUp(0, {680, 360});
    runner.Frame();
    runner.RunFor(1.0f, 0.02f);
    EXPECT_NEAR(scroll->Wrap(X(0) - x), 40, 1e-3);
    EXPECT_EQ(scroll->state, State::SlizeMove);

    scroll->freez = false;
    RunUntilSettled();
    EXPECT_EQ(scroll->state, State::NotMove);
}

// On a canvas of two screen pixels per unit the strip still follows the finger one to one:
// 80 pixels of pointer are 40 canvas units of strip.
TEST_F(Carousel, ADraggedStripFollowsThePointerOneToOneOnAScaledCanvas) {
    SceneObject& root = scroll->GetTransform().Parent()->GetSceneObject();
    auto* scaler = root.AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    // Applies the factor of 2 to the canvas before Init lays out the strip.
    Canvas::UpdateAllLayouts();
    Init();
    RunUntilSettled();
    scroll->freez = true;  // no settling: only the finger moves it
    const float x = X(0);
    Input::PointerDown(0, {640, 360});
    runner.Frame();
    Input::PointerMove(0, {720, 360});
    runner.Frame();
    EXPECT_NEAR(scroll->Wrap(X(0) - x), 40, 1e-3);
    Input::PointerUp(0, {720, 360});
    runner.Frame();
}

TEST_F(Carousel, TheMouseWheelStepsTheStripLikeTheArrowsUnlessFrozen) {
    Still();
    scroll->stayOnIndex = true;
    Init();
    RunUntilSettled();
    ASSERT_EQ(scroll->MoveToIndex, 0);
    // Sends one wheel event over the strip's centre and runs the frame that handles it.
    auto wheel = [&](Vector2 steps) {
        Input::MouseWheel({640, 360}, steps);
        runner.Frame(0.02f);
    };
    wheel({0, -1});  // towards the user: the next element
    EXPECT_EQ(scroll->MoveToIndex, 1);
    EXPECT_EQ(scroll->state, State::MoveToIndex);
    EXPECT_FALSE(ButtonsShown());
    RunUntilSettled();
    EXPECT_LE(std::fabs(X(1)), 10);
    EXPECT_TRUE(ButtonsShown());

    // Touchpad fractions add up; a turn back drops the rest.
    struct Case {
        Vector2 steps;
        int index;
    };
    // The sum grows 0.4, 0.8, 1.2 and steps back from 1 to 0. The -0.6 starts afresh, and so does
    // the 0.3, which with 0.8 makes 1.1 and steps from 0 round to 2. With three elements, two
    // steps one way end where one step the other way does, and three steps come back to the same
    // index.
    for (Case c : {Case{{0, 0.4f}, 1}, Case{{0, 0.4f}, 1}, Case{{0, 0.4f}, 0}, Case{{0, -0.6f}, 0},
                   Case{{0, 0.3f}, 0}, Case{{0, 0.8f}, 2}, Case{{2, 0.5f}, 1}, Case{{0, -3}, 1}}) {
        wheel(c.steps);
        EXPECT_EQ(scroll->MoveToIndex, c.index) << c.steps.x << "," << c.steps.y;
    }
    RunUntilSettled();
    EXPECT_LE(std::fabs(X(1)), 10);

    // A strip gliding after a fling steps from the element it shows.
    scroll->state = State::SlizeMove;
    // Element 0 stood near -120, and -360 wraps to 0. MoveToIndex is still 1, so stepping from the
    // old target would give 2; the 1 expected below proves that the step starts from the element
    // shown.
    scroll->Move({-240, 0, 0});  // element 0 now in the centre
    wheel({0, -1});
    EXPECT_EQ(scroll->MoveToIndex, 1);
    RunUntilSettled();
    EXPECT_LE(std::fabs(X(1)), 10);

    scroll->freez = true;
    // Five steps from 1 would end on 0, so a wheel that was obeyed would be noticed; three would
    // come back to 1 and hide it.
    wheel({0, -5});
    EXPECT_EQ(scroll->MoveToIndex, 1);
    runner.RunFor(1.0f, 0.02f);
    EXPECT_LE(std::fabs(X(1)), 10);
}

TEST_F(Carousel, RemovingAnElementLaysTheRestOutFromTheSelection) {
    Init();
    scroll->SkipToImmediately(elements[2]);
    scroll->RemoveChild(elements[1]);
    // Element 2 stays selected but moves up from index 2 to 1 as the one before it goes.
    EXPECT_EQ(scroll->MoveToIndex, 1);
    EXPECT_EQ(scroll->SelectedItem(), elements[2]);
    EXPECT_FLOAT_EQ(scroll->screenDelta, 240);
    EXPECT_EQ(scroll->Childs(), (std::vector<RectTransform*>{elements[0], elements[2]}));
    EXPECT_NEAR(X(2), 0, 1e-3);
    // On a strip of 2 * 120 = 240, the places 120 and -120 are the same point, so either sign is
    // right.
    EXPECT_NEAR(std::fabs(X(0)), 120, 1e-3);
}

}  // namespace
