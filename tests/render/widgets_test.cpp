#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/cover_screen.h"
#include "engine/ui/fit_in_parent.h"
#include <vector>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/screen_anchor.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

// An 800 x 600 screen with a canvas of two pixels per canvas unit (400 x 300 units) whose
// centre is the screen's centre: canvas point (x, y) from the centre is screen pixel
// (400 + 2x, 300 + 2y).
class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRenderModule();
        RegisterWidgetComponents();
        NullBackend::Install(800, 600);
        auto* cam = SceneObject::Create("cam");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 3;  // 100 pixels per world unit
        canvas = MakeCanvas(Canvas::RenderMode::ScreenSpaceOverlay);
    }

    Transform* MakeCanvas(Canvas::RenderMode mode) {
        auto* o = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        auto* scaler = o->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = 2;
        auto* c = o->AddComponent<Canvas>();
        c->renderMode = mode;
        c->UpdateLayout();
        return &o->GetTransform();
    }

    static SceneObject* Ui(const char* name, Transform* parent, Vector2 size, Vector2 pos = {}) {
        auto* o = SceneObject::Create(name, parent, SceneObject::Kind::Rect);
        o->GetRectTransform()->SetSizeDelta(size);
        o->GetRectTransform()->SetAnchoredPosition(pos);
        return o;
    }
    static void Stretch(RectTransform* r) {
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        r->SetSizeDelta({0, 0});
    }

    void Press(Vector2 p) {
        Input::PointerDown(0, p);
        runner.Frame();
    }
    void MoveTo(Vector2 p) {
        Input::PointerMove(0, p);
        runner.Frame();
    }
    void Release(Vector2 p) {
        Input::PointerUp(0, p);
        runner.Frame();
    }
    void Tap(Vector2 p) {
        Input::PointerDown(0, p);
        Input::PointerUp(0, p);
        runner.Frame();
    }

    TestRunner runner;
    Camera* camera = nullptr;
    Transform* canvas = nullptr;
};

// --- toggle ------------------------------------------------------------------------------

TEST_F(Widgets, ToggleFlipsByTapAndByCodeAndTellsEachChangeOnce) {
    auto* o = Ui("Toggle", canvas, {40, 40});
    o->AddComponent<Image>();
    auto* toggle = o->AddComponent<Toggle>();
    auto* mark = Ui("Checkmark", &o->GetTransform(), {30, 30})->AddComponent<Image>();
    toggle->graphic = mark;
    std::vector<bool> got;
    toggle->onValueChanged += Event<bool>::Handler::Lambda([&](bool on) { got.push_back(on); });
    runner.Frame();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(mark->Enabled());

    Tap({400, 300});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(mark->Enabled());
    Tap({400, 300});  // on the checkmark now: the tap still reaches the toggle
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(got, (std::vector<bool>{true, false}));

    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    EXPECT_EQ(got, (std::vector<bool>{true, false, true}));
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(mark->Enabled());
    EXPECT_EQ(got.size(), 3u);

    toggle->SetInteractable(false);
    Tap({400, 300});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(got.size(), 3u);
}

// --- slider ------------------------------------------------------------------------------

// A slider 200 units wide (screen x 200..600) over 0..10, with a fill area and a handle
// slide area stretched over it, and a handle 10 units wide.
struct SliderParts {
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
};

class Sliders : public Widgets {
protected:
    SliderParts Make() {
        auto* o = Ui("Slider", canvas, {200, 20});
        o->AddComponent<Image>();
        auto* area = Ui("Fill Area", &o->GetTransform(), {});
        Stretch(area->GetRectTransform());
        auto* fill = Ui("Fill", &area->GetTransform(), {});
        fill->AddComponent<Image>()->raycastTarget = false;
        auto* slide = Ui("Handle Slide Area", &o->GetTransform(), {});
        Stretch(slide->GetRectTransform());
        auto* handle = Ui("Handle", &slide->GetTransform(), {10, 20});
        handle->AddComponent<Image>();
        auto* s = o->AddComponent<Slider>();
        s->fillRect = fill->GetRectTransform();
        s->handleRect = handle->GetRectTransform();
        s->SetMaxValue(10);
        runner.Frame();
        return {s, fill->GetRectTransform(), handle->GetRectTransform()};
    }
};

