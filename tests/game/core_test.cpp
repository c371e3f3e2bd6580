/*
 * Exercises the game's core through mostly static entry points: the catalogue and play state,
 * scene switching, main-thread queues, first-run time, localization, windows, ads, saved cars, the
 * import of earlier cars and the gift counter. Fixture tests use a runner that owns the frame
 * loop, clock and preferences, so deferred work such as scene loads, queued actions and
 * destruction is observed by advancing frames. Because much of the tested state lives in statics,
 * tests set it up before first use, clear cached values to imitate a new launch, and detach
 * handlers or reset services before they end.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "engine/render/camera.h"
#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "cars/cars_saves.h"
#include "core/data.h"
#include "core/first_run_data.h"
#include "core/game_controller.h"
#include "core/localize.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "core/main_thread_events.h"
#include "core/prize_progress.h"
#include "core/stored_key.h"
#include "core/scene_switcher.h"
#include "core/utilities.h"
#include "legacy_import/load_cocose_saves.h"
#include "engine/platform/legacy_saves.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game_fixture.h"
#include "windows/message_wnd.h"
#include "windows/progress_pane.h"
#include "windows/window_controller.h"

using namespace engine;
using Kobbly::Ads::AdsController;

namespace {

// Two authored packs with two items and one item. The second leaves out the atlas and background
// fields, so loading must accept a pack without them.
const char* kCatalogue = R"({"$type": "Data", "_packIcoFolder": "Sprites/PacksIcons",
  "_packDatas": [{"nameID": "ships", "_itemsIconsAtlas": "ships", "_bgName": "sea",
                  "_items": [{"name": "0"}, {"name": "1"}]},
                 {"nameID": "Sights", "_items": [{"name": "0"}]}]})";

class Core : public gametest::Game {
protected:
    // The catalogue is mounted before the test body runs because the game data is built on first
    // use. A test that wants other content must replace it before its first call to
    // GameController.
    void SetUp() override {
        Data::RegisterAssets();
        ResourceStore::Mount("Data", "json", kCatalogue);
    }
};

TEST_F(Core, CatalogueLoadsAndThePlayStateStartsEmpty) {
    auto& data = GameController::Data();
    // The authored packs, then the parents' own pictures, empty until one is ready.
    ASSERT_EQ(data.PackDatas().size(), 3u);
    EXPECT_EQ(data.PackDatas()[0].NmeIco(), "ships");
    // The parents' pack comes after the authored ones, so with two authored packs it sits at index
    // 2.
    EXPECT_EQ(data.PackDatas()[2].nameID, "myPictures");
    EXPECT_TRUE(data.PackDatas()[2].Items().empty());
    EXPECT_EQ(data.PackDatas()[0].Items()[1].name, "1");
    auto& p = GameController::PlayerData();
    EXPECT_EQ(p.CountPrize(), 0);
    EXPECT_FALSE(p.CurrPackKey().has_value());
    EXPECT_FALSE(p.CurrItemKey().has_value());
    p.SetCurrItemKey("");
    EXPECT_TRUE(p.CurrItemKey().has_value());  // the empty text is a text
    // Past the cycle (a prize cut short) still gives the prize.
    for (auto [count, finish] : {std::pair{4, false}, {5, true}, {6, true}}) {
        // The threshold is five: 4 is not finished, while 5 and 6 both are. An equality test
        // against five would lose the prize at 6.
        p.SetCountPrize(count);
        EXPECT_EQ(p.IsPrizeFinish(), finish) << count;
    }
}

TEST_F(Core, BuiltOnceWhetherTheHookOrAUserComesFirst) {
    // The 3 works as a marker. If a later Ini built the play state afresh, the count would no
    // longer be 3.
    GameController::PlayerData().SetCountPrize(3);  // a scene reads it before the hook
    GameController::Ini();                          // the hook finds it built
    GameController::Ini();
    EXPECT_EQ(GameController::PlayerData().CountPrize(), 3);
    // Ini ran twice after the state was already built, so a size of 1 shows that the predicates
    // and window handlers are not attached again on each call.
    EXPECT_EQ(AdsController::CheckCanShowAds.size(), 1u);
    EXPECT_EQ(AdsController::CheckCanShowBanner.size(), 1u);
    EXPECT_EQ(WindowController::OnOpen.Count(), 1u);
    EXPECT_EQ(WindowController::OnClose.Count(), 1u);
}

TEST_F(Core, BannerPredicateFollowsTheForbiddenItem) {
    GameController::Ini();
    EXPECT_TRUE(AdsController::InvokeCheckCanShowBanner());
    // The flag is read when the predicate is invoked, so changing it after Ini takes effect on the
    // next check.
    GameController::PlayerData().ForbidBannerPack = true;
    EXPECT_FALSE(AdsController::InvokeCheckCanShowBanner());
    EXPECT_TRUE(AdsController::InvokeCheckCanShowAds());  // interstitials still allowed
}

TEST_F(Core, AMissingCatalogueIsLoggedAndLeavesNoPacks) {
    // Drops the catalogue mounted by SetUp. This has to come before the first
    // GameController::Data() call, and the log capture must be in place by then too, since that
    // call does the loading and reports the problem.
    ResourceStore::Reset();
    LogCapture log;
    // Only the parents' pictures, which come at run time.
    ASSERT_EQ(GameController::Data().PackDatas().size(), 1u);
    EXPECT_TRUE(GameController::Data().PackDatas()[0].Items().empty());
    EXPECT_TRUE(log.Contains("catalogue"));
}

// --- scene switching ---------------------------------------------------------------------

class Switching : public Core {
protected:
    // Only PacksScene creates a switcher, and ItemsScene is empty. A switcher still reachable
    // after moving to ItemsScene has therefore survived the scene change. The frame after Start
    // lets the first scene settle before the test body begins.
    void SetUp() override {
        Core::SetUp();
        ComponentRegistry::Register<SceneSwitcher>("SceneSwitcher");
        Scenes::Register("PacksScene", [] { SceneObject::Create("switcher")->AddComponent<SceneSwitcher>(); });
        Scenes::Register("ItemsScene", [] {});
        runner.Start("PacksScene");
        runner.Frame();
    }
};

TEST_F(Switching, TheFirstSwitchRecordsTheSceneItLeft) {
    SceneSwitcher::StaticLoadScene("ItemsScene");
    // Both names are already updated when the call returns, before a frame has passed. The active
    // scene is checked after the next frame.
    EXPECT_EQ(SceneSwitcher::instate->PreviousScene, "PacksScene");
    EXPECT_EQ(SceneSwitcher::instate->CurrentScene, "ItemsScene");
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "ItemsScene");
    SceneSwitcher::LoadPreviousScene();
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "PacksScene");
    // Going back is recorded like any other switch, so the previous scene is now ItemsScene and a
    // second step back would lead there.
    EXPECT_EQ(SceneSwitcher::instate->PreviousScene, "ItemsScene");
}

TEST_F(Switching, AReloadedSceneBringsADuplicateThatDestroysItself) {
    SceneSwitcher* first = SceneSwitcher::instate.Get();
    first->PreviousScene = "kept";
    // Restarting runs the PacksScene builder again, which creates a second switcher beside the
    // surviving one. Two frames leave room for the reload and then for the duplicate's removal.
    SceneSwitcher::RestartScene();
    runner.Frame();
    runner.Frame();
    // Comparing addresses proves that the older switcher stays. The count below proves that the
    // newer one is really gone and not merely unreferenced.
    EXPECT_EQ(SceneSwitcher::instate.Get(), first);
    int switchers = 0;
    for (SceneObject* o : World::AllObjects()) switchers += o->GetComponent<SceneSwitcher>() ? 1 : 0;
    EXPECT_EQ(switchers, 1);
}

// --- main-thread queues ----------------------------------------------------------------

TEST_F(Core, APostBeforeTheQueueExistsRunsAtOnceOnThePostingThread) {
    std::thread::id ran;
    std::thread t([&] { EventInMainThread::Subscribe([&] { ran = std::this_thread::get_id(); }); });
    // The id must be taken before join, because a joined thread object reports the empty id. Join
    // also makes it valid to read the captured variable from this thread.
    std::thread::id poster = t.get_id();
    t.join();
    EXPECT_EQ(ran, poster);
}

TEST_F(Core, PostsFromABackgroundThreadRunInOrderNextFrame) {
    // Without Ini the posts would run at once on the background thread, as the previous test
    // shows. The frame that follows lets the queue start before anything is posted.
    EventInMainThread::Ini();
    runner.Frame();
    std::vector<int> order;
    std::thread t([&] {
        EventInMainThread::Subscribe([&] { order.push_back(1); });
        EventInMainThread::Subscribe([&] { order.push_back(2); });
    });
    t.join();
    // The thread has finished, yet nothing has run: posting stores the action and leaves it for
    // the next frame. The vector is thus never touched by two threads at once.
    EXPECT_TRUE(order.empty());
    runner.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(Core, AThrowingActionEndsTheDrainAndTheRestRunsNextFrame) {
    EventInMainThread::Ini();
    runner.Frame();
    LogCapture log;
    std::vector<int> order;
    EventInMainThread::Subscribe([&] { order.push_back(1); });
    EventInMainThread::Subscribe([] { throw std::runtime_error("bad action"); });
    // In the first frame action 1 runs and the second action throws, which ends the drain with
    // this one still queued. The next frame resumes here, and the action it posts while running is
    // picked up by the same drain, giving 1, 3, 4 after two frames.
    EventInMainThread::Subscribe([&] {
        order.push_back(3);
        EventInMainThread::Subscribe([&] { order.push_back(4); });  // same drain
    });
    runner.Frame();
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_TRUE(log.Contains("bad action"));
    runner.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST_F(Core, EndOfFrameQueueRunsAfterTheUpdates) {
    // This is a separate queue from EventInMainThread and needs its own Ini. One frame after the
    // post the action has run exactly once.
    EventsAtMainThread::Ini();
    runner.Frame();
    int n = 0;
    EventsAtMainThread::Subscribe([&] { ++n; });
    runner.Frame();
    EXPECT_EQ(n, 1);
}

// --- first run --------------------------------------------------------------------------

TEST_F(Core, FirstRunIsStoredAndReadBackToTheMinute) {
    using namespace std::chrono;
    // The 33 seconds are there to show the loss of precision: the stored text ends at the minute,
    // while the value returned in this run still carries them.
    runner.Clock().SetUtc(sys_days{year{2024} / 3 / 7} + hours{15} + minutes{4} + seconds{33});
    // These statics outlive a single test, so they are cleared to imitate a fresh process. The
    // stored preference is what carries over between launches.
    FirstRunData::_time = {};
    FirstRunData::_firstSession = false;
    EXPECT_TRUE(FirstRunData::IsFirstSession());
    UtcTime t = FirstRunData::RunData();
    EXPECT_EQ(Preferences::GetString("firstRunData"), "07-03-2024 15:04");
    EXPECT_EQ(t, runner.Clock().UtcNow());  // this run keeps its seconds
    // Storing the time does not end the first session. The answer stays true for the rest of the
    // run although the key now exists.
    EXPECT_TRUE(FirstRunData::IsFirstSession());
    // The next launch.
    FirstRunData::_time = {};
    // The preference written above is left in place, so this pretended launch finds it and is not
    // the first. Its time is read back as 15:04:00, without the 33 seconds.
    FirstRunData::_firstSession = false;
    EXPECT_FALSE(FirstRunData::IsFirstSession());
    EXPECT_EQ(FirstRunData::RunData(), sys_days{year{2024} / 3 / 7} + hours{15} + minutes{4});
}

TEST(FirstRunText, ParsesExactlyTheStoredFormat) {
    using namespace std::chrono;
    EXPECT_EQ(FirstRunData::Parse("31-12-2023 23:59"), sys_days{year{2023} / 12 / 31} + hours{23} + minutes{59});
    // The entries break different rules: missing leading zeros, trailing seconds, a two-digit
    // year, day 32, 29 February in a common year, hour 24, wrong separators and an empty text. An
    // out-of-range date must be refused and not carried over into the next month.
    for (const char* bad : {"1-3-2024 15:04", "07-3-2024 15:04", "07-03-2024 15:04:00", "07-03-24 15:04",
                            "32-01-2024 10:00", "29-02-2023 10:00", "07-03-2024 24:00", "07/03/2024 15:04", "",
                            // years the clock cannot hold (they would wrap round to another date)
                            "01-01-2263", "01-01-2263 00:00", "31-12-9999 23:59", "01-01-0000 00:00", "01-01-1677 00:00"})
        EXPECT_FALSE(FirstRunData::Parse(bad).has_value()) << bad;
    EXPECT_TRUE(FirstRunData::Parse("29-02-2024 10:00").has_value());
    // The upper edge of the accepted years: the last minute of 2261 still parses exactly, while
    // 2263 in the list above is refused.
    EXPECT_EQ(FirstRunData::Parse("31-12-2261 23:59"), sys_days{year{2261} / 12 / 31} + hours{23} + minutes{59});
}

TEST_F(Core, AnUnreadableStoredTextIsReplacedByNow) {
    // The two rounds cover a value of the wrong type and a text that lacks its leading zeros. Both
    // must take the same path.
    for (bool asNumber : {false, true}) {
        SCOPED_TRACE(asNumber ? "a number" : "a text");
        if (asNumber)
            Preferences::SetInt("firstRunData", 7032024);
        else
            Preferences::SetString("firstRunData", "7-3-2024 15:04");
        FirstRunData::_time = {};
        FirstRunData::_firstSession = false;
        // A stored value, even an unreadable one, shows that the game has run before, so this does
        // not count as a first session.
        EXPECT_FALSE(FirstRunData::IsFirstSession());
        LogCapture log;
        EXPECT_EQ(FirstRunData::RunData(), runner.Clock().UtcNow());
        // The unreadable value has been overwritten with a proper text, so the next launch will
        // parse it without a complaint.
        EXPECT_EQ(FirstRunData::Parse(Preferences::GetString("firstRunData")).has_value(), true);
        EXPECT_EQ(log.Count(std::string("'firstRunData' holds '") + (asNumber ? "7032024" : "7-3-2024 15:04") +
                            "', which is not a time"),
                  1);
        EXPECT_EQ(FirstRunData::RunData(), runner.Clock().UtcNow());  // said once: the run keeps its time
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(Localize, MissingTermsShowInBracketsAndPlaceholdersFill) {
    // This test does not use the fixture, so it installs its own service and resets it at the end
    // to keep the fake out of later tests.
    auto& loc = Services::Emplace<FakeLocalization>();
    loc.catalogues["en"]["shareText"] = "Play {0} with me! {1}";
    loc.catalogues["en"]["empty"] = "";
    // Three Hebrew letters followed by a number, stored in reading order. The expected result
    // further down has the letters reversed and the number moved to the front with its digits
    // unchanged.
    loc.catalogues["en"]["rtl"] = "\u05e9\u05dc\u05d5\u05dd 12";
    EXPECT_EQ(LocalizeExtensions::Localize("shareText"), "Play {0} with me! {1}");
    EXPECT_EQ(LocalizeExtensions::Localize("nothing"), "[nothing]");
    // A term that exists but is empty is treated like a missing one, so a forgotten translation is
    // visible on screen.
    EXPECT_EQ(LocalizeExtensions::Localize("empty"), "[empty]");
    // Locale differs from Localize here: a missing term gives an empty text and no brackets, so
    // callers can test for it.
    EXPECT_EQ(StringExt::Locale("nothing"), "");
    EXPECT_EQ(StringExt::Locale("shareText", {"Constructor", "https://x/?a=1&b=2"}),
              "Play Constructor with me! https://x/?a=1&b=2");
    // Doubled braces become literal ones, so the first group prints as {0}. The real {0} becomes
    // a, while {2} has no argument and {x} is not a number, so both stay as written.
    EXPECT_EQ(StringExt::Format("{{0}} {0} {2} {x}", {"a"}), "{0} a {2} {x}");
    // Right-to-left letters come back in drawing order; the number keeps its own order.
    EXPECT_EQ(LocalizeExtensions::Localize("rtl"), "12 \u05dd\u05d5\u05dc\u05e9");
    Services::Reset();
}

TEST(ColorTag, EightUpperCaseHexDigits) {
    // Half intensity is 0.5 * 255 = 127.5, which rounds up to 128, or 80 in hexadecimal.
    // Truncation would give 7F.
    EXPECT_EQ(ColorExtension::ToColorTag({1, 0.5f, 0, 1}, "hi"), "<color=#FF8000FF>hi</color>");
}

// --- windows -----------------------------------------------------------------------------

struct TestWindow : CloseWindow {
    // Registering in Awake means that attaching the component is enough to open the window, which
    // the tests below rely on.
    void Awake() override { WindowController::Registrate(this, typeWindow::neverMind); }
};

TEST_F(Core, WindowEventsSeeTheListAsDocumented) {
    std::vector<std::string> seen;
    // The handlers sample CanOpenWindow while the event is running, which reveals whether the list
    // changes before or after it. They are kept in variables so that the same handler can be
    // removed later.
    auto onOpen = Event<typeWindow, CloseWindow*>::Handler::Lambda(
        [&](typeWindow, CloseWindow*) { seen.push_back(std::string("open ") + (WindowController::CanOpenWindow() ? "free" : "busy")); });
    auto onClose = Event<typeWindow, CloseWindow*>::Handler::Lambda(
        [&](typeWindow, CloseWindow*) { seen.push_back(std::string("close ") + (WindowController::CanOpenWindow() ? "free" : "busy")); });
    WindowController::OnOpen += onOpen;
    WindowController::OnClose += onClose;
    EXPECT_TRUE(WindowController::CanOpenWindow());
    SceneObject* a = SceneObject::Create("a");
    a->AddComponent<TestWindow>();
    EXPECT_FALSE(WindowController::CanOpenWindow());
    SceneObject* b = SceneObject::Create("b");
    b->AddComponent<TestWindow>();
    // Destruction takes effect during the next frame, so each close is followed by one before its
    // result is checked.
    Destroy(a);
    runner.Frame();
    EXPECT_FALSE(WindowController::CanOpenWindow());
    Destroy(b);
    runner.Frame();
    // Opening fires before the window joins the list and closing fires after it leaves. Thus the
    // first open sees an empty list, the second sees a, closing a still sees b, and closing b sees
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"open free", "open busy", "close busy", "close free"}));
    // The events are static while the handlers refer to local variables. Left attached, they would
    // write to a dead vector when a later test opens a window.
    WindowController::OnOpen -= onOpen;
    WindowController::OnClose -= onClose;
}

// A window with a framed panel, attached the way a template does: fields first, then Awake.
TestWindow* PanelWindow(const char* name, SceneObject** panel) {
    // AddComponent would run Awake before the panel could be assigned. Building the component
    // first and handing it over lets registration see the panel. The scene object takes ownership,
    // so the returned pointer is valid only while that object lives.
    SceneObject* w = SceneObject::Create(name);
    *panel = SceneObject::Create("Panel", &w->GetTransform());
    auto wnd = std::make_unique<TestWindow>();
    wnd->_panel = *panel;
    return static_cast<TestWindow*>(w->AttachComponent(std::move(wnd), 0, true));
}

TEST_F(Core, AWindowOpenedOverAnotherHidesThePanelBeneathUntilItCloses) {
    SceneObject *pa = nullptr, *pb = nullptr, *pc = nullptr;
    TestWindow* a = PanelWindow("a", &pa);
    EXPECT_TRUE(pa->ActiveSelf());
    TestWindow* b = PanelWindow("b", &pb);
    SceneObject* bare = SceneObject::Create("bare");  // a window without a panel is left alone
    bare->AddComponent<TestWindow>();
    // Three windows are now stacked as a, b, bare. Both lower panels are hidden, and b is covered
    // even though the window above it has no panel of its own.
    EXPECT_FALSE(pa->ActiveSelf());
    EXPECT_FALSE(pb->ActiveSelf());
    EXPECT_TRUE(a->GetSceneObject().ActiveSelf());  // only the panel goes, the window stays
    EXPECT_EQ(WindowController::listWindows.size(), 3u);
    Destroy(bare);
    runner.Frame();
    // Closing the top window uncovers just the one directly beneath it. Window a stays hidden
    // because b still covers it.
    EXPECT_TRUE(pb->ActiveSelf());
    EXPECT_FALSE(pa->ActiveSelf());
    TestWindow* c = PanelWindow("c", &pc);
    EXPECT_FALSE(pb->ActiveSelf());
    // The middle window closing leaves the bottom one covered by the top one.
    Destroy(&b->GetSceneObject());
    runner.Frame();
    // With b gone the stack is a, c. Closing a window must restore a panel only if nothing remains
    // above it; otherwise a would show through under c.
    EXPECT_FALSE(pa->ActiveSelf());
    EXPECT_TRUE(pc->ActiveSelf());
    Destroy(&c->GetSceneObject());
    runner.Frame();
    EXPECT_TRUE(pa->ActiveSelf());
    EXPECT_EQ(WindowController::listWindows.size(), 1u);
}

TEST_F(Core, ASceneChangeClosesItsWindowsThroughTheNormalPath) {
    Scenes::Register("One", [] { SceneObject::Create("w")->AddComponent<TestWindow>(); });
    Scenes::Register("Two", [] {});
    int closes = 0;
    auto h = Event<typeWindow, CloseWindow*>::Handler::Lambda([&](typeWindow, CloseWindow*) { ++closes; });
    WindowController::OnClose += h;
    runner.Start("One");
    runner.Frame();
    EXPECT_FALSE(WindowController::CanOpenWindow());
    Scenes::Load("Two");
    runner.Frame();
    // Nobody destroyed the window directly. Unloading its scene raised OnClose exactly once and
    // emptied the list, so listeners need no special case for scene changes.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(WindowController::listWindows.empty());
    WindowController::OnClose -= h;
}

TEST_F(Core, AMessageWindowShowsItsTextAndClosesByEitherButton) {
    // Round 0 presses the ok button and round 1 the close button. Each round must leave no window
    // open, since the next starts from an empty list.
    for (int which = 0; which < 2; ++which) {
        SceneObject* w = SceneObject::Create("msg", nullptr, SceneObject::Kind::Rect);
        SceneObject* text = SceneObject::Create("text", &w->GetTransform(), SceneObject::Kind::Rect);
        SceneObject* ok = SceneObject::Create("ok", &w->GetTransform(), SceneObject::Kind::Rect);
        SceneObject* close = SceneObject::Create("close", &w->GetTransform(), SceneObject::Kind::Rect);
        // Fields first, then Awake, as a template does.
        auto wnd = std::make_unique<MessageWnd>();
        wnd->_message = text->AddComponent<Text>();
        wnd->_okBtn = ok->AddComponent<Button>();
        wnd->_closeBtn = close->AddComponent<Button>();
        // Awake runs here, with the text and both buttons already assigned. The window counts as
        // open from this point, before Ini supplies the message.
        auto* m = static_cast<MessageWnd*>(w->AttachComponent(std::move(wnd), 0, true));
        EXPECT_FALSE(WindowController::CanOpenWindow());
        m->Ini("Hello");
        EXPECT_EQ(text->GetComponent<Text>()->text, "Hello");
        (which ? close : ok)->GetComponent<Button>()->Press();
        runner.Frame();
        EXPECT_TRUE(WindowController::CanOpenWindow()) << which;
    }
}

TEST_F(Core, OnlyTheLastDelayedProgressRequestCounts) {
    SceneObject* pane = SceneObject::Create("pane", nullptr, SceneObject::Kind::Rect);
    SceneObject* mask = SceneObject::Create("mask", &pane->GetTransform(), SceneObject::Kind::Rect);
    mask->GetRectTransform()->SetSizeDelta({300, 200});
    auto* p = pane->AddComponent<ProgressPane>();
    p->_mask = mask->GetRectTransform();
    // AddComponent already ran Awake, but before the mask was assigned. Calling it again lets the
    // pane take the mask's full height of 200 and then shrink it to 0.
    p->Awake();
    EXPECT_FLOAT_EQ(mask->GetRectTransform()->Size().y, 0);
    p->Percent(0.5f);
    // Half of the full height of 200 is 100. The width is not part of the progress and keeps its
    // 300.
    EXPECT_FLOAT_EQ(mask->GetRectTransform()->Size().y, 100);
    EXPECT_FLOAT_EQ(mask->GetRectTransform()->Size().x, 300);
    p->Show(false);
    // Asks for the pane to appear at 2 seconds. At 1 second the call below replaces this with a
    // hide due at 1.5. Were the older request still alive, it would show the pane again at 2, well
    // before the check at about 4 seconds.
    p->Show(true, 2);
    runner.RunFor(1.0f, 0.1f);
    p->Show(false, 0.5f);
    runner.RunFor(3.0f, 0.1f);
    EXPECT_FALSE(pane->ActiveSelf());
}

// --- ads face and banner geometry ----------------------------------------------------------

TEST_F(Core, PredicateGates) {
    EXPECT_TRUE(AdsController::InvokeCheckCanShowAds());  // empty list
    // The plus sign turns the lambda into a plain function pointer. Pointers can be compared,
    // which removal by value depends on.
    AdsController::Predicate no(+[] { return false; });
    AdsController::Predicate yes(+[] { return true; });
    AdsController::AddCheckShowAds(no);
    // The same predicate is added twice on purpose: the list keeps duplicates, so each addition
    // needs its own removal.
    AdsController::AddCheckShowAds(no);
    AdsController::AddCheckShowAds(yes);
    // A single refusal is enough to block, whatever the other predicates answer.
    EXPECT_FALSE(AdsController::InvokeCheckCanShowAds());
    EXPECT_FALSE(AdsController::ShowInterst());
    AdsController::DelCheckShowAds(no);
    EXPECT_EQ(AdsController::CheckCanShowAds.size(), 2u);  // one of the two went
    AdsController::DelCheckShowAds(no);
    EXPECT_TRUE(AdsController::InvokeCheckCanShowAds());
    AdsController::AddCheckShowBanner(no);
    // Banners have their own list: the refusal added here does not affect interstitials, whose
    // remaining predicate says yes.
    EXPECT_FALSE(AdsController::InvokeCheckCanShowBanner());
    // Before the adapters exist every request is a no-op.
    EXPECT_FALSE(AdsController::ShowInterst());
    AdsController::ShowBanner();
    AdsController::HideBanner();
    EXPECT_FALSE(AdsController::IsBannerShow());
}

TEST_F(Core, DensityFactorRoundsHalvesToEven) {
    // The factor is dpi / 160 rounded to a whole number. 240 gives 1.5 and 400 gives 2.5, both
    // becoming 2, while 560 gives 3.5 and becomes 4. Ordinary rounding up of halves would turn 400
    // into 3. 96 gives 0.6, which becomes 1.
    for (auto [dpi, d] : {std::pair{240.0f, 2}, {400.0f, 2}, {560.0f, 4}, {96.0f, 1}, {160.0f, 1}}) {
        Screen::SetDpi(dpi);
        EXPECT_EQ(BannerController::DensityFactor(), d) << dpi;
    }
    Screen::SetDpi(480);
    // At 480 dpi the factor is 3, so 100 pixels are 33.3 units, returned as 33, and 50 units are
    // 150 pixels.
    EXPECT_EQ(BannerController::pixelsToBannerSize(100), 33);
    EXPECT_EQ(BannerController::bannerSizeToPixels(50), 150);
}

TEST_F(Core, BannerSizeInCanvasAndWorldUnits) {
    NullBackend::Install(1080, 1920);
    Screen::SetDpi(480);  // D = 3
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    // The screen is 1920 high against a reference of 1280, a canvas scale of 1.5. A 320 by 50
    // banner at density 3 covers 960 by 150 pixels, and dividing by 1.5 gives the 640 by 100
    // expected below.
    canvas->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1280};
    SceneObject* area = SceneObject::Create("Banner", &canvas->GetTransform(), SceneObject::Kind::Rect);
    auto* b = area->AddComponent<BannerController>();
    EXPECT_EQ(BannerController::instance.Get(), b);
    Vector2 s = b->AdmobBannerScreenSize();
    EXPECT_FLOAT_EQ(s.x, 640);
    EXPECT_FLOAT_EQ(s.y, 100);
    area->GetTransform().SetPosition({1, 5, 0});
    // Without a camera 100 canvas units make one world unit, so 640 by 100 becomes 6.4 by 1. The
    // rectangle is centred on the object's x, hence 1 - 3.2, and hangs below its y, hence 5 - 1 =
    // 4.
    Rect w = b->AdmobBannerWorldSize();
    EXPECT_FLOAT_EQ(w.width, 6.4f);
    EXPECT_FLOAT_EQ(w.height, 1);
    EXPECT_FLOAT_EQ(w.x, 1 - 3.2f);
    EXPECT_FLOAT_EQ(w.y, 4);
    // With a camera the conversion follows its size: a camera grown for a narrow window shows
    // twice as much world, so the same banner takes twice as many world units.
    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    // The orthographic size is half the visible height, so 6.4 shows 12.8 world units over 1280
    // canvas units. That is again 100 to one, matching the result without a camera.
    cam->orthographicSize = 6.4f;
    EXPECT_FLOAT_EQ(b->AdmobBannerWorldSize().width, 6.4f);
    // Now 25.6 world units span the same 1280, or 0.02 each: 640 becomes 12.8 and 100 becomes 2.
    // The top edge stays at 5, so y drops to 3.
    cam->orthographicSize = 12.8f;
    w = b->AdmobBannerWorldSize();
    EXPECT_FLOAT_EQ(w.width, 12.8f);
    EXPECT_FLOAT_EQ(w.height, 2);
    EXPECT_FLOAT_EQ(w.y, 3);
    // DestroyNow acts at once, so the banner's static instance can be checked as empty without
    // running a frame.
    DestroyNow(camObj);
    DestroyNow(area);
    EXPECT_FALSE(BannerController::instance);
}

// --- the saved car collection ------------------------------------------------------------

TEST_F(Core, CarCollectionIsStoredInTheExactFormat) {
    Car::CarsSaves saves;
    saves.Ini();
    EXPECT_TRUE(saves.CarsInfo().empty());
    // The text is compared character by character, so the key order, the numeric Id and the
    // absence of spaces are all part of the format. A part value of -1 is stored as it is.
    saves.AddNew({Car::CarsData::CarInfo(Car::CarsData::Cars::hondaCar, 3, 3, 1, -1, 0)});
    EXPECT_EQ(Preferences::GetString("p_Cars"),
              R"({"_carsInfo":[{"Id":5,"backwheel":3,"headwheel":3,"door":1,"hood":-1,"body":0}]})");
    // AddNew appends to the collection and stores it straight away. The second object below, built
    // from the preferences alone, finds 1 + 2 = 3 cars in the order they were added.
    saves.AddNew({{Car::CarsData::Cars::bugCar, 1, 1, 0, 0, 2}, {Car::CarsData::Cars::retroCar, 2, 2, 0, -1, 1}});
    Car::CarsSaves again;
    again.Ini();
    ASSERT_EQ(again.CarsInfo().size(), 3u);
    EXPECT_EQ(again.CarsInfo()[2].Id, Car::CarsData::Cars::retroCar);
    again.ClearSaves();
    Car::CarsSaves cleared;
    cleared.Ini();
    EXPECT_TRUE(cleared.CarsInfo().empty());
    EXPECT_FALSE(Preferences::HasKey("p_Cars"));
}

TEST_F(Core, ADamagedCollectionKeepsItsWholeCarsAndItsText) {
    // The middle entry has a text for its Id and lacks most parts, so it is dropped while its
    // neighbours survive. The third entry then moves to index 1, and its Id 3 is bugCar.
    std::string damaged = R"({"_carsInfo":[{"Id":5,"backwheel":3,"headwheel":3,"door":1,"hood":-1,"body":0},
                              {"Id":"x","backwheel":1},{"Id":3,"backwheel":2,"headwheel":2,"door":0,"hood":0,"body":1}]})";
    Preferences::SetString("p_Cars", damaged);
    LogCapture log;
    Car::CarsSaves saves;
    saves.Ini();
    ASSERT_EQ(saves.CarsInfo().size(), 2u);
    EXPECT_EQ(saves.CarsInfo()[1].Id, Car::CarsData::Cars::bugCar);
    // The copy holds the complete original text, including the entry that was dropped, so nothing
    // is lost when the shortened collection is written later.
    EXPECT_EQ(Preferences::GetString("p_Cars.damaged"), damaged);
    EXPECT_TRUE(log.Contains("damaged"));
}

// Stored as a number by something else: kept aside too, so the next prize does not write
// the only copy over.
TEST_F(Core, ACollectionStoredAsANumberIsKeptAsideBeforeTheNextPrize) {
    Preferences::SetInt("p_Cars", 42);
    LogCapture log;
    Car::CarsSaves saves;
    saves.Ini();
    EXPECT_TRUE(saves.CarsInfo().empty());
    EXPECT_EQ(Preferences::GetString("p_Cars.damaged"), "42");
    EXPECT_EQ(log.Count("p_Cars.damaged"), 1);
    // This write replaces the number under the main key. The copy set aside at loading must remain
    // untouched by it.
    saves.AddNew({{Car::CarsData::Cars::bugCar, 1, 1, 0, 0, 2}});
    EXPECT_EQ(Preferences::GetString("p_Cars.damaged"), "42");
    Car::CarsSaves again;
    again.Ini();
    EXPECT_EQ(again.CarsInfo().size(), 1u);
}

}  // namespace

namespace {

TEST(LegacyNames, CropNumberReadsTheDigitsBeforeTheExtension) {
    for (auto [name, n] : std::vector<std::pair<std::string, int>>{
             {"wheel12.png", 12}, {"door7.png", 7}, {"body.png", -1}, {"x.pn", -1}, {"", -1},
             {"a1b2.png", 2}, {"99999999999.png", -1}, {"7.png", 7}})
        EXPECT_EQ(Car::CarsData::CropNumber(name), n) << name;
}

TEST_F(Core, TheEarlierEditionsCarsAreImportedOnce) {
    auto& plugin = Services::Emplace<FakeLegacySaves>();
    // Records are separated by bars and their fields by slashes. Besides one bugCar and two
    // identical hondaCar records there is one with too few fields and one naming an unknown car;
    // neither of these may be imported.
    plugin.records = "bugCar/x/wheel1.png/door0.png/hood0.png/body2.png|hondaCar/D/wheel47.png/door2.png/hood1.png/body3.png|"
                     "hondaCar/D/wheel47.png/door2.png/hood1.png/body3.png|short/record|nosuchCar/d/w1.png/d1.png/h1.png/b1.png";
    GameController::PlayerData().CarSaves().AddNew({{Car::CarsData::Cars::retroCar, 1, 1, 0, -1, 0}});
    LogCapture log;
    LoadCocoseSaves::ResaveAndroid();
    // The logged count is 4 although three cars are added, so it must not be read as the number
    // imported.
    EXPECT_TRUE(log.Contains("Find cars:4"));
    auto& cars = GameController::PlayerData().CarSaves().CarsInfo();
    ASSERT_EQ(cars.size(), 4u);  // the car won before, then three imported (duplicates kept)
    // Wheel numbers in the file names start at 1 and are stored one lower: wheel1 becomes 0 and
    // wheel47 becomes 46. Body 2 keeps its number, as do door 0 and hood 0.
    EXPECT_EQ(cars[1], (Car::CarsData::CarInfo{Car::CarsData::Cars::bugCar, 0, 0, 0, 0, 2}));
    EXPECT_EQ(cars[2].backwheel, 46);
    EXPECT_EQ(cars[3], cars[2]);
    EXPECT_EQ(Preferences::GetInt("cocoseMark"), 1);
    LoadCocoseSaves::ResaveAndroid();
    EXPECT_EQ(plugin.reads, 1);  // the mark keeps the plug-in from being asked again
    Services::Reset();
}

// After any failure or kill the file holds both the imported cars and the mark, or neither.
TEST_F(Core, TheImportIsStoredWholeOrNotAtAll) {
    const std::string records = "bugCar/x/wheel1.png/door0.png/hood0.png/body2.png|hondaCar/D/wheel47.png/door2.png/hood1.png/body3.png|";
    // Reopening the preferences makes the answers come from the stored file and not from memory.
    // The search looks for Id 5, the hondaCar of the second record. The mark and the cars must
    // agree in each scenario, whether both are there or both absent.
    auto stored = [&] {
        runner.ReopenPreferences();
        bool mark = Preferences::HasKey("cocoseMark");
        bool cars = Preferences::GetString("p_Cars").find(R"("Id":5)") != std::string::npos;
        EXPECT_EQ(mark, cars) << "the mark and the cars are stored together";
        return mark && cars;
    };
    {
        SCOPED_TRACE("a read error is not 'no cars'");
        auto& plugin = Services::Emplace<FakeLegacySaves>();
        // A failed read must leave the mark unset. If it were treated as an empty result, the
        // import would never be tried again and the earlier cars would be lost.
        plugin.failed = true;
        LogCapture log;
        LoadCocoseSaves::ResaveAndroid();
        EXPECT_FALSE(Preferences::HasKey("cocoseMark"));
        EXPECT_TRUE(log.Contains("tried again"));
        EXPECT_FALSE(stored());
    }
    {
        SCOPED_TRACE("a folder in place of the file is a read error");
        // The path exists but cannot be read as a file, which must not be mistaken for having no
        // earlier cars. The folder is removed afterwards.
        std::filesystem::create_directory(runner.DataDir() / FileLegacySaves::kFileName);
        Services::Emplace<FileLegacySaves>();
        LoadCocoseSaves::ResaveAndroid();
        EXPECT_FALSE(Preferences::HasKey("cocoseMark"));
        std::filesystem::remove(runner.DataDir() / FileLegacySaves::kFileName);
    }
    {
        SCOPED_TRACE("a full disk during the import");
        Services::Emplace<FakeLegacySaves>().records = records;
        int writes = 0;
        // The first write succeeds and the second reports a full disk. Unless both belong to one
        // transaction, the file would keep half of the import.
        Preferences::SetWriteFaultForTesting([&](std::string_view) { return ++writes == 2 ? SQLITE_FULL : 0; });
        LoadCocoseSaves::ResaveAndroid();
        Preferences::SetWriteFaultForTesting({});
        // Confirms that the failure was really reached and that no write was attempted after it.
        EXPECT_EQ(writes, 2);
        EXPECT_FALSE(stored());
    }
    {
        SCOPED_TRACE("a kill between the two writes");
        // The child performs the import and dies in the middle, while this process lives on to
        // inspect the file they share. Services and hooks set in the child do not change the
        // parent's memory.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetStderr(false);
            Services::Emplace<FakeLegacySaves>().records = records;
            int writes = 0;
            Preferences::SetWriteFaultForTesting([&](std::string_view) {
                // SIGKILL cannot be caught, so no destructor or handler gets a chance to tidy up
                // before the process ends.
                if (++writes == 2) raise(SIGKILL);
                return 0;
            });
            LoadCocoseSaves::ResaveAndroid();
            // Reached only if no second write came. It leaves without running the test framework's
            // exit work in the child, and the parent then fails because the child was not ended by
            // a signal.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(stored());
    }
    {
        // This scenario comes last because a successful import sets the mark, after which the
        // earlier ones would have nothing to import.
        SCOPED_TRACE("and without a fault it is stored whole, once");
        auto& plugin = Services::Emplace<FakeLegacySaves>();
        plugin.records = records;
        LoadCocoseSaves::ResaveAndroid();
        EXPECT_TRUE(stored());
    }
    Services::Reset();
}

TEST_F(Core, NoEarlierCarsStillSetsTheMark) {
    // The fake is left with its default records and no failure, so the read succeeds and finds
    // nothing. Unlike a read error, that settles the matter and the mark is set.
    Services::Emplace<FakeLegacySaves>();
    LoadCocoseSaves::ResaveAndroid();
    EXPECT_TRUE(GameController::PlayerData().CarSaves().CarsInfo().empty());
    EXPECT_TRUE(Preferences::HasKey("cocoseMark"));
    Services::Reset();
}

}  // namespace

namespace {

// Each damaged value of an option or counter falls back to its default, is kept aside under
// "<key>.damaged", and is logged once in a run however often it is read.
TEST_F(Core, DamagedGiftProgressValuesFallBackAndAreKeptAside) {
    struct Case {
        const char* key;
        std::function<void()> store;
        const char* aside;
    };
    // The option is refused as a text and as the numbers 2 and -1. The counter is refused when
    // negative, far too large, fractional or a text. The last field is the value as text, the form
    // in which it is kept aside.
    const Case cases[] = {
        {PrizeProgress::keepKey, [] { Preferences::SetString(PrizeProgress::keepKey, "1"); }, "1"},
        {PrizeProgress::keepKey, [] { Preferences::SetInt(PrizeProgress::keepKey, 2); }, "2"},
        {PrizeProgress::keepKey, [] { Preferences::SetInt(PrizeProgress::keepKey, -1); }, "-1"},
        {PrizeProgress::countKey, [] { Preferences::SetInt(PrizeProgress::countKey, -3); }, "-3"},
        {PrizeProgress::countKey, [] { Preferences::SetInt(PrizeProgress::countKey, 2000000000); }, "2000000000"},
        {PrizeProgress::countKey, [] { Preferences::SetFloat(PrizeProgress::countKey, 2.5f); }, "2.5"},
        {PrizeProgress::countKey, [] { Preferences::SetString(PrizeProgress::countKey, "{}"); }, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.aside);
        Preferences::DeleteAll();
        // The option and the damage reports are remembered for a whole run. Both are forgotten
        // here so that each case starts like a new launch and logs again.
        PrizeProgress::ForgetForTesting();
        StoredKey::ForgetReportsForTesting();
        // The counter is looked at only while the option is on. Without this its damaged value
        // would go unread and nothing would be set aside.
        if (std::string(c.key) == PrizeProgress::countKey) Preferences::SetInt(PrizeProgress::keepKey, 1);
        c.store();
        LogCapture log;
        EXPECT_EQ(PrizeProgress::ReadCount(), 0);
        // Forces a second read from storage without clearing the damage reports, so the same value
        // is met again and the log must still hold one message.
        PrizeProgress::ForgetForTesting();
        EXPECT_EQ(PrizeProgress::ReadCount(), 0);
        EXPECT_EQ(Preferences::GetString(StoredKey::DamagedKey(c.key)), c.aside);
        EXPECT_EQ(log.Count(std::string("'") + c.key + "' was damaged"), 1);
    }
}

TEST_F(Core, TheGiftProgressIsReadBackOnlyWhileTheOptionIsOn) {
    Preferences::SetInt(PrizeProgress::countKey, 3);
    // A 3 is stored, but the option has never been switched on, so the count reads as 0. The
    // remembered option must be forgotten before the new setting is seen.
    EXPECT_EQ(PrizeProgress::ReadCount(), 0);
    PrizeProgress::ForgetForTesting();
    Preferences::SetInt(PrizeProgress::keepKey, 1);
    EXPECT_EQ(PrizeProgress::ReadCount(), 3);
    // Killed in the frame between the fifth finish and its reset: one short of the prize.
    Preferences::SetInt(PrizeProgress::countKey, 5);
    // A stored 5 is a valid state and not damage, so it is lowered to 4 and no copy is set aside.
    // The next finish then brings the prize.
    EXPECT_EQ(PrizeProgress::ReadCount(), 4);
    EXPECT_FALSE(Preferences::HasKey(StoredKey::DamagedKey(PrizeProgress::countKey)));
    // The play state starts from it.
    Preferences::SetInt(PrizeProgress::countKey, 2);
    // This is the test's first use of PlayerData, so the play state is built here and picks up the
    // 2 stored just above.
    EXPECT_EQ(GameController::PlayerData().CountPrize(), 2);
}

}  // namespace
