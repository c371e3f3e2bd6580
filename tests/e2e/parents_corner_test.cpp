// The parents' corner in the shipped game: behind the gate of the settings window, over it
#include <algorithm>
#include <chrono>
// with the settings' panel hidden, closed by its own button or Escape.
#include <filesystem>

#include "core/game_controller.h"
#include "core/localize.h"
#include "core/prize_progress.h"
#include "engine/platform/folder_opener.h"
#include "engine/platform/services.h"
#include "my_pictures/library.h"
#include "my_pictures/my_pictures_wnd.h"
#include "core/stored_key.h"
#include "engine/data/preferences.h"
#include "real_game.h"
#include "app/window_keys.h"
#include "windows/calcualte_wnd.h"
#include "windows/child_stats_wnd.h"
#include "windows/fresh_start_wnd.h"
#include "cars/cars_saves.h"
#include "core/finished_items.h"
#include "core/play_log.h"
#include "windows/parents_corner_wnd.h"
#include "windows/settings_wnd.h"
#include "windows/switch_scan_row.h"

namespace {

using namespace e2e;

// Plays the shipped game through pointer and key events, then checks which windows are open, what
// the preferences hold and what the game data says. Most tests go through OpenCorner, which starts
// the pack menu, opens the settings and answers the gate; the tests then tap controls by their
// scene path. Game time moves only when the runner is told to run, so nearly every tap is followed
// by a short RunFor before its result is read. Progress lives in static classes and in the
// preferences, which the tests seed and read directly.
class Corner : public ::testing::Test, public RealGame {
protected:
    // These two keep what they remember in static state rather than in the fixture, so it is
    // dropped before each test.
    void SetUp() override {
        PrizeProgress::ForgetForTesting();
        StoredKey::ForgetReportsForTesting();
    }
    // The part before the first slash is found as a scene object and the rest as a path below it,
    // so the path needs a slash. A missing object counts as not shown, just like a hidden one: an
    // EXPECT_FALSE on this also passes for a path that does not exist.
    bool Shown(const std::string& path) {
        size_t slash = path.find('/');
        engine::SceneObject* root = engine::SceneObject::Find(path.substr(0, slash));
        engine::Transform* t = root ? root->GetTransform().Find(path.substr(slash + 1)) : nullptr;
        return t && t->GetSceneObject().ActiveInHierarchy();
    }
    // Settings, the grown-ups' button, and the gate answered: right or wrong.
    void OpenCorner(bool rightAnswer = true) {
        // A failed ASSERT leaves only this helper and the calling test goes on, so tests check for
        // the window they need before using it.
        Start("PacksScene");
        ASSERT_TRUE(TapPath("Canvas/Settings"));
        runner.RunFor(0.5f);
        ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Parents"));
        runner.RunFor(0.5f);
        auto* gate = FindFirst<Calculator::CalcualteWnd>();
        ASSERT_NE(gate, nullptr);
        // The expected answer is read from the gate itself, as the question may differ each time.
        // It is typed as tens, then units: 12 taps Key1 and Key2, and the wrong answer 13 taps
        // Key1 and Key3.
        const int answer = rightAnswer ? gate->res : gate->res + 1;
        for (int digit : {answer / 10, answer % 10}) {
            ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit)));
            runner.RunFor(0.2f);
        }
        runner.RunFor(0.6f);
    }
    // The key stays down for one whole frame so that the game sees the press, and the half second
    // after it lets the window close.
    void Escape() {
        engine::Input::KeyDown(engine::Key::Escape);
        runner.Frame();
        engine::Input::KeyUp(engine::Key::Escape);
        runner.RunFor(0.5f);
    }
};

