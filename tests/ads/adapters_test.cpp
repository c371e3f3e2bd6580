// The network adapters, the retry scheduler, the house ads and the simulator's scripts.

#include <future>

#include "ads/banner_controller.h"
#include "ads/engine_ads.h"
#include "ads/our_ads.h"
#include "ads/repeat_request.h"
#include "ads_fixture.h"
#include "engine/audio/audio.h"
#include "engine/core/rect_transform.h"
#include "engine/data/template.h"
#include "engine/platform/device_info.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "promo/more_games_controller.h"

namespace adstest {
namespace {

// An opaque white picture of the given size, four bytes a pixel. The width is cast first so that
// the product is worked out in size_t and not in int. Each call makes a new sprite, so the cases
// below can tell pictures apart by pointer even though all pixels are alike.
std::shared_ptr<engine::Sprite> Pic(int w, int h) {
    return engine::Sprite::FromImage(engine::Bitmap{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)});
}

// Every script here must be refused, and the reason must contain the given fragment. Only a part
// is compared, so the parser may put more around it, such as where in the script the trouble lies.
TEST(AdScenario, ScriptsThatAreNotScenariosAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* why;
    } cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"networks": {"AdMob": {"banner": {"fill": "ok, maybe"}}}})", "'maybe' is neither"},
        {R"({"networks": {"AdMob": {"banner": {"latency": -1}}}})", "latency: expected seconds"},
        {R"({"networks": {"AdMob": {"init": true}}})", "init: expected"},
        {R"({"networks": {"AdMob": {"banners": {}}}})", "unknown member 'banners'"},
        {R"({"network": {}})", "unknown member 'network'"},
        {R"({"networks": {"AdMob": {"interstitial": {"fill": []}}}})", "1 to 1000 entries"},
    };
    for (const Case& c : cases) {
        // Fresh for each script, so a reason left by an earlier one cannot satisfy a later check.
        std::string why;
        EXPECT_FALSE(engine::AdScenario::Parse(c.json, why)) << c.json;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.json << " -> " << why;
    }
    std::string why;
    // The fill list is given as an array here, while other cases write it as one string such as
    // "fail, fail, ok".
    auto s = engine::AdScenario::Parse(R"({"networks": {"AdMob": {"init": "fail", "interstitial":
        {"fill": ["fail", "ok"], "then": "cycle", "latency": 0.5, "showFails": true}}}})", why);
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(s) << why;
    const auto& n = s->networks.at("AdMob");
    EXPECT_FALSE(n.init);
    const auto& f = n.formats[int(engine::AdFormat::Interstitial)];
    // In order, "fail" becomes false and "ok" becomes true.
    EXPECT_EQ(f.fill, (std::vector<bool>{false, true}));
    EXPECT_TRUE(f.cycle);
    EXPECT_TRUE(f.showFails);
    // A file that cannot be opened gives an empty result, as a script that does not parse does.
    EXPECT_FALSE(engine::AdScenario::LoadFile("/nonexistent/scenario.json", why));
}

// Runs without the fixture: the desktop networks are made directly and no frame is stepped, so the
// callbacks arrive straight on the network's thread.
TEST(AdScenario, TheDesktopFormInitialisesAndNeverFillsAndAnswersOnItsOwnThread) {
    engine::DesktopAdNetworks sdk;
    // Each promise carries the thread id out of its callback, and waiting on its future also holds
    // the test until that callback has answered.
    std::promise<std::thread::id> init, load;
    // Starts as true, so finding false later proves that the callback ran and reported a failure.
    std::atomic<bool> loadOk{true};
    sdk.Initialize("AdMob", [&](bool ok, const std::string&) {
        EXPECT_TRUE(ok);
        init.set_value(std::this_thread::get_id());
    });
    auto initThread = init.get_future().get();
    EXPECT_NE(initThread, std::this_thread::get_id());
    EXPECT_TRUE(sdk.IsInitialized("AdMob"));
    sdk.Load("AdMob", engine::AdFormat::Interstitial, "unit", [&](bool ok, const std::string& error) {
        loadOk = ok;
        EXPECT_EQ(error, "no fill");
        load.set_value(std::this_thread::get_id());
    });
    // Must come before the check of loadOk: the callback stores loadOk before it sets the promise,
    // so once get() returns the value is settled.
    EXPECT_NE(load.get_future().get(), std::this_thread::get_id());
    EXPECT_FALSE(loadOk);
    EXPECT_FALSE(sdk.Show("AdMob", engine::AdFormat::Interstitial, "unit", {}));
    EXPECT_FALSE(sdk.CurrentView().banner);
}

