// Playing without a pointer: the focus rules over layouts, the keyboard over the shipped game
// (taps, the back key, the puzzle's pick, move, drop and put-back) and one-switch play.

#include <string>
#include <vector>

#include "app/back_key.h"
#include "app/pad_focus.h"
#include "ads/banner_controller.h"
#include "cars/car_scene_controller.h"
#include "cars/prize_scene_controller.h"
#include "core/stored_key.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/event_system.h"
#include "engine/data/preferences.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"
#include "puzzle/drag_parts.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "puzzle/part_zone.h"
#include "real_game.h"
#include "windows/settings_wnd.h"
#include "windows/window_controller.h"

namespace {

using namespace e2e;
using app::focus_nav::Dir;
using V = engine::Vector2;

// --- the rules over layouts --------------------------------------------------------------------

struct NavCase {
    const char* name;
    std::vector<V> centres;
    int from;
    Dir dir;
    int expected;
};

TEST(FocusNav, ADirectionPicksTheNearestTargetThatWayAlongPlusTwiceAcross) {
    const std::vector<NavCase> cases = {
        // A row: the next one each way, nothing past the ends.
        {"row right", {{100, 300}, {300, 300}, {500, 300}}, 1, Dir::Right, 2},
        {"row left", {{100, 300}, {300, 300}, {500, 300}}, 1, Dir::Left, 0},
        {"row end", {{100, 300}, {300, 300}, {500, 300}}, 2, Dir::Right, -1},
        {"row has nothing above", {{100, 300}, {300, 300}, {500, 300}}, 1, Dir::Up, -1},
        // A grid (the gate's keypad): straight down beats the diagonal neighbour.
        {"grid down", {{0, 200}, {100, 200}, {200, 200}, {0, 100}, {100, 100}, {200, 100}}, 1, Dir::Down, 4},
        {"grid up", {{0, 200}, {100, 200}, {200, 200}, {0, 100}, {100, 100}, {200, 100}}, 5, Dir::Up, 2},
        // Beyond 45 degrees does not count; exactly 45 does.
        {"steeper than 45", {{0, 0}, {100, 101}}, 0, Dir::Right, -1},
        {"at 45", {{0, 0}, {100, 100}}, 0, Dir::Right, 1},
        // Sideways weighs double: a far target in line beats a near one off to the side.
        {"across weighs double", {{0, 0}, {100, 60}, {210, 0}}, 0, Dir::Right, 2},
        {"along wins when across is small", {{0, 0}, {100, 20}, {200, 0}}, 0, Dir::Right, 1},
        // Equal scores: reading order (the upper one first).
        {"tie goes to the upper", {{0, 0}, {100, -30}, {100, 30}}, 0, Dir::Right, 2},
        // A window's buttons over the scene (the scene's are left out by the caller): close
        // button top right, answer keys below.
        {"window close to keys", {{600, 500}, {400, 300}, {500, 300}, {600, 300}}, 0, Dir::Down, 3},
    };
    for (const NavCase& c : cases)
        EXPECT_EQ(app::focus_nav::Step(c.centres, c.from, c.dir), c.expected) << c.name;
}

TEST(FocusNav, TabFollowsReadingOrderAndWraps) {
    // Rows from the top, left to right; a pixel of difference in height is the same row.
    const std::vector<V> c = {{300, 100}, {100, 101}, {200, 400}, {50, 400}};
    EXPECT_EQ(app::focus_nav::ReadingOrder(c), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(app::focus_nav::Tab(c, 3, false), 2);
    EXPECT_EQ(app::focus_nav::Tab(c, 0, false), 3) << "wraps to the first";
    EXPECT_EQ(app::focus_nav::Tab(c, 3, true), 0) << "Shift+Tab wraps to the last";
    EXPECT_EQ(app::focus_nav::Tab(c, -1, false), 3) << "nothing focused: the first";
}

TEST(FocusNav, TheStickSpeedsUpOverTheFirstSecond) {
    EXPECT_FLOAT_EQ(app::PadFocus::StickSpeed(1, 0), 3);
    EXPECT_FLOAT_EQ(app::PadFocus::StickSpeed(0.5f, 0.5f), 3);
    EXPECT_FLOAT_EQ(app::PadFocus::StickSpeed(1, 4), 9);
}

// --- the stored option ------------------------------------------------------------------------

class SwitchOption : public ::testing::Test, public RealGame {};

TEST_F(SwitchOption, OnlyTheStepTimesCountAndDamageReadsAsOffWithAnErrorLine) {
    struct Case {
        const char* text;
        bool isInt;
        int value;
        int expected;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"missing", true, -1, 0, false}, {"0", true, 0, 0, false},    {"10", true, 10, 10, false},
        {"15", true, 15, 15, false},     {"40", true, 40, 40, false}, {"25", true, 25, 0, true},
        {"-10", true, -10, 0, true},     {"text", false, 0, 0, true},
    };
    for (const Case& c : cases) {
        engine::Preferences::DeleteKey(switch_scan::key);
        engine::Preferences::DeleteKey(StoredKey::DamagedKey(switch_scan::key));
        StoredKey::ForgetReportsForTesting();
        if (std::string(c.text) != "missing") {
            if (c.isInt)
                engine::Preferences::SetInt(switch_scan::key, c.value);
            else
                engine::Preferences::SetString(switch_scan::key, "fast");
        }
        EXPECT_EQ(switch_scan::Read(), c.expected) << c.text;
        EXPECT_EQ(engine::Preferences::HasKey(StoredKey::DamagedKey(switch_scan::key)), c.damaged) << c.text;
    }
    // The option's cycle: off, then each step time, then off again.
    std::vector<int> cycle{0};
    for (int i = 0; i < 6; ++i) cycle.push_back(switch_scan::Next(cycle.back()));
    EXPECT_EQ(cycle, (std::vector<int>{0, 10, 15, 20, 30, 40, 0}));
}

// --- the keyboard over the shipped game ----------------------------------------------------------

class Keys : public ::testing::Test, public RealGame {
protected:
    void Press(engine::Key k, float settle = 0.2f) {
        engine::Input::KeyDown(k);
        runner.Frame();
        engine::Input::KeyUp(k);
        runner.RunFor(settle);
    }
    void Hold(engine::Key k, float seconds) {
        engine::Input::KeyDown(k);
        runner.RunFor(seconds);
        engine::Input::KeyUp(k);
        runner.Frame();
    }
    app::PadFocus* Focus() { return app::PadFocus::Instance(); }
    bool IsTarget(engine::SceneObject* o) {
        for (auto& t : app::PadFocus::Targets())
            if (t.object.Get() == o) return true;
        return false;
    }
    void ToGameScene(int item = 1) {
        auto& player = GameController::PlayerData();
        player.SetCurrPackKey(GameController::Data().PackDatas()[0].nameID);
        player.SetCurrItemKey(GameController::Data().PackDatas()[0].Items()[item].name);
        Load("GameScene", 1.0f);
    }
    // Holds the arrows that bring the held pointer to `to` (screen pixels), a step at a time.
    void SteerTo(V to) {
        for (int guard = 0; guard < 2000 && Focus()->Holding(); ++guard) {
            const engine::PointerEventData* d = engine::EventSystem::Pointer(app::PadFocus::kPointer);
            if (!d) break;
            const V at = d->position;
            const V miss = to - at;
            if (std::fabs(miss.x) < 3 && std::fabs(miss.y) < 3) break;
            std::vector<engine::Key> keys;
            if (miss.x > 3) keys.push_back(engine::Key::Right);
            if (miss.x < -3) keys.push_back(engine::Key::Left);
            if (miss.y > 3) keys.push_back(engine::Key::Up);
            if (miss.y < -3) keys.push_back(engine::Key::Down);
            for (auto k : keys) engine::Input::KeyDown(k);
            runner.Frame();
            for (auto k : keys) engine::Input::KeyUp(k);
        }
    }
};

TEST_F(Keys, TheFocusComesWithAKeyGoesWithTheMouseAndTapsWhatItIsOn) {
    Start("PacksScene");
    ASSERT_NE(Focus(), nullptr);
    EXPECT_FALSE(Focus()->Shown());
    Press(engine::Key::Right);
    ASSERT_TRUE(Focus()->Shown()) << "the first key only shows the focus";
    ASSERT_NE(Focus()->Focused(), nullptr);
    auto targets = app::PadFocus::Targets();
    ASSERT_GE(targets.size(), 3u) << "the settings button and the pack cards";
    // The house banner is never a target.
    for (auto& t : targets)
        for (engine::SceneObject* o : engine::SceneObject::ActiveObjects())
            if (o->GetComponent<BannerController>()) {
                EXPECT_FALSE(t.object.Get()->GetTransform().IsChildOf(&o->GetTransform()));
            }

    // Tab walks every target in reading order and comes back round.
    engine::SceneObject* first = Focus()->Focused();
    std::vector<engine::SceneObject*> seen{first};
    for (size_t i = 0; i < targets.size(); ++i) {
        Press(engine::Key::Tab, 0);
        seen.push_back(Focus()->Focused());
    }
    EXPECT_EQ(seen.back(), first);

    // The mouse hides it.
    engine::Input::MouseHover({5, 5});
    runner.Frames(2);
    EXPECT_FALSE(Focus()->Shown());

    // Enter on a pack card opens that pack.
    Press(engine::Key::Down);
    auto* card = [&]() -> MenuItemBtn* {
        for (auto& t : app::PadFocus::Targets())
            if (auto* m = t.object.Get()->GetComponent<MenuItemBtn>()) return m;
        return nullptr;
    }();
    ASSERT_NE(card, nullptr);
    Focus()->SetFocus(&card->GetSceneObject());
    Press(engine::Key::Enter, 1.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
}

TEST_F(Keys, WithAWindowOpenTheFocusStaysInsideItAndStartOpensNoSecond) {
    Start("PacksScene");
    Press(engine::Key::Down);
    // Start presses the settings button there (the pad's Start does the same).
    Focus()->PressSettings();
    runner.RunFor(0.5f);
    auto* settings = FindFirst<SettingsWnd>();
    ASSERT_NE(settings, nullptr);
    auto targets = app::PadFocus::Targets();
    ASSERT_FALSE(targets.empty());
    for (auto& t : targets)
        EXPECT_TRUE(t.object.Get()->GetTransform().IsChildOf(&settings->GetTransform())) << t.object.Get()->Name();
    // A second Start with a window open does nothing.
    const size_t open = WindowController::listWindows.size();
    Focus()->PressSettings();
    runner.RunFor(0.3f);
    EXPECT_EQ(WindowController::listWindows.size(), open);
    // Backspace closes the newest window, as Escape does.
    Press(engine::Key::Backspace, 0.5f);
    EXPECT_TRUE(WindowController::listWindows.empty());
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
}

TEST_F(Keys, BackspaceIsTheBackKeyInEveryScene) {
    struct Case {
        const char* scene;
        const char* after;
    };
    Start("PacksScene");
    Press(engine::Key::Backspace, 0.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene") << "nothing on the pack menu";
    EXPECT_FALSE(engine::Engine::QuitRequested());
    auto& player = GameController::PlayerData();
    player.SetCurrPackKey(GameController::Data().PackDatas()[0].nameID);
    player.SetCurrItemKey(GameController::Data().PackDatas()[0].Items()[1].name);
    for (const Case& c : std::vector<Case>{{"ItemsScene", "PacksScene"},
                                            {"GameScene", "ItemsScene"},
                                            {"PrizeScene", "CarScene"},
                                            {"CarScene", "PacksScene"}}) {
        Load(c.scene, 1.0f);
        Press(engine::Key::Backspace, 1.5f);
        EXPECT_EQ(engine::Scenes::ActiveName(), c.after) << "from " << c.scene;
    }
}

TEST_F(Keys, APartIsPickedMovedAndDroppedIntoItsOutlineOrPutBack) {
    Start("PacksScene");
    ToGameScene();
    auto* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    auto parts = item->Parts();
    ASSERT_GE(parts.size(), 2u);
    // Every scattered part is a target; the outlines are not.
    Press(engine::Key::Right);
    for (ItemPart* p : parts) EXPECT_TRUE(IsTarget(&p->GetSceneObject())) << p->GetSceneObject().Name();
    for (auto& t : app::PadFocus::Targets()) EXPECT_EQ(t.object.Get()->GetComponent<FinishPartZone>(), nullptr);

    // Picked up and put back: it flies back to where it lay.
    ItemPart* part = parts[0];
    DragParts* drag = part->DragPart();
    const V lay = part->GetTransform().Position().XY();
    Focus()->SetFocus(&part->GetSceneObject());
    Press(engine::Key::Enter, 0);
    runner.Frame();
    ASSERT_TRUE(Focus()->Holding());
    EXPECT_TRUE(drag->IsDrag());
    // Away from its outline, so that it does not snap on the way.
    FinishPartZone* near = drag->NearFinish(lay);
    ASSERT_NE(near, nullptr);
    const bool left = near->GetTransform().Position().x > lay.x;
    Hold(left ? engine::Key::Left : engine::Key::Right, 0.3f);
    EXPECT_GT(std::fabs(part->GetTransform().Position().x - lay.x), 0.8f) << "4 units a second for 0.3 s";
    ASSERT_TRUE(Focus()->Holding());
    Press(engine::Key::Backspace, 2.5f);
    EXPECT_FALSE(Focus()->Holding());
    EXPECT_EQ(engine::Scenes::ActiveName(), "GameScene") << "Backspace with a part held only puts it back";
    EXPECT_NEAR(part->GetTransform().Position().x, lay.x, 0.01f);
    EXPECT_NEAR(part->GetTransform().Position().y, lay.y, 0.01f);
    EXPECT_TRUE(drag->IsActiveAndEnabled());

    // Picked up, steered over its outline: it snaps there, and the next Enter picks another.
    ASSERT_FALSE(drag->_endPart.empty());
    FinishPartZone* zone = drag->NearFinish(lay);
    ASSERT_NE(zone, nullptr);
    Focus()->SetFocus(&part->GetSceneObject());
    Press(engine::Key::Enter, 0);
    runner.Frame();
    ASSERT_TRUE(Focus()->Holding());
    const engine::PointerEventData* d = engine::EventSystem::Pointer(app::PadFocus::kPointer);
    ASSERT_NE(d, nullptr);
    // The finger's offset from the part stays as it was grabbed.
    const V offset = d->position - ScreenOf(part->GetTransform().Position());
    SteerTo(ScreenOf(zone->GetTransform().Position()) + offset);
    runner.Frames(3);
    EXPECT_FALSE(Focus()->Holding()) << "a snapped part is let go";
    EXPECT_FALSE(drag->IsActiveAndEnabled());
    EXPECT_TRUE(zone->IsLocked());
}

TEST_F(Keys, OneSwitchFinishesAPictureAndStepsOnlyThroughScatteredParts) {
    Start("PacksScene");
    engine::Preferences::SetInt(switch_scan::key, 10);
    ToGameScene();
    auto* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    const size_t parts = item->Parts().size();
    std::vector<engine::SceneObject*> stepped;
    int presses = 0;
    auto scattered = [&] {
        int n = 0;
        for (ItemPart* p : item->Parts()) n += p->DragPart() && p->DragPart()->IsActiveAndEnabled();
        return n;
    };
    for (int frame = 0; frame < 60 * 120 && scattered() > 0; ++frame) {
        runner.Frame();
        if (engine::SceneObject* f = Focus()->Focused()) {
            if (stepped.empty() || stepped.back() != f) stepped.push_back(f);
            EXPECT_NE(f->GetComponent<ItemPart>(), nullptr) << "only parts are stepped through";
        }
        // The child presses its switch every three seconds, wherever the focus is.
        if (frame % 180 == 179) {
            engine::Input::KeyDown(engine::Key::Other);
            runner.Frame();
            engine::Input::KeyUp(engine::Key::Other);
            ++presses;
        }
    }
    EXPECT_EQ(presses, static_cast<int>(parts)) << "one press a part";
    EXPECT_GE(stepped.size(), 2u) << "the focus stepped by itself";
    // Then on to the next screen, by the same switch.
    for (int frame = 0; frame < 60 * 60 && engine::Scenes::ActiveName() == "GameScene"; ++frame) {
        runner.Frame();
        if (frame % 180 == 179) {
            engine::Input::KeyDown(engine::Key::Other);
            runner.Frame();
            engine::Input::KeyUp(engine::Key::Other);
        }
    }
    EXPECT_NE(engine::Scenes::ActiveName(), "GameScene") << "the picture was finished";
}

}  // namespace

namespace {

class Pad : public Keys {
protected:
    void SetUp() override { engine::Input::SetPadCount(1); }
    void Button(engine::PadButton b, float settle = 0.2f) {
        engine::Input::PadButtonDown(b);
        runner.Frame();
        engine::Input::PadButtonUp(b);
        runner.RunFor(settle);
    }
};

TEST_F(Pad, TheStickDragsAHeldPartFasterOverTheFirstSecondAndBPutsItBack) {
    Start("PacksScene");
    ToGameScene();
    auto* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    ItemPart* part = item->Parts()[0];
    DragParts* drag = part->DragPart();
    const V lay = part->GetTransform().Position().XY();
    FinishPartZone* near = drag->NearFinish(lay);
    ASSERT_NE(near, nullptr);
    const float away = near->GetTransform().Position().x > lay.x ? -1.0f : 1.0f;

    Button(engine::PadButton::DpadRight);  // shows the focus
    ASSERT_TRUE(Focus()->Shown());
    Focus()->SetFocus(&part->GetSceneObject());
    Button(engine::PadButton::A, 0);
    runner.Frame();
    ASSERT_TRUE(Focus()->Holding());
    // Inside the dead zone nothing moves.
    engine::Input::SetPadStick({0.2f * away, 0});
    runner.RunFor(0.3f);
    EXPECT_NEAR(part->GetTransform().Position().x, lay.x, 0.01f);
    // Full deflection for a quarter second: about 3 to 4.5 units a second.
    engine::Input::SetPadStick({away, 0});
    runner.RunFor(0.25f);
    const float first = std::fabs(part->GetTransform().Position().x - lay.x);
    EXPECT_GT(first, 0.25f * 2.5f);
    EXPECT_LT(first, 0.25f * 5.0f);
    engine::Input::SetPadStick({});
    runner.Frame();
    ASSERT_TRUE(Focus()->Holding());
    // B only puts it back, whatever the scene's back key would do.
    Button(engine::PadButton::B, 2.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "GameScene");
    EXPECT_NEAR(part->GetTransform().Position().x, lay.x, 0.01f);
    EXPECT_TRUE(drag->IsActiveAndEnabled());
    // Without a part held, B is the back key.
    Button(engine::PadButton::B, 1.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
}

TEST_F(Pad, StartOpensTheSettingsOnlyFromThePackMenuAndTheShouldersTurnTheCarousel) {
    Start("PacksScene");
    auto* scroll = FindFirst<UnlimitedScroll>();
    ASSERT_NE(scroll, nullptr);
    int moves = 0;
    auto counter = engine::Event<engine::Vector3>::Handler::Lambda([&](engine::Vector3) { ++moves; });
    scroll->OnMove += counter;
    Button(engine::PadButton::RightShoulder, 0.5f);
    EXPECT_GT(moves, 0) << "the carousel turned";
    scroll->OnMove -= counter;
    Button(engine::PadButton::Start, 0.5f);
    ASSERT_NE(FindFirst<SettingsWnd>(), nullptr);
    Button(engine::PadButton::B, 0.5f);
    EXPECT_EQ(FindFirst<SettingsWnd>(), nullptr);
    // In the garage Start does nothing.
    Load("CarScene", 1.0f);
    Button(engine::PadButton::Start, 0.5f);
    EXPECT_EQ(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_TRUE(WindowController::listWindows.empty());
}

}  // namespace
