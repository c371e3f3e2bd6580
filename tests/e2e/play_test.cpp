// A scripted child plays the shipped game from the pack menu on, with pointer events only.

#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/log.h"
#include "real_game.h"

namespace {

using namespace e2e;

class Play : public ::testing::Test, public RealGame {};

TEST_F(Play, AChildFinishesEightItemsOfTwoPacksAndTheFifthWinsThePrize) {
    engine::LogCapture log;
    Start("PacksScene");
    engine::Ref<app::Autoplay> bot = app::Autoplay::Begin(11);
    std::vector<std::string> scenes{engine::Scenes::ActiveName()};
    std::set<std::string> packsPlayed;
    auto& player = GameController::PlayerData();
    int prizeCountAfterPrize = -1;
    // Twelve minutes of play at most; a child manages eight items well within that.
    for (int frame = 0; frame < 60 * 720 && bot && bot->itemsFinished < 8; ++frame) {
        runner.Frame();
        if (engine::Scenes::ActiveName() != scenes.back()) {
            scenes.push_back(engine::Scenes::ActiveName());
            if (scenes.back() == "GameScene") packsPlayed.insert(player.CurrPackKey().value_or("?"));
            if (scenes.back() == "PrizeScene") prizeCountAfterPrize = player.CountPrize();
        }
    }
    ASSERT_TRUE(bot);
    EXPECT_GE(bot->itemsFinished, 8);
    EXPECT_GE(packsPlayed.size(), 2u);
    // The grown-up's right answer to the gate opened the store page once, the wrong one nothing.
    ASSERT_GE(bot->gatesAnswered, 2);
    ASSERT_EQ(urls->opened.size(), 1u);
    EXPECT_NE(urls->opened[0].find("&utm_source=Rate"), std::string::npos);
    EXPECT_GE(bot->balloonsPopped, 1);

    // Every finished item goes back to the item menu, but the fifth opens the prize scene,
    // and the prize count starts over there.
    int games = 0;
    for (size_t i = 0; i + 1 < scenes.size(); ++i) {
        if (scenes[i] != "GameScene") continue;
        ++games;
        if (games > bot->itemsFinished) break;
        EXPECT_EQ(scenes[i + 1], games == 5 ? "PrizeScene" : "ItemsScene") << "after game " << games;
    }
    EXPECT_EQ(prizeCountAfterPrize, 0);

    // Nothing went wrong on the way.
    for (const auto& line : log.Lines())
        EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