TEST_F(Corner, OpensBehindTheGateOverTheSettingsAndEscapeClosesIt) {
    OpenCorner();
    ASSERT_NE(FindFirst<ParentsCornerWnd>(), nullptr);
    EXPECT_EQ(FindFirst<Calculator::CalcualteWnd>(), nullptr);
    // The settings stay open beneath, their panel hidden; both count as open windows.
    ASSERT_NE(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_FALSE(Shown("Canvas/SettingsWnd/Panel"));
    // The two are the settings and the corner; the gate has already gone from the scene.
    EXPECT_EQ(WindowController::listWindows.size(), 2u);
    EXPECT_TRUE(Shown("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));

    Escape();
    // One Escape closes just the top window. The settings must survive it and get their panel
    // back.
    EXPECT_EQ(FindFirst<ParentsCornerWnd>(), nullptr);
    ASSERT_NE(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_TRUE(Shown("Canvas/SettingsWnd/Panel/Close"));
    // Opened again (a new question), closed by its own button.
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Parents"));
    runner.RunFor(0.5f);
    // The earlier gate was destroyed with its question, so the new one has to be found and its
    // answer read afresh.
    auto* gate = FindFirst<Calculator::CalcualteWnd>();
    ASSERT_NE(gate, nullptr);
    for (int digit : {gate->res / 10, gate->res % 10}) {
        ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit)));
        runner.RunFor(0.2f);
    }
    runner.RunFor(0.6f);
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Close"));
    runner.RunFor(0.5f);
    EXPECT_EQ(FindFirst<ParentsCornerWnd>(), nullptr);
    EXPECT_TRUE(Shown("Canvas/SettingsWnd/Panel"));
}

TEST_F(Corner, AWrongAnswerOpensNothing) {
    OpenCorner(false);
    EXPECT_EQ(FindFirst<ParentsCornerWnd>(), nullptr);
    // After a wrong answer the player is back at the settings, with their panel visible again.
    EXPECT_TRUE(Shown("Canvas/SettingsWnd/Panel"));
}

TEST_F(Corner, TheGiftSwitchStoresTheOptionAndTheCountFromThenOn) {
    OpenCorner();
    GameController::PlayerData().SetCountPrize(3);
    // With the option off, the count of 3 lives in memory only.
    EXPECT_FALSE(engine::Preferences::HasKey(PrizeProgress::countKey));
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::keepKey, -1), 1);
    // Switching on writes the current count at once, without waiting for the next change. The
    // default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::countKey, -1), 3);
    GameController::PlayerData().SetCountPrize(4);
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::countKey, -1), 4);
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));
    // Switching off stores 0 for the option but removes the count's key altogether.
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::keepKey, -1), 0);
    EXPECT_FALSE(engine::Preferences::HasKey(PrizeProgress::countKey));
}


// A garage of two cars, two marks and a gift count of 3 with the option on.
void SeedProgress() {
    // The option comes before the count, because a count set while the option is off is not
    // stored, and the later checks that its key has gone would then prove nothing.
    engine::Preferences::SetInt(PrizeProgress::keepKey, 1);
    GameController::PlayerData().SetCountPrize(3);
    FinishedItems::Add("ships", "0");
    FinishedItems::Add("ships", "1");
    auto& cars = GameController::PlayerData().CarSaves();
    cars.AddNew({Car::CarsData::CarInfo(static_cast<Car::CarsData::Cars>(5), 3, 3, 1, -1, 0),
                 Car::CarsData::CarInfo(static_cast<Car::CarsData::Cars>(2), 1, 1, 0, 0, 1)});
    // A key that has nothing to do with marks, gifts or cars, there to show that a fresh start
    // leaves other keys alone.
    engine::Preferences::SetString("firstRunData", "04-01-2027 10:00");
}