TEST_F(Sliders, TheValueFollowsThePointerAlongTheTrack) {
    struct Case {
        Slider::Direction direction;
        bool whole;
        float pressX, dragX;
        std::vector<float> values;  // every value onValueChanged told, in order
    };
    const Case cases[] = {
        {Slider::Direction::LeftToRight, false, 300, 500, {2.5f, 7.5f}},
        {Slider::Direction::LeftToRight, false, 300, 750, {2.5f, 10}},  // past the end
        {Slider::Direction::LeftToRight, false, 500, 50, {7.5f, 0}},    // before the start
        {Slider::Direction::LeftToRight, true, 327, 590, {3, 10}},      // 3.175 and 9.75
        {Slider::Direction::RightToLeft, false, 300, 500, {7.5f, 2.5f}},
    };
    for (const Case& c : cases) {
        SliderParts p = Make();
        p.slider->SetDirection(c.direction);
        p.slider->SetWholeNumbers(c.whole);
        std::vector<float> got;
        p.slider->onValueChanged += Event<float>::Handler::Lambda([&](float v) { got.push_back(v); });
        Press({c.pressX, 300});
        MoveTo({c.dragX, 310});
        Release({c.dragX, 310});
        ASSERT_EQ(got.size(), c.values.size()) << c.pressX << " -> " << c.dragX;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-4) << c.pressX;
        // The fill runs from the start of the track to the value; the handle sits on it.
        float t = p.slider->NormalizedValue();
        bool reversed = c.direction == Slider::Direction::RightToLeft;
        EXPECT_NEAR(p.fill->AnchorMin().x, reversed ? 1 - t : 0, 1e-5);
        EXPECT_NEAR(p.fill->AnchorMax().x, reversed ? 1 : t, 1e-5);
        EXPECT_NEAR(p.handle->AnchorMin().x, reversed ? 1 - t : t, 1e-5);
        EXPECT_NEAR(p.handle->AnchorMax().x, p.handle->AnchorMin().x, 1e-6);
        Destroy(&p.slider->GetSceneObject());
        runner.Frame();
    }
}

TEST_F(Sliders, GrabbingTheHandleOffCentreDoesNotMakeItJump) {
    SliderParts p = Make();
    p.slider->SetValue(5);  // the handle's centre at screen x 400
    int events = 0;
    p.slider->onValueChanged += Event<float>::Handler::Lambda([&](float) { ++events; });
    Press({406, 300});
    EXPECT_FLOAT_EQ(p.slider->Value(), 5);
    EXPECT_EQ(events, 0);
    MoveTo({446, 300});  // 40 pixels of 400: a tenth of the range
    EXPECT_NEAR(p.slider->Value(), 6, 1e-4);
    Release({446, 300});
}

TEST_F(Sliders, CodeKeepsTheValueInsideTheRules) {
    SliderParts p = Make();
    std::vector<float> got;
    p.slider->onValueChanged += Event<float>::Handler::Lambda([&](float v) { got.push_back(v); });
    p.slider->SetValue(12);
    p.slider->SetValue(-3);
    p.slider->SetValue(NAN);
    EXPECT_EQ(got, (std::vector<float>{10, 0}));
    p.slider->SetWholeNumbers(true);
    p.slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(p.slider->Value(), 4);
    // A new range that leaves the value outside moves it, and says so.
    p.slider->SetMinValue(5);
    EXPECT_FLOAT_EQ(p.slider->Value(), 5);
    EXPECT_EQ(got, (std::vector<float>{10, 0, 4, 5}));
    p.slider->SetValueWithoutNotify(7.5f);
    EXPECT_FLOAT_EQ(p.slider->Value(), 8);
    EXPECT_EQ(got.size(), 4u);
    EXPECT_NEAR(p.handle->AnchorMin().x, 0.6f, 1e-5);  // (8 - 5) / (10 - 5)
    EXPECT_NEAR(p.fill->AnchorMax().x, 0.6f, 1e-5);
    // Not interactable: the pointer changes nothing.
    p.slider->SetInteractable(false);
    Press({300, 300});
    MoveTo({500, 300});
    Release({500, 300});
    EXPECT_FLOAT_EQ(p.slider->Value(), 8);
}

// --- scroll view -------------------------------------------------------------------------

// A scroll area 200 x 100 units at the canvas centre (screen 200..600 x 250..350) with a
// background that takes the pointer, and a content three times as wide and as high, its
// top-left corner at the view's top-left corner.
template <class T = ScrollView>
struct ScrollParts {
    T* view;
    RectTransform* content;
};

