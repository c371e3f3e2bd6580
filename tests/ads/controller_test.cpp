// The ads controller: start-up, pacing, the switch-on pattern and the mediation, driven
// through the simulator with callbacks on its own thread.

#include "ads/engine_ads.h"
#include "ads/our_ads.h"
#include "ads_fixture.h"

namespace adstest {
namespace {

// Nothing fills anywhere unless a case says so, and answers come at once.
constexpr const char* kNoFill = R"({"networks": {
  "AdMob": {"initLatency": 0, "banner": {"latency": 0}, "interstitial": {"latency": 0}, "rewarded": {"latency": 0}},
  "EngineAds": {"initLatency": 0, "banner": {"latency": 0}, "interstitial": {"latency": 0}, "rewarded": {"latency": 0}}}})";

// No install record is written beforehand, so start-up takes this for the first run and has to
// create the record and the mark itself.
TEST_F(Ads, FirstRunWritesTheMarkAndTheDateAndReadsTheDefaultOrder) {
    Scenario(kNoFill);
    Boot();
    EXPECT_EQ(engine::Preferences::GetInt("moreAdsmark", 0), 1);
    EXPECT_TRUE(AdsController::IsMoreAdsUser());
    // "dd-MM-yyyy HH:mm", the minute of the test clock's first run.
    EXPECT_EQ(engine::Preferences::GetString("firstRunData"), "01-01-2026 00:00");
    // Nothing was saved either, so the order comes from the shipped configuration.
    EXPECT_EQ(AdsController::_orderAds, (std::vector<std::string>{"AdMob", "EngineAds", "Our"}));
    EXPECT_TRUE(AdsController::_isIniSdk);
    // An ASSERT on the size, then one cast for each place: a null would mean that a name was
    // turned into the wrong adapter.
    ASSERT_EQ(AdsController::_adsOrder.size(), 3u);
    EXPECT_NE(Adapter<GoogleAds>(0), nullptr);
    EXPECT_NE(Adapter<EngineAds>(1), nullptr);
    EXPECT_NE(Adapter<OurAds>(2), nullptr);
}

// The install record is already there, which is what makes this a later run: the mark is not
// written, and its absence is what IsMoreAdsUser reports.
TEST_F(Ads, ALaterRunIsNoMoreAdsUserAndTheSavedOrderIsTakenAsWritten) {
    InstallAge(3600);
    // The names are not checked on saving. The unknown one is stored like the others and only
    // matters when the adapters are made.
    AdsController::SetAdsOrder({"AdMob", "Appodeal", "Our", "Nonsense"});
    EXPECT_EQ(engine::Preferences::GetString("OrderAds"), R"({"list":["AdMob","Appodeal","Our","Nonsense"]})");
    Scenario(kNoFill);
    Boot();
    EXPECT_FALSE(engine::Preferences::HasKey("moreAdsmark"));
    EXPECT_FALSE(AdsController::IsMoreAdsUser());
    // Four places for four names, so indexes in _adsOrder still match those in the saved list.
    ASSERT_EQ(AdsController::_adsOrder.size(), 4u);
    EXPECT_NE(Adapter<AppodealAds>(1), nullptr);
    // A name that is no network leaves an empty place that every walk steps over.
    EXPECT_EQ(Adapter(3), nullptr);
    // The walk passes AdMob and Appodeal, which have no banner to show, and stops at the house
    // banner in third place.
    AdsController::ShowBanner(BannerPos::top);
    runner.Frames(2);
    EXPECT_TRUE(Adapter(2)->IsBannerShow());
}

TEST_F(Ads, AnUnreadableSavedOrderFallsBackToTheConfiguredOne) {
    // Valid JSON, but the list is a number, so it is the shape that is refused and not the syntax.
    engine::Preferences::SetString("OrderAds", "{\"list\": 7}");
    Scenario(kNoFill);
    Boot();
    EXPECT_EQ(AdsController::_orderAds, (std::vector<std::string>{"AdMob", "EngineAds", "Our"}));
    EXPECT_TRUE(log.Contains("saved ad network order is not readable"));
}