// Walks one record through its delays: 60 s, then 60 * 1.2 = 72 s, then 72 * 1.2 = 86.4 s, and
// back to 60 s after a stop.
TEST_F(Ads, RetriesGrowAndAStopResetsThem) {
    runner.Start("AdsTest");
    runner.Frame();
    RepeatRequest* r = RepeatRequest::Instance();
    // Repeated calls give the same scheduler, so the pointer can be kept for the whole case.
    EXPECT_EQ(RepeatRequest::Instance(), r);
    EXPECT_EQ(r->GetSceneObject().Name(), "RepeatRequest(AtCode)");
    r->Add("Interst", 60, 1.2f);
    r->Add("Interst", 5, 9);  // the first record stays
    EXPECT_FLOAT_EQ(r->Find("Interst")->sec, 60);
    int fired = 0;
    // Plays the part of an adapter whose request failed: it asks for a repeat, and the action only
    // counts how often it was run.
    auto fail = [&] { r->Repeat("Interst", true, [&fired] { ++fired; }); };
    fail();
    fail();  // already pending: nothing
    // Two failures but one line in the log: a key that is already waiting is not scheduled again,
    // and its delay does not grow.
    EXPECT_EQ(log.Count("ADS! Repeat Interst time: 60"), 1);
    EXPECT_TRUE(r->IsWork("Interst"));
    // Due after 60 s, found at the first once-a-second check at or after it.
    runner.RunFor(59.5f, 0.25f);
    EXPECT_EQ(fired, 0);
    // 59.5 + 1.5 = 61 s in all, which leaves one full second after the 60 s mark for a
    // once-a-second check to fall in.
    runner.RunFor(1.5f, 0.25f);
    EXPECT_EQ(fired, 1);
    // With nothing left waiting the scheduler stops itself, and the next failure has to start it
    // again.
    EXPECT_TRUE(log.Contains("ADS! Repeat STOP"));
    fail();
    EXPECT_TRUE(log.Contains("ADS! Repeat Interst time: 72"));
    // 72 s of delay and one second more for the check.
    runner.RunFor(73, 0.25f);
    EXPECT_EQ(fired, 2);
    fail();
    EXPECT_TRUE(log.Contains("ADS! Repeat Interst time: 86.4"));
    // Called while a retry is waiting: it drops that retry and also puts the grown delay back to
    // its first value.
    r->Stop("Interst");
    EXPECT_TRUE(log.Contains("ADS! Stop Interst"));
    EXPECT_FALSE(r->IsWork("Interst"));
    EXPECT_FLOAT_EQ(r->Find("Interst")->sec, 60);
    // Unknown keys are ignored.
    r->Repeat("Nothing", true, [] {});
    EXPECT_FALSE(r->IsWork("Nothing"));
}

