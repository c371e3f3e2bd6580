/*
 * Drives the block, the window, the store buttons, the rating prompt, the analytics events and the
 * support mail without drawing or real links. The fixture mounts JSON templates and PNG sprites,
 * instantiates them under one canvas, and tests press buttons as a player would. Most links leave
 * through a gate that Answer solves, and FakeUrlOpener and FakeAnalytics record what got out.
 * Downloaded tiles enter either by MoreGameSave directly or by a property list given to
 * MoreGamesController::ApplyAnswer. Widgets react over time, so frames are run between some steps
 * before the next press or check.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/platform/analytics.h"
#include "engine/platform/url_opener.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "promo/array_wrapper.h"
#include "promo/i_like_it_btn.h"
#include "promo/log_event.h"
#include "promo/mail.h"
#include "promo/more_game_block.h"
#include "promo/more_game_save.h"
#include "promo/more_game_wnd.h"
#include "promo/more_games_button.h"
#include "promo/promo.h"
#include "promo/promo_ui.h"
#include "promo/urls.h"
#include "../game/gate_template.h"
#include "promo_fixture.h"
#include "windows/calcualte_wnd.h"
#include "windows/window_controller.h"
#include "windows/windows.h"

using namespace engine;
using namespace promotest;
using MoreGames::MoreGameSave;
using MoreGamesWnd::MoreGameSlot;
using MoreGamesWnd::MoreGameWnd;
using gametest::GateTemplate;

namespace {

// The window with three authored games, and a block of three pictures that opens it.
std::string WindowTemplate() {
    // Both strings are built in one loop so that the order of children and the order of
    // _moreGameSlots agree. For i = 1 the slot is S1, with sprite Pics/default1, a link ending in
    // id=default1 and the label Animals. References have the form object:Component, and
    // S1/Name:Text goes through the child object. The comma is written before each slot but the
    // first, which keeps the JSON valid.
    std::string slots, refs;
    const char* names[] = {"Cars", "Animals", "Balloons"};
    for (int i = 0; i < 3; ++i) {
        const std::string s = "S" + std::to_string(i);
        slots += std::string(i ? "," : "") + R"({"name": ")" + s + R"(", "transform": {"type": "RectTransform"},
          "components": [{"type": "Image", "sprite": "Pics/default)" + std::to_string(i) + R"("}, {"type": "Button"},
            {"type": "MoreGameSlot", "_calculatorPref": "Prefabs/Gate", "_btn": ")" + s + R"(:Button",
             "_urlAndr": "https://store.test/?id=default)" + std::to_string(i) + R"(", "_image": ")" + s + R"(:Image",
             "_textApp": ")" + s + R"(/Name:Text"}],
          "children": [{"name": "Name", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": ")" +
                 names[i] + R"("}]}]})";
        refs += std::string(i ? "," : "") + "\"" + s + ":MoreGameSlot\"";
    }
    return R"({"$type": "Template", "root": {"name": "MoreGameWnd", "transform": {"type": "RectTransform"},
      "components": [{"type": "MoreGameWnd", "_closeBtn": "Close:Button", "_moreGameSlots": [)" + refs + R"(]}],
      "children": [{"name": "Close", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},)" +
           slots + "]}}";
}

// The reference ".:Button" points at the Button on the root itself. The order of "images" matters,
// since tests address the pictures by index.
const char* kBlock = R"({"$type": "Template", "root": {"name": "Block", "transform": {"type": "RectTransform"},
  "components": [{"type": "Image"}, {"type": "Button"},
                 {"type": "MoreGameBlock", "_button": ".:Button", "_moreGamePref": "Prefabs/MoreGameWnd",
                  "images": ["I0:Image", "I1:Image", "I2:Image"]}],
  "children": [
    {"name": "I0", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "sprite": "Pics/default0"}]},
    {"name": "I1", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "sprite": "Pics/default1"}]},
    {"name": "I2", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "sprite": "Pics/default2"}]}
  ]}})";

// Shared stage for the tests below: a canvas to hold the widgets, plus fakes that record opened
// links and sent events. The raw pointers only observe; the fakes are held by Services.
class Outreach : public Promo {
protected:
    // The component types are registered before a test loads a template that names them. The
    // window list is static, so it is cleared to keep windows of an earlier test from counting as
    // open.
    void SetUp() override {
        RegisterWindowsComponents();
        RegisterPromoTypes();
        RegisterPromoComponents();
        WindowController::listWindows.clear();
        ResourceStore::Mount("Prefabs/Gate", "json", GateTemplate());
        ResourceStore::Mount("Prefabs/MoreGameWnd", "json", WindowTemplate());
        ResourceStore::Mount("Prefabs/Block", "json", kBlock);
        // The default pictures are 10, 11 and 12 pixels wide, while tests use 20 or 30 for
        // downloaded ones, so a width alone tells which picture a slot shows.
        for (int i = 0; i < 3; ++i) ResourceStore::Mount("Pics/default" + std::to_string(i), "png", Png(10 + i, 10));
        auto* c = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        c->AddComponent<Canvas>();
        canvas = &c->GetTransform();
        urls = &Services::Emplace<FakeUrlOpener>();
        analytics = &Services::Emplace<FakeAnalytics>();
    }
    // Types a result into the open gate digit by digit. With res = 12 a right answer presses the
    // keys 1 and 2, and a wrong one types 13. The keys are looked up again for each digit through
    // Alive. The ASSERT leaves only this helper, so the calling test carries on after a missing
    // gate.
    void Answer(bool right) {
        auto* gate = canvas->GetSceneObject().GetComponentInChildren<Calculator::CalcualteWnd>();
        ASSERT_TRUE(gate);
        for (char ch : std::to_string(right ? gate->res : gate->res + 1))
            for (auto* k : Alive(gate->_btns))
                if (k->num == ch - '0') k->_btn->Press();
    }
    // Returns the window and hands the block back through the reference, since tests need both.
    // The window is looked up under the canvas and may be null, so callers assert it before use.
    MoreGameWnd* OpenWindowFromBlock(MoreGameBlock*& block) {
        block = Instantiate<MoreGameBlock>(ResourceStore::Load<Template>("Prefabs/Block"), canvas);
        block->_button->Press();
        return canvas->GetSceneObject().GetComponentInChildren<MoreGameWnd>();
    }
    // Joins link and label in slot order, so one comparison checks the pairing, the order and the
    // number of slots.
    static std::vector<std::string> SlotLinks(MoreGameWnd* w) {
        std::vector<std::string> out;
        for (auto& s : w->_moreGameSlots) out.push_back(s->_urlAndr + " " + s->_textApp->text);
        return out;
    }
    Transform* canvas = nullptr;
    FakeUrlOpener* urls = nullptr;
    FakeAnalytics* analytics = nullptr;
};

// With no downloaded tile the pictures get no override sprite, and the slots keep the links and
// names written in the template.
TEST_F(Outreach, AnEmptyQueueLeavesTheAuthoredBlockAndWindow) {
    MoreGameBlock* block = nullptr;
    MoreGameWnd* w = OpenWindowFromBlock(block);
    ASSERT_TRUE(w);
    for (auto& img : block->images) EXPECT_FALSE(img->overrideSprite);
    EXPECT_EQ(SlotLinks(w), (std::vector<std::string>{"https://store.test/?id=default0 Cars",
                                                      "https://store.test/?id=default1 Animals",
                                                      "https://store.test/?id=default2 Balloons"}));
}

// One tile saved under number 1 takes slot 0. Cars and Animals each move one slot right, and
// Balloons falls off the end because the window has just three slots.
TEST_F(Outreach, DownloadedTilesComeFirstAndPushTheDefaultsRight) {
    MoreGameSave::SaveMoreGameImg(Png(20, 20), "Fish", "https://store.test/?id=fish", 1);
    MoreGameBlock* block = nullptr;
    MoreGameWnd* w = OpenWindowFromBlock(block);
    ASSERT_TRUE(w);
    ASSERT_TRUE(block->images[0]->overrideSprite);
    EXPECT_EQ(block->images[0]->overrideSprite->GetRect().width, 20);
    EXPECT_EQ(SlotLinks(w), (std::vector<std::string>{"https://store.test/?id=fish Fish",
                                                      "https://store.test/?id=default0 Cars",
                                                      "https://store.test/?id=default1 Animals"}));
    // The slot's picture must move together with its link and name, so the widths are checked as
    // well: 20 for the download, then 10 for default0.
    EXPECT_EQ(w->_moreGameSlots[0]->_image->ActiveSprite()->GetRect().width, 20);
    EXPECT_EQ(w->_moreGameSlots[1]->_image->ActiveSprite()->GetRect().width, 10);  // default0's picture moved on

    // A downloaded tile without a name keeps the slot's authored name.
    Destroy(&w->GetSceneObject());
    // A frame passes after the window is destroyed, so that the search below finds the newly
    // opened window instead of the old one.
    runner.Frame();
    MoreGameSave::SaveMoreGameImg(Png(20, 20), "", "https://store.test/?id=trains", 2);
    // The second tile was saved directly, so the block is refilled by hand here; the next test
    // reaches the refill through the event.
    block->FillSlots(false);
    block->_button->Press();
    w = canvas->GetSceneObject().GetComponentInChildren<MoreGameWnd>();
    ASSERT_TRUE(w);
    // The nameless tile sits in slot 1 and so reads Animals, the name authored there. Cars travels
    // with default0 into slot 2.
    EXPECT_EQ(SlotLinks(w), (std::vector<std::string>{"https://store.test/?id=fish Fish",
                                                      "https://store.test/?id=trains Animals",
                                                      "https://store.test/?id=default0 Cars"}));
}

TEST_F(Outreach, TheBlockFreesASlotWhoseFileIsGoneAndRefillsOnNewTiles) {
    MoreGameSave::SaveMoreGameImg(Png(20, 20), "Fish", "https://store.test/?id=fish", 1);
    // Only the picture file is removed, so the queue still names the tile when the block is
    // created. The block has to notice this while filling, and clear the entry both in memory and
    // in the stored preferences.
    std::filesystem::remove(Data(MoreGameSave::GetMoreGameImgPath("https://store.test/?id=fish", 1)));
    auto* block = Instantiate<MoreGameBlock>(ResourceStore::Load<Template>("Prefabs/Block"), canvas);
    EXPECT_EQ(MoreGameSave::MoregameImgQueue().apps[0].url, "");
    EXPECT_FALSE(block->images[0]->overrideSprite);
    EXPECT_NE(Preferences::GetString("moreGameImgQueue").find(R"({"url":"","nameApp":""})"), std::string::npos);

    // Tile numbers start at 1 and the pictures at 0, so tile 3 fills images[2]. The block is
    // already alive here, and nothing calls FillSlots by hand.
    ASSERT_TRUE(MoreGames::MoreGamesController::ApplyAnswer(
        Plist(Entry("ExtraData", Dict(Tile(3, "https://store.test/?id=new", Png(30, 30)))))));
    ASSERT_TRUE(block->images[2]->overrideSprite);  // filled by the event
    EXPECT_EQ(block->images[2]->overrideSprite->GetRect().width, 30);
    // The event is static and outlives the block. A handler left behind would be called on a
    // destroyed object at the next load, so the list must be empty again.
    Destroy(&block->GetSceneObject());
    runner.Frame();
    EXPECT_TRUE(MoreGames::MoreGamesController::OnLoadNewMoregames.Empty());
}

// Follows one slot through a wrong and then a right answer. The link list stays empty until the
// right one, and the final comparison with a single entry shows that the failed try added nothing.
TEST_F(Outreach, ASlotOpensItsStoreWithTheCampaignOnlyBehindTheGate) {
    MoreGameBlock* block = nullptr;
    MoreGameWnd* w = OpenWindowFromBlock(block);
    runner.Frame();  // the window starts: registered
    EXPECT_FALSE(WindowController::CanOpenWindow());
    EXPECT_TRUE(urls->opened.empty());  // the block itself opens no link
    w->_moreGameSlots[1]->_btn->Press();
    Answer(false);
    EXPECT_TRUE(urls->opened.empty());
    // Time passes after the wrong answer before the slot is pressed again, so that Answer works on
    // the gate of the second press.
    runner.RunFor(0.6f);
    w->_moreGameSlots[1]->_btn->Press();
    Answer(true);
    // The authored link already has a query, so the campaign parameter is joined with "&".
    EXPECT_EQ(urls->opened, std::vector<std::string>{"https://store.test/?id=default1&utm_source=Vornelby"});
    runner.RunFor(0.6f);
    int closed = 0;
    // The handler is kept in a variable so that the same one can be removed. It captures a local
    // by reference while OnClose is static, so it must be taken off before the test returns.
    auto onClose = Event<typeWindow, CloseWindow*>::Handler::Lambda([&](typeWindow, CloseWindow*) { ++closed; });
    WindowController::OnClose += onClose;
    w->_closeBtn->Press();
    runner.Frame();
    WindowController::OnClose -= onClose;
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(WindowController::CanOpenWindow());
}

// Being loaded is not enough to change the link: with IsLoaded set and nothing offered, the press
// still opens the authored address. Apply then replaces the link, here without a picture, while
// DefaultUrl goes on returning the authored one.
TEST_F(Outreach, TheMoreGamesButtonKeepsItsDefaultUntilTheCatalogueOffersALink) {
    auto* obj = SceneObject::Create("Btn", &canvas->GetSceneObject().GetTransform(), SceneObject::Kind::Rect);
    auto* img = obj->AddComponent<Image>();
    auto* btn = obj->AddComponent<Button>();
    auto* mg = obj->AddComponent<MoreGames::MoreGamesButton>();
    mg->_ico = img;
    mg->defaltAndroid = "https://store.test/?id=maker";
    runner.Frame();
    MoreGames::MoreGamesController::IsLoaded = true;  // loaded, but nothing offered
    runner.Frame();
    btn->Press();
    EXPECT_EQ(urls->opened, std::vector<std::string>{"https://store.test/?id=maker"});
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "clickMoreGame");
    EXPECT_TRUE(analytics->events[0].params.empty());
    mg->Apply(nullptr, "https://store.test/?id=other");
    btn->Press();
    EXPECT_EQ(urls->opened.back(), "https://store.test/?id=other");
    EXPECT_EQ(mg->DefaultUrl(), "https://store.test/?id=maker");
}

TEST_F(Outreach, TheRatingPromptShowsWhileNoItemIsFinishedAndRatesBehindTheGate) {
    ResourceStore::Mount("UrlsConf", "json", R"({"$type": "UrlsAsset", "_urls": {"_urls": [{"key": 0,
        "AndrVal": "https://store.test/?id=this", "HuaweiVal": "", "IOSVal": ""}]}})");
    // Builds a fresh button for each case, as the prompt decides in Awake whether to show. Awake
    // is called by hand once _btn and _calculatePref are set. With a prize count of 2 the object
    // ends up inactive, and with 0 it stays active.
    auto make = [&] {
        auto* obj = SceneObject::Create("Like", &canvas->GetSceneObject().GetTransform(), SceneObject::Kind::Rect);
        obj->AddComponent<Image>();
        auto* b = obj->AddComponent<Button>();
        auto* like = obj->AddComponent<Like::ILikeItBtn>();
        like->_btn = b;
        like->_calculatePref = ResourceStore::Load<Template>("Prefabs/Gate");
        like->Awake();
        return like;
    };
    GameController::PlayerData().SetCountPrize(2);
    EXPECT_FALSE(make()->GetSceneObject().ActiveSelf());
    GameController::PlayerData().SetCountPrize(0);
    Like::ILikeItBtn* like = make();
    ASSERT_TRUE(like->GetSceneObject().ActiveSelf());
    like->_btn->Press();
    Answer(true);
    EXPECT_EQ(urls->opened, std::vector<std::string>{"https://store.test/?id=this"});
    EXPECT_EQ(Preferences::GetInt("IlikeClick"), 1);
    // Stands for the player coming back from the store; after the recorded click, regaining focus
    // hides the prompt.
    like->OnApplicationFocus(true);
    EXPECT_FALSE(like->GetSceneObject().ActiveSelf());
}

TEST_F(Outreach, EventsCarryTheirParametersOrNone) {
    Analytics::LogEvent::Create("clickMoreGame").Send();
    // Setting "a" twice replaces the value in place, so two parameters remain, with "a" still
    // first and now 3. Whole numbers are held as int64_t.
    Analytics::LogEvent::Create("x").Param("a", 1).Param("b", "two").Param("a", 3).Send();
    Analytics::GDPRWndEvents::Opened();
    Analytics::GDPRWndEvents::ClickYes();
    Analytics::GDPRWndEvents::ClickNo();
    Analytics::LogEvent::FlushEvents();
    ASSERT_EQ(analytics->events.size(), 5u);
    EXPECT_TRUE(analytics->events[0].params.empty());
    ASSERT_EQ(analytics->events[1].params.size(), 2u);
    EXPECT_EQ(analytics->events[1].params[0].first, "a");
    EXPECT_EQ(std::get<int64_t>(analytics->events[1].params[0].second), 3);
    std::vector<std::string> gdpr;
    // Events 2 to 4 share one name and differ in their first parameter. Using at(0) makes a
    // missing parameter throw, which fails the test instead of reading past the end.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(analytics->events[i].name, "GDPRWnd");
        gdpr.push_back(std::get<std::string>(analytics->events[i].params.at(0).second));
    }
    EXPECT_EQ(gdpr, (std::vector<std::string>{"OpenWnd", "ClickYes", "ClickNo"}));
    EXPECT_EQ(analytics->flushes, 1);
}

TEST_F(Outreach, SmartEscapeUrlEscapesPairsAndDropsTheRest) {
    struct Case {
        std::string in, out;
    };
    // The "&" belongs to a kept pair that has another piece after it. Dropping the last piece
    // therefore leaves a trailing "&", while dropping the first leaves none.
    for (const Case& c : std::vector<Case>{
             {"mailto:a@b.test", "mailto:a@b.test"},
             {"mailto:a@b.test?subject=About constructor&body=Hello there", "mailto:a@b.test?subject=About%20constructor&body=Hello%20there"},
             {"x?a=1+2&b", "x?a=1%2B2&"},                // a piece without "=" is dropped
             {"x?a=b=c&d=e", "x?d=e"},                    // nor one with two
             {"x?a=1?rest=dropped", "x?a=1"},             // after a second "?" everything goes
             {"x?k=\xd0\xaf\n", "x?k=%D0%AF%0A"},         // UTF-8 and line ends percent-encoded
         })
        EXPECT_EQ(Mail::Mail::SmartEscapeURL(c.in), c.out) << c.in;
}

TEST_F(Outreach, TheSupportMailNamesTheGameAndTheDevice) {
    ResourceStore::Mount("Mail", "json", R"({"$type": "Mail", "mail": "help@maker.test", "currentBundleVersion": 42})");
    Mail::Mail::Send();
    ASSERT_EQ(urls->opened.size(), 1u);
    const std::string& m = urls->opened[0];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(m.rfind("mailto:help@maker.test?subject=About%20constructor&body=", 0), 0u) << m;
    // Decoded, the body holds "1)constructor 2)Linux 3)1.0 4)42 5)Test PC", where 42 is the bundle
    // version mounted above.
    EXPECT_NE(m.find("1%29constructor%202%29Linux%203%291.0%204%2942%205%29Test%20PC"), std::string::npos) << m;
    ResourceStore::Unload("Mail");
}

TEST_F(Outreach, ArrayWrapperRoundTripsAndJoins) {
    using Wrapper::ArrayWrapper;
    // The second item covers text beyond ASCII, which stays as it is in the JSON, and quotes,
    // which are escaped. Empty or broken JSON gives an empty list, and Join puts the second list
    // after the first, so "x" lands at index 2.
    std::vector<ArrayWrapper::Item> a{{"k", "v"}, {"ключ", "\"q\""}};
    EXPECT_EQ(ArrayWrapper::ToJson(a), R"({"_item":[{"Key":"k","Value":"v"},{"Key":"ключ","Value":"\"q\""}]})");
    EXPECT_EQ(ArrayWrapper::FromJson(ArrayWrapper::ToJson(a)), a);
    EXPECT_TRUE(ArrayWrapper::FromJson("").empty());
    EXPECT_TRUE(ArrayWrapper::FromJson("[1,").empty());
    auto j = ArrayWrapper::Join(a, {{"x", "y"}});
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[2].Key, "x");
}

}  // namespace
