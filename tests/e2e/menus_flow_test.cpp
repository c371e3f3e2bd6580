// Choosing in the shipped menus with taps: which pack and item each menu shows in the middle,
// and the carousel standing still under the settings window and its gate.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "menus/menu_item_btn.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/data/resource_store.h"
#include "engine/platform/share_sheet.h"
#include "menus/unlimited_scroll.h"
#include "windows/calcualte_wnd.h"
#include "windows/settings_wnd.h"
#include "real_game.h"

namespace {

using namespace e2e;

class Menus : public ::testing::Test, public RealGame {
protected:
    // The id of the button in the middle of the carousel.
    std::string Centred() {
        UnlimitedScroll* s = FindFirst<UnlimitedScroll>();
        engine::RectTransform* sel = s ? s->SelectedItem() : nullptr;
        MenuItemBtn* b = sel ? sel->GetSceneObject().GetComponent<MenuItemBtn>() : nullptr;
        return b ? b->_id : "";
    }
    // Brings the button with this id to the middle and taps it there.
    void Choose(const std::string& id) {
        UnlimitedScroll* s = FindFirst<UnlimitedScroll>();
        ASSERT_NE(s, nullptr);
        for (engine::RectTransform* e : s->Childs())
            if (auto* b = e->GetSceneObject().GetComponent<MenuItemBtn>(); b && b->_id == id) {
                s->SkipToImmediately(e);
                runner.Frame();
                Tap(ScreenCentre(*e));
                runner.RunFor(0.5f);
                return;
            }
        FAIL() << "no button " << id;
    }
};

TEST_F(Menus, EachMenuCentresTheChildsLastChoice) {
    const auto& packs = GameController::Data().PackDatas();
    ASSERT_GE(packs.size(), 3u);
    const std::string first = packs[0].nameID, b = packs[1].nameID, c = packs[2].nameID;

    Start("PacksScene");
    EXPECT_EQ(Centred(), first) << "a first start shows the first pack";
    Choose(b);
    ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    EXPECT_EQ(Centred(), packs[1].Items()[0].name);

    // An item played and left: the item menu comes back on it.
    const std::string item = packs[1].Items()[3].name;
    Choose(item);
    ASSERT_EQ(engine::Scenes::ActiveName(), "GameScene");
    ASSERT_TRUE(TapPath("Canvas/Close"));
    runner.RunFor(0.5f);
    ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    EXPECT_EQ(Centred(), item);

    // Back in the pack menu the chosen pack is in the middle; the same pack keeps its item.
    ASSERT_TRUE(TapPath("Canvas/Back"));
    runner.RunFor(0.5f);
    ASSERT_EQ(engine::Scenes::ActiveName(), "PacksScene");
    EXPECT_EQ(Centred(), b);
    Choose(b);
    EXPECT_EQ(Centred(), item);

    // Another pack starts on its first item.
    ASSERT_TRUE(TapPath("Canvas/Back"));
    runner.RunFor(0.5f);
    Choose(c);
    ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    EXPECT_EQ(Centred(), packs[2].Items()[0].name);

    // The choice outlives a restart.
    EXPECT_EQ(GameController::PlayerData().CurrPackKey(), std::optional<std::string>(c));
}

TEST_F(Menus, EveryPackAndItemButtonShowsItsPicture) {
    Start("PacksScene");
    // Every pack with items: the parents' own pictures have none here, and no card.
    std::vector<Data::PackData> packs;
    for (const auto& p : GameController::Data().PackDatas())
        if (!p.Items().empty()) packs.push_back(p);
    ASSERT_EQ(packs.size() + 1, GameController::Data().PackDatas().size());
    auto pictures = [&] {
        std::vector<std::string> seen;
        for (engine::RectTransform* e : FindFirst<UnlimitedScroll>()->Childs())
            if (auto* b = e->GetSceneObject().GetComponent<MenuItemBtn>()) {
                engine::Image* img = b->_image.Get();
                EXPECT_TRUE(img && img->sprite) << "button " << b->_id << " has no picture";
                if (img && img->sprite) seen.push_back(img->sprite->Name());
            }
        return seen;
    };
    std::vector<std::string> cards = pictures();
    ASSERT_EQ(cards.size(), packs.size());
    for (size_t i = 0; i < packs.size(); ++i) EXPECT_EQ(cards[i], packs[i].nameID);
    for (const auto& pack : packs) {
        SCOPED_TRACE(pack.nameID);
        GameController::PlayerData().SetCurrPackKey(pack.nameID);
        Load("ItemsScene");
        std::vector<std::string> icons = pictures();
        ASSERT_EQ(icons.size(), pack.Items().size());
        for (size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(icons[i], pack.Items()[i].name + "_icon");
        // The menu's backdrop is the pack's own.
        auto* ctl = FindFirst<ItemsSceneController>();
        ASSERT_TRUE(ctl && ctl->_bg && ctl->_bg->sprite);
    }
}

// A pack whose pictures are missing from the shipped atlases (a catalogue newer than its art):
// its card and its item's button show nothing, but still take the tap, and the missing item
// sends the child back to choose again.
TEST_F(Menus, APackWithoutPicturesStillWorks) {
    std::ifstream in(std::string(CONSTRUCTOR_RESOURCES_DIR) + "/Data.json");
    ASSERT_TRUE(in);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    auto doc = nlohmann::ordered_json::parse(data, nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("_packDatas") && doc["_packDatas"].is_array());
    auto& packs = doc["_packDatas"];
    packs.insert(packs.begin(), nlohmann::ordered_json::parse(R"({"nameID": "mystery", "_itemsIconsAtlas": "mystery",
        "_bgName": "mystery", "_items": [{"name": "0"}]})"));
    engine::ResourceStore::Mount("Data", "json", doc.dump());
    Start("PacksScene");
    ASSERT_EQ(GameController::Data().PackDatas().front().nameID, "mystery");
    EXPECT_EQ(Centred(), "mystery");
    Choose("mystery");
    ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    EXPECT_EQ(Centred(), "0");
    Choose("0");
    runner.RunFor(0.5f);
    // No item to assemble: back in the item menu, which still shows the pack.
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    EXPECT_EQ(Centred(), "0");
}

TEST_F(Menus, SharingPassesTheGateAndHandsOverTheShippedPicture) {
    auto& sheet = engine::Services::Emplace<engine::FakeShareSheet>();
    Start("PacksScene");
    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Share"));
    runner.RunFor(0.5f);
    auto* gate = FindFirst<Calculator::CalcualteWnd>();
    ASSERT_NE(gate, nullptr);
    for (int digit : {gate->res / 10, gate->res % 10}) {
        ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit)));
        runner.RunFor(0.2f);
    }
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0].fileName, "Image.png");
    EXPECT_EQ(sheet.shared[0].pngBytes.substr(1, 3), "PNG");
    EXPECT_NE(sheet.shared[0].text.find("\nhttps://"), std::string::npos);
    EXPECT_NE(sheet.shared[0].text.find("&utm_source=Share"), std::string::npos);
}