class Scrolls : public Widgets {
protected:
    template <class T = ScrollView>
    ScrollParts<T> Make(Transform* parent, bool ownViewport = false) {
        auto* area = Ui("Scroll View", parent, {200, 100});
        area->AddComponent<Image>();
        Transform* holder = &area->GetTransform();
        auto* view = area->AddComponent<T>();
        if (ownViewport) {
            auto* vp = Ui("Viewport", holder, {});
            Stretch(vp->GetRectTransform());
            vp->AddComponent<RectMask2D>();
            view->viewport = vp->GetRectTransform();
            holder = &vp->GetTransform();
        }
        auto* content = Ui("Content", holder, {600, 300});
        RectTransform* r = content->GetRectTransform();
        r->SetAnchorMin({0, 1});
        r->SetAnchorMax({0, 1});
        r->SetPivot({0, 1});
        r->SetAnchoredPosition({0, 0});
        view->content = r;
        runner.Frame();
        return {view, r};
    }
    // Presses at the centre and drags by `by` pixels after the drag has begun.
    void DragBy(Vector2 by, bool release = true) {
        Press({400, 300});
        MoveTo({400, 320});  // past the threshold: the drag begins here
        MoveTo(Vector2{400, 320} + by);
        if (release) Release(Vector2{400, 320} + by);
    }
};

TEST_F(Scrolls, ADragMovesTheContentByThePointerInCanvasUnits) {
    for (auto mode : {Canvas::RenderMode::ScreenSpaceOverlay, Canvas::RenderMode::ScreenSpaceCamera}) {
        SCOPED_TRACE(static_cast<int>(mode));
        canvas->GetSceneObject().SetActive(false);
        Transform* c = MakeCanvas(mode);
        auto [view, content] = Make(c);
        DragBy({-100, 60}, false);
        EXPECT_TRUE(view->IsDragging());
        EXPECT_NEAR(content->AnchoredPosition().x, -50, 1e-3);
        EXPECT_NEAR(content->AnchoredPosition().y, 30, 1e-3);
        Release({300, 380});
        EXPECT_FALSE(view->IsDragging());
        Destroy(&c->GetSceneObject());
        runner.Frame();
    }
}

TEST_F(Scrolls, AFlingGlidesOnAndSlowsDown) {
    auto [view, content] = Make(canvas);
    view->movementType = ScrollView::MovementType::Unrestricted;
    view->vertical = false;
    int changes = 0;
    view->onValueChanged += Event<Vector2>::Handler::Lambda([&](Vector2) { ++changes; });
    Press({400, 300});
    for (int i = 1; i <= 12; ++i) MoveTo({400.0f - 20 * i, 300});  // 600 units a second
    Input::PointerUp(0, {160, 300});
    runner.Frame();
    float v0 = view->Velocity().x;
    EXPECT_LT(v0, -400);
    EXPECT_GT(v0, -600);

    float last = content->AnchoredPosition().x, lastStep = 1e9f;
    for (int i = 0; i < 60; ++i) {
        runner.Frame();
        float x = content->AnchoredPosition().x;
        float step = last - x;
        EXPECT_GT(step, 0) << i;         // still moving left
        EXPECT_LT(step, lastStep) << i;  // and slower each frame
        last = x;
        lastStep = step;
    }
    // A second later the speed is the deceleration rate's share of what it was.
    EXPECT_NEAR(view->Velocity().x / v0, 0.135f, 0.002f);
    runner.RunFor(5);
    EXPECT_EQ(view->Velocity().x, 0);
    changes = 0;
    float rest = content->AnchoredPosition().x;
    runner.Frames(10);
    EXPECT_EQ(content->AnchoredPosition().x, rest);
    EXPECT_EQ(changes, 0);  // nothing moves, nothing is told

    // The velocity can be set: the content glides from where it rests.
    view->SetVelocity({300, 0});
    runner.Frame();
    EXPECT_GT(content->AnchoredPosition().x, rest);
    EXPECT_EQ(changes, 1);
    // The interface keeps its feel while the game is paused.
    Time::SetTimeScale(0);
    float paused = content->AnchoredPosition().x;
    runner.Frame();
    EXPECT_GT(content->AnchoredPosition().x, paused);
    Time::SetTimeScale(1);
}

