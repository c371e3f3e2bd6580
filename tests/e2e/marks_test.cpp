// Marks of finished pictures in the shipped game: recorded when the last part lands, before the
// celebration, kept through a kill, shown as stars on the item icons and as dots and a ribbon on
// the pack cards. And the play log's day of finishes.
#include "core/finished_items.h"
#include "core/play_log.h"
#include "core/stored_key.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/ui/graphic.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"
#include "puzzle/item_obj.h"
#include "puzzle/game_scene_controller.h"
#include "real_game.h"

namespace {

using namespace e2e;

class Marks : public ::testing::Test, public RealGame {
protected:
    void SetUp() override {
        FinishedItems::ForgetForTesting();
        PlayLog::ForgetForTesting();
        StoredKey::ForgetReportsForTesting();
    }
    // The game scene on this picture, finished at once (as its last part lands).
    void Finish(const std::string& pack, const std::string& item) {
        GameController::PlayerData().SetCurrPackKey(pack);
        GameController::PlayerData().SetCurrItemKey(item);
        Load("GameScene", 1.0f);
        auto* ctl = FindFirst<GameSceneController>();
        ASSERT_NE(ctl, nullptr);
        ctl->OnEndGame();
    }
    MenuItemBtn* Button(const std::string& id) {
        UnlimitedScroll* s = FindFirst<UnlimitedScroll>();
        if (!s) return nullptr;
        for (engine::RectTransform* e : s->Childs())
            if (auto* b = e->GetSceneObject().GetComponent<MenuItemBtn>(); b && b->_id == id) return b;
        return nullptr;
    }
    static bool Has(MenuItemBtn* b, const std::string& path) {
        engine::Transform* t = b && b->_image ? b->_image->GetTransform().Find(path) : nullptr;
        return t && t->GetSceneObject().ActiveInHierarchy();
    }
};

TEST_F(Marks, AFinishIsStoredBeforeTheBalloonsAndSurvivesAKill) {
    Start("PacksScene");
    Finish("ships", "5");
    // Stored at once: the balloons are still up, the scene has not moved on.
    EXPECT_EQ(engine::Scenes::ActiveName(), "GameScene");
    EXPECT_EQ(engine::Preferences::GetString(FinishedItems::key), R"({"ships":["5"]})");
    EXPECT_EQ(GameController::PlayerData().CurrItemKey().value_or(""), "0");
    const std::string log = engine::Preferences::GetString(PlayLog::key);
    EXPECT_EQ(log, R"([{"date":")" + PlayLog::Today() + R"(","seconds":0,"finished":1,"packs":{"ships":1}}])");

    // Killed now: the next run reads the mark back and the item menu shows it.
    runner.ReopenPreferences();
    FinishedItems::ForgetForTesting();
    EXPECT_TRUE(FinishedItems::IsFinished("ships", "5"));
    Load("ItemsScene");
    EXPECT_TRUE(Has(Button("5"), "Marks/Star"));
    EXPECT_FALSE(Has(Button("0"), "Marks/Star"));
    // The star stands in the icon's top-right corner, 24 % of its shorter side.
    engine::RectTransform* star = Button("5")->_image->GetTransform().Find("Marks/Star")->AsRect();
    engine::Vector2 icon = Button("5")->_image->GetSceneObject().GetRectTransform()->SizeDelta();
    EXPECT_NEAR(star->SizeDelta().x, 0.24f * std::min(icon.x, icon.y), 0.01f);
    EXPECT_EQ(star->AnchorMin(), (engine::Vector2{1, 1}));
}

TEST_F(Marks, PackCardsFillADotPerFinishAndWearARibbonWhenAllAreDone) {
    Start("PacksScene");
    const auto& pack = *GameController::Data().FindPack("ships");
    const int total = static_cast<int>(pack.Items().size());
    // Finished in a shuffled order, one twice: the order of first finishes is kept.
    for (const char* item : {"2", "0", "2"}) Finish("ships", item);
    Finish("Sights", "1");
    EXPECT_EQ(engine::Preferences::GetString(FinishedItems::key), R"({"ships":["2","0"],"Sights":["1"]})");
    Load("PacksScene");
    MenuItemBtn* card = Button("ships");
    ASSERT_NE(card, nullptr);
    int full = 0, dots = 0;
    for (int i = 0; i < total; ++i) {
        engine::Transform* dot = card->_image->GetTransform().Find("Marks/Dot" + std::to_string(i));
        ASSERT_NE(dot, nullptr);
        ++dots;
        full += dot->GetSceneObject().GetComponent<engine::Image>()->sprite->Name().find("full") != std::string::npos;
    }
    EXPECT_EQ(dots, total);
    EXPECT_EQ(full, 2);
    EXPECT_FALSE(Has(card, "Marks/Ribbon"));

    for (const auto& item : pack.Items()) Finish("ships", item.name);
    Load("PacksScene");
    EXPECT_TRUE(Has(Button("ships"), "Marks/Ribbon"));
    EXPECT_FALSE(Has(Button("Sights"), "Marks/Ribbon"));
}

TEST_F(Marks, APackOfMoreThanTwelveShowsABarThatFills) {
    Start("PacksScene");
    MenuItemBtn* card = Button("ships");
    ASSERT_NE(card, nullptr);
    card->ShowPackProgress(5, 20);
    engine::Transform* fill = card->_image->GetTransform().Find("Marks/BarFill");
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->GetSceneObject().GetComponent<engine::Image>()->fillAmount, 0.25f);
    EXPECT_EQ(card->_image->GetTransform().Find("Marks/Dot0"), nullptr);
    card->ShowPackProgress(20, 20);
    EXPECT_TRUE(Has(card, "Marks/Ribbon"));
}