TEST_F(Menus, TheCarouselStandsStillUnderTheSettingsAndTheGate) {
    Start("PacksScene");
    UnlimitedScroll* scroll = FindFirst<UnlimitedScroll>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    ASSERT_NE(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_TRUE(scroll->freez);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Rate"));
    runner.RunFor(0.5f);
    ASSERT_NE(FindFirst<Calculator::CalcualteWnd>(), nullptr);
    EXPECT_TRUE(scroll->freez);
    // A swipe on the strip under the windows moves nothing.
    float before = scroll->SelectedItem()->AnchoredPosition().x;
    Drag({200, 200}, {900, 220});
    runner.RunFor(1.0f);
    EXPECT_NEAR(scroll->SelectedItem()->AnchoredPosition().x, before, 0.5f);
    // Closing the gate leaves the settings open and the carousel frozen; closing those frees it.
    ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Close"));
    runner.RunFor(0.5f);
    EXPECT_EQ(FindFirst<Calculator::CalcualteWnd>(), nullptr);
    EXPECT_TRUE(scroll->freez);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Close"));
    runner.RunFor(0.5f);
    EXPECT_EQ(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_FALSE(scroll->freez);
}

// The more-games block acts, so it keeps off the bottom edge, where a small child rests a wrist,
// and off the cards and arrows, at every window shape.
TEST_F(Menus, TheMoreGamesBlockKeepsClearOfTheBottomEdgeAndTheCarousel) {
    Start("PacksScene");
    struct Box {
        float x0, y0, x1, y1;
    };
    auto box = [](engine::RectTransform& r) {
        auto c = r.GetWorldCorners();
        engine::Vector2 a = ScreenOf(c[0]), b = ScreenOf(c[2]);
        return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    auto apart = [](Box a, Box b) { return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0; };
    for (auto [w, h] : {std::pair{540, 1260}, {720, 1280}, {1080, 1080}, {1024, 768}, {1280, 720}, {2520, 1080}, {2560, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::Set(w, h);
        runner.RunFor(1.5f);
        engine::Transform& canvas = engine::SceneObject::Find("Canvas")->GetTransform();
        Box block = box(*canvas.Find("MoreGames")->AsRect());
        EXPECT_GE(block.x0, 0);
        EXPECT_LE(block.x1, w);
        EXPECT_GE(block.y0, 0.05f * h) << "along the bottom edge";
        for (const char* arrow : {"Left", "Right"}) EXPECT_TRUE(apart(block, box(*canvas.Find(arrow)->AsRect()))) << arrow;
        for (engine::RectTransform* card : FindFirst<UnlimitedScroll>()->Childs())
            if (card->GetSceneObject().ActiveInHierarchy()) {
                Box c = box(*card);
                if (c.x1 > 0 && c.x0 < w) {
                    EXPECT_TRUE(apart(block, c)) << card->GetSceneObject().Name();
                }
            }
    }
}

// On a desktop the wheel over a card steps the carousel, in both menus; under the settings
// window it does nothing.
TEST_F(Menus, TheWheelStepsTheCarouselOverItsCards) {
    Start("PacksScene");
    runner.RunFor(3.0f);
    const std::string first = Centred();
    auto wheel = [&](float steps) {
        engine::Input::MouseWheel({640, 360}, {0, steps});
        runner.RunFor(2.0f);
    };
    wheel(-1);
    const std::string second = Centred();
    EXPECT_NE(second, first);
    wheel(1);
    EXPECT_EQ(Centred(), first);

    ASSERT_TRUE(TapPath("Canvas/Settings"));
    runner.RunFor(0.5f);
    wheel(-1);
    EXPECT_EQ(Centred(), first);
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Close"));
    runner.RunFor(0.5f);

    Choose(GameController::Data().PackDatas().front().nameID);
    ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
    runner.RunFor(2.0f);
    const std::string item = Centred();
    wheel(-2);
    EXPECT_NE(Centred(), item);
}

}  // namespace

namespace {

// --start-scene GameScene with no --item (or no --pack): the puzzle starts on an item, the first
// of the pack given or else of the first pack, never on "Prefabs//".
TEST_F(Menus, TheGameSceneStartedAloneTakesAPacksFirstItem) {
    const auto& packs = GameController::Data().PackDatas();
    ASSERT_GE(packs.size(), 2u);
    struct Case {
        std::string pack, item, wantPack, wantItem;
    };
    const Case cases[] = {
        {"", "", packs.front().nameID, packs.front()._items.front().name},
        {packs[1].nameID, "", packs[1].nameID, packs[1]._items.front().name},
        {packs[1].nameID, "2", packs[1].nameID, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack + "/" + c.item);
        GameController::PlayerData().SetCurrPackKey(std::nullopt);
        app::ChooseStartItem("GameScene", c.pack, c.item);
        EXPECT_EQ(GameController::PlayerData().CurrPackKey().value_or(""), c.wantPack);
        EXPECT_EQ(GameController::PlayerData().CurrItemKey().value_or(""), c.wantItem);
    }
    // Another first scene named alone is left to the menus.
    GameController::PlayerData().SetCurrPackKey(std::nullopt);
    GameController::PlayerData().SetCurrItemKey(std::nullopt);
    app::ChooseStartItem("PacksScene", "", "");
    EXPECT_FALSE(GameController::PlayerData().CurrPackKey().has_value());
}

}  // namespace
