// The start-up sequencer, the log filter, the consent pieces and the links' size factor.

#include <fstream>

#include "ads_fixture.h"
#include "core/localize.h"
#include "engine/core/main_thread.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/platform/device_info.h"
#include "engine/platform/localization.h"
#include "engine/platform/url_opener.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "startup/gdpr.h"
#include "startup/logger.h"
#include "windows/text_link.h"

namespace adstest {
namespace {

using Kobbly::DebugTools::Logger;

// IniFirebase stands first in _order but has no action here, so the run begins at IniAdmob. The
// steps after it show one that finishes at once, one that waits for its report and one that
// throws.
TEST_F(Ads, StepsRunOneAtATimeInTheirOrderOnTheMainThread) {
    runner.Start("AdsTest");
    runner.Frame();
    std::vector<std::string> ran;
    auto step = [&ran](NameOrder n) { return [&ran, n] { ran.emplace_back(Kobbly::OrderAction::ToString(n)); }; };
    // Registered in another order than they run; IniAppod twice (the second wins).
    OrderActionController::AddToOrderOnIni(NameOrder::reqAdmobInt, step(NameOrder::reqAdmobInt));
    OrderActionController::AddToOrderOnIni(NameOrder::IniAppod, [] { FAIL() << "replaced"; });
    OrderActionController::AddToOrderOnIni(NameOrder::IniAppod, step(NameOrder::IniAppod));
    OrderActionController::AddToOrderOnIni(NameOrder::IniAdmob, [&ran] {
        ran.emplace_back("IniAdmob");
        // Finishing from inside its own action: the next still runs on a later update.
        OrderActionController::FinishStep(NameOrder::IniAdmob);
        // ran still holds just this step once FinishStep has returned, so the report did not call
        // the next action from inside this one.
        EXPECT_EQ(ran.size(), 1u);
    });
    // This step never reports its end, so the sequence can go on only if the sequencer catches the
    // exception and moves past it.
    OrderActionController::AddToOrderOnIni(NameOrder::reqAdmobBan, [] { throw std::runtime_error("no network"); });
    OrderActionController::AddToOrderOnIni(NameOrder::checkGDPR, [] { FAIL() << "not in the run order"; });
    StartSequencer();
    runner.Frames(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"IniAdmob", "IniAppod"}));
    EXPECT_EQ(OrderActionController::CurrentState(), NameOrder::IniAppod);
    // A report for another step, or a second one, changes nothing.
    OrderActionController::FinishStep(NameOrder::reqAdmobInt);
    // The first report ends IniAppod. The repeat must not carry over to a later step, or
    // reqAdmobInt would no longer be current below.
    OrderActionController::FinishStep(NameOrder::IniAppod);
    OrderActionController::FinishStep(NameOrder::IniAppod);
    runner.Frames(3);
    // The throwing step is logged with its name and skipped.
    EXPECT_EQ(log.Count("Oreder Action, reqAdmobBan"), 1);
    EXPECT_TRUE(log.Contains("no network"));
    EXPECT_EQ(ran, (std::vector<std::string>{"IniAdmob", "IniAppod", "reqAdmobInt"}));
    EXPECT_EQ(OrderActionController::CurrentState(), NameOrder::reqAdmobInt);
    OrderActionController::FinishStep(NameOrder::reqAdmobInt);
    runner.Frames(2);
    EXPECT_EQ(OrderActionController::CurrentState(), NameOrder::empty);
    // The pack menu loads again: a second sequencer runs nothing again.
    StartSequencer();
    runner.Frames(3);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(Ads, AFinishReportedFromAnotherThreadMovesTheSequenceOnTheMainThread) {
    runner.Start("AdsTest");
    runner.Frame();
    // A default thread id stands for no thread, so the comparison at the end also fails if the
    // second step never ran.
    std::thread::id second;
    OrderActionController::AddToOrderOnIni(NameOrder::IniAdmob, [] {});
    OrderActionController::AddToOrderOnIni(NameOrder::reqAdmobBan, [&second] { second = std::this_thread::get_id(); });
    StartSequencer();
    runner.Frames(2);
    // Joining makes sure the report is in before the next frames are stepped. The action must then
    // run on the thread that steps them, not on the one that reported.
    std::thread([] { OrderActionController::FinishStep(NameOrder::IniAdmob); }).join();
    runner.Frames(2);
    EXPECT_EQ(second, std::this_thread::get_id());
}

TEST_F(Ads, NoRegisteredStepLeavesTheSequencerIdle) {
    runner.Start("AdsTest");
    runner.Frame();
    StartSequencer();
    runner.Frames(3);
    EXPECT_EQ(OrderActionController::CurrentState(), NameOrder::empty);
}

// The filter, the log file and _override belong to the whole process and no fixture resets them
// here, so the case puts the filter and _override back itself.
TEST(Logger, AfterStartUpOnlyErrorsAndExceptionsAreWrittenOutButTheCaptureSeesAll) {
    const std::string path = ::testing::TempDir() + "/logger_test.log";
    std::remove(path.c_str());
    engine::LogCapture cap;
    engine::Log::SetStderr(false);
    engine::Log::OpenFile(path);
    Logger::Ini();
    engine::Log::Info("ADS! Repeat Interst time: 60");
    engine::Log::Error("ADS! The ads configuration is missing");
    engine::Log::Exception("Oreder Action, IniAdmob");
    Logger::_override = engine::LogLevel::Info;  // --log-level info
    Logger::Ini();
    // The int 2 is turned into text before it replaces {1}, and the line reaches the file because
    // the second Ini took its level from _override.
    Logger::LogF("{0} and {1}", "kept", 2);
    // Closed before it is read back, so that lines still held in a buffer are in the file.
    engine::Log::CloseFile();
    engine::Log::SetFilter(engine::LogLevel::Info);
    Logger::_override.reset();
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("Repeat Interst"), std::string::npos);
    EXPECT_NE(all.find("configuration is missing"), std::string::npos);
    EXPECT_NE(all.find("Oreder Action, IniAdmob"), std::string::npos);
    EXPECT_NE(all.find("kept and 2"), std::string::npos);
    EXPECT_TRUE(cap.Contains("Repeat Interst"));
}