// Both switches of every adapter are compared with a row of expected values. Being first is not
// enough to be switched on: in the last row the house ads lead and stay off, while the two
// networks after them are on.
TEST_F(Ads, TheLeadingNetworksStartSwitchedOn) {
    struct Case {
        std::vector<std::string> order;
        std::vector<bool> on;
    } cases[] = {
        {{"AdMob", "Appodeal", "Our"}, {true, true, true}},
        {{"AdMob", "EngineAds", "Our"}, {true, false, false}},
        {{"Our", "AdMob", "Appgallery", "EngineAds", "Our"}, {false, true, true, false, false}},
    };
    for (const Case& c : cases) {
        // Every row starts from a reset controller. The order is then written straight into the
        // field and IniSDKs called alone, so neither the preferences nor the rest of start-up play
        // a part.
        AdsController::ResetForTests();
        AdsController::_orderAds = c.order;
        AdsController::IniSDKs();
        for (size_t i = 0; i < c.on.size(); ++i) {
            // Names the network and its place in a failure message, since the checks only know an
            // index.
            SCOPED_TRACE(c.order[i] + " at " + std::to_string(i));
            EXPECT_EQ(Adapter(i)->NeedInterst(), c.on[i]);
            EXPECT_EQ(Adapter(i)->NeedReward(), c.on[i]);
        }
    }
}

TEST_F(Ads, ThePacingFollowsTheInstallAge) {
    struct Case {
        float spacing, first, oneDay;
        double age;
        // Seconds between interstitials, or -1 while the install is too young for any, or 0 when
        // they are turned off.
        int want;
    } cases[] = {
        {60, 86400, 172800, 3600, -1},         // younger than delayAdsFirst
        {60, 86400, 172800, 100000, 120},      // the first day after: doubled
        {60, 86400, 172800, 200000, 60},
        {60.9f, 0, 0, 10, 60},                 // whole seconds
        {0, 0, 0, 10, 0},                      // spacing 0: off
        {60, 86400.7f, 0, 86400.2, 60},        // delayAdsFirst counts in whole seconds
    };
    Scenario(kNoFill);
    Boot();
    // One start-up serves all rows: the settings and the first-run date are read anew at each
    // call, so changing them in place is enough.
    for (const Case& c : cases) {
        AdsController::_config->_delayBetweenInterestitial = c.spacing;
        AdsController::_config->delayAdsFirst = c.first;
        AdsController::_config->delayOneDay = c.oneDay;
        AdsController::_firstRunData =
            engine::Time::UtcNow() - std::chrono::duration_cast<engine::UtcTime::duration>(std::chrono::duration<double>(c.age));
        // Age 100000 lies between 86400 and 172800, so 60 becomes 120. Age 200000 is past 172800
        // but not past both added together (259200), which shows that delayOneDay counts from the
        // install and not from the end of the first delay. In the last row 86400.7 is cut to
        // 86400, so an age of 86400.2 is already old enough.
        EXPECT_EQ(AdsController::chengeDelayTime(), c.want) << "spacing " << c.spacing << ", age " << c.age;
    }
}

