// A scripted child plays the shipped game from the pack menu on, with pointer events only.

#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "cars/cars_saves.h"
#include "cars/prize_btn.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "effects/baloon.h"
#include "effects/balloons_controler.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/platform/app_launcher.h"
#include "real_game.h"

namespace {

using namespace e2e;

class Play : public ::testing::Test, public RealGame {};

// A minute of the headless frame step.
constexpr int kMostFramesInAScene = 3600;

TEST_F(Play, AChildFinishesEightItemsOfTwoPacksAndTheFifthWinsThePrize) {
    engine::LogCapture log;
    auto& launcher = engine::Services::Emplace<engine::FakeAppLauncher>();
    Start("PacksScene");
    engine::Ref<app::Autoplay> bot = app::Autoplay::Begin(11);
    std::vector<std::string> scenes{engine::Scenes::ActiveName()};
    std::set<std::string> packsPlayed;
    auto& player = GameController::PlayerData();
    int prizeCountAfterPrize = -1;
    int sceneFrames = 0;
    // Twelve minutes of play at most; a child manages eight items well within that.
    for (int frame = 0; frame < 60 * 720 && bot && bot->itemsFinished < 8; ++frame) {
        runner.Frame();
        // No scene holds the child for over a minute.
        ASSERT_LE(++sceneFrames, kMostFramesInAScene) << "stuck in " << scenes.back() << " at frame " << frame;
        if (engine::Scenes::ActiveName() != scenes.back()) {
            sceneFrames = 0;
            scenes.push_back(engine::Scenes::ActiveName());
            if (scenes.back() == "GameScene") packsPlayed.insert(player.CurrPackKey().value_or("?"));
            if (scenes.back() == "PrizeScene") {
                prizeCountAfterPrize = player.CountPrize();
                // The car is saved before the child has touched anything.
                EXPECT_EQ(player.CarSaves().CarsInfo().size(), 1u);
            }
        }
    }
    ASSERT_TRUE(bot);
    EXPECT_GE(bot->itemsFinished, 8);
    EXPECT_GE(packsPlayed.size(), 2u);
    // The grown-up's right answer to the gate opened the store page once, the wrong one nothing.
    ASSERT_GE(bot->gatesAnswered, 2);
    // The car brought forward in the garage went to the sibling game, which is not installed
    // here: its store page opened instead.
    ASSERT_EQ(urls->opened.size(), 2u);
    EXPECT_NE(urls->opened[0].find("&utm_source=Rate"), std::string::npos);
    EXPECT_NE(urls->opened[1].find("id=by.tarvelo.Tamsolin&utm_source=Vornelby"), std::string::npos);
    EXPECT_EQ(bot->giftsOpened, 1);
    EXPECT_EQ(bot->garageVisits, 1);
    EXPECT_EQ(bot->closeUps, 1);
    // The prize car is in the stored collection, exactly as written, and it is the one handed on.
    auto& cars = player.CarSaves().CarsInfo();
    ASSERT_EQ(cars.size(), 1u);
    const auto& c = cars[0];
    std::string one = "{\"Id\":" + std::to_string(static_cast<int>(c.Id)) + ",\"backwheel\":" + std::to_string(c.backwheel) +
                      ",\"headwheel\":" + std::to_string(c.headwheel) + ",\"door\":" + std::to_string(c.door) +
                      ",\"hood\":" + std::to_string(c.hood) + ",\"body\":" + std::to_string(c.body) + "}";
    EXPECT_EQ(engine::Preferences::GetString("p_Cars"), "{\"_carsInfo\":[" + one + "]}");
    ASSERT_EQ(launcher.appLaunches.size(), 1u);
    EXPECT_EQ(launcher.appLaunches[0].appId, "by.tarvelo.Tamsolin");
    EXPECT_EQ(launcher.appLaunches[0].args, (std::vector<std::string>{"--Puzzle_call", one}));
    EXPECT_GE(bot->balloonsPopped, 1);

    // Every finished item goes back to the item menu, but the fifth opens the prize scene,
    // and the prize count starts over there.
    int games = 0;
    for (size_t i = 0; i + 1 < scenes.size(); ++i) {
        if (scenes[i] != "GameScene") continue;
        ++games;
        if (games > bot->itemsFinished) break;
        EXPECT_EQ(scenes[i + 1], games == 5 ? "PrizeScene" : "ItemsScene") << "after game " << games;
        if (games == 5 && i + 2 < scenes.size()) {
            EXPECT_EQ(scenes[i + 2], "CarScene");
        }
    }
    EXPECT_EQ(prizeCountAfterPrize, 0);

    // Nothing went wrong on the way.
    for (const auto& line : log.Lines())
        EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// The celebration of a finished item: the balloons rise over the prize bar.
TEST_F(Play, ABalloonOverThePrizeBarTakesThePressThatBurstsIt) {
    auto& player = GameController::PlayerData();
    player.SetCurrPackKey("ships");
    player.SetCurrItemKey("1");
    Start("GameScene");
    auto* game = FindFirst<GameSceneController>();
    ASSERT_TRUE(game);
    PrizeBtn* prize = game->_prizeBtn.Get();
    ASSERT_TRUE(prize);
    prize->GetSceneObject().SetActive(true);
    FindFirst<BalloonsControler>()->Play();
    runner.Frame();
    Baloon* b = FindFirst<Baloon>();
    ASSERT_TRUE(b);
    // Drawn over the buttons' canvas, under the banner.
    engine::Canvas* canvas = engine::FindCanvas(prize->GetTransform())->RootCanvas();
    engine::Canvas* banner = engine::SceneObject::Find("Canvas")->GetTransform().Find("Banner")->GetSceneObject()
                                 .GetComponent<engine::Canvas>();
    ASSERT_TRUE(banner);
    const int order = b->_spriteRender->sortingOrder;
    EXPECT_EQ(b->_spriteRender->SortingLayerIndex(), canvas->SortingLayerIndex());
    EXPECT_GT(order, canvas->sortingOrder);
    EXPECT_LT(order, banner->sortingOrder);
    EXPECT_EQ(banner->SortingLayerIndex(), canvas->SortingLayerIndex());

    // Held still over the middle of the bar, it is what a press there bursts, and only that.
    const engine::Vector2 bar = ScreenCentre(prize->GetTransform());
    const engine::Vector3 at = engine::Camera::Main()->ScreenToWorldPoint({bar.x, bar.y, 0});
    b->_speed = 0;
    b->amplituda = 0;
    b->GetTransform().SetPosition({at.x, at.y, b->GetTransform().Position().z});
    Tap(bar);
    EXPECT_FALSE(b->_isMove);
    runner.RunFor(0.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "GameScene");
    // Where no balloon floats, the bar opens the garage as before.
    Tap(bar);
    runner.RunFor(0.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "CarScene");
}

TEST_F(Play, AnEmptyGarageSendsTheChildBackToPlay) {
    Start("CarScene");
    ASSERT_TRUE(GameController::PlayerData().CarSaves().CarsInfo().empty());
    engine::Ref<app::Autoplay> bot = app::Autoplay::Begin(11);
    for (int frame = 0; frame < kMostFramesInAScene && engine::Scenes::ActiveName() == "CarScene"; ++frame)
        runner.Frame();
    EXPECT_NE(engine::Scenes::ActiveName(), "CarScene");
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->garageVisits, 1);
    EXPECT_EQ(bot->closeUps, 0);
}

}  // namespace