TEST_F(Scrolls, TheEndsHoldOrSpringBack) {
    using MT = ScrollView::MovementType;
    struct Case {
        MT type;
        float startNormalized;
        float dragPixels;
        float duringMin, duringMax;  // the content's x while it is pulled past the end
        float after;                 // and once it has come to rest
    };
    const Case cases[] = {
        {MT::Clamped, 0, 200, 0, 0, 0},
        {MT::Clamped, 1, -200, -400, -400, -400},
        {MT::Elastic, 0, 200, 1, 99, 0},
        {MT::Elastic, 1, -200, -499, -401, -400},
        {MT::Unrestricted, 0, 200, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.startNormalized));
        auto [view, content] = Make(canvas);
        view->movementType = c.type;
        view->inertia = false;
        view->vertical = false;
        view->SetHorizontalNormalizedPosition(c.startNormalized);
        DragBy({c.dragPixels, 0}, false);
        float x = content->AnchoredPosition().x;
        EXPECT_GE(x, c.duringMin - 1e-3f);
        EXPECT_LE(x, c.duringMax + 1e-3f);
        Release(Vector2{400 + c.dragPixels, 320});
        runner.RunFor(1.5f);
        EXPECT_NEAR(content->AnchoredPosition().x, c.after, 0.01f);
        EXPECT_EQ(view->Velocity().x, 0);
        Destroy(&view->GetSceneObject());
        runner.Frame();
    }
}

TEST_F(Scrolls, TheNormalisedPositionReadsAndWritesBothAxes) {
    auto [view, content] = Make(canvas);
    EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 1);  // top-left: the top is showing
    struct Case {
        float value, x, y;  // the content's anchored x (horizontal) and y (vertical) for it
    };
    for (Case c : {Case{0, 0, 200}, Case{0.5f, -200, 100}, Case{1, -400, 0}}) {
        view->SetHorizontalNormalizedPosition(c.value);
        view->SetVerticalNormalizedPosition(c.value);
        EXPECT_NEAR(content->AnchoredPosition().x, c.x, 1e-3) << c.value;
        EXPECT_NEAR(content->AnchoredPosition().y, c.y, 1e-3) << c.value;
        EXPECT_NEAR(view->HorizontalNormalizedPosition(), c.value, 1e-5);
        EXPECT_NEAR(view->VerticalNormalizedPosition(), c.value, 1e-5);
    }
    // A drag shows in the reading; setting the position stops a glide along that axis.
    view->SetNormalizedPosition({0, 1});
    DragBy({-200, 0}, false);  // 100 units of the 400 that are hidden
    EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0.25f, 1e-5);
    Release({200, 320});
    EXPECT_NE(view->Velocity().x, 0);
    view->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_EQ(view->Velocity().x, 0);
    runner.Frame();
    EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0.5f, 1e-5);
}

TEST_F(Scrolls, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
    auto [view, content] = Make(canvas, true);
    view->vertical = false;
    // A button whose centre is at the screen's centre.
    auto* b = Ui("Button", &content->GetSceneObject().GetTransform(), {60, 40}, {100, -50});
    b->GetRectTransform()->SetAnchorMin({0, 1});
    b->GetRectTransform()->SetAnchorMax({0, 1});
    b->AddComponent<Image>();
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick += Event<>::Handler::Lambda([&] { ++clicks; });
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);

    DragBy({-40, 0}, false);
    EXPECT_TRUE(view->IsDragging());
    EXPECT_NEAR(content->AnchoredPosition().x, -20, 1e-3);
    Release({360, 320});  // still over the button, which moved along
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(button->CurrentState(), Selectable::State::Pressed);

    // A touch on a gliding list stops it, and a tap there is a tap on the button.
    view->SetVelocity({-500, 0});
    runner.Frame();
    Vector2 onButton{400 + 2 * content->AnchoredPosition().x, 300};
    Press(onButton);
    EXPECT_EQ(view->Velocity().x, 0);
    float held = content->AnchoredPosition().x;
    runner.Frames(3);
    EXPECT_EQ(content->AnchoredPosition().x, held);
    Release(onButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Scrolls, ASecondFingerDoesNotTakeOverTheScrolling) {
    auto [view, content] = Make(canvas);
    view->vertical = false;
    DragBy({-40, 0}, false);  // the first finger: 20 units to the left
    Input::PointerDown(1, {500, 300});
    runner.Frame();
    Input::PointerMove(1, {560, 300});
    Input::PointerMove(1, {700, 300});
    runner.Frame();
    EXPECT_NEAR(content->AnchoredPosition().x, -20, 1e-3);
    Input::PointerUp(1, {700, 300});
    runner.Frame();
    EXPECT_TRUE(view->IsDragging());
    MoveTo({340, 320});  // the first finger goes on where it was
    EXPECT_NEAR(content->AnchoredPosition().x, -30, 1e-3);
    Release({340, 320});
    EXPECT_FALSE(view->IsDragging());
}