// With only the house ads in the order there is always something to show, so every refusal here
// comes from the pacing or from the predicate.
TEST_F(Ads, InterstitialsKeepTheirSpacingAndAWindowBlocksWithoutTouchingIt) {
    InstallAge(200000);
    AdsController::SetAdsOrder({"Our"});
    Scenario(kNoFill);
    Boot();
    int opened = 0;
    InterstitialBannerController::OnOpen += engine::Delegate<void()>::Lambda([&opened] { ++opened; });
    EXPECT_FALSE(AdsController::ShowInterst());  // a full spacing after start first
    // One second more than the 60 s spacing.
    runner.RunFor(61);
    bool windowOpen = true;
    // A predicate answers true when ads may be shown, hence the negation. It reads the flag at
    // each call, so changing the variable is enough to open or close the window.
    AdsController::AddCheckShowAds(AdsController::Predicate::Lambda([&windowOpen] { return !windowOpen; }));
    const float before = AdsController::_timeLastShowInterstitial;
    EXPECT_FALSE(AdsController::ShowInterst());
    // A blocked attempt leaves the time of the last show alone. That is why the attempt just below
    // succeeds without a new wait.
    EXPECT_EQ(AdsController::_timeLastShowInterstitial, before);
    windowOpen = false;
    EXPECT_TRUE(AdsController::ShowInterst());
    runner.Frames(3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    auto* house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
    ASSERT_NE(house, nullptr);
    // Stands for the player closing the ad. The game's clock runs again only after this.
    house->Destroy();
    runner.Frames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    runner.RunFor(30);
    // Only about 30 of the 60 seconds have passed. This refusal does not restart the spacing
    // either: 31 s later the next attempt succeeds.
    EXPECT_FALSE(AdsController::ShowInterst());
    runner.RunFor(31);
    EXPECT_TRUE(AdsController::ShowInterst());
}

// Here the attempt is allowed but finds nothing to show. Unlike a blocked one it uses up the
// spacing, and it leaves the banner hidden.
TEST_F(Ads, WithNoReadyNetworkTheBannerIsHiddenAndTheNextAttemptWaitsAFullSpacing) {
    auto& s = Scenario(R"({"networks": {"AdMob": {"initLatency": 0, "banner": {"fill": "ok", "latency": 0},
      "interstitial": {"latency": 0}}}})");
    InstallAge(200000);
    // The house ads are left out of the order, since they would have an interstitial to offer.
    AdsController::SetAdsOrder({"AdMob", "Appodeal"});
    Boot();
    StartSequencer();
    ASSERT_TRUE(RunUntil([&] { return Adapter(0)->IsBannerExist(BannerPos::top); }));
    AdsController::ShowBanner(BannerPos::top);
    EXPECT_TRUE(s.CurrentView().banner);
    runner.RunFor(61);
    EXPECT_FALSE(AdsController::ShowInterst());
    EXPECT_FALSE(s.CurrentView().banner);
    EXPECT_FALSE(AdsController::IsBannerShow());
    const float started = AdsController::_timeLastShowInterstitial;
    // Greater than 60, so the failed attempt did write its own time.
    EXPECT_GT(started, 60);
    runner.RunFor(59);
    EXPECT_FALSE(AdsController::ShowInterst());
    // The attempt after 59 s is refused for the spacing and leaves the time as it was, so repeated
    // asking does not push the next chance back.
    EXPECT_EQ(AdsController::_timeLastShowInterstitial, started);
}

TEST_F(Ads, ABannerPredicateBlocksBannersButNotHiding) {
    InstallAge(200000);
    AdsController::SetAdsOrder({"Our"});
    Scenario(kNoFill);
    Boot();
    bool allowed = false;
    // Captured by reference, so the same predicate first blocks, then allows, then blocks again.
    AdsController::AddCheckShowBanner(AdsController::Predicate::Lambda([&allowed] { return allowed; }));
    AdsController::ShowBanner(BannerPos::top);
    runner.Frames(2);
    EXPECT_FALSE(AdsController::IsBannerShow());
    allowed = true;
    AdsController::ShowBanner(BannerPos::top);
    runner.Frames(2);
    EXPECT_TRUE(AdsController::IsBannerShow());
    allowed = false;
    // The predicate says no at this moment, and hiding must still work, or a banner could not be
    // taken down while banners are forbidden.
    AdsController::HideBanner();
    runner.Frames(2);
    EXPECT_FALSE(AdsController::IsBannerShow());
}

