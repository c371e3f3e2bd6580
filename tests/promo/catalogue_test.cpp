/*
 * Follows the promo catalogue from the request address through the property list that answers it
 * to the stored pictures, links and tile queue, and on to the next start, which shows them from
 * the cache. ApplyAnswer takes effect step by step, the frequency first, then the banner, then the
 * tiles, so a fault leaves the earlier steps in place. Results are read from static members of
 * MoreGamesController and MoreGameSave, from Preferences and from files in the data folder; this
 * state outlives a call, so tests that need a clean start in the middle use ResetForTests.
 */
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "ads/ads_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/platform/web.h"
#include "promo/more_game_save.h"
#include "promo/more_games_answer.h"
#include "promo/more_games_controller.h"
#include "promo_fixture.h"

using namespace promotest;
using MoreGames::MoreGameSave;
using MoreGames::MoreGamesController;
using engine::Preferences;

namespace {

// With nothing stored the parameters stay and just their values are empty, with the three tile
// slots numbered from 1.
const std::string kFirstRequest =
    "https://promo.test/smartBanner/?game=by.tarvelo.constructor&os=android&type=multiple&lang=eng"
    "&smallBanner=&Interstitial=&image=''&ignoreKeys=MoreGameUrl1:;MoreGameUrl2:;MoreGameUrl3:";

class Catalogue : public Promo {
protected:
    // Starts the controller as the start-up hook does and runs frames until the request is out.
    engine::FakeWebClient& StartWith(const std::string& body, const std::string& url = kFirstRequest) {
        auto& web = engine::Services::Emplace<engine::FakeWebClient>();
        // The answer is in place before Init, so it is there whenever the request goes out; the
        // caller runs the frames.
        web.Answer(url, body);
        MoreGamesController::Init();
        return web;
    }
};

TEST_F(Catalogue, TheFirstStartAsksWithEmptyLinksAndShowsNothingBeforeTheAnswer) {
    int banners = 0;
    MoreGamesController::OnLoadBanner += engine::Event<std::shared_ptr<engine::Sprite>>::Handler::Lambda(
        [&](std::shared_ptr<engine::Sprite>) { ++banners; });
    auto& web = StartWith("no");
    runner.Frames(3);
    ASSERT_EQ(web.requests.size(), 1u);
    EXPECT_EQ(web.requests[0].url, kFirstRequest);
    EXPECT_EQ(banners, 0);
    runner.Frames(3);
    EXPECT_FALSE(MoreGamesController::IsLoaded);  // "no" applies nothing
    // One request per process, even when asked again.
    MoreGamesController::Init();
    runner.Frames(5);
    EXPECT_EQ(web.requests.size(), 1u);
}

TEST_F(Catalogue, StoredLinksGoOutWithAmpersandsAsTheServiceExpectsAndUnsafeBytesEncoded) {
    // An & inside a stored link goes out as %26amp; so it cannot be taken for a separator of the
    // request: x=1&y=2 becomes x=1%26amp;y=2. A value that already holds %26amp; is not encoded
    // again, while a space turns into %20 and # into %23.
    Preferences::SetString("mg_topBanner", "https://a.test/?x=1&y=2");
    Preferences::SetString("mg_interstitial", "https://b.test/?q=%26amp;");
    Preferences::SetString("mg_moreGame", "k&v");
    auto& queue = MoreGameSave::MoregameImgQueue();
    queue.AddNew("Fish", "https://c.test/?id=fish&hl=en", 1);
    queue.AddNew("", "https://d.test/a b#c", 3);
    device->language = "uk";
    EXPECT_EQ(MoreGamesController::RequestPathAndQuery(),
              "/smartBanner/?game=by.tarvelo.constructor&os=android&type=multiple&lang=ru"
              "&smallBanner=https://a.test/?x=1%26amp;y=2&Interstitial=https://b.test/?q=%26amp;"
              "&image='k%26amp;v'&ignoreKeys=MoreGameUrl1:https://c.test/?id=fish%26amp;hl=en;MoreGameUrl2:;"
              "MoreGameUrl3:https://d.test/a%20b%23c");
}

TEST_F(Catalogue, TheLanguageIsRussianForRussianReadersOnly) {
    for (auto [lang, want] : std::vector<std::pair<std::string, std::string>>{
             {"uk", "ru"}, {"be", "ru"}, {"ru", "ru"}, {"de", "eng"}, {"en", "eng"}, {"", "eng"}})
        EXPECT_EQ(MoreGamesController::Language(lang), want) << lang;
}

TEST_F(Catalogue, TheFrequencyIsMinutesUpTo59AndSecondsAbove) {
    // A value below 60 is multiplied by 60, so 59 gives 3540 seconds, while 60 is taken as it is
    // and gives 60, less than 2 would.
    for (auto [sent, seconds] : std::vector<std::pair<int, float>>{{5, 300}, {59, 3540}, {60, 60}, {0, 0}, {600, 600}}) {
        // -1 is a value no row gives, so a delay left by the row before cannot pass, nor can a 0
        // that was not applied.
        Kobbly::Ads::AdsController::setDelayBetweenInterestitial(-1);
        EXPECT_TRUE(MoreGamesController::ApplyAnswer(Plist(Entry("ImageInterstitialFrequency", Int(sent)))));
        EXPECT_FLOAT_EQ(Kobbly::Ads::AdsController::DelayBetweenInterestitial(), seconds) << sent;
    }
}

TEST_F(Catalogue, TheBannerLinkIsInPlaceWhenTheBannerIsAnnouncedAndOnlyALinkedBannerIsCached) {
    MoreGamesController::ourBanerUrl = "https://old.test/";
    std::vector<std::string> linksSeen;
    MoreGamesController::OnLoadBanner += engine::Event<std::shared_ptr<engine::Sprite>>::Handler::Lambda(
        [&](std::shared_ptr<engine::Sprite> s) {
            ASSERT_TRUE(s);
            // The link is noted while the event runs, not after ApplyAnswer: a listener that opens
            // it at once must find the new one, not old.test.
            linksSeen.push_back(MoreGamesController::ourBanerUrl);
        });
    const std::string png = Png(64, 10);
    ASSERT_TRUE(MoreGamesController::ApplyAnswer(
        Plist(Entry("imageSmall", Str(B64(png))) + Entry("actionUrlSmall", Str("https://new.test/")))));
    EXPECT_EQ(linksSeen, std::vector<std::string>{"https://new.test/"});
    EXPECT_EQ(MoreGamesController::ourBanner->GetRect().width, 64);
    EXPECT_EQ(ReadFile(Data("mg_topBanner")), png);
    EXPECT_EQ(Preferences::GetString("mg_topBanner"), "https://new.test/");

    // Without its link: shown with the link held before, for this run only.
    const std::string other = Png(32, 10, 10);
    ASSERT_TRUE(MoreGamesController::ApplyAnswer(Plist(Entry("imageSmall", Str(B64(other))))));
    EXPECT_EQ(linksSeen.back(), "https://new.test/");
    EXPECT_EQ(MoreGamesController::ourBanner->GetRect().width, 32);
    // Still the first picture: file and stored link are kept as a pair, and a banner without a
    // link does not replace the file.
    EXPECT_EQ(ReadFile(Data("mg_topBanner")), png);

    // The interstitial: a sprite of the whole picture, centred, 100 pixels a unit; cached with its link.
    const std::string inter = Png(40, 20);
    ASSERT_TRUE(MoreGamesController::ApplyAnswer(Plist(Entry("imageInterstitial", Str(B64(inter))) +
                                                       Entry("actionUrlInterstitial", Str("https://i.test/")))));
    ASSERT_TRUE(MoreGamesController::ourInterstitial);
    EXPECT_EQ(MoreGamesController::ourInterstitial->PivotNormalized().x, 0.5f);
    EXPECT_EQ(MoreGamesController::ourInterstitial->PixelsPerUnit(), 100);
    EXPECT_EQ(MoreGamesController::ourinterstitialUrl, "https://i.test/");
    EXPECT_EQ(ReadFile(Data("mg_interstitial")), inter);
}

TEST_F(Catalogue, TileTwoAloneFillsSlotTwoAndTheEventComesOnce) {
    auto& queue = MoreGameSave::MoregameImgQueue();
    queue.AddNew("One", "https://one.test/", 1);
    int events = 0;
    MoreGamesController::OnLoadNewMoregames += engine::Event<>::Handler::Lambda([&] { ++events; });
    const std::string png = Png(16, 16);
    // Tile numbers start at 1 and apps at 0, so tile 2 lands in apps[1] and its neighbours keep
    // what they had.
    ASSERT_TRUE(MoreGamesController::ApplyAnswer(Plist(Entry("ExtraData", Dict(Tile(2, "https://two.test/", png, "Two"))))));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(queue.apps[0].url, "https://one.test/");
    EXPECT_EQ(queue.apps[1].url, "https://two.test/");
    EXPECT_EQ(queue.apps[1].nameApp, "Two");
    EXPECT_EQ(queue.apps[2].url, "");
    EXPECT_EQ(ReadFile(Data(MoreGameSave::GetMoreGameImgPath("https://two.test/", 2))), png);
    // Empty slots are written too, as the place in the array is what tells the slots apart.
    EXPECT_EQ(Preferences::GetString("moreGameImgQueue"),
              R"({"apps":[{"url":"https://one.test/","nameApp":"One"},{"url":"https://two.test/","nameApp":"Two"},)"
              R"({"url":"","nameApp":""}]})");
}

TEST_F(Catalogue, ReplacingATileDeletesTheOldFileAndKeepsTheNewEvenForTheSameLink) {
    const std::string a = Png(16, 16, 1), b = Png(16, 16, 2), c = Png(16, 16, 3);
    MoreGameSave::SaveMoreGameImg(a, "A", "https://a.test/", 1);
    const auto fileA = Data(MoreGameSave::GetMoreGameImgPath("https://a.test/", 1));
    ASSERT_TRUE(std::filesystem::exists(fileA));
    MoreGameSave::SaveMoreGameImg(b, "B", "https://b.test/", 1);
    EXPECT_FALSE(std::filesystem::exists(fileA));
    const auto fileB = Data(MoreGameSave::GetMoreGameImgPath("https://b.test/", 1));
    EXPECT_EQ(ReadFile(fileB), b);
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps[0].url, "https://b.test/");
    // The same link again in the same slot: the file just written stays.
    MoreGameSave::SaveMoreGameImg(c, "B", "https://b.test/", 1);
    EXPECT_EQ(ReadFile(fileB), c);
    // An empty picture frees the slot's content and its file.
    MoreGameSave::SaveMoreGameImg("", "", "", 1);
    EXPECT_FALSE(std::filesystem::exists(fileB));
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps[0], (MoreGames::MoreGamesQueue::Data{"", ""}));
}

