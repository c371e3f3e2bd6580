// The game as shipped against the promotion service on 127.0.0.1 over real TLS: what the
// service sends is what the house banner and the house interstitial show, at the spacing the
// service asks for; at the next start the cache is on screen before the service has answered,
// and with the service stopped the game plays on its cache.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "ads/interstitial_banner_controller.h"
#include "core/first_run_data.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/render/screen.h"
#include "local_service.h"
#include "promo/more_games_controller.h"
#include "promo_service.h"
#include "real_game.h"
#include "startup/order_action_controller.h"

namespace {

using namespace e2e;
using Kobbly::Ads::AdsController;
using MoreGames::MoreGamesController;
namespace fs = std::filesystem;

// The sample campaign's links (tools/promo-server/sample/campaign.json).
const std::string kBannerUrl =
    "https://play.google.com/store/apps/details?id=by.tarvelo.rockets&referrer=utm_campaign%3Dbanner";
const std::string kInterstitialUrl = "https://play.google.com/store/apps/details?id=by.tarvelo.rockets&hl=en";

class PromoPlay : public ::testing::Test, protected promotest::LocalService {
protected:
    void SetUp() override {
        // A service that answers only when the test lets it: "before the answer" is then a
        // fact, not a race.
        server->Http().Get("/held/smartBanner/", [this](const httplib::Request& req, httplib::Response& res) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!_release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::string error;
            auto campaign = promo_server::Campaign::Load(PROMO_SAMPLE_DIR, error);
            res.set_content(campaign ? promo_server::Answer(*campaign, req.target.substr(5)) : "no", "text/xml");
            ++_heldAnswers;
        });
        ASSERT_GT(StartService(), 0);
        _saved = fs::temp_directory_path() / ("constructor-promo-play-" + std::to_string(::getpid()));
        fs::remove_all(_saved);
    }
    void TearDown() override {
        _release = true;
        game.reset();
        server->Stop();
        fs::remove_all(_saved);
        ResetStatics();
    }

    static void ResetStatics() {
        AdsController::ResetForTests();
        Kobbly::OrderAction::OrderActionController::ResetForTests();
        MoreGamesController::ResetForTests();
        FirstRunData::_time = {};
        FirstRunData::_firstSession = false;
    }

    // A start of the program: the data folder the last run left (or an install three days
    // old, past the first day without interstitials and the second with doubled spacing).
    void Launch(int width = 1280, int height = 720) {
        ResetStatics();
        game = std::make_unique<RealGame>(width, height);
        if (fs::exists(_saved)) {
            // Not under an open database: its connection would write its own state back.
            engine::Preferences::Close();
            for (const auto& e : fs::directory_iterator(_saved))
                fs::copy_file(e.path(), game->runner.DataDir() / e.path().filename(), fs::copy_options::overwrite_existing);
            game->runner.ReopenPreferences();
        } else {
            const auto t = game->runner.Clock().UtcNow() - std::chrono::hours(72);
            engine::Preferences::SetString(FirstRunData::firstRunData, FirstRunData::Format(t));
        }
        game->Start("PacksScene");
    }
    // The program stops; what it saved stays for the next Launch.
    void Quit() {
        engine::Engine::Reset();
        engine::Preferences::Close();
        fs::remove_all(_saved);
        fs::create_directories(_saved);
        for (const auto& e : fs::directory_iterator(game->runner.DataDir()))
            fs::copy_file(e.path(), _saved / e.path().filename());
        game.reset();
    }