// Plays the whole chain through the real scheduler: a failure at the start, another after 60 s, a
// fill after 72 s more. The failure counter of AdMob goes 1, 2, 0, and the switch of EngineAds
// follows it.
TEST_F(Ads, TwoFailuresSwitchOnTheNextNetworkAndASuccessSwitchesTheLowerOnesOff) {
    // AdMob's interstitial: fail, fail, then it fills; EngineAds fills whenever asked.
    auto& s = Scenario(R"({"networks": {
      "AdMob": {"initLatency": 0, "banner": {"latency": 0},
                "interstitial": {"fill": "fail, fail, ok", "latency": 0}, "rewarded": {"latency": 0}},
      "EngineAds": {"initLatency": 0, "banner": {"latency": 0}, "interstitial": {"fill": "ok", "latency": 0},
                    "rewarded": {"latency": 0}}}})");
    InstallAge(200000);
    // No order was saved, so this is the configured one: AdMob, EngineAds, Our.
    Boot();
    auto* admob = Adapter<GoogleAds>(0);
    auto* engineAds = Adapter<EngineAds>(1);
    ASSERT_TRUE(admob && engineAds);
    // Switched on before the start-up step: no request until the sequencer's.
    Settle();
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Interstitial), 0);
    StartSequencer();
    ASSERT_TRUE(RunUntil([&] { return s.LoadCount("AdMob", engine::AdFormat::Interstitial) == 1; }));
    Settle();
    // The key is the network's name and the kind of ad, so each kind is counted apart from the
    // others.
    EXPECT_EQ(AdsController::_countFailRequest["AdMob.Interst"], 1u);
    EXPECT_FALSE(engineAds->NeedInterst());
    EXPECT_EQ(s.LoadCount("EngineAds", engine::AdFormat::Interstitial), 0);
    // The retry 60 seconds later fails too: EngineAds is switched on and loads one.
    Pass(62);
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Interstitial), 2);
    EXPECT_EQ(AdsController::_countFailRequest["AdMob.Interst"], 2u);
    EXPECT_TRUE(engineAds->NeedInterst());
    // Being switched on is enough to make EngineAds request. Nothing here asks it to.
    EXPECT_EQ(s.LoadCount("EngineAds", engine::AdFormat::Interstitial), 1);
    EXPECT_TRUE(engineAds->IsInterstExist());
    // 72 seconds on, AdMob fills: EngineAds and Our are switched off again.
    Pass(74);
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Interstitial), 3);
    EXPECT_TRUE(admob->IsInterstExist());
    EXPECT_EQ(AdsController::_countFailRequest["AdMob.Interst"], 0u);
    EXPECT_FALSE(engineAds->NeedInterst());
    EXPECT_FALSE(Adapter(2)->NeedInterst());
    EXPECT_TRUE(log.Contains("ADS! Repeat Interst time: 60"));
    EXPECT_TRUE(log.Contains("ADS! Repeat Interst time: 72"));
}

// Feeds results straight into the mediation, with no network or scheduler involved, so each step
// of the counters can be checked by itself.
TEST_F(Ads, TheMediationCounters) {
    Scenario(kNoFill);
    Boot();
    // Appodeal's switches only store, so they show exactly what the mediation set.
    AdsController::_adsOrder.clear();
    AdsController::_adsOrder.push_back(std::make_unique<AppodealAds>());
    AdsController::_adsOrder.push_back(std::make_unique<AppodealAds>());
    AdsController::_adsOrder.push_back(std::make_unique<AppodealAds>());
    IAdsWrapper* first = Adapter(0);
    using T = AdsController::AdType;
    // Leaves the banner position at its default, which serves for the two kinds that have none.
    auto result = [&](T t, bool ok) { AdsController::ResultAdsRequest(first, t, ok); };

    // Rewarded: a first failure only makes the counter; a success sets it to 0; from then on
    // one failure switches on the next network, and only the next.
    result(T::Reward, false);
    EXPECT_FALSE(Adapter(1)->NeedReward());
    result(T::Reward, true);
    // operator[] would add a missing entry as 0, so this tells that the count is not above zero,
    // but not that the entry was there before.
    EXPECT_EQ(AdsController::_countFailRequest["Appodeal.Reward"], 0u);
    result(T::Reward, false);
    EXPECT_TRUE(Adapter(1)->NeedReward());
    EXPECT_FALSE(Adapter(2)->NeedReward());

    // Interstitials: the count never passes 3 and only the second failure switches on.
    for (int i = 0; i < 5; ++i) result(T::Interst, false);
    EXPECT_EQ(AdsController::_countFailRequest["Appodeal.Interst"], 3u);
    EXPECT_TRUE(Adapter(1)->NeedInterst());
    // Switched off by hand, so that a sixth failure, with the count already at its limit, can be
    // seen not to switch it on again.
    Adapter(1)->NeedInterst(false);
    result(T::Interst, false);
    EXPECT_FALSE(Adapter(1)->NeedInterst());
    result(T::Interst, true);
    EXPECT_EQ(AdsController::_countFailRequest["Appodeal.Interst"], 0u);
    // A success without a counter makes none.
    AdsController::ResultAdsRequest(first, T::Banner, true);
    // Uses count() and not operator[], which would create the very entry whose absence is checked.
    EXPECT_EQ(AdsController::_countFailRequest.count("Appodeal.Banner"), 0u);
    // Banners switch by position.
    AdsController::ResultAdsRequest(first, T::Banner, false, BannerPos::bottom);
    // The second failure at the same position is the one that switches on the next network, as
    // with interstitials.
    AdsController::ResultAdsRequest(first, T::Banner, false, BannerPos::bottom);
    EXPECT_TRUE(Adapter(1)->GetNeedBanner(BannerPos::bottom));
    // The other position keeps its own switch and is left alone.
    EXPECT_FALSE(Adapter(1)->GetNeedBanner(BannerPos::top));
}

