// The play-time limit over the shipped game: what counts as play, the day it belongs to, when
// the goodbye comes in each scene, and the grown-up's way past it.

#include <cstdlib>
#include <map>
#include <ctime>
#include <string>

#include "ads/interstitial_banner_controller.h"
#include "app/back_key.h"
#include "cars/car.h"
#include "cars/goodbye_wnd.h"
#include "core/play_time.h"
#include "effects/sunset_sun.h"
#include "engine/render/sprite_renderer.h"
#include "core/stored_key.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/render/screen.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_obj.h"
#include "puzzle/part_zone.h"
#include "real_game.h"
#include "windows/calcualte_wnd.h"
#include "windows/play_time_row.h"
#include "windows/settings_wnd.h"
#include "windows/window_controller.h"

namespace {

using namespace e2e;
using engine::Preferences;

// Kept at namespace scope because the handler below is a free function and has no object to count
// in.
int goodbyeCloses = 0;
// Subscribed to the closing of windows of any type; the cast lets goodbye windows through and
// leaves the count alone for others. A null window also fails the cast and is not counted.
void CountGoodbyeClose(typeWindow, CloseWindow* w) {
    if (dynamic_cast<GoodbyeWnd*>(w)) ++goodbyeCloses;
}

// Takes calendar fields in UTC and adds the time of day to midnight of that date, so At(2027, 1,
// 4, 10) is 10:00 on 4 January 2027. With the zone pinned in SetUp, the local date is the same.
engine::UtcTime At(int y, unsigned m, unsigned d, int hour, int minute = 0, int second = 0) {
    return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours{hour} +
           std::chrono::minutes{minute} + std::chrono::seconds{second};
}

class PlayTimeTest : public ::testing::Test, public RealGame {
protected:
    void SetUp() override {
        // Days are local dates: the tests pin the zone.
        setenv("TZ", "UTC", 1);
        // The C library's local time reads the changed TZ after this call.
        tzset();
        // Ten in the morning leaves fourteen hours to midnight, so no test crosses into the next
        // day by accident. The entries dated 2027-01-04 below rely on this date being today.
        runner.Clock().SetUtc(At(2027, 1, 4, 10));
    }
    // The play-time state is static and would otherwise carry the day's count and the limit into
    // the next test.
    void TearDown() override { PlayTime::ResetForTesting(); }

    static GoodbyeWnd* Goodbye() { return FindFirst<GoodbyeWnd>(); }
    static double Played() { return PlayTime::PlayedSeconds(); }
    // The text as last saved, which lags behind Played() between saves. An empty string here means
    // that nothing has been written yet.
    static std::string Stored() { return Preferences::GetString(PlayTime::todayKey); }