TEST_F(Ads, TheConsentFlagIsStoredAsThreeStates) {
    std::vector<std::optional<bool>> raised;
    GDPRPermission::OnChangeAgree += engine::Delegate<void(std::optional<bool>)>::Lambda(
        [&raised](std::optional<bool> v) { raised.push_back(v); });
    EXPECT_EQ(GDPRPermission::AgreeTarget(), std::nullopt);
    // 2 is neither 0 nor 1, so it reads as declined although the setter itself writes -1 for that
    // answer.
    engine::Preferences::SetInt("GDPRFLAG", 2);
    EXPECT_EQ(GDPRPermission::AgreeTarget(), std::optional<bool>(false));
    GDPRPermission::AgreeTarget(true);
    EXPECT_EQ(engine::Preferences::GetInt("GDPRFLAG"), 1);
    GDPRPermission::AgreeTarget(false);
    EXPECT_EQ(engine::Preferences::GetInt("GDPRFLAG"), -1);
    GDPRPermission::AgreeTarget(std::nullopt);
    // The fallback of 9 tells a stored 0 from a missing key: clearing the answer writes 0 and
    // keeps the key.
    EXPECT_EQ(engine::Preferences::GetInt("GDPRFLAG", 9), 0);
    // Three calls of the setter raise three events in order; the reads and the direct SetInt raise
    // none.
    EXPECT_EQ(raised, (std::vector<std::optional<bool>>{true, false, std::nullopt}));
    // The event is static and its handler refers to the local raised, so it must go before the
    // case ends.
    GDPRPermission::OnChangeAgree.Clear();
    EXPECT_EQ(GDPRPermission::GDPR_KEYS.size(), 27u);
    // LV is not in GDPR_KEYS and an empty region matches no key, so neither needs asking. The
    // device service is replaced on each pass, because IsNeedRegion without an argument takes the
    // region from there.
    for (auto [region, need] : {std::pair{"LV", false}, std::pair{"GB", true}, std::pair{"DE", true}, std::pair{"", false}}) {
        engine::Services::Emplace<engine::DesktopDeviceInfo>(engine::DeviceSettings{"en", region, "", ""});
        EXPECT_EQ(GDPRPermission::IsNeedRegion(), need) << region;
    }
}

class Consent : public Ads {
protected:
    // Component types, services and the scenario are put in place before Boot, and the window is
    // taken from the configuration after it. wnd may come back null, so the cases assert it first.
    Consent() {
        engine::ComponentRegistry::Register<GDPRWnd>("GDPRWnd");
        engine::ComponentRegistry::Register<TextLink>("TextLink");
        engine::ComponentRegistry::Register<ClickableText>("ClickableText");
        urls = &engine::Services::Emplace<engine::FakeUrlOpener>();
        engine::Services::Emplace<engine::CatalogueLocalization>(
            engine::CatalogueLocalization::Config{CONSTRUCTOR_LOCALE_DIR, "constructor", "en"}).SetLanguage("en");
        Scenario("{}");
        Boot();
        wnd = AdsController::_config->GDPRWnd();
    }
    // Handlers on this static event refer to locals of the cases and would outlive them.
    ~Consent() override { GDPRWnd::OnWndAction.Clear(); }
    // The screen point of the last character of the policy's link.
    std::optional<engine::Vector2> LinkPoint() {
        engine::Text* t = wnd->_Policy.Get();
        TextLink* link = wnd->_textLink.Get();
        if (!t || !link || link->_links.empty()) return std::nullopt;
        const auto verts = t->Vertices();
        // Quads skip spaces: count the visible characters before the link.
        const std::u32string plain = engine::DecodeUtf8(ClickableText::StripTags(t->text));
        int quad = 0;
        // The count runs up to the link's end, which is exclusive. For the text "My link" with the
        // link on the second word, finish is 7 and six characters are visible, so the last letter
        // is quad 5 and its vertices start at 20.
        for (int i = 0; i < link->_links[0].finish && i < static_cast<int>(plain.size()); ++i)
            if (plain[static_cast<size_t>(i)] != U' ') ++quad;
        size_t v = static_cast<size_t>(quad - 1) * 4;
        // Vertices v and v + 2 are opposite corners of the quad. With no visible character quad -
        // 1 is -1, which wraps to a huge unsigned index and ends here too.
        if (v + 2 >= verts.size()) return std::nullopt;
        // What the text's own hit test divides the quads by, worked out afresh.
        const engine::Vector2 d = link->_clicable->GetDeltaSize();
        const engine::Vector3 local{(verts[v].position.x + verts[v + 2].position.x) / 2 / d.x,
                                    (verts[v].position.y + verts[v + 2].position.y) / 2 / d.y, 0};
        const engine::Vector3 world = t->GetTransform().TransformPoint(local);
        return engine::Vector2{world.x, world.y};
    }
    void Tap(engine::Vector2 at) {
        engine::Input::PointerDown(0, at);
        runner.Frames(2);
        engine::Input::PointerUp(0, at);
        runner.Frames(2);
    }
    engine::FakeUrlOpener* urls = nullptr;
    GDPRWnd* wnd = nullptr;
};