TEST_F(Corner, AFreshStartOfTheMarksKeepsTheCarsAndEveryOtherKey) {
    OpenCorner();
    SeedProgress();
    // The stored text is compared whole afterwards, so any rewriting of the collection would show,
    // not just a lost car.
    const std::string cars = engine::Preferences::GetString(Car::CarsSaves::_carsName);
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/Pages/Afresh"));
    runner.RunFor(0.5f);
    ASSERT_NE(FindFirst<FreshStartWnd>(), nullptr);
    EXPECT_FALSE(Shown("Canvas/ParentsCornerWnd/Panel"));
    ASSERT_TRUE(TapPath("Canvas/FreshStartWnd/Panel/Marks"));
    runner.RunFor(0.5f);
    EXPECT_EQ(FindFirst<FreshStartWnd>(), nullptr);
    EXPECT_FALSE(engine::Preferences::HasKey(FinishedItems::key));
    EXPECT_FALSE(engine::Preferences::HasKey(PrizeProgress::countKey));
    // The count must be reset in memory as well as in the preferences, or the next finished item
    // would carry on from 3.
    EXPECT_EQ(GameController::PlayerData().CountPrize(), 0);
    EXPECT_FALSE(FinishedItems::IsFinished("ships", "0"));
    EXPECT_EQ(engine::Preferences::GetString(Car::CarsSaves::_carsName), cars);
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::keepKey), 1);
    EXPECT_EQ(engine::Preferences::GetString("firstRunData"), "04-01-2027 10:00");
    EXPECT_TRUE(Shown("Canvas/ParentsCornerWnd/Panel"));
}

TEST_F(Corner, TheCarsGoOnlyAfterATwoSecondHoldAndTheirTextIsKeptAside) {
    OpenCorner();
    SeedProgress();
    const std::string cars = engine::Preferences::GetString(Car::CarsSaves::_carsName);
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/Pages/Afresh"));
    runner.RunFor(0.5f);
    auto* wnd = FindFirst<FreshStartWnd>();
    ASSERT_NE(wnd, nullptr);
    HoldButton* hold = wnd->_carsBtn.Get();
    ASSERT_NE(hold, nullptr);
    // Worked out once while the window is open, and used for the tap and both holds.
    engine::Vector2 at = ScreenCentre(hold->GetTransform());
    // A tap, and a hold let go after a second and a half: nothing happens, the ring empties.
    Tap(at);
    engine::Input::PointerDown(0, at);
    runner.RunFor(1.5f);
    // One and a half seconds of two is about 0.75. Of the 24 parts of the ring some 18 are then
    // filled, so the first has lost its blue and the last has not.
    EXPECT_GT(hold->Progress(), 0.6f);
    ASSERT_EQ(hold->_ring.size(), 24u);
    EXPECT_LT(hold->_ring[0]->color.b, 0.5f) << "the ring fills as the hold goes on";
    EXPECT_GT(hold->_ring[23]->color.b, 0.5f) << "and is not full before two seconds";
    engine::Input::PointerUp(0, at);
    runner.Frames(2);
    // Letting go drops the progress straight to zero, so short holds cannot add up to a full one.
    EXPECT_EQ(hold->Progress(), 0);
    EXPECT_EQ(GameController::PlayerData().CarSaves()._carsInfo.size(), 2u);
    EXPECT_TRUE(FinishedItems::IsFinished("ships", "0"));
    // Held for two seconds: the collection is kept aside under a key dated when the hold ends.
    runner.Clock().SetUtc(std::chrono::sys_days{std::chrono::year{2027} / 1 / 4} + std::chrono::hours{18} +
                          std::chrono::minutes{5} + std::chrono::milliseconds{7500});
    engine::Input::PointerDown(0, at);
    runner.RunFor(2.2f);
    engine::Input::PointerUp(0, at);
    runner.RunFor(0.5f);
    EXPECT_EQ(FindFirst<FreshStartWnd>(), nullptr);
    EXPECT_TRUE(GameController::PlayerData().CarSaves()._carsInfo.empty());
    EXPECT_FALSE(engine::Preferences::HasKey(Car::CarsSaves::_carsName));
    EXPECT_EQ(engine::Preferences::GetString("p_Cars.reset-20270104-180509"), cars);
    // The cars' choice clears the marks too, while the marks' choice leaves the cars in place.
    EXPECT_FALSE(engine::Preferences::HasKey(FinishedItems::key));
    EXPECT_EQ(engine::Preferences::GetString("firstRunData"), "04-01-2027 10:00");
}

