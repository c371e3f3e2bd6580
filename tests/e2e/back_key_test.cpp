// Escape on the keyboard, in every scene of the shipped game and over its windows: it presses
// the button a finger would (the button's own click, with its sound), the newest window first,
// and nothing at all where no such button is.

#include <string>

#include "ads/ads_controller.h"
#include "ads/interstitial_banner_controller.h"
#include "app/back_key.h"
#include "audio/sound_triggers.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/car_scene_controller.h"
#include "cars/prize_scene_controller.h"
#include "cars/move_car_anim.h"
#include "engine/core/engine.h"
#include "engine/data/template.h"
#include "engine/platform/ad_network.h"
#include "engine/ui/button.h"
#include "menus/menu_item_btn.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "real_game.h"
#include "windows/calcualte_wnd.h"
#include "windows/settings_wnd.h"
#include "windows/window_controller.h"

namespace {

using namespace e2e;

// A network whose full-screen ad is up until its close button is tapped.
class AdOnScreen final : public engine::AdNetworks {
public:
    // The done callback is dropped, and IsInitialized answers true whatever the network's name, so
    // the fake can be queried as soon as it is constructed.
    void Initialize(const std::string&, InitDone) override {}
    bool IsInitialized(const std::string&) const override { return true; }
    void Load(const std::string&, engine::AdFormat, const std::string&, LoadDone) override {}
    bool IsLoaded(const std::string&, engine::AdFormat, const std::string&) const override { return false; }
    // Show refuses and IsLoaded is always false, so the one ad this fake reports is the one that
    // is up from construction.
    bool Show(const std::string&, engine::AdFormat, const std::string&, engine::AdShowListener) override { return false; }
    void SetBannerVisible(const std::string&, bool, bool) override {}
    // The view is rebuilt from `up` on each call, so the ad is gone from the first query after
    // CloseFullScreen.
    engine::AdView CurrentView() const override {
        engine::AdView v;
        v.fullScreen = up;
        v.fullScreenNetwork = "Test";
        return v;
    }
    // Counts calls, not changes of state: a key wrongly sent to an ad that is already down would
    // still raise `closes`.
    void CloseFullScreen() override {
        up = false;
        ++closes;
    }
    bool up = true;
    int closes = 0;
};

// At namespace scope because CountClick is a plain function and can capture nothing. EscapePresses
// sets it to zero before each press.
int clicks = 0;
void CountClick() { ++clicks; }

class BackKey : public ::testing::Test, public RealGame {
protected:
    // The key stays down across one frame so that the game can see the press. `settle` then gives
    // a scene change or a closing window time to finish.
    void Escape(float settle = 0.5f) {
        engine::Input::KeyDown(engine::Key::Escape);
        runner.Frame();
        engine::Input::KeyUp(engine::Key::Escape);
        runner.RunFor(settle);
    }
    // Escape, watching the button it should press: that button's own click is raised once.
    void EscapePresses(engine::Button* expected, float settle = 0.5f) {
        ASSERT_NE(expected, nullptr);
        // Checked before the key goes down, so a wrong choice of button fails apart from a lost
        // click. An ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(app::BackKey::Target(), expected);
        clicks = 0;
        expected->onClick += engine::Event<>::Handler(&CountClick);
        engine::Input::KeyDown(engine::Key::Escape);
        runner.Frame();
        engine::Input::KeyUp(engine::Key::Escape);
        // Counted after a single frame and before settling, because the click may destroy the
        // window or scene that owns `expected`. The pointer is not used after this.
        EXPECT_EQ(clicks, 1);
        runner.RunFor(settle);
    }
};

TEST_F(BackKey, EachSceneGoesBackByItsOwnButtonAndThePackMenuStays) {
    Start("PacksScene");
    Escape();
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene") << "a stray key must not leave the pack menu";
    EXPECT_FALSE(engine::Engine::QuitRequested());
    EXPECT_EQ(app::BackKey::Target(), nullptr);

    auto& player = GameController::PlayerData();
    // The scenes are loaded directly instead of by taps, so the choice a tap would have made has
    // to be put in the player data first.
    player.SetCurrPackKey(GameController::Data().PackDatas()[0].nameID);
    Load("ItemsScene");
    auto* items = FindFirst<ItemsSceneController>();
    ASSERT_NE(items, nullptr);
    EscapePresses(items->_backBtn.Get());
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");

    // Only the item changes here; the pack chosen for ItemsScene is still the current one.
    player.SetCurrItemKey(GameController::Data().PackDatas()[0].Items()[1].name);
    Load("GameScene");
    auto* game = FindFirst<GameSceneController>();
    ASSERT_NE(game, nullptr);
    EscapePresses(game->_closeBtn.Get());
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");

    Load("PrizeScene");
    auto* prize = FindFirst<PrizeSceneController>();
    ASSERT_NE(prize, nullptr);
    // This close button leads on to the garage, not back to the items, and gets a longer settle to
    // arrive there.
    EscapePresses(prize->_closeBtn.Get(), 1.5f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "CarScene");

    auto* garage = FindFirst<CarScene::CarSceneController>();
    ASSERT_NE(garage, nullptr);
    EscapePresses(garage->_close.Get());
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
    EXPECT_FALSE(engine::Engine::QuitRequested());
}

// Rate in the settings opens the gate on top of them, so two windows are stacked, and each Escape
// may take away just one.
TEST_F(BackKey, AWindowTakesItBeforeTheSceneTheGateFirstAndTheGuardedActionStaysGuarded) {
    Start("PacksScene");
    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    auto* settings = FindFirst<SettingsWnd>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Rate"));
    runner.RunFor(0.5f);
    auto* gate = FindFirst<Calculator::CalcualteWnd>();
    ASSERT_NE(gate, nullptr);

    // The gate over the settings closes, asking nothing and opening nothing.
    EscapePresses(gate->_closeBtn.Get());
    EXPECT_EQ(FindFirst<Calculator::CalcualteWnd>(), nullptr);
    // Comparing pointers shows that the same settings window survived, not one that was closed and
    // opened again.
    EXPECT_EQ(FindFirst<SettingsWnd>(), settings);
    EXPECT_TRUE(urls->opened.empty());

    // Then the settings, by their close button's click, which is what plays its sound.
    engine::Button* close = settings->_close.Get();
    ASSERT_NE(close, nullptr);
    EXPECT_NE(close->GetComponent<PlaySoundDiffOnClickButton>(), nullptr);
    EscapePresses(close);
    EXPECT_EQ(FindFirst<SettingsWnd>(), nullptr);
    // The window controller must have let go of the window too; the object being gone is not
    // enough.
    EXPECT_TRUE(WindowController::CanOpenWindow());
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");

    // A gate that has judged its answer has no close button left to press.
    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Rate"));
    runner.RunFor(0.5f);
    gate = FindFirst<Calculator::CalcualteWnd>();
    ASSERT_NE(gate, nullptr);
    // Picks a two-digit answer that is sure to be wrong: 11, or 12 when 11 is right. With res 11
    // the keys tapped are 1 and 2; with any other res, 1 twice.
    const int wrong = gate->res == 11 ? 12 : 11;
    for (int digit : {wrong / 10, wrong % 10}) ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit)));
    // Press is called directly for its result: false means that no button was pressed. The
    // settings must still stand, which shows that the key did not fall through the gate to them.
    EXPECT_FALSE(app::BackKey::Press());
    EXPECT_NE(FindFirst<SettingsWnd>(), nullptr);
}