// The retry action calls Repeat from inside itself, while the scheduler is still running it. The
// new request has to count as waiting, or the scheduler would stop after the first round.
TEST_F(Ads, ARetryThatFailsAgainAtOnceKeepsTheSchedulerRunning) {
    runner.Start("AdsTest");
    runner.Frame();
    RepeatRequest* r = RepeatRequest::Instance();
    // A factor of 1 keeps the delay at 2 s. With up to a second lost to each check, three rounds
    // take at most about 9 s, which fits into the 10 s run below.
    r->Add("Banner", 2, 1);
    int fired = 0;
    // Held in a std::function so that the lambda can name itself. The third run asks for nothing
    // more, which ends the chain.
    std::function<void()> again = [&] {
        ++fired;
        if (fired < 3) r->Repeat("Banner", true, again);
    };
    r->Repeat("Banner", true, again);
    runner.RunFor(10, 0.25f);
    EXPECT_EQ(fired, 3);
    // Logged once, after the last round: the scheduler did not stop and restart between the
    // retries.
    EXPECT_EQ(log.Count("ADS! Repeat STOP"), 1);
}

TEST_F(Ads, TheFirstBannerFailureIsRetriedOnceWithTheSameView) {
    auto& s = Scenario(R"({"networks": {"AdMob": {"initLatency": 0, "banner": {"fill": "fail", "latency": 0},
      "interstitial": {"latency": 0}}}})");
    // The order is saved in the preferences, and start-up reads it from there, so it is set before
    // Boot.
    AdsController::SetAdsOrder({"AdMob", "Our"});
    Boot();
    StartSequencer();
    ASSERT_TRUE(RunUntil([&] { return s.LoadCount("AdMob", engine::AdFormat::Banner) == 1; }));
    // The load count rises when the request is made, not when it is answered. Settling lets the
    // failure come back to the main thread and reach the scheduler before the log is read.
    Settle();
    EXPECT_TRUE(log.Contains("ADS! Repeat Banner time: 20"));
    // 20 s of delay and two more for the check and the answer.
    Pass(22);
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Banner), 2);
    // Twice the first delay passes with no third request, so the second failure scheduled nothing.
    Pass(40);
    EXPECT_EQ(s.LoadCount("AdMob", engine::AdFormat::Banner), 2);
    // The text leaves out the time, so a repeat with any other delay would be counted too.
    EXPECT_EQ(log.Count("ADS! Repeat Banner"), 1);
    // The start-up sequence went on to the interstitial after the banner's answer.
    EXPECT_GE(s.LoadCount("AdMob", engine::AdFormat::Interstitial), 1);
}

TEST_F(Ads, AdMobBannerMovesToTheBottomAndAClosedInterstitialAsksForTheNext) {
    auto& s = Scenario(R"({"networks": {"AdMob": {"initLatency": 0, "banner": {"fill": "ok", "latency": 0},
      "interstitial": {"fill": "ok", "latency": 0}}}})");
    AdsController::SetAdsOrder({"AdMob", "Our"});
    Boot();
    // The index is the place in the order set above. The cast gives null if another adapter stands
    // there.
    auto* admob = Adapter<GoogleAds>(0);
    // No view yet: a request starts (nothing happens before the start-up step) and false.
    EXPECT_FALSE(admob->ShowBanner(BannerPos::top));
    StartSequencer();
    // The frames stepped in the wait are what bring the network's answers over to the main thread.
    ASSERT_TRUE(RunUntil([&] { return admob->IsBannerExist(BannerPos::top) && admob->IsInterstExist(); }));
    // The view was loaded for the top. Asking for the bottom succeeds at once by moving it, with
    // no wait for another load.
    EXPECT_TRUE(admob->ShowBanner(BannerPos::bottom));
    EXPECT_FALSE(s.CurrentView().bannerTop);
    int closed = 0;
    admob->OnInterstClose += engine::Delegate<void(IAdsWrapper*)>::Lambda([&closed](IAdsWrapper*) { ++closed; });
    EXPECT_TRUE(admob->ShowInterst());
    // The full-screen ad is opened by the network in its own time, so ShowInterst returning true
    // does not mean that it is already up.
    ASSERT_TRUE(RunUntil([&] { return s.CurrentView().fullScreen; }));
    // The script sets no autoClose, so the case closes the ad itself.
    s.CloseFullScreen();
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
    // The first load was the one just shown. The second is started by the close, without a call
    // from here.
    EXPECT_TRUE(RunUntil([&] { return s.LoadCount("AdMob", engine::AdFormat::Interstitial) == 2; }));
}