TEST_F(Corner, ThePageOfWhatTheChildDidCountsFromTheLog) {
    Start("PacksScene");
    const std::string today = "2027-01-04";
    const std::string text = std::string("[") +  //
        R"({"date":"2026-11-20","seconds":600,"finished":9,"packs":{"animals":9}},)" +
        R"({"date":"2026-12-30","seconds":300,"finished":2,"packs":{"Sights":2}},)" +
        R"({"date":"2027-01-03","seconds":900,"finished":3,"packs":{"ships":2,"Sights":0}},)" +
        R"({"date":"2027-01-04","seconds":1260,"finished":1,"packs":{"ships":0}}])";
    engine::Preferences::SetString(PlayLog::key, text);
    // The game is already running and may have read the log, so it is made to forget it and take
    // up the text just stored.
    PlayLog::ForgetForTesting();
    FinishedItems::Add("ships", "0");
    ChildStatsWnd::Summary s = ChildStatsWnd::Count(today);
    EXPECT_EQ(s.today, 1);
    // The week is the seven days ending today, 29 December to 4 January: 2 + 3 + 1 = 6. The 9 of
    // November fall outside it.
    EXPECT_EQ(s.week, 6);  // 30 Dec to 4 Jan
    // This matches the one mark added above; the log's own finished counts would add up to 15.
    EXPECT_EQ(s.all, 1);
    EXPECT_EQ(s.secondsToday, 1260);
    // Oldest day first and today last, with 0 for days the log does not mention.
    EXPECT_EQ(s.weekSeconds, (std::vector<int>{0, 300, 0, 0, 0, 900, 1260}));
    EXPECT_EQ(s.weekDays.back(), "weekdayMon");
    EXPECT_EQ(s.weekDays.front(), "weekdayTue");
    // ships and Sights tie at 2 in 30 days (animals is older): the catalogue's first wins.
    const auto& packs = GameController::Data().PackDatas();
    // Gives the pack's index in the catalogue, or the catalogue's size when the name is not there.
    auto pos = [&](const std::string& k) {
        return std::find_if(packs.begin(), packs.end(), [&](const auto& p) { return p.nameID == k; }) - packs.begin();
    };
    // The expected winner is worked out from the catalogue, so reordering the packs does not break
    // the test.
    EXPECT_EQ(s.favourite, pos("ships") < pos("Sights") ? "ships" : "Sights");
}