TEST_F(Consent, YesClosesTheWindowWithItsAnswerAndTheAction) {
    ASSERT_NE(wnd, nullptr);
    std::vector<std::string> actions;
    GDPRWnd::OnWndAction += engine::Delegate<void(std::string)>::Lambda([&actions](std::string a) { actions.push_back(a); });
    int yes = 0;
    // A no would show as -1 and a second yes as 2.
    wnd->OnCloseWnd += engine::Delegate<void(GDPRWnd*, bool)>::Lambda([&yes](GDPRWnd*, bool agreed) { yes += agreed ? 1 : -1; });
    runner.Frames(2);
    EXPECT_NE(wnd->_Policy->text.find("<b><color=#8AD402>"), std::string::npos);
    // wnd is a plain pointer and must not be used once the window is destroyed; the Ref can still
    // be asked whether it exists.
    engine::Ref<GDPRWnd> ref = wnd;
    wnd->OnClickYes();
    runner.Frames(2);
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(actions, (std::vector<std::string>{"ClickYes"}));
    // The window does not store the answer itself.
    EXPECT_FALSE(engine::Preferences::HasKey("GDPRFLAG"));
}

TEST_F(Consent, ThePolicyLinkStillOpensAfterTheWindowChangesSize) {
    ASSERT_NE(wnd, nullptr);
    runner.Frames(3);
    std::vector<int> tapped;
    wnd->_textLink->_clicable->ClickText += engine::Delegate<void(int)>::Lambda([&tapped](int i) { tapped.push_back(i); });
    const int last = wnd->_textLink->_links[0].finish - 1;
    // The second size keeps the 16:9 shape and changes the scale; the third changes the shape to
    // 4:3.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
        engine::NullBackend::Install(w, h);
        runner.Frames(3);
        auto at = LinkPoint();
        ASSERT_TRUE(at);
        Tap(*at);
        // The very character under the finger, on every shape of the window.
        ASSERT_FALSE(tapped.empty()) << w << "x" << h;
        EXPECT_EQ(tapped.back(), last) << w << "x" << h;
    }
    ASSERT_EQ(urls->opened.size(), 3u);
    EXPECT_EQ(urls->opened[0], "https://tarvelo.by/privacy");
}

}  // namespace
}  // namespace adstest

namespace adstest {
namespace {

TEST_F(Ads, TheTrackingViewHidesTheBannersAsksOnlyOnIosAndTellsItsEnd) {
    engine::ComponentRegistry::Register<::Ads::ATTRequest::ATTWndView>("ATTWndView");
    AdsController::SetAdsOrder({"Our"});
    Scenario("{}");
    Boot();
    AdsController::ShowBanner(BannerPos::top);
    runner.Frames(2);
    // Without a banner on screen first, finding none after the view opens would prove nothing.
    ASSERT_TRUE(AdsController::IsBannerShow());
    auto tpl = engine::ResourceStore::Load<engine::Template>("Prefabs/UI/ATTWndView");
    ASSERT_TRUE(tpl);
    auto* view = engine::Instantiate<::Ads::ATTRequest::ATTWndView>(tpl);
    ASSERT_NE(view, nullptr);
    runner.Frames(2);
    EXPECT_FALSE(AdsController::IsBannerShow());
    view->_requestBtn->onClick.Raise();
    EXPECT_TRUE(log.Contains("can be requested on iOS only"));
    int ended = 0;
    view->OnDestroyHandle += engine::Delegate<void()>::Lambda([&ended] { ++ended; });
    engine::Destroy(&view->GetSceneObject());
    runner.Frame();
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace adstest