TEST_F(BackKey, ACarInCloseUpGoesBackBeforeTheGarageCloses) {
    Start("PacksScene");
    Load("PrizeScene");  // draws a car for the garage
    Load("CarScene", 2.1f);
    auto* closeUp = FindFirst<CarScene::MoveCarAnim>();
    auto* garage = FindFirst<CarScene::CarSceneController>();
    ASSERT_TRUE(closeUp && garage && !garage->_cars.empty());
    CarScene::CarBtn* car = garage->_cars.back().Get();
    ASSERT_NE(car, nullptr);
    // Mid-glide the tint takes no tap, and so no key.
    Tap(ScreenCentre(car->GetTransform()));
    // CurrentCar is set while the car is still gliding, so it does not mean that the car has
    // arrived. Press must return false here instead of reaching the garage's close button behind.
    ASSERT_NE(closeUp->CurrentCar(), nullptr);
    EXPECT_FALSE(app::BackKey::Press());
    // The wait is taken from the animation's own length plus a margin, so it holds if `sec` is
    // changed.
    runner.RunFor(closeUp->sec + 0.5f);
    ASSERT_EQ(closeUp->CurrentCar(), car);

    EscapePresses(closeUp->_tintBtn.Get(), closeUp->sec + 0.5f);
    EXPECT_EQ(closeUp->CurrentCar(), nullptr);
    EXPECT_EQ(engine::Scenes::ActiveName(), "CarScene");

    Escape();
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
}

TEST_F(BackKey, TheHouseInterstitialCoversEverythingUntilItsCloseButtonShows) {
    Start("PacksScene");
    GameController::PlayerData().SetCurrPackKey(GameController::Data().PackDatas()[0].nameID);
    // ItemsScene has a back button that Escape would press. In the pack menu, where the key does
    // nothing, staying put would prove nothing about the ad.
    Load("ItemsScene");
    ASSERT_TRUE(Kobbly::Ads::AdsController::_config);
    auto* house = engine::Instantiate<InterstitialBannerController>(Kobbly::Ads::AdsController::_config->interstitialPrefab);
    ASSERT_NE(house, nullptr);
    house->ini();
    runner.Frames(2);
    // A short settle, because the default one could run on into the moment when the close button
    // shows.
    Escape(0.1f);
    EXPECT_EQ(FindFirst<InterstitialBannerController>(), house) << "no close button yet: nothing closes";
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene") << "the scene under it keeps the key too";
    runner.RunFor(house->waitShowCloseBtn + 0.5f);
    EscapePresses(house->_closeBtn.Get());
    EXPECT_EQ(FindFirst<InterstitialBannerController>(), nullptr);
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
}

TEST_F(BackKey, ANetworksFullScreenAdClosesBeforeAnythingUnderIt) {
    Start("PacksScene");
    GameController::PlayerData().SetCurrPackKey(GameController::Data().PackDatas()[0].nameID);
    Load("ItemsScene");
    // Put in place only after the scene is loaded. The first Escape must go to the ad alone; by
    // the second, `up` is false and the key reaches the scene's back button, with `closes` still
    // 1.
    auto& ads = engine::Services::Emplace<AdOnScreen>();
    Escape(0.1f);
    EXPECT_EQ(ads.closes, 1);
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    Escape();
    EXPECT_EQ(ads.closes, 1);
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
}

}  // namespace