// The whole way by keyboard: Tab to the grown-ups' button, Enter, the answer by the digit keys,
// the arrows to a page, Enter, and the cars' choice held down with Enter.
TEST_F(Corner, TheCornerAndItsPagesWorkByKeyboard) {
    Start("PacksScene");
    SeedProgress();
    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    auto* keys = FindFirst<app::WindowKeys>();
    ASSERT_NE(keys, nullptr);
    // The frame after the release lets the game see the key up, so that pressing the same key
    // again counts as a new press.
    auto press = [&](engine::Key k) {
        engine::Input::KeyDown(k);
        runner.Frame();
        engine::Input::KeyUp(k);
        runner.Frame();
    };
    // Empty when nothing has the focus, which keeps the search loops below going.
    auto focusedName = [&] { return keys->Focused() ? keys->Focused()->GetSceneObject().Name() : std::string(); };
    // The limit stops a lost focus from looping forever; the assertion after it then reports where
    // the focus ended up.
    for (int i = 0; i < 12 && focusedName() != "Parents"; ++i) press(engine::Key::Tab);
    ASSERT_EQ(focusedName(), "Parents");
    press(engine::Key::Enter);
    runner.RunFor(0.3f);
    auto* gate = FindFirst<Calculator::CalcualteWnd>();
    ASSERT_NE(gate, nullptr);
    // Relies on the digit keys following one another in the enum from Digit0: an answer of 12
    // presses Digit0 + 1, then Digit0 + 2.
    for (int digit : {gate->res / 10, gate->res % 10}) press(static_cast<engine::Key>(static_cast<int>(engine::Key::Digit0) + digit));
    runner.RunFor(0.8f);
    ASSERT_NE(FindFirst<ParentsCornerWnd>(), nullptr);
    // The first key takes the first control in reading order (the close button, top right);
    // Down then goes to the row of pages under it, Left along that row.
    press(engine::Key::Down);
    EXPECT_EQ(focusedName(), "Close");
    press(engine::Key::Down);
    for (int i = 0; i < 4 && focusedName() != "Afresh"; ++i) press(engine::Key::Left);
    ASSERT_EQ(focusedName(), "Afresh");
    press(engine::Key::Space);
    runner.RunFor(0.3f);
    ASSERT_NE(FindFirst<FreshStartWnd>(), nullptr);
    for (int i = 0; i < 6 && focusedName() != "Marks"; ++i) press(engine::Key::Tab);
    ASSERT_EQ(focusedName(), "Marks");
    press(engine::Key::Right);
    ASSERT_EQ(focusedName(), "Cars");
    // Held by hand, because press lets go after one frame. The two runs of 1.0 and 1.2 seconds add
    // up to 2.2, just past the two seconds needed.
    engine::Input::KeyDown(engine::Key::Enter);
    runner.RunFor(1.0f);
    EXPECT_EQ(GameController::PlayerData().CarSaves()._carsInfo.size(), 2u) << "not before two seconds";
    runner.RunFor(1.2f);
    engine::Input::KeyUp(engine::Key::Enter);
    runner.RunFor(0.3f);
    EXPECT_TRUE(GameController::PlayerData().CarSaves()._carsInfo.empty());
    EXPECT_EQ(FindFirst<FreshStartWnd>(), nullptr);
    // Escape closes the corner, then the settings.
    Escape();
    EXPECT_EQ(FindFirst<ParentsCornerWnd>(), nullptr);
    Escape();
    EXPECT_EQ(FindFirst<SettingsWnd>(), nullptr);
}

}  // namespace

