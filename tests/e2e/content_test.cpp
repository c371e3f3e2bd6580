// Every shipped item, on the screens children have: it loads, its parts lie scattered on the
// screen and clear of the banner, and dragging each part onto its outline finishes the picture
// exactly once.

#include <cmath>
#include <string>
#include <tuple>

#include "ads/banner_controller.h"
#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/drag_parts.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "real_game.h"

namespace {

using namespace e2e;

struct ScreenSize {
    int width, height;
    const char* name;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class Content : public ::testing::TestWithParam<ScreenSize> {
protected:
    Content() : game(GetParam().width, GetParam().height) {}
    RealGame game;
};

bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b, float slack) {
    return a.xMin() < b.xMax() - slack && b.xMin() < a.xMax() - slack && a.yMin() < b.yMax() - slack &&
           b.yMin() < a.yMax() - slack;
}

// Every scattered part lies wholly on the screen, clear of the banner and of the button that
// leaves the game (a part under it could not be picked up).
void ExpectScatteredInReach(ItemObj* item) {
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    engine::Vector3 c = cam->GetTransform().Position();
    engine::Rect view{c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
    BannerController* banner = BannerController::instance.Get();
    ASSERT_NE(banner, nullptr);
    engine::Rect bannerRect = banner->AdmobBannerWorldSize();
    auto* ctl = FindFirst<GameSceneController>();
    ASSERT_TRUE(ctl && ctl->_closeBtn);
    auto corners = ctl->_closeBtn->GetSceneObject().GetRectTransform()->GetWorldCorners();
    engine::Rect closeRect = engine::Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    std::vector<ItemPart*> parts = item->Parts();
    ASSERT_GE(parts.size(), 3u);
    for (ItemPart* p : parts) {
        if (p->IsFinish()) continue;
        SCOPED_TRACE(p->GetSceneObject().Name());
        auto* sr = p->GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        engine::Rect b = sr->WorldBounds();
        EXPECT_TRUE(Inside(b, view, 0.05f)) << "part at " << b.x << "," << b.y << " size " << b.width << "x"
                                             << b.height;
        EXPECT_FALSE(Overlap(b, bannerRect, 0.05f)) << "part under the banner";
        EXPECT_FALSE(Overlap(b, closeRect, 0.05f)) << "part under the close button";
    }
}

// Drags each part from a point on it to its nearest free outline, a few rounds at most, as a
// child would.
void Solve(RealGame& game, ItemObj* item) {
    for (int round = 0; round < 3; ++round)
        for (ItemPart* p : item->Parts()) {
            if (p->IsFinish()) continue;
            DragParts* drag = p->DragPart();
            ASSERT_NE(drag, nullptr);
            FinishPartZone* target = drag->NearFinish(p->GetTransform().Position().XY());
            ASSERT_NE(target, nullptr);
            engine::Vector3 grab = GrabPoint(p);
            engine::Vector3 offset = grab - p->GetTransform().Position();
            game.Drag(ScreenOf(grab), ScreenOf(target->GetTransform().Position() + offset));
            game.runner.RunFor(0.2f);
        }
}

TEST_P(Content, EveryItemScattersOnScreenClearOfTheBannerAndIsSolvedByDragging) {
    engine::LogCapture log;
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    const auto& packs = GameController::Data().PackDatas();
    ASSERT_GE(packs.size(), 6u);
    int items = 0;
    for (const auto& pack : packs) {
        for (const auto& it : pack.Items()) {
            SCOPED_TRACE(pack.nameID + "/" + it.name);
            player.SetCurrPackKey(pack.nameID);
            player.SetCurrItemKey(it.name);
            player.SetCountPrize(0);
            game.Load("GameScene", 0.3f);
            ASSERT_EQ(engine::Scenes::ActiveName(), "GameScene");
            ItemObj* item = FindFirst<ItemObj>();
            ASSERT_NE(item, nullptr);
            ++items;
            ExpectScatteredInReach(item);
            for (ItemPart* p : item->Parts()) EXPECT_FALSE(p->IsFinish()) << p->GetSceneObject().Name();

            Solve(game, item);
            for (ItemPart* p : item->Parts()) EXPECT_TRUE(p->IsFinish()) << p->GetSceneObject().Name();
            game.runner.RunFor(1.0f);
            // The finish counts once toward the prize.
            EXPECT_EQ(player.CountPrize(), 1);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GE(items, 36);
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// A desktop window that changes shape mid-puzzle (resized, or full screen on a squarer
// display): the parts scattered for the wide screen come back into reach, and a part dropped
// short flies back to its new place.
TEST(Reshape, PartsScatteredForAWideWindowComeBackIntoReachWhenItNarrows) {
    RealGame game(2340, 1080);
    engine::LogCapture log;
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    int moved = 0;
    for (const auto& pack : GameController::Data().PackDatas()) {
        for (const auto& it : pack.Items()) {
            SCOPED_TRACE(pack.nameID + "/" + it.name);
            engine::Screen::Set(2340, 1080);
            player.SetCurrPackKey(pack.nameID);
            player.SetCurrItemKey(it.name);
            game.Load("GameScene", 0.3f);
            ItemObj* item = FindFirst<ItemObj>();
            ASSERT_NE(item, nullptr);
            std::vector<engine::Vector3> before;
            for (ItemPart* p : item->Parts()) before.push_back(p->GetTransform().Position());
            engine::Screen::Set(1024, 768);
            game.runner.Frames(2);
            ExpectScatteredInReach(item);
            std::vector<ItemPart*> parts = item->Parts();
            for (size_t i = 0; i < parts.size(); ++i) {
                engine::Vector3 now = parts[i]->GetTransform().Position();
                moved += now != before[i];
                EXPECT_EQ(parts[i]->DragPart()->_startPart, now.XY()) << parts[i]->GetSceneObject().Name();
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(moved, 36);  // the wide scatter uses the sides, which the narrow screen cuts off

    // A part picked up and dropped away from every outline flies back to where it now lies.
    player.SetCurrPackKey("ships");
    player.SetCurrItemKey("1");
    engine::Screen::Set(2340, 1080);
    game.Load("GameScene", 0.3f);
    ItemObj* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    engine::Screen::Set(1024, 768);
    game.runner.Frames(2);
    ItemPart* part = item->Parts().front();
    const engine::Vector3 home = part->GetTransform().Position();
    const engine::Vector3 grab = GrabPoint(part);
    game.Drag(ScreenOf(grab), ScreenOf(grab + engine::Vector3{0, -0.4f, 0}), 4);
    game.runner.RunFor(3.0f);
    EXPECT_FALSE(part->IsFinish());
    EXPECT_NEAR(part->GetTransform().Position().x, home.x, 1e-3);
    EXPECT_NEAR(part->GetTransform().Position().y, home.y, 1e-3);
    ExpectScatteredInReach(item);
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// The shape the scene started with keeps every part where the scattering put it.
TEST(Reshape, AScreenThatKeepsItsShapeMovesNothing) {
    RealGame game(1024, 768);
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    player.SetCurrPackKey("Sights");
    player.SetCurrItemKey("2");
    game.Load("GameScene", 0.3f);
    ItemObj* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    std::vector<engine::Vector3> before;
    for (ItemPart* p : item->Parts()) before.push_back(p->GetTransform().Position());
    game.runner.RunFor(2.0f);
    std::vector<engine::Vector3> after;
    for (ItemPart* p : item->Parts()) after.push_back(p->GetTransform().Position());
    EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Screens, Content,
                         ::testing::Values(ScreenSize{1280, 720, "Wide"}, ScreenSize{1024, 768, "Tablet"},
                                           ScreenSize{2340, 1080, "Tall"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The round after a finished item: balloons rise, and when the last is gone the child is back
// in the item menu on the next item, or, after the fifth finish, in the prize scene.
class Flow : public ::testing::Test, public RealGame {};

TEST_F(Flow, TheLastBalloonLeadsOnToTheNextItemOrThePrize) {
    Start("PacksScene");
    auto& player = GameController::PlayerData();
    const auto& pack = GameController::Data().PackDatas().front();
    for (int finished = 4; finished <= 5; ++finished) {
        SCOPED_TRACE(finished);
        player.SetCurrPackKey(pack.nameID);
        player.SetCurrItemKey(pack.Items()[0].name);
        player.SetCountPrize(finished - 1);
        Load("GameScene", 0.3f);
        ItemObj* item = FindFirst<ItemObj>();
        ASSERT_NE(item, nullptr);
        Solve(*this, item);
        runner.Frames(2);
        // The close button goes while the picture celebrates; the next item is chosen at once.
        auto* ctl = FindFirst<GameSceneController>();
        ASSERT_NE(ctl, nullptr);
        EXPECT_FALSE(ctl->_closeBtn->GetSceneObject().ActiveSelf());
        EXPECT_EQ(player.CurrItemKey(), std::optional<std::string>(pack.Items()[1].name));
        EXPECT_EQ(player.CountPrize(), finished == 5 ? 0 : finished);
        for (int i = 0; i < 60 * 40 && engine::Scenes::ActiveName() == "GameScene"; ++i) runner.Frame();
        EXPECT_EQ(engine::Scenes::ActiveName(), finished == 5 ? "PrizeScene" : "ItemsScene");
    }
}

}  // namespace