// The garage's way: a subclass extends the drag handlers, and a component beside the view
// reacts to the same drags.
struct ReactingScroll : ScrollView {
    std::vector<std::string> seen;
    void OnBeginDrag(PointerEventData& e) override {
        ScrollView::OnBeginDrag(e);
        seen.push_back(IsDragging() ? "begin" : "begin?");
    }
    void OnDrag(PointerEventData& e) override {
        ScrollView::OnDrag(e);
        seen.push_back("drag");
    }
    void OnEndDrag(PointerEventData& e) override {
        ScrollView::OnEndDrag(e);
        seen.push_back(IsDragging() ? "end?" : "end");
    }
};
struct Beside : Component, BeginDragHandler, DragHandler, EndDragHandler {
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

TEST_F(Scrolls, ASubclassThatExtendsTheDragHandlersStillScrolls) {
    auto [view, content] = Make<ReactingScroll>(canvas);
    auto* beside = view->GetSceneObject().AddComponent<Beside>();
    DragBy({-60, 0}, false);
    EXPECT_NEAR(content->AnchoredPosition().x, -30, 1e-3);
    Release({340, 320});
    EXPECT_EQ(view->seen, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_EQ(beside->begins, 1);
    EXPECT_EQ(beside->drags, 2);
    EXPECT_EQ(beside->ends, 1);
}

TEST_F(Scrolls, TheWheelScrollsBySensitivityAndStopsAtAClampedEnd) {
    auto [view, content] = Make(canvas);
    view->vertical = false;
    view->movementType = ScrollView::MovementType::Clamped;
    view->scrollSensitivity = 30;
    view->Scroll({0, -2});  // towards the user: further along the list
    EXPECT_NEAR(content->AnchoredPosition().x, -60, 1e-3);
    view->Scroll({0, 5});
    EXPECT_NEAR(content->AnchoredPosition().x, 0, 1e-3);
    EXPECT_EQ(content->AnchoredPosition().y, 0);
}

// --- authored widgets --------------------------------------------------------------------

TEST_F(Widgets, WidgetsLoadFromTemplatesAndRepairUnusableSettings) {
    auto tpl = Template::Parse(R"({"$type": "Template", "root": {
      "name": "Panel", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
      "components": [{"type": "Image"},
                     {"type": "ScrollRect", "content": "Content", "vertical": false,
                      "movementType": 2, "decelerationRate": 5}],
      "children": [
        {"name": "Content", "transform": {"type": "RectTransform", "sizeDelta": [600, 100]}},
        {"name": "Toggle", "transform": {"type": "RectTransform"},
         "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true, "graphic": "Toggle/Check"}],
         "children": [{"name": "Check", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
        {"name": "Slider", "transform": {"type": "RectTransform", "sizeDelta": [100, 10]},
         "components": [{"type": "Slider", "value": 9, "minValue": 1, "maxValue": 5, "wholeNumbers": true,
                         "handleRect": "Slider/Handle"}],
         "children": [{"name": "Handle", "transform": {"type": "RectTransform"}}]}
      ]}})",
                               "Panel");
    ASSERT_TRUE(tpl);
    LogCapture log;
    SceneObject* panel = Instantiate(*tpl, canvas);
    ASSERT_TRUE(panel);
    auto* view = panel->GetComponent<ScrollView>();
    ASSERT_TRUE(view);
    EXPECT_STREQ(view->TypeName(), "ScrollRect");
    EXPECT_EQ(view->content.Get(), panel->GetTransform().Find("Content"));
    EXPECT_FALSE(view->vertical);
    EXPECT_EQ(view->movementType, ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(view->decelerationRate, 0.135f);
    EXPECT_TRUE(log.Contains("decelerationRate"));

    auto* toggle = panel->GetTransform().Find("Toggle")->GetComponent<Toggle>();
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->graphic->Enabled());

    auto* slider = panel->GetTransform().Find("Slider")->GetComponent<Slider>();
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->Value(), 5);
    EXPECT_FLOAT_EQ(slider->handleRect->AnchorMin().x, 1);
}

// Expand fits the whole reference rectangle on any screen; turned for portrait, the short side
// of a tall screen counts as the short side of the reference.
TEST(CanvasScalerExpand, FitsTheReferenceAndTurnsForPortrait) {
    CanvasScaler s;
    s.referenceResolution = {1920, 1280};
    s.screenMatchMode = CanvasScaler::MatchMode::Expand;
    struct Case { float w, h; bool turn; float factor; };
    const Case cases[] = {
        {3840, 2560, false, 2},       // the reference shape
        {2560, 720, false, 0.5625f},  // wider: by height
        {1024, 768, false, 0.5333333f},  // squarer: by width
        {1080, 1920, false, 0.5625f},
        {1080, 1920, true, 0.84375f},    // 1080 / 1280
        {1920, 1080, true, 0.84375f},    // landscape is not turned
    };
    for (const Case& c : cases) {
        s.turnForPortrait = c.turn;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.factor, 1e-4) << c.w << "x" << c.h;
    }
    EXPECT_FLOAT_EQ(CoverScreen::CoverFactor({27, 12.8f}, {45.5f, 12.8f}), 45.5f / 27);
    EXPECT_FLOAT_EQ(CoverScreen::CoverFactor({27, 12.8f}, {20, 12.8f}), 1);
    EXPECT_FLOAT_EQ(CoverScreen::CoverFactor({27, 12.8f}, {14, 30}), 30 / 12.8f);
    // A window's panel keeps its size where it fits, and shrinks to fit a narrow canvas.
    EXPECT_FLOAT_EQ(FitInParent::FitFactor({1280, 920}, {2276, 1280}, 60), 1);
    EXPECT_FLOAT_EQ(FitInParent::FitFactor({1280, 920}, {1280, 2276}, 60), 1160.0f / 1280);
    EXPECT_FLOAT_EQ(FitInParent::FitFactor({1280, 920}, {1920, 900}, 60), 780.0f / 920);
}