TEST_F(Ads, EngineAdsFirstRequestsWhenItsSdkIsUpAndASkippedRewardPaysNothing) {
    // The small start-up latency leaves the SDK still starting when Boot returns, so the check for
    // no early request has something to see.
    auto& s = Scenario(R"({"networks": {"EngineAds": {"initLatency": 0.05,
      "interstitial": {"fill": "ok", "latency": 0}, "rewarded": {"fill": "ok", "latency": 0, "rewardCompletes": false},
      "banner": {"fill": "ok", "latency": 0}}}})");
    AdsController::SetAdsOrder({"EngineAds", "Our"});
    Boot();
    auto* ea = Adapter<EngineAds>(0);
    EXPECT_EQ(s.LoadCount("EngineAds", engine::AdFormat::Interstitial), 0);
    // No sequencer is started in this case: the adapter sends its first interstitial and rewarded
    // requests by itself once the SDK answers.
    ASSERT_TRUE(RunUntil([&] { return ea->IsInterstExist() && ea->IsRewardedExist(); }));
    // Its banner waits for the switch to be set again after initialisation.
    EXPECT_EQ(s.LoadCount("EngineAds", engine::AdFormat::Banner), 0);
    ea->SetNeedBanner(BannerPos::top, true);
    ASSERT_TRUE(RunUntil([&] { return ea->IsBannerExist(BannerPos::top); }));
    // Asked for every position, this adapter puts its banner at the bottom.
    EXPECT_TRUE(ea->ShowBanner(BannerPos::all));
    EXPECT_FALSE(s.CurrentView().bannerTop);
    int rewarded = 0, closed = 0;
    ea->OnRewarded += engine::Delegate<void(IAdsWrapper*)>::Lambda([&rewarded](IAdsWrapper*) { ++rewarded; });
    ea->OnRewardClose += engine::Delegate<void(IAdsWrapper*)>::Lambda([&closed](IAdsWrapper*) { ++closed; });
    EXPECT_TRUE(ea->ShowReward());
    ASSERT_TRUE(RunUntil([&] { return s.CurrentView().fullScreen; }));
    s.CloseFullScreen();
    // The close is waited for first, so the zero below is read after the ad has ended and not
    // while it is still up.
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
    EXPECT_EQ(rewarded, 0);
    // The ad is used up by showing it, even though no reward was paid.
    EXPECT_FALSE(ea->IsRewardedExist());
}