    // Frames until the cached banner has been read back (a local file request); bounded.
    void RunUntilCacheRead() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until && !MoreGamesController::ourBanner) {
            game->runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        game->runner.Frames(2);
    }
    // Frames until the service's answer has been dealt with, one way or another; bounded.
    void RunUntilAnswered(const engine::LogCapture& log) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < until && !MoreGamesController::IsLoaded && !log.Contains("More games:")) {
            game->runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        game->runner.Frames(2);
    }

    // The house banner is up with the campaign's picture (640 x 100; the default is
    // 1280 x 200) and link, and a tap on it opens that link.
    void ExpectCampaignBanner() {
        BannerController* b = BannerController::instance.Get();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isShow());
        ASSERT_TRUE(b->texture);
        EXPECT_EQ(b->texture, MoreGamesController::ourBanner);
        EXPECT_EQ(b->texture->GetRect().width, 640);
        EXPECT_EQ(b->texture->GetRect().height, 100);
        EXPECT_EQ(b->url, kBannerUrl);
        game->urls->opened.clear();
        const engine::Vector2 centre{b->rect.x + b->rect.width / 2,
                                     static_cast<float>(engine::Screen::Height()) - (b->rect.y + b->rect.height / 2)};
        game->Tap(centre);
        EXPECT_EQ(game->urls->opened, std::vector<std::string>{kBannerUrl});
    }

    // The next interstitial the game asks for comes when `spacing` seconds have passed since
    // the start, not earlier, and it is the house interstitial with the campaign's picture
    // (1280 x 720, filling the screen) and link.
    void ExpectCampaignInterstitialAfter(int spacing) {
        EXPECT_EQ(AdsController::chengeDelayTime(), spacing);
        const float started = AdsController::_timeLastShowInterstitial;
        game->runner.RunFor(started + spacing - 2 - engine::Time::RealtimeSinceStartup(), 0.25f);
        EXPECT_FALSE(AdsController::ShowInterst());
        game->runner.RunFor(3, 0.25f);
        ASSERT_TRUE(AdsController::ShowInterst());
        game->runner.Frames(3);
        auto* house = FindFirst<InterstitialBannerController>();
        ASSERT_NE(house, nullptr);
        ASSERT_TRUE(MoreGamesController::ourInterstitial);
        EXPECT_EQ(house->texture, MoreGamesController::ourInterstitial);
        EXPECT_EQ(house->image->sprite, MoreGamesController::ourInterstitial);
        EXPECT_EQ(house->texture->GetRect().width, 1280);
        EXPECT_EQ(house->url, kInterstitialUrl);
        const auto size = house->image->GetSceneObject().GetRectTransform()->SizeDelta();
        EXPECT_NEAR(size.x, 1280, 0.5);
        EXPECT_NEAR(size.y, 720, 0.5);
        game->urls->opened.clear();
        house->click();
        EXPECT_EQ(game->urls->opened, std::vector<std::string>{kInterstitialUrl});
        house->Destroy();
        game->runner.Frames(3);
        EXPECT_EQ(engine::Time::TimeScale(), 1);
    }

    static int Errors(const engine::LogCapture& log, std::string* last = nullptr) {
        int n = 0;
        for (const auto& l : log.Lines())
            if (l.level >= engine::LogLevel::Error) {
                ++n;
                if (last) *last = l.text;
            }
        return n;
    }

    std::unique_ptr<RealGame> game;
    std::atomic<bool> _release{false};
    std::atomic<int> _heldAnswers{0};
    fs::path _saved;
};

TEST_F(PromoPlay, TheHouseAdsShowTheServiceCampaignAndTheNextStartsShowItFromTheCache) {
    {
        SCOPED_TRACE("first start");
        engine::LogCapture log;
        Configure("", PROMO_TEST_CERT, 0, 8);
        Launch();
        RunUntilAnswered(log);
        ASSERT_TRUE(MoreGamesController::IsLoaded);
        ExpectCampaignBanner();
        // The answer's frequency of 5 is minutes.
        ExpectCampaignInterstitialAfter(300);
        Quit();
    }
    {
        SCOPED_TRACE("second start, the service holding its answer back");
        engine::LogCapture log;
        Configure("/held", PROMO_TEST_CERT, 0, 8);
        Launch();
        RunUntilCacheRead();
        EXPECT_FALSE(log.Contains("More games:"));
        EXPECT_FALSE(MoreGamesController::IsLoaded);
        EXPECT_EQ(_heldAnswers, 0);
        ExpectCampaignBanner();
        _release = true;
        RunUntilAnswered(log);
        EXPECT_TRUE(log.Contains("More games: nothing new"));
        EXPECT_EQ(_heldAnswers, 1);
        Quit();
    }
    {
        SCOPED_TRACE("third start, the service stopped");
        server->Stop();
        engine::LogCapture log;
        Configure("", PROMO_TEST_CERT, 0, 8);
        Launch();
        RunUntilAnswered(log);
        ExpectCampaignBanner();
        // No answer, so the configured spacing of a minute.
        ExpectCampaignInterstitialAfter(60);
        std::string line;
        EXPECT_EQ(Errors(log, &line), 1) << line;
        EXPECT_NE(line.find("More games: the service did not answer"), std::string::npos) << line;
    }
}

}  // namespace