// The hash is part of a tile's file name, so a changed result would cut off pictures already
// saved. It keeps two running values, h1 and h2; a unit is mixed in as (value * 33) ^ unit, the
// first into h1 and the second into h2, and the result is h1 + h2 * 1566083941 mod 2^32.
TEST_F(Catalogue, FileNamesFollowTheHashOfTheLinksUtf16Units) {
    // Worked out from the rule: "" leaves both at 5381, so 5381 + 5381 * 1566083941 mod 2^32;
    // "a" makes h1 = (5381 * 33) ^ 97 = 177604.
    EXPECT_EQ(MoreGameSave::UrlHash(""), 371857150);
    // h2 stays 5381, so the result for "" grows by 177604 - 5381 = 172223.
    EXPECT_EQ(MoreGameSave::UrlHash("a"), 372029373);
    // b goes into h2: (5381 * 33) ^ 98 = 177607, and 177604 + 177607 * 1566083941 mod 2^32 is
    // 1093630535.
    EXPECT_EQ(MoreGameSave::UrlHash("ab"), 1093630535);
    EXPECT_EQ(MoreGameSave::UrlHash("https://play.google.com/store/apps/details?id=by.tarvelo.fish"), 1828019120);
    EXPECT_EQ(MoreGameSave::UrlHash("Рыбки"), 894695952);   // two-byte letters are one unit each
    EXPECT_EQ(MoreGameSave::UrlHash("😀"), 1126268081);      // a surrogate pair is two
    // Hashing ends at a zero unit, so cd does not count.
    EXPECT_EQ(MoreGameSave::UrlHash(std::string("ab\0cd", 5)), MoreGameSave::UrlHash("ab"));
    // The name uses the slot less one; -1 leaves the number out.
    EXPECT_EQ(MoreGameSave::GetMoreGameImgPath("a", 1), "mg_moreGame0_372029373");
    EXPECT_EQ(MoreGameSave::GetMoreGameImgPath("a", -1), "mg_moreGame_372029373");
}

