// The parents' corner in the shipped game: behind the gate of the settings window, over it
// with the settings' panel hidden, closed by its own button or Escape.
#include "core/prize_progress.h"
#include "core/stored_key.h"
#include "engine/data/preferences.h"
#include "real_game.h"
#include "windows/calcualte_wnd.h"
#include "windows/parents_corner_wnd.h"
#include "windows/settings_wnd.h"

namespace {

using namespace e2e;

class Corner : public ::testing::Test, public RealGame {
protected:
    void SetUp() override {
        PrizeProgress::ForgetForTesting();
        StoredKey::ForgetReportsForTesting();
    }
    bool Shown(const std::string& path) {
        size_t slash = path.find('/');
        engine::SceneObject* root = engine::SceneObject::Find(path.substr(0, slash));
        engine::Transform* t = root ? root->GetTransform().Find(path.substr(slash + 1)) : nullptr;
        return t && t->GetSceneObject().ActiveInHierarchy();
    }
    // Settings, the grown-ups' button, and the gate answered: right or wrong.
    void OpenCorner(bool rightAnswer = true) {
        Start("PacksScene");
        ASSERT_TRUE(TapPath("Canvas/Settings"));
        runner.RunFor(0.5f);
        ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Parents"));
        runner.RunFor(0.5f);
        auto* gate = FindFirst<Calculator::CalcualteWnd>();
        ASSERT_NE(gate, nullptr);
        const int answer = rightAnswer ? gate->res : gate->res + 1;
        for (int digit : {answer / 10, answer % 10}) {
            ASSERT_TRUE(TapPath("Canvas/CalcualteWnd/Panel/Keys/Key" + std::to_string(digit)));
            runner.RunFor(0.2f);
        }
        runner.RunFor(0.6f);
    }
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
    EXPECT_EQ(WindowController::listWindows.size(), 2u);
    EXPECT_TRUE(Shown("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));

    Escape();
    EXPECT_EQ(FindFirst<ParentsCornerWnd>(), nullptr);
    ASSERT_NE(FindFirst<SettingsWnd>(), nullptr);
    EXPECT_TRUE(Shown("Canvas/SettingsWnd/Panel/Close"));
    // Opened again (a new question), closed by its own button.
    ASSERT_TRUE(TapPath("Canvas/SettingsWnd/Panel/Parents"));
    runner.RunFor(0.5f);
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
    EXPECT_TRUE(Shown("Canvas/SettingsWnd/Panel"));
}

TEST_F(Corner, TheGiftSwitchStoresTheOptionAndTheCountFromThenOn) {
    OpenCorner();
    GameController::PlayerData().SetCountPrize(3);
    EXPECT_FALSE(engine::Preferences::HasKey(PrizeProgress::countKey));
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::keepKey, -1), 1);
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::countKey, -1), 3);
    GameController::PlayerData().SetCountPrize(4);
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::countKey, -1), 4);
    ASSERT_TRUE(TapPath("Canvas/ParentsCornerWnd/Panel/Rows/KeepProgress/Switch"));
    EXPECT_EQ(engine::Preferences::GetInt(PrizeProgress::keepKey, -1), 0);
    EXPECT_FALSE(engine::Preferences::HasKey(PrizeProgress::countKey));
}

}  // namespace