// Damaged stored marks and logs fall back to none, kept aside, one error line each.
TEST_F(Marks, DamagedStoredValuesFallBackAndAreKeptAside) {
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {FinishedItems::key, "[]"},
        {FinishedItems::key, R"({"ships":"0"})"},
        {FinishedItems::key, R"({"ships":[0,1]})"},
        {FinishedItems::key, "{\"ships\":[\"0\""},
        {PlayLog::key, "{}"},
        {PlayLog::key, R"([{"date":"2027-13-01","seconds":1,"finished":0,"packs":{}}])"},
        {PlayLog::key, R"([{"date":"junk","seconds":1,"finished":0}])"},
        {PlayLog::key, R"([{"date":"2027-01-04","seconds":-5,"finished":0}])"},
        {PlayLog::key, R"([{"date":"2027-01-04","seconds":99999999,"finished":0}])"},
        {PlayLog::key, R"([{"date":"2027-01-04","seconds":1,"finished":"3"}])"},
        {PlayLog::key, R"([{"date":"2027-01-04","seconds":1,"finished":1,"packs":{"ships":-1}}])"},
        {PlayLog::key, R"([{"date":"2027-01-04","seconds":1,"finished":1},{"date":"2027-01-03","seconds":1,"finished":1}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Preferences::DeleteAll();
        FinishedItems::ForgetForTesting();
        PlayLog::ForgetForTesting();
        StoredKey::ForgetReportsForTesting();
        engine::Preferences::SetString(c.key, c.text);
        engine::LogCapture capture;
        EXPECT_TRUE(FinishedItems::All().empty());
        EXPECT_TRUE(PlayLog::Days().empty());
        EXPECT_EQ(engine::Preferences::GetString(StoredKey::DamagedKey(c.key)), c.text);
        EXPECT_EQ(capture.Count("was damaged"), 1);
    }
    // A wrong kind is damage too.
    engine::Preferences::DeleteAll();
    FinishedItems::ForgetForTesting();
    StoredKey::ForgetReportsForTesting();
    engine::Preferences::SetInt(FinishedItems::key, 3);
    EXPECT_TRUE(FinishedItems::All().empty());
    EXPECT_EQ(engine::Preferences::GetString(StoredKey::DamagedKey(FinishedItems::key)), "3");
}

TEST_F(Marks, ThePlayLogKeepsSixtyDaysAndAClockMovedBackKeepsCountingOnTheNewestDay) {
    std::string text = "[";
    for (int i = 0; i < 61; ++i)
        text += std::string(i ? "," : "") + R"({"date":")" + PlayLog::DaysBefore("2026-12-31", 60 - i) +
                R"(","seconds":10,"finished":1,"packs":{"ships":1}})";
    text += "]";
    std::vector<PlayLog::Day> days;
    ASSERT_TRUE(PlayLog::Parse(text, days));
    ASSERT_EQ(days.size(), PlayLog::kMaxDays);
    EXPECT_EQ(days.front().date, "2026-11-02");
    EXPECT_EQ(PlayLog::ToText(days).find(' '), std::string::npos);

    // A stored day after today (the clock moved back): time and finishes go on that entry.
    const std::string later = PlayLog::DaysBefore(PlayLog::Today(), -3);
    engine::Preferences::SetString(PlayLog::key, R"([{"date":")" + later + R"(","seconds":10,"finished":1,"packs":{}}])");
    PlayLog::ForgetForTesting();
    PlayLog::AddSeconds(20);
    PlayLog::RecordFinish("ships");
    ASSERT_EQ(PlayLog::Days().size(), 1u);
    EXPECT_EQ(PlayLog::Days().back().date, later);
    EXPECT_EQ(PlayLog::Days().back().seconds, 30);
    EXPECT_EQ(PlayLog::Days().back().finished, 2);
}

}  // namespace