    // Drags every part onto its outline, as a child would.
    void Solve(ItemObj* item) {
        // Three passes give a part whose drop did not take another try; finished parts are
        // skipped. The assertion inside returns from Solve alone, so the calling test goes on
        // after a failure.
        for (int round = 0; round < 3; ++round)
            for (ItemPart* p : item->Parts()) {
                if (p->IsFinish()) continue;
                // Asked from where the part lies now, before the drag starts, and asked again in
                // each round because the part may have moved.
                FinishPartZone* target = p->DragPart()->NearFinish(p->GetTransform().Position().XY());
                ASSERT_NE(target, nullptr);
                // A part may be grabbed away from its own position, so the drop point carries the
                // same offset. A part at (1, 1) grabbed at (1.5, 1) and meant for (4, 2) is
                // released at (4.5, 2), which puts its position on the outline.
                engine::Vector3 grab = GrabPoint(p);
                engine::Vector3 offset = grab - p->GetTransform().Position();
                Drag(ScreenOf(grab), ScreenOf(target->GetTransform().Position() + offset));
                runner.RunFor(0.2f);
            }
    }
    // Pack and item are chosen before the scene starts, in place of the menus a player would come
    // through.
    void StartPuzzle() {
        auto& player = GameController::PlayerData();
        player.SetCurrPackKey("ships");
        player.SetCurrItemKey("0");
        Start("GameScene");
    }
    // Through the gate with the right answer, to the grown-ups' two choices.
    GoodbyeWnd* PassGate() {
        // Gives null when there is no goodbye or the gate did not open, so callers must assert on
        // the result before using it. The gate's answer is typed digit by digit: 12 presses the
        // key numbered 1, then the key numbered 2.
        GoodbyeWnd* wnd = Goodbye();
        if (!wnd) return nullptr;
        wnd->_grownUpBtn->Press();
        runner.Frames(2);
        Calculator::CalcualteWnd* gate = wnd->Gate();
        if (!gate) return nullptr;
        for (char c : std::to_string(gate->res))
            for (auto& key : gate->_btns)
                if (key && key->num == c - '0') key->_btn->Press();
        // Gives the gate time to take the answer and bring up the choices before the caller
        // presses one.
        runner.RunFor(0.7f);
        return wnd;
    }
};

// An entry is the date, the seconds played and the seconds granted, one space apart. Parsing is
// strict enough that each refused form stays distinct from what FormatToday writes.
TEST(PlayTimeEntry, ReadsOnlyWhatTheGameWrites) {
    EXPECT_EQ(PlayTime::ParseToday("2027-01-04 1260 900"), (PlayTime::Today{"2027-01-04", 1260, 900}));
    EXPECT_EQ(PlayTime::FormatToday({"2027-01-04", 1260, 900}), "2027-01-04 1260 900");
    // 2024 is a leap year, so 29 February exists; the same day in 2023 is refused below. A single
    // 0 is a good number, while 00 is not.
    EXPECT_EQ(PlayTime::ParseToday("2024-02-29 0 0"), (PlayTime::Today{"2024-02-29", 0, 0}));
    // Wrong field counts, stray spaces, impossible dates, signs, exponents and leading zeros are
    // all refused. So is 86401, one second more than a day of 24 hours holds.
    for (const char* bad : {"", "2027-01-04", "2027-01-04 12", "2027-01-04 12 0 0", "2027-01-04  12 0",
                            "2027-13-04 12 0", "2027-02-30 12 0", "2023-02-29 1 1", "27-01-04 12 0",
                            "2027-01-04 -5 0", "2027-01-04 12 -900", "2027-01-04 86401 0",
                            "2027-01-04 12 99999999999", "2027-01-04 1e3 0", "2027-01-04 0012 0", "2027-01-04 12 00", "2027-01-04 12 0 ", "yesterday 1 2"})
        EXPECT_FALSE(PlayTime::ParseToday(bad)) << '"' << bad << '"';
}

// Damaged values of both keys: each falls back to its default, is kept aside and said once.
TEST_F(PlayTimeTest, DamagedStoredValuesFallBackAndAreKeptAside) {
    // The aside text is compared as a string even where the stored value was a number, so the
    // limit 20 must come back as "20".
    struct Case {
        const char* what;
        std::function<void()> store;
        const char* key;
        const char* aside;
    };
    // The type counts as well as the value: 30 is a valid limit, but stored as text it is damaged.
    const Case cases[] = {
        {"a limit between the choices", [] { Preferences::SetInt(PlayTime::limitKey, 20); }, PlayTime::limitKey, "20"},
        {"a negative limit", [] { Preferences::SetInt(PlayTime::limitKey, -15); }, PlayTime::limitKey, "-15"},
        {"a huge limit", [] { Preferences::SetInt(PlayTime::limitKey, 6000000); }, PlayTime::limitKey, "6000000"},
        {"a limit as text", [] { Preferences::SetString(PlayTime::limitKey, "30"); }, PlayTime::limitKey, "30"},
        {"a junk date", [] { Preferences::SetString(PlayTime::todayKey, "2027-02-31 100 0"); }, PlayTime::todayKey,
         "2027-02-31 100 0"},
        {"negative seconds", [] { Preferences::SetString(PlayTime::todayKey, "2027-01-04 -100 0"); }, PlayTime::todayKey,
         "2027-01-04 -100 0"},
        {"no granted seconds", [] { Preferences::SetString(PlayTime::todayKey, "2027-01-04 100"); }, PlayTime::todayKey,
         "2027-01-04 100"},
        {"an entry as a number", [] { Preferences::SetInt(PlayTime::todayKey, 100); }, PlayTime::todayKey, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayTime::ResetForTesting();
        // Reports are made once per key, and several cases damage the same key. Without forgetting
        // them, later cases would find no line in the log.
        StoredKey::ForgetReportsForTesting();
        Preferences::DeleteAll();
        c.store();
        // Opened before Ini, so the report made while loading is caught, and fresh for each case,
        // so the count of one belongs to this case.
        engine::LogCapture log;
        PlayTime::Ini();
        // Zero minutes stands for no limit.
        EXPECT_EQ(PlayTime::LimitMinutes(), 0);
        EXPECT_EQ(PlayTime::Current(), (PlayTime::Today{"2027-01-04", 0, 0}));
        EXPECT_EQ(Preferences::GetString(std::string(c.key) + ".damaged"), c.aside);
        EXPECT_EQ(log.Count("was damaged"), 1);
        // Ini leaves its objects in the scene; they go at once so that the next case starts
        // without them. The evening light may not exist, hence the null check.
        for (engine::SceneObject* o : {engine::SceneObject::Find("PlayTime"), engine::SceneObject::Find("EveningLight")})
            if (o) engine::DestroyNow(o);
    }
}

TEST_F(PlayTimeTest, CountsOnlyWhileTheWindowIsShownAndStoresEveryFifteenSeconds) {
    ASSERT_TRUE(PlayTime::SetLimitMinutes(30));
    Start("PacksScene");
    // Measured from here because starting the scene may already have run some frames.
    const double start = Played();
    runner.RunFor(10);
    EXPECT_NEAR(Played() - start, 10, 0.1);
    // Stored at 15 s, not yet.
    EXPECT_EQ(Stored(), "");
    runner.RunFor(6);
    auto stored = PlayTime::ParseToday(Stored());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->date, "2027-01-04");
    EXPECT_GE(stored->played, 14);
    EXPECT_LE(stored->played, 16);

    // Minimised for a minute, in one long frame and in many: none of it is play.
    engine::Screen::SetShown(false);
    // Long frames and short ones are both tried, as either could leak time into the count. The
    // margin of 0.02 s covers the one frame run after the window is shown again.
    const double before = Played();
    runner.RunFor(30);
    runner.Frame(30);
    engine::Screen::SetShown(true);
    runner.Frame();
    EXPECT_NEAR(Played(), before, 0.02);
    runner.RunFor(5);
    EXPECT_NEAR(Played(), before + 5, 0.1);
    EXPECT_EQ(Preferences::GetInt(PlayTime::limitKey), 30);
    // 20 is not among the choices, so it is refused and the limit of 30 stays.
    EXPECT_FALSE(PlayTime::SetLimitMinutes(20));
    EXPECT_EQ(PlayTime::LimitMinutes(), 30);
}

// The parents' corner's row: a badge per choice, the chosen one lit, the choice stored and in
// force at once.
TEST_F(PlayTimeTest, AParentChoosesTheLimitInTheCorner) {
    // 1000 seconds lie between 15 minutes (900 s) and 30 minutes (1800 s): choosing 30 leaves time
    // to play, choosing 15 means the time is already up.
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 1000 0");
    Start("PacksScene");
    auto* corner = engine::Instantiate<CloseWindow>(engine::ResourceStore::Load<engine::Template>("Prefabs/UI/ParentsCornerWnd"),
                                                    &engine::SceneObject::Find("Canvas")->GetTransform());
    ASSERT_NE(corner, nullptr);
    runner.Frames(2);
    std::map<int, PlayTimeBadge*> badges;
    // Keyed by minutes, so the size of five below also proves that no two badges offer the same
    // limit.
    for (PlayTimeBadge* b : corner->GetSceneObject().GetComponentsInChildren<PlayTimeBadge>()) badges[b->minutes] = b;
    ASSERT_EQ(badges.size(), 5u);
    EXPECT_TRUE(badges[0]->Lit());
    Tap(ScreenCentre(badges[30]->GetTransform()));
    EXPECT_EQ(PlayTime::LimitMinutes(), 30);
    EXPECT_EQ(Preferences::GetInt(PlayTime::limitKey), 30);
    EXPECT_TRUE(badges[30]->Lit());
    EXPECT_FALSE(badges[0]->Lit());
    EXPECT_NE(badges[30]->_image->color.b, badges[15]->_image->color.b);
    // A limit already passed today: the goodbye waits for the grown-up's window to close.
    Tap(ScreenCentre(badges[15]->GetTransform()));
    EXPECT_TRUE(PlayTime::IsUp());
    runner.RunFor(2);
    EXPECT_EQ(Goodbye(), nullptr);
    engine::Destroy(&corner->GetSceneObject());
    runner.Frames(2);
    EXPECT_NE(Goodbye(), nullptr);
}

TEST_F(PlayTimeTest, AnEarlierDayStartsAfreshAndAClockMovedBackCountsOnItsEntry) {
    Preferences::SetString(PlayTime::todayKey, "2027-01-03 1700 900");
    PlayTime::Ini();
    EXPECT_EQ(PlayTime::Current(), (PlayTime::Today{"2027-01-04", 0, 0}));

    PlayTime::ResetForTesting();
    // Together with the reset this stands in for a restart: both the static state and the object
    // must go before Ini runs again.
    engine::DestroyNow(engine::SceneObject::Find("PlayTime"));
    // The entry is two days ahead of the clock. It keeps its date and its count, so setting the
    // clock back wins no fresh allowance: 1700 s and 20 more give 1720.
    Preferences::SetString(PlayTime::todayKey, "2027-01-06 1700 900");
    PlayTime::Ini();
    EXPECT_EQ(PlayTime::Current(), (PlayTime::Today{"2027-01-06", 1700, 900}));
    runner.RunFor(20);
    EXPECT_EQ(PlayTime::Current().date, "2027-01-06");
    EXPECT_NEAR(Played(), 1720, 0.1);
}

TEST_F(PlayTimeTest, TheDayRollsOverAtLocalMidnightAndTheWarningGoesWithIt) {
    // With 400 of 600 seconds played, 200 remain, which is 100 s into the last 300. The evening is
    // then about a third on, just over the 0.3 checked below.
    PlayTime::SetTestLimitSeconds(600);
    runner.Clock().SetUtc(At(2027, 1, 4, 23, 59, 30));
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 400 0");
    Start("PacksScene");
    // Within the last five minutes: the evening light is on.
    EXPECT_GT(PlayTime::Evening(), 0.3f);
    EXPECT_TRUE(engine::SceneObject::Find("EveningLight"));
    // From 23:59:30 this runs to ten seconds past midnight, so the new day's count must be small.
    runner.RunFor(40);
    EXPECT_EQ(PlayTime::Current().date, "2027-01-05");
    EXPECT_LT(Played(), 20);
    EXPECT_EQ(Stored().substr(0, 11), "2027-01-05 ");
    runner.Frames(2);
    EXPECT_EQ(PlayTime::Evening(), 0);
    EXPECT_FALSE(engine::SceneObject::Find("EveningLight"));
}

// A scene's sun sinks through the last five minutes, from wherever the layout puts it, and
// reddens; with more time granted it stands where it was.
TEST_F(PlayTimeTest, TheSunSinksInTheLastFiveMinutes) {
    // The last 300 seconds begin 100 s into play, so the sun must still be at rest after the first
    // 50.
    PlayTime::SetTestLimitSeconds(400);
    Start("PacksScene");
    engine::SceneObject* obj = engine::SceneObject::Create("Sun");
    obj->GetTransform().SetLocalPosition({5, 3, 0});
    auto* sprite = obj->AddComponent<engine::SpriteRenderer>();
    auto* sun = obj->AddComponent<Animation::SunsetSun>();
    sun->_drop = 2;
    runner.RunFor(50);
    EXPECT_FLOAT_EQ(obj->GetTransform().LocalPosition().y, 3);
    EXPECT_EQ(sprite->color, engine::Color::White());
    // Half of the last five minutes is half of the drop of 2, so the sun stands at 3 - 1 = 2.
    runner.RunFor(200);  // 150 s into the last 300
    EXPECT_NEAR(obj->GetTransform().LocalPosition().y, 2, 0.05);
    EXPECT_LT(sprite->color.b, 0.9f);
    // The window changes shape and the layout moves the sun: it sinks on from there.
    obj->GetTransform().SetLocalPosition({4, 5, 0});
    // Now 225 s of 300 have gone, three quarters of the drop: 1.5 below the new height of 5.
    runner.RunFor(75);
    EXPECT_NEAR(obj->GetTransform().LocalPosition().y, 5 - 1.5, 0.05);
    EXPECT_FLOAT_EQ(obj->GetTransform().LocalPosition().x, 4);
    // The grant lifts the time left above five minutes. The sun returns to 5, where the layout
    // last put it, and not to its first height of 3.
    PlayTime::Grant();
    runner.Frames(2);
    EXPECT_NEAR(obj->GetTransform().LocalPosition().y, 5, 0.05);
    EXPECT_EQ(sprite->color, engine::Color::White());
}

TEST_F(PlayTimeTest, ThePictureUnderWayIsFinishedBeforeTheGoodbye) {
    PlayTime::SetTestLimitSeconds(2);
    StartPuzzle();
    ItemObj* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    runner.RunFor(3);
    ASSERT_TRUE(PlayTime::IsUp());
    EXPECT_EQ(Goodbye(), nullptr);
    Solve(item);
    // The balloons rise and go; then the item menu, and the goodbye over it.
    for (int i = 0; i < 60 * 60 && engine::Scenes::ActiveName() == "GameScene"; ++i) runner.Frame();
    // The wait above is bounded by a frame count, so a scene that does not change fails here
    // instead of hanging the test.
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    runner.Frames(2);
    ASSERT_NE(Goodbye(), nullptr);
    EXPECT_FALSE(WindowController::CanOpenWindow());
}

TEST_F(PlayTimeTest, AnUnfinishedPictureGetsThreeMinutes) {
    PlayTime::SetTestLimitSeconds(2);
    StartPuzzle();
    // Ten seconds short of the 180 allowed after the limit; the 11 seconds that follow go just
    // past them.
    runner.RunFor(2 + 170);
    EXPECT_EQ(Goodbye(), nullptr);
    runner.RunFor(11);
    EXPECT_NE(Goodbye(), nullptr);
    EXPECT_EQ(engine::Scenes::ActiveName(), "GameScene");
}

TEST_F(PlayTimeTest, TheGiftIsUnwrappedAndTheGoodbyeComesOverTheGarage) {
    PlayTime::SetTestLimitSeconds(2);
    Start("PrizeScene");
    // Far beyond the limit of 2 s, yet the gift is not interrupted.
    runner.RunFor(30);
    EXPECT_EQ(Goodbye(), nullptr);
    Load("CarScene");
    ASSERT_NE(Goodbye(), nullptr);
    // The goodbye stands over every scene that comes under it.
    Load("PacksScene");
    EXPECT_NE(Goodbye(), nullptr);
    // One entry in the list shows that the change of scene neither lost the goodbye nor opened a
    // second one.
    EXPECT_EQ(WindowController::listWindows.size(), 1u);
}

TEST_F(PlayTimeTest, AnOpenWindowIsWaitedFor) {
    PlayTime::SetTestLimitSeconds(2);
    Start("PacksScene");
    auto* settings = engine::Instantiate<SettingsWnd>(engine::ResourceStore::Load<engine::Template>("Prefabs/UI/SettingsWnd"),
                                                      &engine::SceneObject::Find("Canvas")->GetTransform());
    ASSERT_NE(settings, nullptr);
    runner.RunFor(10);
    EXPECT_EQ(Goodbye(), nullptr);
    settings->ClickClose();
    runner.Frames(2);
    EXPECT_NE(Goodbye(), nullptr);
}

TEST_F(PlayTimeTest, AFullScreenAdIsClosedFirst) {
    PlayTime::SetTestLimitSeconds(2);
    Start("PacksScene");
    // Created directly, without asking the ads code for it, so the test does not depend on ad
    // spacing.
    auto* ad = engine::Instantiate<InterstitialBannerController>(
        engine::ResourceStore::Load<engine::Template>("Prefabs/Ads/InterstitialBanner"));
    ASSERT_NE(ad, nullptr);
    runner.RunFor(5);
    EXPECT_EQ(Goodbye(), nullptr);
    engine::Destroy(&ad->GetSceneObject());
    runner.Frames(2);
    EXPECT_NE(Goodbye(), nullptr);
}

TEST_F(PlayTimeTest, StartedAgainTheSameDayWithTheTimeUsedUpTheMenuOpensWithTheGoodbyeOverIt) {
    Preferences::SetInt(PlayTime::limitKey, 15);
    // Exactly 15 × 60 seconds: reaching the limit is enough, it need not be passed.
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 900 0");
    Start("PacksScene");
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
    GoodbyeWnd* wnd = Goodbye();
    ASSERT_NE(wnd, nullptr);
    // Not a second of the goodbye counts as play.
    runner.RunFor(20);
    EXPECT_NEAR(Played(), 900, 0.1);
    // The back key, and taps anywhere but the grown-up button, do nothing.
    EXPECT_FALSE(app::BackKey::Press());
    Tap({640, 360});
    runner.Frames(3);
    EXPECT_EQ(Goodbye(), wnd);
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
    // An empty garage: the sunset alone.
    EXPECT_EQ(wnd->SleepingCar(), nullptr);
}

TEST_F(PlayTimeTest, ACarOfTheGarageGoesToSleepInItsBay) {
    Preferences::SetInt(PlayTime::limitKey, 15);
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 900 0");
    auto& saves = GameController::PlayerData().CarSaves();
    // The car must be in the saves before the scene starts, because the goodbye comes up with it.
    saves.AddNew({GameController::Data().CarData()->CreateNewCar(saves.CarsInfo())});
    Start("PacksScene");
    // Time for the car to come to rest; its x is then close to 0 in the bay, its parent.
    runner.RunFor(8);
    GoodbyeWnd* wnd = Goodbye();
    ASSERT_NE(wnd, nullptr);
    Car::Car* car = wnd->SleepingCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetTransform().Parent(), wnd->_carBay.Get());
    EXPECT_NEAR(car->GetTransform().LocalPosition().x, 0, 1);
    EXPECT_TRUE(wnd->_sleep->ActiveSelf());
}