// Follows one house interstitial from opening to closing, then a second one on an upright screen.
// Opening hides the banner and sets the time scale and the volume to 0, and closing has to restore
// all three.
TEST_F(Ads, TheHouseInterstitialStopsTimeAndSoundAndBringsTheBannerBack) {
    InstallAge(200000);
    AdsController::SetAdsOrder({"Our"});
    Scenario("{}");
    Boot();
    // Audio is brought up without a device and the volume set to 1, so that both the drop to 0 and
    // the return to 1 can be seen.
    engine::Audio::Init(engine::AudioOptions::Silent());
    engine::AudioListener::SetVolume(1);
    engine::SceneObject* area = engine::SceneObject::Create("Banner");
    area->AddComponent<engine::RectTransform>();
    area->SetTag("banner");
    auto* banner = area->AddComponent<BannerController>();
    runner.Frame();
    AdsController::ShowBanner();
    runner.Frames(2);
    // The banner has to be showing beforehand, or its return after the close would prove nothing.
    EXPECT_TRUE(banner->isShow());
    auto* our = Adapter<OurAds>(0);
    EXPECT_TRUE(our->ShowInterst());
    // A few frames for the new object to be set up before it is looked for in the scene.
    runner.Frames(3);
    auto* house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
    ASSERT_NE(house, nullptr);
    EXPECT_FALSE(banner->isShow());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(engine::AudioListener::Volume(), 0);
    EXPECT_FALSE(house->closeBtn->ActiveInHierarchy());
    // The close button comes after the wait, in real time though the game's clock stands.
    runner.RunFor(house->waitShowCloseBtn + 0.2f);
    EXPECT_TRUE(house->closeBtn->ActiveInHierarchy());
    EXPECT_TRUE(log.Contains("waitPLay"));
    // Fitted by the smaller factor: 1600 x 1000 on 1280 x 720 is 1152 x 720.
    auto* picture = house->image->GetSceneObject().GetRectTransform();
    // The factors are 1280 / 1600 = 0.8 and 720 / 1000 = 0.72. With 0.72 the picture is 1152 wide
    // and fills the height.
    EXPECT_NEAR(picture->SizeDelta().x, 1152, 0.5);
    EXPECT_NEAR(picture->SizeDelta().y, 720, 0.5);
    house->Destroy();
    runner.Frames(3);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(engine::AudioListener::Volume(), 1);
    EXPECT_TRUE(banner->isShow());
    // Held upright, the screen takes it by its width: 720 x 450, and the cross scales along.
    engine::NullBackend::Install(720, 1280);
    // Made straight from the prefab and not through the adapter, so ini() has to be called by
    // hand.
    auto* upright = engine::Instantiate<InterstitialBannerController>(AdsController::_config->interstitialPrefab);
    ASSERT_NE(upright, nullptr);
    upright->ini();
    runner.Frames(2);
    auto* pic = upright->image->GetSceneObject().GetRectTransform();
    // The factors are now 720 / 1600 = 0.45 and 1280 / 1000 = 1.28, so the width decides.
    EXPECT_NEAR(pic->SizeDelta().x, 720, 0.5);
    EXPECT_NEAR(pic->SizeDelta().y, 450, 0.5);
    // The cross is 180 wide in the prefab's own scale: 180 * 0.45 = 81.
    EXPECT_NEAR(upright->closeBtn->GetRectTransform()->SizeDelta().x, 180 * 0.45f, 0.5);
    upright->Destroy();
    runner.Frames(2);
    engine::Audio::Shutdown();
}

TEST_F(Ads, TheHouseInterstitialShowsTheCataloguePictureInItsOwnShape) {
    InstallAge(200000);
    AdsController::SetAdsOrder({"Our"});
    Scenario("{}");
    Boot();
    using MoreGames::MoreGamesController;
    // Without its link the catalogue's picture is not taken: the default shows.
    auto own = Pic(1280, 720);
    // Static, so it is seen by whichever interstitial opens next. Its link is still empty at this
    // point.
    MoreGamesController::ourInterstitial = own;
    EXPECT_TRUE(Adapter<OurAds>(0)->ShowInterst());
    runner.Frames(3);
    auto* house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
    ASSERT_NE(house, nullptr);
    EXPECT_NE(house->texture, own);
    EXPECT_EQ(house->url, house->getDefaultUrl());
    // Each interstitial is destroyed before the next is shown, so that the search by type can only
    // find the new one.
    house->Destroy();
    runner.Frames(2);
    // With it: a 16:9 picture fills a 16:9 screen, not squeezed into the default's 16:10
    // frame, and the cross keeps the scale it has with the default picture there (0.8).
    MoreGamesController::ourinterstitialUrl = "https://example.com/own-game";
    EXPECT_TRUE(Adapter<OurAds>(0)->ShowInterst());
    runner.Frames(3);
    house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->texture, own);
    EXPECT_EQ(house->image->sprite, own);
    EXPECT_EQ(house->url, "https://example.com/own-game");
    auto* picture = house->image->GetSceneObject().GetRectTransform();
    EXPECT_NEAR(picture->SizeDelta().x, 1280, 0.5);
    EXPECT_NEAR(picture->SizeDelta().y, 720, 0.5);
    // 180 * 0.8 = 144, although the picture itself is shown at its full size.
    EXPECT_NEAR(house->closeBtn->GetRectTransform()->SizeDelta().x, 180 * 0.8f, 0.5);
    house->Destroy();
    runner.Frames(2);
    // An upright picture stands in the middle at the screen's height.
    engine::NullBackend::Install(1024, 768);
    MoreGamesController::ourInterstitial = Pic(720, 1280);
    EXPECT_TRUE(Adapter<OurAds>(0)->ShowInterst());
    runner.Frames(3);
    house = engine::SceneObject::FindObjectOfType<InterstitialBannerController>();
    ASSERT_NE(house, nullptr);
    picture = house->image->GetSceneObject().GetRectTransform();
    EXPECT_NEAR(picture->SizeDelta().y, 768, 0.5);
    // The height decides: 768 / 1280 = 0.6, so the width is 720 * 0.6 = 432.
    EXPECT_NEAR(picture->SizeDelta().x, 768 * 720.0f / 1280, 0.5);
    house->Destroy();
    runner.Frames(2);
    // The catalogue's statics outlive the case and the fixture does not reset them, so they are
    // cleared here, or the next case would open with this picture.
    MoreGamesController::ourInterstitial.reset();
    MoreGamesController::ourinterstitialUrl.clear();
}

