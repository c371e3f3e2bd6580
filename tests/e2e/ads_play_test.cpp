// The scripted child plays with the ads layer as shipped: the house ads on the desktop form,
// and a network that fills through the simulator. Banners where the game allows them, never
// on a banner-free item nor under a window; interstitials at the configured pacing.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "ads/interstitial_banner_controller.h"
#include "app/autoplay.h"
#include "app/game_setup.h"
#include "core/first_run_data.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/analytics.h"
#include "real_game.h"
#include "startup/order_action_controller.h"
#include "promo/log_event.h"
#include "startup/gdpr.h"
#include "windows/window_controller.h"

namespace {

using namespace e2e;
using Kobbly::Ads::AdsController;

class AdsPlay : public ::testing::Test, public RealGame {
protected:
    AdsPlay() {
        AdsController::ResetForTests();
        Kobbly::OrderAction::OrderActionController::ResetForTests();
        // An install three days old: past delayAdsFirst and delayOneDay (a fresh one rightly
        // sees no interstitial).
        auto t = runner.Clock().UtcNow() - std::chrono::hours(72);
        engine::Preferences::SetString(FirstRunData::firstRunData, FirstRunData::Format(t));
    }
    ~AdsPlay() override {
        AdsController::ResetForTests();
        Kobbly::OrderAction::OrderActionController::ResetForTests();
    }

    struct Seen {
        std::vector<std::pair<float, Kobbly::Ads::Ads>> interstitials;  // when, whose
        std::set<std::string> houseBannerIn, networkBannerIn;
        int bannerOnForbiddenItem = 0, adUnderWindow = 0, interstitialUnderWindow = 0, forbiddenItemFrames = 0;
        int closed = 0;
    };

    // Plays for `seconds` of game time, looking at the screen every frame.
    Seen Play(float seconds, uint64_t seed = 5) {
        Seen seen;
        engine::Ref<app::Autoplay> bot;
        AdsController::OnBeforeShowInterst += engine::Delegate<void(Kobbly::Ads::Ads)>::Lambda([&seen](Kobbly::Ads::Ads a) {
            seen.interstitials.emplace_back(engine::Time::RealtimeSinceStartup(), a);
            if (!WindowController::CanOpenWindow()) ++seen.interstitialUnderWindow;
        });
        Start("PacksScene");
        bot = app::Autoplay::Begin(seed);
        int windowFrames = 0;
        const int frames = static_cast<int>(seconds * 60);
        for (int f = 0; f < frames && bot; ++f) {
            runner.Frame();
            const std::string scene = engine::Scenes::ActiveName();
            BannerController* b = BannerController::instance.Get();
            const bool house = b && b->isShow() && b->texture;
            const engine::AdView view = engine::Services::AdNetworks().CurrentView();
            if (house) seen.houseBannerIn.insert(scene);
            if (view.banner) seen.networkBannerIn.insert(scene);
            windowFrames = WindowController::CanOpenWindow() ? 0 : windowFrames + 1;
            // A window's open event hides the banner by a post to the next frame.
            if (windowFrames > 2 && (house || view.banner)) ++seen.adUnderWindow;
            if (scene == "GameScene" && GameController::PlayerData().ForbidBannerPack) {
                ++seen.forbiddenItemFrames;
                if (house || view.banner) ++seen.bannerOnForbiddenItem;
            }
        }
        if (bot) seen.closed = bot->interstitialsClosed;
        return seen;
    }

    // Every interstitial from `who`, at the pacing, closed by the child; no ad under a window
    // and no banner on a banner-free item (which the child played).
    static void ExpectPolicyKept(const Seen& seen, Kobbly::Ads::Ads who) {
        ASSERT_GE(seen.interstitials.size(), 2u);
        for (auto& [when, whose] : seen.interstitials) EXPECT_EQ(whose, who) << when;
        ExpectPacing(seen, 60);
        EXPECT_EQ(seen.closed, static_cast<int>(seen.interstitials.size()));
        EXPECT_EQ(seen.adUnderWindow, 0);
        EXPECT_EQ(seen.interstitialUnderWindow, 0);
        // The first item of the ships is banner-free, and the child played it.
        EXPECT_GT(seen.forbiddenItemFrames, 0);
        EXPECT_EQ(seen.bannerOnForbiddenItem, 0);
        EXPECT_EQ(engine::Time::TimeScale(), 1);
    }