TEST_F(PlayTimeTest, TheGateGrantsFifteenMinutesAndTheWindowPolicyRunsAsAfterAnyWindow) {
    Preferences::SetInt(PlayTime::limitKey, 15);
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 900 0");
    Start("PacksScene");
    // Kept in a variable so that the same handler can be taken off the static event at the end of
    // the test.
    const auto counter = engine::Event<typeWindow, CloseWindow*>::Handler(&CountGoodbyeClose);
    WindowController::OnClose += counter;
    GoodbyeWnd* wnd = PassGate();
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(wnd->_choice->ActiveSelf());
    // Escape takes the grown-ups' choice away, not the goodbye.
    EXPECT_TRUE(app::BackKey::Press());
    runner.Frames(3);
    EXPECT_FALSE(wnd->_choice->ActiveSelf());
    EXPECT_EQ(Goodbye(), wnd);

    // Escape put the choice away, so the gate has to be passed a second time.
    wnd = PassGate();
    ASSERT_NE(wnd, nullptr);
    wnd->_moreBtn->Press();
    runner.Frames(2);
    EXPECT_EQ(Goodbye(), nullptr);
    EXPECT_TRUE(WindowController::CanOpenWindow());
    // Closed through the window manager, whose close runs the banner and interstitial requests.
    EXPECT_EQ(goodbyeCloses, 1);
    WindowController::OnClose -= counter;
    // The grant goes into the third field and leaves the 900 s played as they were.
    EXPECT_EQ(Stored(), "2027-01-04 900 900");
    EXPECT_FALSE(PlayTime::IsUp());
    // Ten minutes before the warning comes back, fifteen before the goodbye.
    runner.RunFor(590);
    EXPECT_EQ(PlayTime::Evening(), 0);
    runner.RunFor(20);
    EXPECT_GT(PlayTime::Evening(), 0);
    runner.RunFor(300);
    EXPECT_NE(Goodbye(), nullptr);
}