// Decorations kept at a corner or an edge: the offset and the size follow the screen's shorter
// side; one that would stick out is moved in, one larger than the screen shrinks to fit.
TEST_F(Widgets, AnAnchoredDecorationKeepsItsCornerInShorterSidesAndStaysOnScreen) {
    camera->orthographicSize = 6.4f;
    auto make = [](const char* name, int wPixels, Vector2 anchor, Vector2 offset) {
        Bitmap b;
        b.width = wPixels;
        b.height = 100;
        b.rgba.assign(static_cast<size_t>(wPixels) * 100 * 4, 255);
        auto* o = SceneObject::Create(name);
        o->AddComponent<SpriteRenderer>()->sprite = Sprite::FromImage(std::move(b), {0.5f, 0.5f}, 100);
        auto* a = o->AddComponent<ScreenAnchor>();
        a->anchor = anchor;
        a->offset = offset;
        return o;
    };
    SceneObject* corner = make("corner", 100, {0, 1}, {0.1f, -0.1f});  // 1 x 1 unit
    SceneObject* out = make("out", 100, {1, 0.5f}, {0.2f, 0});         // pushed off the right edge
    SceneObject* wide = make("wide", 3000, {0.5f, 0}, {0, 0.1f});       // 30 units wide
    struct Case {
        int w, h;
        float halfW, shortSide;
    };
    for (const Case& c : {Case{1280, 720, 6.4f * 16 / 9, 12.8f}, Case{720, 1280, 3.6f, 7.2f}}) {
        SCOPED_TRACE(c.w);
        Screen::Set(c.w, c.h);
        runner.Frame();
        const float k = c.shortSide / 12.8f;
        EXPECT_NEAR(corner->GetTransform().LocalPosition().x, -c.halfW + 0.1f * c.shortSide, 1e-3);
        EXPECT_NEAR(corner->GetTransform().LocalPosition().y, 6.4f - 0.1f * c.shortSide, 1e-3);
        EXPECT_NEAR(corner->GetTransform().LocalScale().x, k, 1e-4);
        EXPECT_NEAR(out->GetComponent<SpriteRenderer>()->WorldBounds().xMax(), c.halfW, 1e-3);
        const Rect w = wide->GetComponent<SpriteRenderer>()->WorldBounds();
        EXPECT_NEAR(w.width, 2 * c.halfW, 1e-3);
        EXPECT_NEAR(w.center().x, 0, 1e-3);
    }
}

}  // namespace
