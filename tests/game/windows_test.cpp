/*
 * Exercises the game's UI components with GoogleTest: the arithmetic gate, the settings window,
 * the two-state buttons, link markup with tapping, and two small text effects. Windows mounts
 * templates and sprites in ResourceStore and creates a canvas; Settings and Swaps build on it,
 * while Tapping sets up its own scaled canvas. Fakes placed in Services record opened links and
 * shared content, so a test presses a button, advances the runner and then reads what the fakes
 * hold. Window lists, preferences and resources are static state, so the fixtures set them up
 * before any component is created.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/platform/image.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game_fixture.h"
#include "gate_template.h"
#include "promo/promo.h"
#include "promo/urls.h"
#include "windows/acceleration_state.h"
#include "windows/calcualte_wnd.h"
#include "windows/settings_wnd.h"
#include "windows/swap_btn.h"
#include "windows/switch_button.h"
#include "windows/text_animation.h"
#include "windows/text_link.h"
#include "windows/window_controller.h"
#include "windows/windows.h"

using namespace engine;
using Calculator::CalcualteWnd;
using Calculator::CalculateBtn;
using gametest::GateTemplate;

namespace {

// Spliced into the test configuration and also compared with the shipped one. It already carries a
// query string, which is why the expected campaign suffixes begin with an ampersand.
const char* kGameLink = "https://play.google.com/store/apps/details?id=by.tarvelo.constructor";

// The component fields name their targets by slash-separated paths of child names, so renaming a
// child means changing the matching field too. The gate prefab is a resource path instead, and
// SetUp must have mounted it before a button is pressed.
const char* kSettingsTemplate = R"({"$type": "Template", "root": {"name": "SettingsWnd",
  "transform": {"type": "RectTransform"},
  "components": [{"type": "SettingsWnd", "_panel": "Panel", "_close": "Panel/Close", "_rate": "Panel/Rate",
                  "_cupBtn": "Panel/Cup", "_shareBtn": "Panel/Share", "_calculatePref": "Prefabs/Gate"}],
  "children": [{"name": "Panel", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}],
   "children": [
    {"name": "Close", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Rate", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Cup", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Share", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}
  ]}]}})";

// A 4 x 2 picture, red on the left half and blue on the right; the share sprite is the blue half.
std::string TwoColourPng() {
    Bitmap b;
    b.width = 4;
    b.height = 2;
    b.rgba.resize(4 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes per pixel. Columns 0 and 1 get 255 in byte 0, columns 2 and 3 get it in
            // byte 2, so a crop starting at x = 2 contains no red.
            uint8_t* p = b.Pixel(x, y);
            p[0] = x < 2 ? 255 : 0;
            p[2] = x < 2 ? 0 : 255;
            p[3] = 255;
        }
    return *EncodePng(b);
}

std::string UrlsConf(bool withPicture = true) {
    // The three store links differ, so a result equal to kGameLink shows that the Android value
    // was picked. The share text here is a localization key, not the text that gets shared.
    return std::string(R"({"$type": "UrlsAsset", "_urls": {"_urls": [{"key": 0, "AndrVal": ")") + kGameLink +
           R"(", "HuaweiVal": "https://huawei.example/app", "IOSVal": "https://ios.example/app"}]},
           "_shareImg": ")" + (withPicture ? "Sprites/Share/half" : "") + R"(", "nameAppKey": "Constructor",
           "shareText": "shareText"})";
}

// Base fixture for the window tests. It leaves an empty canvas and mounted prefabs, and each test
// instantiates what it needs.
class Windows : public gametest::Game {
protected:
    void SetUp() override {
        RegisterWindowsComponents();
        RegisterPromoTypes();
        // The window list and the tilt flag are static and outlive a test, so they are cleared
        // here; a leftover entry would upset the CanOpenWindow checks and the window counts.
        WindowController::listWindows.clear();
        AccelerationState::_isOn = false;
        ResourceStore::Mount("Prefabs/Gate", "json", GateTemplate());
        ResourceStore::Mount("Prefabs/SettingsWnd", "json", kSettingsTemplate);
        ResourceStore::Mount("Sprites/Share/two", "png", TwoColourPng());
        // The rectangle reads x, y, width, height: starting at x = 2 and 2 wide, it covers the
        // blue columns of the 4-pixel texture.
        ResourceStore::Mount("Sprites/Share/half", "json",
                             R"({"$type": "Sprite", "texture": "two.png", "rect": [2, 0, 2, 2]})");
        auto* c = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        c->AddComponent<Canvas>();
        canvas = &c->GetTransform();
    }
    // Drops the fakes installed by derived fixtures. Their raw pointers into Services must not be
    // used after this.
    void TearDown() override { Services::Reset(); }

    CalcualteWnd* OpenGate() {
        return Instantiate<CalcualteWnd>(ResourceStore::Load<Template>("Prefabs/Gate"), canvas);
    }
    // Looks a key up by the digit it carries and not by its place in the list. Returns null when
    // no living key has that digit, so callers must ask for one that exists.
    static CalculateBtn* Key(CalcualteWnd* gate, int digit) {
        for (CalculateBtn* k : Alive(gate->_btns))
            if (k->num == digit) return k;
        return nullptr;
    }
    static void Type(CalcualteWnd* gate, std::vector<int> digits) {
        // Presses the underlying Button instead of calling Click, so a key that has been made
        // non-interactive ignores the press as it would for a player.
        for (int d : digits) Key(gate, d)->_btn->Press();
    }
    static std::vector<int> Digits(int n) {
        std::vector<int> out;
        // Splits a number into key presses, for example 15 into 1 and 5. The number must not be
        // negative, since a minus sign would turn into a digit no key has.
        for (char c : std::to_string(n)) out.push_back(c - '0');
        return out;
    }
    CalcualteWnd* FindGate() const { return canvas->GetSceneObject().GetComponentInChildren<CalcualteWnd>(); }

    Transform* canvas = nullptr;
};

// --- parental gate ----------------------------------------------------------------------

TEST_F(Windows, TheGateJudgesTwoDigitAnswersOnce) {
    struct Case {
        std::vector<int> typed;
        const char* shown;
        bool judged;
        bool right;
    };
    // With 15 as the right answer, 0, 1, 5 shows 15 because leading zeros vanish. A value of 10
    // leaves the gate waiting, and a further 5 makes 105, which is judged wrong; repeated zeros
    // stay a single 0 and are never judged.
    const Case cases[] = {
        {{1}, "1", false, false},      {{1, 5}, "15", true, true},   {{1, 4}, "14", true, false},
        {{0, 1, 5}, "15", true, true}, {{1, 0}, "10", false, false}, {{1, 0, 5}, "105", true, false},
        {{0, 0, 0}, "0", false, false},
    };
    for (const Case& c : cases) {
        CalcualteWnd* gate = OpenGate();
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->_output->text, "");
        EXPECT_FALSE(WindowController::CanOpenWindow());
        // Replaces the random answer after opening, so the table can use fixed digits.
        gate->res = 15;  // the question 13+2
        int finished = 0;
        // Success adds 1 and failure would add 100, so one number reveals both the count and the
        // kind of call. A wrong answer is expected to leave it at 0: the event is not raised at
        // all.
        gate->OnFinish += Event<bool>::Handler::Lambda([&](bool ok) { finished += ok ? 1 : 100; });
        // The reference turns false once the gate is destroyed, which the raw pointer cannot tell.
        Ref<CalcualteWnd> ref = gate;
        Type(gate, c.typed);
        EXPECT_EQ(gate->_output->text, c.shown);
        EXPECT_EQ(finished, c.right ? 1 : 0) << c.shown;
        EXPECT_EQ(Key(gate, 7)->Interactive(), !c.judged) << c.shown;
        EXPECT_EQ(gate->_closeBtn->Interactable(), !c.judged);
        if (c.judged) {
            Key(gate, 3)->_btn->Press();  // dead keys
            EXPECT_EQ(gate->_output->text, c.shown);
            // A judged gate stays visible for a moment: it must still exist after 0.4 s and be
            // gone by 0.55 s. The raw pointer must not be touched after the second run.
            runner.RunFor(0.4f);
            EXPECT_TRUE(ref) << c.shown;
            runner.RunFor(0.15f);
            EXPECT_FALSE(ref) << c.shown;
            EXPECT_TRUE(WindowController::CanOpenWindow());
        } else {
            // Without a judgement no timer closes the gate, so it outlasts a full second and goes
            // only through its close button.
            runner.RunFor(1.0f);
            EXPECT_TRUE(ref) << c.shown;
            gate->_closeBtn->Press();
            runner.Frame();
            EXPECT_FALSE(ref);
        }
        // Checked again after the gate is gone, because neither the delayed closing nor the close
        // button may raise a second result.
        EXPECT_EQ(finished, c.right ? 1 : 0) << c.shown;
    }
}

TEST_F(Windows, TheQuestionAlwaysHasATwoDigitAnswerAndReadsAPlusB) {
    CalcualteWnd* gate = OpenGate();
    std::set<int> answers;
    // Seeding each round makes the questions repeatable, and 400 seeds are enough to reach all
    // eight answers expected below.
    for (uint64_t seed = 0; seed < 400; ++seed) {
        Random::Seed(seed);
        gate->GenerateExpression();
        const std::string& q = gate->_expression->text;
        int a = 0, b = 0;
        char plus = 0, eq = 0, extra = 0;
        // A count of exactly 4 means that the fifth conversion failed, so nothing follows the
        // equals sign.
        ASSERT_EQ(std::sscanf(q.c_str(), "%d%c%d%c%c", &a, &plus, &b, &eq, &extra), 4) << q;
        EXPECT_EQ(plus, '+');
        EXPECT_EQ(eq, '=');
        // Rebuilding the text from the parsed numbers catches spaces, signs or leading zeros,
        // which the integer conversion would silently accept.
        EXPECT_EQ(q, std::to_string(a) + "+" + std::to_string(b) + "=");
        EXPECT_EQ(a + b, gate->res) << q;
        EXPECT_GE(gate->res, CalcualteWnd::MIN_RES);
        // The upper bound is exclusive. The set at the end shows the range actually reached, 11 to
        // 18.
        EXPECT_LT(gate->res, CalcualteWnd::MAX_RES);
        EXPECT_GE(a, 10) << q;
        EXPECT_GE(b, 1) << q;
        // With the first number at least 10 and the second at least 1, the smallest answer has a
        // single possible question.
        if (gate->res == 11) {
            EXPECT_EQ(q, "10+1=");
        }
        answers.insert(gate->res);
    }
    EXPECT_EQ(answers, (std::set<int>{11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(Windows, KeysShowTheirDigitAndANewGateAsksANewQuestion) {
    CalcualteWnd* gate = OpenGate();
    ASSERT_EQ(gate->_btns.size(), 10u);
    EXPECT_EQ(Key(gate, 7)->_text->text, "7");
    std::vector<int> seen;
    Key(gate, 7)->OnClick += Event<int>::Handler::Lambda([&](int d) { seen.push_back(d); });
    Key(gate, 7)->Click();
    EXPECT_EQ(seen, std::vector<int>{7});
    std::set<std::string> questions;
    // Twenty gates are opened and left open. Two different questions among them are enough, since
    // a random repeat is legitimate.
    for (int i = 0; i < 20; ++i) questions.insert(OpenGate()->_expression->text);
    EXPECT_GT(questions.size(), 1u);
}

// --- settings window ----------------------------------------------------------------------

class Settings : public Windows {
protected:
    // The base set-up comes first because it mounts the prefab and creates the canvas used here.
    // The link configuration and the fakes are in place before the window is instantiated.
    void SetUp() override {
        Windows::SetUp();
        ResourceStore::Mount("UrlsConf", "json", UrlsConf());
        urls = &Services::Emplace<FakeUrlOpener>();
        share = &Services::Emplace<FakeShareSheet>();
        auto& loc = Services::Emplace<FakeLocalization>();
        loc.catalogues["en"]["shareText"] = "Build cars with me!";
        wnd = Instantiate<SettingsWnd>(ResourceStore::Load<Template>("Prefabs/SettingsWnd"), canvas);
        runner.Frame();
    }
    // Answers the gate the last button opened, rightly or wrongly.
    void Answer(bool right) {
        // A failed assertion here returns from this helper only; the calling test carries on.
        CalcualteWnd* gate = FindGate();
        ASSERT_TRUE(gate);
        // The answer plus one is a wrong value that still gets judged: answers run from 11 to 18,
        // so it lies between 12 and 19 and has two digits.
        Type(gate, Digits(right ? gate->res : gate->res + 1));
    }

    // None of these is owned by the fixture: the window belongs to the scene and the fakes to
    // Services.
    SettingsWnd* wnd = nullptr;
    FakeUrlOpener* urls = nullptr;
    FakeShareSheet* share = nullptr;
};

TEST_F(Settings, RatingGoesThroughTheGateAndOpensTheStoreWithItsCampaign) {
    EXPECT_FALSE(WindowController::CanOpenWindow());
    wnd->_rate->Press();
    CalcualteWnd* gate = FindGate();
    ASSERT_TRUE(gate);
    // The gate is a sibling of the settings window under the canvas, not its child, so hiding the
    // settings panel does not hide the gate.
    EXPECT_EQ(gate->GetTransform().Parent(), canvas);
    EXPECT_EQ(WindowController::listWindows.size(), 2u);
    EXPECT_TRUE(urls->opened.empty());  // nothing before the answer
    // The gate alone shows its frame over the settings, whose panel is hidden, not closed.
    runner.Frame();
    ASSERT_TRUE(wnd->_panel);
    EXPECT_FALSE(wnd->_panel->ActiveSelf());
    EXPECT_TRUE(wnd->GetSceneObject().ActiveInHierarchy());
    EXPECT_FALSE(wnd->_close->GetSceneObject().ActiveInHierarchy());
    Answer(false);
    EXPECT_TRUE(urls->opened.empty());
    EXPECT_FALSE(Like::IlikeData::IsClicked());
    // Longer than the 0.55 s within which a judged gate disappears, so what remains in the list is
    // the settings window.
    runner.RunFor(0.6f);
    EXPECT_EQ(WindowController::listWindows.size(), 1u);  // the settings window stays
    EXPECT_TRUE(wnd->_panel->ActiveSelf());  // shown again, and can be closed again
    EXPECT_TRUE(wnd->_close->GetSceneObject().ActiveInHierarchy());

    // A second attempt with the same window shows that a wrong answer does not use up the button.
    wnd->_rate->Press();
    Answer(true);
    EXPECT_EQ(urls->opened, std::vector<std::string>{std::string(kGameLink) + "&utm_source=Rate"});
    EXPECT_TRUE(Like::IlikeData::IsClicked());
    EXPECT_EQ(Preferences::GetInt("IlikeClick"), 1);
}

TEST_F(Settings, SharingHandsTheSheetTheTextTheLinkAndThePicture) {
    wnd->_shareBtn->Press();
    EXPECT_TRUE(share->shared.empty());
    Answer(true);
    ASSERT_EQ(share->shared.size(), 1u);
    const auto& s = share->shared[0];
    // The first line is the catalogue entry found under the key from the configuration; the link
    // follows on its own line with a campaign name different from the one for rating.
    EXPECT_EQ(s.text, std::string("Build cars with me!\n") + kGameLink + "&utm_source=Share");
    EXPECT_EQ(s.fileName, "Image.png");
    auto picture = DecodeImage(s.pngBytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);  // the sprite's half of its texture, not the whole picture
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->Pixel(0, 0)[2], 255);
    EXPECT_EQ(picture->Pixel(0, 0)[0], 0);
    EXPECT_TRUE(urls->opened.empty());
    EXPECT_FALSE(Like::IlikeData::IsClicked());
}

TEST_F(Settings, WithoutTheLinkConfigurationTheActionsDoNothing) {
    // Drops every mounted resource, then puts back the gate alone, since the buttons still have to
    // open it. The settings window already exists and needs no prefab, and the link configuration
    // stays absent.
    ResourceStore::Reset();
    RegisterPromoTypes();
    ResourceStore::Mount("Prefabs/Gate", "json", GateTemplate());
    LogCapture log;
    wnd->_rate->Press();
    Answer(true);
    // Lets the first gate vanish before the second is opened; otherwise FindGate could return the
    // old one, whose keys are dead.
    runner.RunFor(0.6f);
    wnd->_shareBtn->Press();
    Answer(true);
    EXPECT_TRUE(log.Contains("Obj not Found!"));
    EXPECT_TRUE(urls->opened.empty());
    EXPECT_TRUE(share->shared.empty());
    EXPECT_FALSE(Like::IlikeData::IsClicked());  // nothing was rated
}

TEST_F(Settings, ClosingRaisesTheCloseEventAndTheCupLoadsTheGarage) {
    // The pointers are only compared, never followed, because the windows they name are destroyed
    // during the test.
    std::vector<CloseWindow*> closed;
    auto onClose = Event<typeWindow, CloseWindow*>::Handler::Lambda(
        [&](typeWindow, CloseWindow* w) { closed.push_back(w); });
    // The event is static and the handler captures a local vector, so it has to be removed before
    // the test returns. Keeping it in a variable lets the removal name the same handler.
    WindowController::OnClose += onClose;
    wnd->_close->Press();
    runner.Frame();
    EXPECT_EQ(closed, std::vector<CloseWindow*>{wnd});
    EXPECT_TRUE(WindowController::CanOpenWindow());

    // An empty builder is enough, because the test looks at the active scene's name and at what
    // happened to the window.
    Scenes::Register("CarScene", [] {});
    SettingsWnd* again = Instantiate<SettingsWnd>(ResourceStore::Load<Template>("Prefabs/SettingsWnd"), canvas);
    runner.Frame();
    EXPECT_FALSE(WindowController::CanOpenWindow());
    again->_cupBtn->Press();
    runner.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "CarScene");
    EXPECT_EQ(closed.size(), 2u);  // the window went with the old scene
    EXPECT_TRUE(WindowController::CanOpenWindow());
    WindowController::OnClose -= onClose;
}

TEST_F(Windows, TheShippedLinkConfigurationNamesTheGame) {
    // The directory macro comes from the build. This test reads the real asset from disk, so a
    // change to the shipped link fails here.
    std::ifstream in(std::string(CONSTRUCTOR_ASSETS_DIR) + "/Resources/UrlsConf.json");
    ASSERT_TRUE(in);
    ResourceStore::Mount("UrlsConf", "json", std::string(std::istreambuf_iterator<char>(in), {}));
    auto asset = UrlsAsset::LoadAsset();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Urls().Get(Urls::keys::Game), std::optional<std::string>(kGameLink));
    // Set replaces the record of its key; Get answers the Android link on every store here.
    ::Urls table = asset->Urls();
    table.Set(URl(Urls::keys::Game, "https://store.example/x?id=1"));
    EXPECT_EQ(table.Get(Urls::keys::Game), std::optional<std::string>("https://store.example/x?id=1"));
    // The size tells replacing from appending: a second record with the same key would make it 2.
    EXPECT_EQ(table.All().size(), 1u);
    EXPECT_EQ(::Urls{}.Get(Urls::keys::Game), std::nullopt);
}

// --- two-state buttons and the tilt switch ---------------------------------------------------

struct SwapSprites {
    // One separate sprite object for each look, so comparing pointers is enough to tell which one
    // is shown.
    std::shared_ptr<Sprite> onUp, onPress, offUp, offPress, selected, disabled;
};

// Fixture for buttons that swap their sprites between an on and an off set; the concrete component
// is the template argument of Make.
class Swaps : public Windows {
protected:
    static std::shared_ptr<Sprite> Dot(const char* name) {
        // All sprites have the same single white pixel, so they differ by object and name, not by
        // picture.
        Bitmap b;
        b.width = b.height = 1;
        b.rgba = {255, 255, 255, 255};
        return Sprite::FromImage(b, {0.5f, 0.5f}, 100, name);
    }
    // Fields first, then Awake, as a template does.
    template <class T>
    T* Make() {
        SceneObject* o = SceneObject::Create("Swap", canvas, SceneObject::Kind::Rect);
        o->AddComponent<Image>();
        Button* b = o->AddComponent<Button>();
        b->transition = Selectable::Transition::SpriteSwap;
        // Highlighted and pressed start empty because the component has to fill them; selected and
        // disabled are set here because it must leave them alone.
        b->SetSpriteState({nullptr, nullptr, s.selected, s.disabled});
        auto c = std::make_unique<T>();
        c->_onUp = s.onUp;
        c->_onPress = s.onPress;
        c->_offUp = s.offUp;
        c->_offPress = s.offPress;
        return static_cast<T*>(o->AttachComponent(std::move(c), 0, true));
    }
    // Checks the whole look for one state. The highlighted sprite is the same as the resting one,
    // so only pressing changes the picture within a state.
    void ExpectShows(SwapBtn* btn, bool on) {
        EXPECT_EQ(btn->_image->sprite, on ? s.onUp : s.offUp);
        const auto& st = btn->_btn->GetSpriteState();
        EXPECT_EQ(st.highlightedSprite, on ? s.onUp : s.offUp);
        EXPECT_EQ(st.pressedSprite, on ? s.onPress : s.offPress);
        EXPECT_EQ(st.selectedSprite, s.selected);
        EXPECT_EQ(st.disabledSprite, s.disabled);
    }
    // The values follow the field order of SwapSprites, so reordering that struct silently mixes
    // up the looks.
    SwapSprites s{Dot("onUp"), Dot("onPress"), Dot("offUp"), Dot("offPress"), Dot("sel"), Dot("dis")};
};

TEST_F(Swaps, TheTiltSwitchCountsOnlyAStoredOneAsOn) {
    // A stored value of -1 stands for a missing key. The last round leaves 2 in the preferences,
    // and the button part below starts from that.
    for (auto [stored, on] : {std::pair{-1, false}, {0, false}, {1, true}, {2, false}}) {
        if (stored < 0)
            Preferences::DeleteKey("Axselerometr");
        else
            Preferences::SetInt("Axselerometr", stored);
        AccelerationState::Ini();
        EXPECT_EQ(AccelerationState::IsOn(), on) << stored;
    }
    // A stored 2 shows off; writing the same value again leaves the 2 alone.
    AccelerationBtn* btn = Make<AccelerationBtn>();
    ExpectShows(btn, false);
    AccelerationState::SetIsOn(false);
    EXPECT_EQ(Preferences::GetInt("Axselerometr"), 2);
    // Real changes do get written: the first press turns the stored 2 into 1, the second turns 1
    // into 0.
    btn->_btn->Press();
    ExpectShows(btn, true);
    EXPECT_EQ(Preferences::GetInt("Axselerometr"), 1);
    btn->_btn->Press();
    ExpectShows(btn, false);
    EXPECT_EQ(Preferences::GetInt("Axselerometr"), 0);
}

TEST_F(Swaps, TheSoundSwitchShowsWhatWasStoredElsewhere) {
    // The state is set before the button exists, so the button has to read it while being created
    // and not rely on a change event.
    AudioController::setSoundOn(false);
    SounBtn* btn = Make<SounBtn>();
    ExpectShows(btn, false);
    btn->_btn->Press();
    ExpectShows(btn, true);
    EXPECT_EQ(Preferences::GetInt("soundState"), 1);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
    btn->_btn->Press();
    EXPECT_EQ(Preferences::GetInt("soundState"), 0);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
}

TEST_F(Windows, SwitchButtonShowsExactlyOneOfItsButtons) {
    for (bool initial : {false, true}) {
        SceneObject* o = SceneObject::Create("Switch", canvas, SceneObject::Kind::Rect);
        Button* on = SceneObject::Create("On", &o->GetTransform(), SceneObject::Kind::Rect)->AddComponent<Button>();
        Button* off = SceneObject::Create("Off", &o->GetTransform(), SceneObject::Kind::Rect)->AddComponent<Button>();
        auto c = std::make_unique<SwitchButton>();
        c->on = on;
        c->off = off;
        c->defaultState = initial;
        std::vector<bool> changes;
        // Subscribed before the component is attached, so a notification sent while it starts up
        // would be caught. The list must still be empty afterwards: applying the default state is
        // not a change.
        c->StateChanged += Event<bool>::Handler::Lambda([&](bool v) { changes.push_back(v); });
        o->AttachComponent(std::move(c), 0, true);
        EXPECT_EQ(on->GetSceneObject().ActiveSelf(), !initial);
        EXPECT_EQ(off->GetSceneObject().ActiveSelf(), initial);
        EXPECT_TRUE(changes.empty());
        (initial ? off : on)->Press();
        EXPECT_EQ(changes, std::vector<bool>{!initial});
        EXPECT_EQ(on->GetSceneObject().ActiveSelf(), initial);
        EXPECT_EQ(off->GetSceneObject().ActiveSelf(), !initial);
    }
}

// --- links in a text ----------------------------------------------------------------------

TEST(TextLinkMarkup, LabelsAreStyledAndTheirPositionsAreThoseOfTheShownText) {
    struct Case {
        const char* markup;
        const char* shown;
        std::vector<TextLink::Link> links;
    };
    const std::string g = "<b><color=#8AD402>", e = "</color></b>";
    // Link ranges count characters of the shown text and exclude the end. In the second case "Read
    // " takes 5 characters and "the policy" 10, giving 5 to 15. A closing tag with spaces inside
    // still counts, and Cyrillic letters count once each although they take two bytes.
    const Case cases[] = {
        {"No links here.", "No links here.", {}},
        {"Read <a href='https://a.example/p'>the policy</a> now.", "Read the policy now.",
         {{5, 15, "https://a.example/p"}}},
        {"A <a href='u1'>one</a> and <a href='u2'>two</a>.", "A one and two.", {{2, 5, "u1"}, {10, 13, "u2"}}},
        {"See <a href='u'>this< / a>!", "See this!", {{4, 8, "u"}}},
        // Characters, not bytes.
        {"Прочти <a href='u'>правила</a>", "Прочти правила", {{7, 14, "u"}}},
        // The same link twice, then another: each is found where it is shown.
        {"<a href='u'>x</a>, <a href='u'>x</a> or <a href='v'>y</a>", "x, x or y",
         {{0, 1, "u"}, {3, 4, "u"}, {8, 9, "v"}}},
    };
    for (const Case& c : cases) {
        TextLink link;
        const std::string out = link.ChangeStyle(c.markup);
        EXPECT_EQ(ClickableText::StripTags(out), c.shown) << c.markup;
        // Has to be fatal, because the loop below indexes the produced links by the expected
        // count.
        ASSERT_EQ(link._links.size(), c.links.size()) << c.markup;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(link._links[i].start, c.links[i].start) << c.markup << " #" << i;
            EXPECT_EQ(link._links[i].finish, c.links[i].finish) << c.markup << " #" << i;
            EXPECT_EQ(link._links[i].url, c.links[i].url) << c.markup << " #" << i;
        }
    }
    TextLink one;
    EXPECT_EQ(one.ChangeStyle("Read <a href='https://a.example/p'>the policy</a> now."),
              "Read " + g + "the policy" + e + " now.");
}

TEST(TextLinkMarkup, TagsAreStrippedUpToTheFirstClosingBracketOnTheirLine) {
    EXPECT_EQ(ClickableText::StripTags("<b>bold</b> <color=#8AD402>x</color>"), "bold x");
    // Anything between the brackets counts as a tag, so "< 2 >" disappears and the spaces on both
    // sides of it remain.
    EXPECT_EQ(ClickableText::StripTags("1 < 2 > 0"), "1  0");
    EXPECT_EQ(ClickableText::StripTags("a < b\nc > d <"), "a < b\nc > d <");
    // The match runs from the first opening bracket to the first closing one, which removes "<<b>"
    // and leaves the last bracket.
    EXPECT_EQ(ClickableText::StripTags("<<b>>"), ">");
}

TEST(TextLinkMarkup, MalformedMarkupEndsTheConversionThere) {
    const std::string g = "<b><color=#8AD402>", e = "</color></b>";
    struct Case {
        std::string markup, out;
        size_t links;
    };
    // Markup that cannot be converted comes out unchanged and adds no link. Labels before it keep
    // their styling, so the last case yields one link and leaves the unfinished second tag as
    // typed.
    const Case cases[] = {
        {"<a href='u'>open", "<a href='u'>open", 0},
        {"<a>no target</a>", "<a>no target</a>", 0},
        {"<a href='u>broken</a>", "<a href='u>broken</a>", 0},
        {"<a href='u'</a>", "<a href='u'</a>", 0},
        {"<a href='u'>ok</a> then <a href='v'>open", g + "ok" + e + " then <a href='v'>open", 1},
    };
    for (const Case& c : cases) {
        TextLink link;
        EXPECT_EQ(link.ChangeStyle(c.markup), c.out) << c.markup;
        EXPECT_EQ(link._links.size(), c.links) << c.markup;
    }
}

// A text of 30 units per em on a canvas scaled to a 360-unit reference height: two layout pixels
// per canvas unit on the 720-pixel screen.
class Tapping : public gametest::Game {
protected:
    void SetUp() override {
        RegisterWindowsComponents();
        urls = &Services::Emplace<FakeUrlOpener>();
        auto* c = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
        scaler = c->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {640, 360};
        // Matching by height alone makes the scale 720 / 360 = 2, whatever the width.
        scaler->matchWidthOrHeight = 1;
        canvas = c->AddComponent<Canvas>();
        SceneObject* o = SceneObject::Create("Policy", &c->GetTransform(), SceneObject::Kind::Rect);
        o->GetRectTransform()->SetSizeDelta({500, 100});
        // The label lies off the canvas centre, so a conversion that ignored its own position
        // would miss the characters.
        o->GetRectTransform()->SetAnchoredPosition({-40, 30});
        text = o->AddComponent<Text>();
        text->fontSize = 30;
        clickable = o->AddComponent<ClickableText>();
        // No template fills these fields here, so the text, the scaler and the clickable part are
        // connected by hand.
        clickable->_text = text;
        clickable->_canvasScale = scaler;
        link = o->AddComponent<TextLink>();
        link->_clicable = clickable;
    }
    void TearDown() override { Services::Reset(); }

    // The screen point at the centre of quad k.
    Vector2 QuadCentre(int k, Vector2 localOffset = {}) const {
        // Each quad has four vertices, and numbers 0 and 2 are opposite corners. Their average,
        // divided by the pixels per unit, is the centre in canvas units; the optional offset is in
        // those units as well.
        auto v = text->Vertices();
        const float s = text->PixelsPerUnit();
        Vector2 tl = v[static_cast<size_t>(k) * 4].position, br = v[static_cast<size_t>(k) * 4 + 2].position;
        Vector2 local = (tl + br) * (0.5f / s) + localOffset;
        const Vector3 world = text->GetTransform().TransformPoint({local.x, local.y, 0});
        // On an overlay canvas world positions already are screen positions. Otherwise the point
        // goes through the main camera, which must exist.
        if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) return world.XY();
        return Camera::Main()->WorldToScreenPoint(world).XY();
    }

    FakeUrlOpener* urls = nullptr;
    CanvasScaler* scaler = nullptr;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
    ClickableText* clickable = nullptr;
    TextLink* link = nullptr;
};

TEST_F(Tapping, EveryQuadCentreFindsItsCharacterAndItsPositionAcrossSpaces) {
    text->text = "ab  cd\nef";
    runner.Frame();
    EXPECT_FLOAT_EQ(clickable->deltaSize.x, 2);
    EXPECT_FLOAT_EQ(clickable->deltaSize.y, 2);
    // Six quads for nine characters: the two spaces and the line break produce none. Quad 2 is
    // therefore the letter c, which sits at position 4 of the text.
    ASSERT_EQ(text->Vertices().size(), 6u * 4);
    const std::vector<std::pair<std::string, int>> expect{{"ab", 0}, {"ab", 1}, {"cd", 4},
                                                          {"cd", 5}, {"ef", 7}, {"ef", 8}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(clickable->GetIndexOfClick(QuadCentre(k)), k);
        EXPECT_EQ(clickable->GetWordAtIndex(k), expect[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(clickable->GetIndexOfClick({5, 5}), -1);
    // Half a height above the top still counts as the character.
    auto v = text->Vertices();
    // One halving converts layout pixels to canvas units and the other takes half the height. An
    // offset of 1.9 halves is 0.95 of a height above the centre, so 0.45 above the top edge.
    const float h = (v[0].position.y - v[2].position.y) / 2 / 2;
    EXPECT_EQ(clickable->GetIndexOfClick(QuadCentre(0, {0, h * 1.9f})), 0);
}

TEST_F(Tapping, ATapOnALinkLabelOpensItsLink) {
    text->text = link->ChangeStyle("Go <a href='https://x.example/a'>here</a> or <a href='https://x.example/b'>there</a>");
    runner.Frame();
    LogCapture log;
    // Plain text "Go here or there": quads G o h e r e o r t h e r e.
    for (auto [quad, opened] : {std::pair{0, 0}, {3, 1}, {6, 1}, {12, 2}}) {
        const Vector2 p = QuadCentre(quad);
        Input::PointerDown(0, p);
        Input::PointerUp(0, p);
        runner.Frame();
        EXPECT_EQ(urls->opened.size(), static_cast<size_t>(opened)) << quad;
    }
    EXPECT_EQ(urls->opened, (std::vector<std::string>{"https://x.example/a", "https://x.example/b"}));
    EXPECT_TRUE(log.Contains("word:there"));
    // Quad 12 is position 15 once the three spaces are counted, the last character inside the
    // second link's range of 11 to 16.
    EXPECT_TRUE(log.Contains("richIndex:15"));
}

TEST_F(Tapping, OnACameraCanvasTheTapComesThroughTheMainCamera) {
    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5;
    canvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    // The layout is recomputed after the render mode changes, so that the quad positions used
    // below belong to the camera canvas.
    canvas->UpdateLayout();
    text->text = "abc";
    runner.Frame();
    // The point used lies 12 units below the one tapped.
    EXPECT_EQ(clickable->GetIndexOfClick(QuadCentre(1, {0, 12})), 1);
    // After the shift of 12 the point still lies 28 units above the centre, too far to count as
    // the character.
    EXPECT_EQ(clickable->GetIndexOfClick(QuadCentre(1, {0, 40})), -1);
}

// --- small text components ------------------------------------------------------------------

TEST_F(Windows, TextAnimationCyclesThroughItsStates) {
    SceneObject* o = SceneObject::Create("Label", canvas, SceneObject::Kind::Rect);
    Text* t = o->AddComponent<Text>();
    t->text = "start";
    auto* a = o->AddComponent<TextAnimation>();
    std::vector<std::string> shown;
    a->SetNext();  // no states: nothing to show
    EXPECT_EQ(t->text, "start");
    a->_states = {"one", "two", "three"};
    // The index moves before the text is shown, so starting from 0 the first call gives "two".
    // Four calls visit indexes 1, 2, 0 and 1.
    a->CurentIndex = 0;
    for (int i = 0; i < 4; ++i) {
        a->SetNext();
        shown.push_back(t->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"two", "three", "one", "two"}));
}

TEST_F(Windows, AFloatingLabelDriftsFadesAndGoes) {
    SceneObject* o = SceneObject::Create("Score");
    TextMesh* mesh = o->AddComponent<TextMesh>();
    auto* fx = o->AddComponent<TextEffect>();
    runner.Frame();
    EXPECT_EQ(mesh->sortingLayerName, "Effects");
    Ref<SceneObject> ref = o;
    // The arguments are the start, the drift, the text and the duration. The first step runs at
    // once, which is why the text and position are checked before another frame; the start's z of
    // 5 is flattened to 0.
    fx->StartRoutine(fx->View({1, 2, 5}, {2, 0, 0}, "+1", 1.0f));
    EXPECT_EQ(mesh->text, "+1");
    EXPECT_FLOAT_EQ(o->GetTransform().Position().x, 1);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().z, 0);
    runner.RunFor(0.5f, 0.05f);
    // Halfway through the second the label has covered half of its 2-unit drift, 1 + 1 = 2. The
    // tolerance of 0.1 equals the movement of one 0.05 s step.
    EXPECT_NEAR(o->GetTransform().Position().x, 2, 0.1f);
    // The fade follows a cosine over a quarter turn, so at half time the alpha is about 0.71 and
    // not 0.5.
    EXPECT_NEAR(mesh->color.a, std::cos(engine::Mathf::PI / 4), 0.05f);
    // The total of 1.1 s exceeds the duration, after which the whole object is gone, not just the
    // effect component.
    runner.RunFor(0.6f, 0.05f);
    EXPECT_FALSE(ref);
}

}  // namespace