TEST_F(PlayTimeTest, AWrongAnswerKeepsTheGoodbyeAndEndTheGameEndsIt) {
    Preferences::SetInt(PlayTime::limitKey, 15);
    Preferences::SetString(PlayTime::todayKey, "2027-01-04 950 0");
    Start("PacksScene");
    GoodbyeWnd* wnd = Goodbye();
    ASSERT_NE(wnd, nullptr);
    wnd->_grownUpBtn->Press();
    runner.Frames(2);
    Calculator::CalcualteWnd* gate = wnd->Gate();
    ASSERT_NE(gate, nullptr);
    // One more than the right answer, or one less when that is 18, so the wrong answer does not go
    // above 18.
    const int wrong = gate->res == 18 ? 17 : gate->res + 1;
    for (char c : std::to_string(wrong))
        for (auto& key : gate->_btns)
            if (key && key->num == c - '0') key->_btn->Press();
    runner.RunFor(1);
    EXPECT_FALSE(wnd->_choice->ActiveSelf());
    EXPECT_EQ(Goodbye(), wnd);
    EXPECT_FALSE(engine::Engine::QuitRequested());

    wnd = PassGate();
    ASSERT_NE(wnd, nullptr);
    wnd->_endBtn->Press();
    EXPECT_TRUE(engine::Engine::QuitRequested());
    // Ending the game grants nothing, and the time spent at the goodbye has not been added to the
    // 950.
    EXPECT_EQ(Stored(), "2027-01-04 950 0");
}

}  // namespace