// A banner counts as rich when it loads for a network placed above the one whose banner is
// showing. The house banner must therefore be up before AdMob answers.
TEST_F(Ads, ABannerFromAHigherNetworkOverTheHouseBannerIsRich) {
    auto& s = Scenario(R"({"networks": {"AdMob": {"initLatency": 0, "banner": {"fill": "ok", "latency": 0},
      "interstitial": {"latency": 0}}}})");
    AdsController::SetAdsOrder({"AdMob", "Our"});
    Boot();
    int rich = 0, loaded = 0;
    AdsController::OnLoadedRichBanner += engine::Delegate<void()>::Lambda([&rich] { ++rich; });
    AdsController::OnLoadedBanner += engine::Delegate<void()>::Lambda([&loaded] { ++loaded; });
    // Before AdMob has started, the walk reaches the house banner.
    AdsController::ShowBanner(BannerPos::top);
    runner.Frames(2);
    EXPECT_TRUE(Adapter(1)->IsBannerShow());
    // AdMob sends its first request only from the start-up step, so the house banner above was
    // shown with nothing else available.
    StartSequencer();
    ASSERT_TRUE(RunUntil([&] { return loaded == 1; }));
    runner.Frames(2);
    EXPECT_EQ(rich, 1);
    // Shown now, AdMob's banner is the network's test banner at the top.
    AdsController::ShowBanner(BannerPos::top);
    // The walk starts again from the top of the order and now stops at AdMob.
    EXPECT_TRUE(Adapter(0)->IsBannerShow());
    EXPECT_TRUE(s.CurrentView().banner);
    EXPECT_EQ(s.CurrentView().bannerNetwork, "AdMob");
}

// The simulator answers on its own thread, but the game's reward callback has to run on the one
// that steps the frames. The case compares thread ids to prove it.
TEST_F(Ads, RewardedAdsReachTheCallbackOnTheMainThread) {
    auto& s = Scenario(R"({"networks": {"AdMob": {"initLatency": 0, "banner": {"latency": 0}, "interstitial": {"latency": 0},
      "rewarded": {"fill": "ok", "latency": 0, "autoClose": 0}}}})");
    AdsController::SetAdsOrder({"AdMob", "Our"});
    Boot();
    StartSequencer();
    // The request below is made only once the SDK is up.
    ASSERT_TRUE(RunUntil([&] { return Adapter(0)->IsIni(); }));
    int loaded = 0;
    AdsController::OnRewardLoaded += engine::Delegate<void()>::Lambda([&loaded] { ++loaded; });
    EXPECT_TRUE(AdsController::RequestReward());
    ASSERT_TRUE(RunUntil([&] { return AdsController::IsRewardExist(); }));
    runner.Frames(2);
    EXPECT_EQ(loaded, 1);
    // Exactly one load: rewarded ads were not requested before RequestReward asked for one.
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Rewarded), 1);
    // A default id equals that of no running thread, so it serves as the mark for "not called
    // yet".
    std::thread::id rewardedOn;
    AdsController::ShowReward([&rewardedOn] { rewardedOn = std::this_thread::get_id(); });
    // autoClose is 0 in the script, so the ad ends by itself and no CloseFullScreen is needed.
    ASSERT_TRUE(RunUntil([&] { return rewardedOn != std::thread::id{}; }));
    EXPECT_EQ(rewardedOn, std::this_thread::get_id());
    // The callback is dropped once it has been called, so a later reward cannot run it a second
    // time.
    EXPECT_EQ(AdsController::_rewardCallback, nullptr);
    // The next one is asked for when the shown one closes.
    EXPECT_TRUE(RunUntil([&] { return Adapter(0)->IsRewardedExist(); }));
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Rewarded), 2);
}

}  // namespace
}  // namespace adstest