TEST_F(Ads, TheHouseBannerPicksItsPictureByLanguageAndKeepsItsShape) {
    Scenario("{}");
    Boot();
    engine::SceneObject* area = engine::SceneObject::Create("Banner");
    auto* rt = area->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({300, 100});
    auto* banner = area->AddComponent<BannerController>();
    // The two pictures differ in shape as well as in pointer: 6.4 to 1 here and 6 to 1 for the
    // English one.
    auto ru = Pic(64, 10);
    auto en = Pic(600, 100);
    banner->defaultSpriet = ru;
    banner->defaultEngSprite = en;
    banner->defaultUrlAndoid = "https://example.com/house";
    for (auto [lang, want] : {std::pair{"uk", ru}, std::pair{"be", ru}, std::pair{"ru", ru}, std::pair{"en", en}, std::pair{"de", en}}) {
        // Replaces the device's language on every pass. getSprite looks it up when called, so the
        // same banner can answer for all five. The last one, "de", stays in force for the rest of
        // the case.
        engine::Services::Emplace<engine::DesktopDeviceInfo>(engine::DeviceSettings{lang, "", "", ""});
        EXPECT_EQ(banner->getSprite(), want) << lang;
    }
    // No catalogue banner: the default picture and link.
    banner->Ini(nullptr, "");
    // The English picture, because the language left by the loop is "de".
    EXPECT_EQ(banner->texture, en);
    EXPECT_EQ(banner->url, "https://example.com/house");
    // Kept to the area's height: a 600 x 100 picture in a 300 x 100 area is 600 wide, centred.
    banner->dependOnWidth = false;
    const engine::Rect area0 = BannerController::GetScreenCoordinates(rt);
    banner->RefreshRect();
    // The picture is 600 / 100 = 6 times as wide as it is high, so at the area's height it is six
    // heights wide.
    EXPECT_NEAR(banner->rect.width, area0.height * 6, 0.5);
    // The extra width is shared between both sides: 600 in an area of 300 leaves 300 over, so the
    // left edge moves out by 150.
    EXPECT_NEAR(banner->rect.x, area0.x - (banner->rect.width - area0.width) / 2, 0.5);
    // The catalogue's banner wins once it has one.
    auto own = Pic(320, 50);
    // The link is set before the picture: SetOurBanner updates the live banner at once, and the
    // checks below read both without a frame between.
    MoreGames::MoreGamesController::ourBanerUrl = "https://example.com/own";
    MoreGames::MoreGamesController::SetOurBanner(own);
    EXPECT_EQ(banner->texture, own);
    EXPECT_EQ(banner->url, "https://example.com/own");
    // Static like the interstitial's, so cleared for the cases that follow.
    MoreGames::MoreGamesController::ourBanner.reset();
    MoreGames::MoreGamesController::ourBanerUrl.clear();
}

}  // namespace
}  // namespace adstest