// The page of the parents' own pictures: the samples come in and are prepared, each shows its
// state, the folder opens through the folder opener, and a picture goes only after a hold.
TEST_F(Corner, MyPicturesPageAddsTheSamplesAndRemovesAfterAHold) {
    // Put in place before the page is used, so that tapping Folder is recorded here and no real
    // folder window opens.
    auto& folders = engine::Services::Emplace<engine::FakeFolderOpener>();
    // Opened on the runner's data folder before the corner is reached; the Close at the end of the
    // test pairs with it.
    MyPictures::Library::Open(runner.DataDir());
    OpenCorner();
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/Pages/MyPictures"));
    runner.RunFor(0.5f);
    MyPicturesWnd* page = FindFirst<MyPicturesWnd>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Shown("Canvas/MyPicturesWnd/Panel/Empty"));
    EXPECT_FALSE(Shown("Canvas/MyPicturesWnd/Panel/Slots/Slot0"));

    ASSERT_TRUE(TapPath("Canvas/MyPicturesWnd/Panel/Samples"));
    // Preparing a picture takes both the library's own work and game frames, so each round waits
    // for the one and runs the other. The size is tested before the second entry is read, and 100
    // rounds allow at most 20 seconds of game time.
    for (int i = 0; i < 100 && !(MyPictures::Library::Entries().size() == 2 &&
                                 MyPictures::Library::Entries()[1].state == MyPictures::Library::State::Ready);
         ++i) {
        MyPictures::Library::WaitIdle();
        runner.RunFor(0.2f);
    }
    runner.RunFor(0.2f);
    EXPECT_FALSE(Shown("Canvas/MyPicturesWnd/Panel/Empty"));
    ASSERT_TRUE(Shown("Canvas/MyPicturesWnd/Panel/Slots/Slot1"));
    // Two samples take Slot0 and Slot1, and slots without a picture stay hidden.
    EXPECT_FALSE(Shown("Canvas/MyPicturesWnd/Panel/Slots/Slot2"));
    auto* slot = page->_slots[0].Get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->_name->text, "snowman");
    EXPECT_EQ(slot->_state->text, LocalizeExtensions::Localize("myPicturesReady"));
    EXPECT_TRUE(slot->_thumb->sprite);
    // The same pointer is read again after the removal, so it also shows that the running game's
    // pack follows the library.
    const Data::PackData* pack = GameController::Data().FindPack("myPictures");
    ASSERT_EQ(pack->Items().size(), 2u);

    ASSERT_TRUE(TapPath("Canvas/MyPicturesWnd/Panel/Folder"));
    ASSERT_EQ(folders.opened.size(), 1u);
    EXPECT_EQ(folders.opened[0], MyPictures::Library::Folder());

    // A short press does nothing; two seconds held move the file away.
    engine::Vector2 at = ScreenCentre(slot->_remove->GetTransform());
    engine::Input::PointerDown(0, at);
    runner.RunFor(1.0f);
    engine::Input::PointerUp(0, at);
    runner.RunFor(0.2f);
    EXPECT_EQ(pack->Items().size(), 2u);
    engine::Input::PointerDown(0, at);
    runner.RunFor(2.2f);
    engine::Input::PointerUp(0, at);
    runner.RunFor(0.2f);
    ASSERT_EQ(pack->Items().size(), 1u);
    EXPECT_EQ(pack->Items()[0].name, "tractor");
    // The file is kept under its own name in a subfolder, so a removed picture is not lost.
    EXPECT_TRUE(std::filesystem::exists(MyPictures::Library::Folder() / "removed" / "snowman.svg"));
    // The remaining picture moves up into the first slot instead of leaving a gap.
    EXPECT_EQ(page->_slots[0]->_name->text, "tractor");
    MyPictures::Library::Close();
}

namespace {

TEST_F(Corner, TheOneButtonRowStoresTheStepTimeAndLightsTheChoice) {
    OpenCorner();
    ASSERT_NE(FindFirst<ParentsCornerWnd>(), nullptr);
    const std::string row = "Canvas/ParentsCornerWnd/Panel/Rows/OneButton/";
    auto lit = [&](const std::string& badge) {
        engine::SceneObject* root = engine::SceneObject::Find("Canvas");
        // The first seven characters of the row are "Canvas/", dropped because the search already
        // starts at that object. A badge that is not found counts as unlit.
        engine::Transform* t = root ? root->GetTransform().Find(row.substr(7) + badge) : nullptr;
        auto* b = t ? t->GetSceneObject().GetComponent<SwitchScanBadge>() : nullptr;
        return b && b->Lit();
    };
    EXPECT_TRUE(lit("s0")) << "off on a fresh install";
    ASSERT_TRUE(TapPath(row + "s15"));
    runner.RunFor(0.3f);
    // The number in the badge's name is the value stored: s15 gives 15.
    EXPECT_EQ(engine::Preferences::GetInt(switch_scan::key, -1), 15);
    EXPECT_TRUE(lit("s15"));
    // Lighting the new choice must put out the old one.
    EXPECT_FALSE(lit("s0"));
    ASSERT_TRUE(TapPath(row + "s0"));
    runner.RunFor(0.3f);
    // Turning it off stores an explicit 0; a removed key would read as -1 here.
    EXPECT_EQ(engine::Preferences::GetInt(switch_scan::key, -1), 0);
    EXPECT_TRUE(lit("s0"));
}

}  // namespace
