// The catalogue against promo-server on 127.0.0.1 over real TLS: the sample campaign end to
// end, the raw query parsing, and one table of hostile and broken answers.

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads_controller.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/platform/web.h"
#include "promo/more_game_save.h"
#include "promo/more_games_controller.h"
#include "local_service.h"
#include "promo_fixture.h"
#include "promo_server.h"
#include "promo_service.h"

using namespace promotest;
using MoreGames::MoreGameSave;
using MoreGames::MoreGamesController;
using engine::Preferences;

namespace {

// Runs the real catalogue code through a curl web client against a TLS server living in the test
// process. SetUp adds the canned bad answers to the server's routes, starts it, installs the web
// client and then configures the catalogue. A test picks its route prefix with Configure and calls
// RunLoad, which turns frames until the load ends. What came of it is then read from the
// controller's static state, the preferences, the data files and the captured log. That static
// state and the preferences outlast a single load, so a test making several loads resets what it
// does not want carried over.
class Service : public Promo, protected LocalService {
protected:
    void SetUp() override {
        AddHostileRoutes(server->Http());
        ASSERT_GT(StartService(), 0);
        engine::Services::Emplace<engine::CurlWebClient>();
        Configure("");
    }
    void TearDown() override {
        engine::Services::Reset();  // the web client goes before the server
        server->Stop();
    }
    static std::string Answer(const std::string& entries) { return Plist(entries); }
    void AddHostileRoutes(httplib::Server& http) {
        auto plist = [](std::string body) {
            // The body is captured by value because the handler runs long after AddHostileRoutes
            // has returned.
            return [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/x-plist"); };
        };
        // One string of 409,600 characters. The table expects it to be refused for its size, so it
        // has to stay above the client's cap.
        http.Get("/big/smartBanner/", plist(Answer(Entry("imageSmall", Str(std::string(400 * 1024, 'A'))))));
        http.Get("/slow/smartBanner/", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_content("no", "text/plain");
        });
        // The routes are added before the service starts, so the handlers keep a pointer and read
        // the port when a request comes in.
        const int* p = &port;
        http.Get("/away/smartBanner/", [p](const httplib::Request& req, httplib::Response& res) {
            // The same service under another name: still another host.
            res.set_redirect("https://localhost:" + std::to_string(*p) + req.target.substr(req.target.find("/smartBanner/")));
        });
        // Cutting the target at "/smartBanner/" drops the prefix and keeps the query:
        // "/same/smartBanner/?os=android" becomes "/smartBanner/?os=android", which the ordinary
        // route answers.
        http.Get("/same/smartBanner/", [p](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect("https://127.0.0.1:" + std::to_string(*p) + req.target.substr(req.target.find("/smartBanner/")));
        });
        http.Get("/garbage/smartBanner/", plist("<html><body>Service unavailable</body></html>"));
        // The property list and the base64 are both well formed, so the load gets as far as
        // reading the picture before it fails.
        http.Get("/notimage/smartBanner/", plist(Answer(Entry("imageSmall", Str(B64("not a picture at all"))) +
                                                        Entry("actionUrlSmall", Str("https://x.test/")))));
        std::string huge = Png(4, 4);
        // A PNG holds its width in bytes 16 to 19 and its height in 20 to 23, high byte first.
        // 0x7530 is 30000, so this small file claims 900 million pixels, about 3.6 GB once decoded
        // to RGBA.
        huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;
        huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;
        http.Get("/huge/smartBanner/", plist(Answer(Entry("imageInterstitial", Str(B64(huge))))));
        http.Get("/status/smartBanner/", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("busy", "text/plain");
        });
    }
    // Runs frames (with real time passing for the transfer) until the catalogue has loaded or
    // its request has ended; bounded.
    void RunLoad(double seconds = 20) {
        MoreGamesController::Init();
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Running out of time fails nothing here; the caller's own checks have to notice. The
        // default 20 seconds is longer than the 10 second request timeout in the table below, so a
        // stuck request ends by itself first.
        while (std::chrono::steady_clock::now() < until && !MoreGamesController::IsLoaded) {
            runner.Frame();
            // An error and "nothing new" both leave IsLoaded false, so the log line is what ends
            // the loop for them. A line left from an earlier load would end it after one frame,
            // hence the log.Clear() before each repeated load.
            if (log.Contains("More games:")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        runner.Frames(2);
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the name. The directory's order is
        // unspecified, so callers should rely on the count alone.
        for (auto& e : std::filesystem::directory_iterator(runner.DataDir()))
            if (e.path().filename().string().rfind("mg_", 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }

    engine::LogCapture log;
};

TEST_F(Service, TheSampleCampaignArrivesAndTheNextStartShowsItFromTheCache) {
    int tileEvents = 0;
    MoreGamesController::OnLoadNewMoregames += engine::Event<>::Handler::Lambda([&] { ++tileEvents; });
    RunLoad();
    // On failure the last captured log line is printed, as it usually tells why the load ended.
    ASSERT_TRUE(MoreGamesController::IsLoaded) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(tileEvents, 1);
    EXPECT_FLOAT_EQ(Kobbly::Ads::AdsController::DelayBetweenInterestitial(), 300);
    ASSERT_TRUE(MoreGamesController::ourBanner);
    EXPECT_EQ(MoreGamesController::ourBanner->GetRect().width, 640);
    EXPECT_EQ(MoreGamesController::ourBanerUrl,
              "https://play.google.com/store/apps/details?id=by.tarvelo.rockets&referrer=utm_campaign%3Dbanner");
    ASSERT_TRUE(MoreGamesController::ourInterstitial);
    const auto& apps = MoreGameSave::MoregameImgQueue().apps;
    EXPECT_EQ(apps[0].nameApp, "Rockets");
    EXPECT_EQ(apps[2].url, "https://play.google.com/store/apps/details?id=by.tarvelo.fish");
    EXPECT_EQ(DataFiles().size(), 5u);
    // One counted request brought everything checked above, pictures included.
    EXPECT_EQ(server->Requests(), 1);

    // The next start: the cache is on screen before the service answers, and the service,
    // told what the device holds, has nothing new.
    MoreGamesController::ResetForTests();
    log.Clear();
    std::string linkAtEvent;
    // The link is copied inside the handler to prove that it is already set when the banner event
    // fires; reading it after the load would not show that order.
    MoreGamesController::OnLoadBanner += engine::Event<std::shared_ptr<engine::Sprite>>::Handler::Lambda(
        [&](std::shared_ptr<engine::Sprite>) { linkAtEvent = MoreGamesController::ourBanerUrl; });
    RunLoad();
    EXPECT_EQ(server->Requests(), 2);
    EXPECT_TRUE(log.Contains("More games: nothing new"));
    EXPECT_EQ(linkAtEvent, "https://play.google.com/store/apps/details?id=by.tarvelo.rockets&referrer=utm_campaign%3Dbanner");
    EXPECT_TRUE(MoreGamesController::ourInterstitial);
    // IsLoaded tells that new content arrived, not that there is something to show: the cached
    // pictures are up while it stays false.
    EXPECT_FALSE(MoreGamesController::IsLoaded);
}

TEST_F(Service, ARedirectOnTheSameHostIsFollowed) {
    Configure("/same");
    RunLoad();
    EXPECT_TRUE(MoreGamesController::IsLoaded);
    // The redirecting hop is not counted, only the request that reaches the ordinary route.
    EXPECT_EQ(server->Requests(), 1);
}

TEST_F(Service, TheServiceReadsStoredLinksWithTheirOwnEqualsAndQuestionMarks) {
    const std::string target =
        "/smartBanner/?game=by.tarvelo.constructor&os=android&type=multiple&lang=ru"
        "&smallBanner=https://s.test/?id=a%26amp;x=1&Interstitial=&image=''"
        "&ignoreKeys=MoreGameUrl1:https://t.test/?id=b%26amp;hl=en;MoreGameUrl2:;MoreGameUrl3:https://u.test/a%20b";
    auto q = promo_server::ParseQuery(target);
    EXPECT_EQ(q["smallBanner"], "https://s.test/?id=a&x=1");
    EXPECT_EQ(q["lang"], "ru");
    EXPECT_EQ(q["image"], "''");
    // Results go by position, so the empty second link keeps its place. The "&amp;" must be
    // reduced to "&" before the list is split, or its semicolon would cut the first link in two.
    EXPECT_EQ(promo_server::ParseIgnoreKeys(q["ignoreKeys"]),
              (std::vector<std::string>{"https://t.test/?id=b&hl=en", "", "https://u.test/a b"}));
    // What the game holds is not sent again; the language picks the names.
    std::string error;
    auto campaign = promo_server::Campaign::Load(PROMO_SAMPLE_DIR, error);
    ASSERT_TRUE(campaign) << error;
    const std::string body = promo_server::Answer(
        *campaign, "/smartBanner/?lang=ru&ignoreKeys=MoreGameUrl1:https://play.google.com/store/apps/details?id=by.tarvelo.rockets;"
                   "MoreGameUrl2:;MoreGameUrl3:");
    // The closing tag is part of the search on purpose: the banner's link also holds this id, but
    // goes on with a referrer, so only the tile's link would match.
    EXPECT_EQ(body.find("id=by.tarvelo.rockets</string>"), std::string::npos);
    EXPECT_NE(body.find("Поезда"), std::string::npos);
    EXPECT_NE(body.find("<key>MoreGameUrl2</key>"), std::string::npos);
    EXPECT_EQ(body.find("<key>MoreGameUrl1</key>"), std::string::npos);
}

TEST_F(Service, HostileAndBrokenAnswersEndTheLoadAndTouchNothingSaved) {
    auto wrong = std::make_unique<promo_server::PromoServer>(PROMO_WRONG_CERT, PROMO_WRONG_KEY, PROMO_SAMPLE_DIR);
    const int wrongPort = wrong->Start();
    ASSERT_GT(wrongPort, 0);
    // A port nobody listens on: a stopped service.
    int stoppedPort = 0;
    {
        // Starting a server and letting it go out of scope yields a port number that was valid a
        // moment ago.
        promo_server::PromoServer s(PROMO_TEST_CERT, PROMO_TEST_KEY, PROMO_SAMPLE_DIR);
        stoppedPort = s.Start();
    }
    struct Case {
        const char* name;
        std::string prefix;
        std::string caFile;
        // Rows with 0 use the fixture's own server, where the hostile routes are; the others name
        // the port of a server made in this test.
        int port;
        const char* logged;  // a fragment of the error line
        float timeout = 10;  // the whole request's, in seconds
    };
    // The row for another name passes the wrong server's own certificate as its CA file, so trust
    // is settled and the host name is left as the ground for refusal.
    const std::vector<Case> cases = {
        {"a body over the cap", "/big", PROMO_TEST_CERT, 0, "larger than"},
        // The server answers after 2.5 s: a body, so "did not answer" shows the timeout cut it.
        {"a slow server", "/slow", PROMO_TEST_CERT, 0, "did not answer", 1},
        {"a redirect to another host", "/away", PROMO_TEST_CERT, 0, "another host"},
        {"not a property list", "/garbage", PROMO_TEST_CERT, 0, "not a property list"},
        {"a banner that is not a picture", "/notimage", PROMO_TEST_CERT, 0, "not a picture"},
        {"a picture huge in pixels", "/huge", PROMO_TEST_CERT, 0, "not a picture"},
        {"an error status", "/status", PROMO_TEST_CERT, 0, "HTTP status 503"},
        {"an untrusted certificate", "", "", 0, "did not answer"},
        {"a certificate for another name", "", PROMO_WRONG_CERT, wrongPort, "did not answer"},
        {"a stopped service", "", PROMO_TEST_CERT, stoppedPort, "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from nothing, since the checks below would otherwise see pictures, keys
        // or log lines of the row before.
        MoreGamesController::ResetForTests();
        Preferences::DeleteAll();
        log.Clear();
        Configure(c.prefix, c.caFile, c.port, c.timeout);
        RunLoad();
        EXPECT_FALSE(MoreGamesController::IsLoaded);
        EXPECT_FALSE(MoreGamesController::ourBanner);
        EXPECT_FALSE(MoreGamesController::ourInterstitial);
        EXPECT_FALSE(Preferences::HasKey("mg_topBanner"));
        EXPECT_FALSE(Preferences::HasKey("mg_interstitial"));
        EXPECT_FALSE(Preferences::HasKey("moreGameImgQueue"));
        EXPECT_TRUE(DataFiles().empty());
        int errors = 0;
        std::string line;
        for (const auto& l : log.Lines())
            if (l.level == engine::LogLevel::Error) {
                ++errors;
                line = l.text;
            }
        // With exactly one error, the line kept is that error. With none it stays empty, and the
        // search for the fragment fails as well.
        EXPECT_EQ(errors, 1) << line;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
    }
    // Stopped only after the loop, because one of the rows connects to it.
    wrong->Stop();
}

}  // namespace