TEST_F(Catalogue, TheNextStartShowsTheCacheBeforeTheServiceAnswersAndClearsAStaleOne) {
    const std::string png = Png(64, 10);
    ASSERT_TRUE(MoreGameSave::SaveBanner("mg_topBanner", png, "https://cached.test/"));
    // An 8 x 8 picture is no interstitial: cleared at start-up.
    ASSERT_TRUE(MoreGameSave::SaveBanner("mg_interstitial", Png(8, 8), "https://stale.test/"));
    std::string linkAtEvent;
    MoreGamesController::OnLoadBanner += engine::Event<std::shared_ptr<engine::Sprite>>::Handler::Lambda(
        [&](std::shared_ptr<engine::Sprite>) { linkAtEvent = MoreGamesController::ourBanerUrl; });
    // The cache is read through a local file request; the service is a closed port.
    engine::Services::Emplace<engine::CurlWebClient>();
    MoreGames::PromoConfig config;
    config.serviceUrl = "https://127.0.0.1:1";
    MoreGames::PromoConfig::Set(config);
    engine::LogCapture log;
    MoreGamesController::Init();
    // The log line marks the end of the load. Each round sleeps 5 ms because the file read and the
    // refused connection need real time; 400 rounds give at least 2 seconds, after which the log
    // check below fails.
    for (int i = 0; i < 400 && !log.Contains("More games:"); ++i) {
        runner.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(linkAtEvent, "https://cached.test/");
    ASSERT_TRUE(MoreGamesController::ourBanner);
    EXPECT_FALSE(MoreGamesController::ourInterstitial);
    EXPECT_FALSE(Preferences::HasKey("mg_interstitial"));
    EXPECT_FALSE(std::filesystem::exists(Data("mg_interstitial")));
    EXPECT_NE(MoreGamesController::RequestPathAndQuery().find("smallBanner=https://cached.test/&Interstitial=&"),
              std::string::npos);
    // A failed request changes nothing, and says so once.
    EXPECT_TRUE(log.Contains("More games: the service did not answer"));
    EXPECT_FALSE(MoreGamesController::IsLoaded);
    EXPECT_EQ(Preferences::GetString("mg_topBanner"), "https://cached.test/");
    EXPECT_TRUE(std::filesystem::exists(Data("mg_topBanner")));
}

TEST_F(Catalogue, WithoutTheNetworkTheRequestWaitsInMinuteStepsUnlessTheServiceIsLocal) {
    device->internet = false;
    auto& web = StartWith("no");
    // The network is looked at once a minute: it returns after 59 seconds, but the request leaves
    // when the 60 are over, within the next 2.
    runner.RunFor(59, 0.5f);
    EXPECT_TRUE(web.requests.empty());
    device->internet = true;
    runner.RunFor(2, 0.5f);
    EXPECT_EQ(web.requests.size(), 1u);

    EXPECT_TRUE(engine::IsLoopbackUrl("https://127.0.0.1:8443/smartBanner/?a=b"));
    EXPECT_TRUE(engine::IsLoopbackUrl("https://localhost/"));
    EXPECT_TRUE(engine::IsLoopbackUrl("https://[::1]:9/"));
    // The host is compared as a whole: this one merely begins like the loopback address.
    EXPECT_FALSE(engine::IsLoopbackUrl("https://127.0.0.1.example.com/"));
    EXPECT_FALSE(engine::IsLoopbackUrl("https://promo.test/"));
}

// What a malformed answer leaves: the steps before the fault applied, nothing after, and
// IsLoaded still false.
TEST_F(Catalogue, AMalformedAnswerEndsTheLoadWhereItBreaks) {
    const std::string png = Png(16, 16);
    const std::string banner = Entry("imageSmall", Str(B64(Png(64, 10)))) + Entry("actionUrlSmall", Str("https://b.test/"));
    const std::string freq = Entry("ImageInterstitialFrequency", Int(2));
    struct Case {
        const char* name;
        std::string body;
        bool frequencyApplied;
        bool bannerApplied;
        int tilesApplied;
    };
    // The expected values follow the order of the steps. A bad link stops the banner even though
    // its picture is good, since both are read before anything is shown; in ExtraData the tiles go
    // one by one, so tile 1 is stored before tile 2 turns out to lack its picture.
    std::vector<Case> cases = {
        {"not a property list", "<html>oops</html>", false, false, 0},
        {"a root that is not a dictionary", R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)", false, false, 0},
        {"a frequency of the wrong kind", Plist(Entry("ImageInterstitialFrequency", Str("5")) + banner), false, false, 0},
        {"invalid base64", Plist(freq + Entry("imageSmall", Str("@@@not base64"))), true, false, 0},
        {"a banner that is not a picture", Plist(freq + Entry("imageSmall", Str(B64("GIF? no")))), true, false, 0},
        {"a huge picture header", Plist(freq + Entry("imageSmall", Str(B64([] {
             std::string p = Png(4, 4);
             // A PNG has 16 bytes before its width: 8 of signature, then the length and type of
             // the header chunk, 4 each. Width and height follow, high byte first, so 0x75 0x30 is
             // 30000. The pixel data is still that of a 4 x 4 picture.
             p[16] = 0, p[17] = 0, p[18] = 0x75, p[19] = 0x30;  // 30000 wide
             p[20] = 0, p[21] = 0, p[22] = 0x75, p[23] = 0x30;
             return p;
         }())))), true, false, 0},
        {"a link of the wrong kind", Plist(freq + Entry("imageSmall", Str(B64(Png(4, 4)))) + Entry("actionUrlSmall", Int(3))), true, false, 0},
        {"ExtraData not a dictionary", Plist(freq + banner + Entry("ExtraData", Str("x"))), true, true, 0},
        {"a tile without its picture", Plist(freq + banner + Entry("ExtraData", Dict(Tile(1, "https://t1.test/", png) +
                                                                                    Entry("MoreGameUrl2", Str("https://t2.test/"))))), true, true, 1},
        {"a tile that is not a picture", Plist(freq + Entry("ExtraData", Dict(Tile(1, "https://t1.test/", "text, not a picture")))), true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share static state and the stored values, so both are wiped and the delay is
        // set to a value no row produces.
        MoreGamesController::ResetForTests();
        Preferences::DeleteAll();
        Kobbly::Ads::AdsController::setDelayBetweenInterestitial(-1);
        int tileEvents = 0;
        MoreGamesController::OnLoadNewMoregames += engine::Event<>::Handler::Lambda([&] { ++tileEvents; });
        EXPECT_FALSE(MoreGamesController::ApplyAnswer(c.body));
        EXPECT_FALSE(MoreGamesController::IsLoaded);
        // The valid frequency in these rows is 2, which is 2 * 60 = 120 seconds.
        EXPECT_EQ(Kobbly::Ads::AdsController::DelayBetweenInterestitial() == 120, c.frequencyApplied);
        EXPECT_EQ(static_cast<bool>(MoreGamesController::ourBanner), c.bannerApplied);
        EXPECT_EQ(Preferences::HasKey("mg_topBanner"), c.bannerApplied);
        int filled = 0;
        for (const auto& e : MoreGameSave::MoregameImgQueue().apps) filled += !e.url.empty();
        EXPECT_EQ(filled, c.tilesApplied);
        // The event belongs to a complete set of tiles: it stays out even in the row where tile 1
        // was stored.
        EXPECT_EQ(tileEvents, 0);
    }
}

TEST_F(Catalogue, TheQueueReadsBackItsOwnFormAndSurvivesAGarbledStore) {
    auto& q = MoreGameSave::MoregameImgQueue();
    q.AddNew("Ракеты \"1\"", "https://r.test/?a=1&b=2", 2);
    // Drops the queue held in memory, so the next call has to read the stored JSON with its
    // quotes, & and Cyrillic letters.
    MoreGameSave::ResetForTests();
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps[1], (MoreGames::MoreGamesQueue::Data{"https://r.test/?a=1&b=2", "Ракеты \"1\""}));
    // Text that does not parse gives an empty queue, still with its three slots, so indexing them
    // stays valid.
    Preferences::SetString("moreGameImgQueue", "{not json");
    MoreGameSave::ResetForTests();
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps.size(), 3u);
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps[1].url, "");
}

}  // namespace