    static void ExpectPacing(const Seen& seen, float spacing) {
        for (size_t i = 1; i < seen.interstitials.size(); ++i)
            EXPECT_GE(seen.interstitials[i].first - seen.interstitials[i - 1].first, spacing - 0.05f)
                << "interstitial " << i;
        if (!seen.interstitials.empty()) {
            EXPECT_GE(seen.interstitials[0].first, spacing - 0.05f);
        }
    }
};

TEST_F(AdsPlay, OnTheDesktopTheChildSeesOnlyHouseAdsWhereAndWhenTheGameAllows) {
    engine::LogCapture log;
    const Seen seen = Play(240);
    EXPECT_TRUE(seen.houseBannerIn.count("PacksScene") || seen.houseBannerIn.count("ItemsScene"));
    EXPECT_TRUE(seen.houseBannerIn.count("GameScene"));
    EXPECT_TRUE(seen.networkBannerIn.empty());
    ExpectPolicyKept(seen, Kobbly::Ads::Ads::Our);
    // The child played on after every interstitial.
    EXPECT_GE(log.Count("Autoplay: item finished"), 4);
    EXPECT_EQ(engine::Preferences::GetString("OrderAds", "none"), "none");
}

TEST_F(AdsPlay, WhenTheFirstNetworkFillsItsTestAdsTakeThePlaceOfTheHouseAds) {
    std::string why;
    auto scenario = engine::AdScenario::Parse(R"({"networks": {"AdMob": {"initLatency": 0,
        "banner": {"fill": "ok", "latency": 0}, "interstitial": {"fill": "ok", "latency": 0}}}})", why);
    ASSERT_TRUE(scenario) << why;
    engine::Services::Emplace<engine::SimulatedAdNetworks>(*scenario);
    engine::LogCapture log;
    const Seen seen = Play(240);
    EXPECT_TRUE(seen.networkBannerIn.count("GameScene"));
    EXPECT_TRUE(seen.networkBannerIn.count("PacksScene") || seen.networkBannerIn.count("ItemsScene"));
    ExpectPolicyKept(seen, Kobbly::Ads::Ads::AdMob);
    EXPECT_GE(log.Count("Autoplay: item finished"), 4);
}

// Started straight in an item from the command line, as --start-scene, --pack and --item do.
TEST_F(AdsPlay, StartedStraightInAnItemTheBannerFollowsThatItemsRule) {
    struct Case {
        const char* item;
        bool bannerFree;
    };
    for (const Case c : {Case{"0", true}, Case{"1", false}}) {
        app::ChooseStartItem("GameScene", "ships", c.item);
        Start("GameScene");
        int bannerFrames = 0;
        for (int f = 0; f < 20 * 60; ++f) {
            runner.Frame();
            BannerController* b = BannerController::instance.Get();
            if (b && b->isShow() && b->texture) ++bannerFrames;
        }
        EXPECT_EQ(GameController::PlayerData().ForbidBannerPack, c.bannerFree) << c.item;
        if (c.bannerFree) {
            EXPECT_EQ(bannerFrames, 0) << c.item;
        } else {
            EXPECT_GT(bannerFrames, 0) << c.item;
        }
        // Leaving the game scene lifts the rule; the menus' own paths leave it alone.
        Load("ItemsScene");
        EXPECT_FALSE(GameController::PlayerData().ForbidBannerPack);
        app::ChooseStartItem("ItemsScene", "ships", "0");
        EXPECT_FALSE(GameController::PlayerData().ForbidBannerPack);
    }
}

}  // namespace

namespace {

class Consent : public ::testing::Test, public e2e::RealGame {};

TEST_F(Consent, TheWindowsActionsReachTheAnalytics) {
    auto& analytics = engine::Services::Emplace<engine::FakeAnalytics>();
    Start("PacksScene");
    GDPRWnd* wnd = AdsController::_config->GDPRWnd();
    ASSERT_NE(wnd, nullptr);
    runner.Frames(2);
    wnd->OnClickNo();
    runner.Frames(2);
    Analytics::LogEvent::FlushEvents();
    std::vector<std::string> actions;
    for (const auto& e : analytics.events)
        if (e.name == "GDPRWnd" && e.params.size() == 1) actions.push_back(std::get<std::string>(e.params[0].second));
    EXPECT_EQ(actions, (std::vector<std::string>{"OpenWnd", "ClickNo"}));
}

}  // namespace
