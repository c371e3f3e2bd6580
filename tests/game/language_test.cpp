// The parent's choice of language: stored, overridden for a run by --lang, taking effect at
// once for the texts on screen, the window title and the language the device reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "cars/play_other_game_btn.h"
#include "core/language_choice.h"
#include "core/localize.h"
#include "core/stored_key.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/platform/device_info.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game_fixture.h"
#include "windows/language_row.h"
#include "windows/windows.h"

using namespace engine;

namespace {

// Checks how the current language is decided and what follows from it. The inputs are the stored
// "language" preference, the flag passed to LanguageChoice::Start and the LANGUAGE environment
// variable, so a test sets those first, then calls Start, and only then builds labels or calls
// Choose. The fixture gives each test new localization and device services and resets the static
// language state. Results are read back through label texts, the preferences, the window title and
// the device's language.
class ScopedEnvForTest {
public:
    ScopedEnvForTest(const char* name, const char* value) : _name(name) {
        // Copied into a string before setenv, because the pointer from getenv may no longer be
        // valid once the variable changes.
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value, 1);
    }
    // A variable that did not exist before is removed again, not left behind as an empty string.
    ~ScopedEnvForTest() {
        if (_old) setenv(_name.c_str(), _old->c_str(), 1);
        else unsetenv(_name.c_str());
    }

private:
    std::string _name;
    // Empty optional means the variable was unset, which differs from being set to "".
    std::optional<std::string> _old;
};

class Language : public gametest::Game {
protected:
    void SetUp() override {
        Services::Install(std::make_unique<CatalogueLocalization>(
            CatalogueLocalization::Config{CONSTRUCTOR_LOCALE_DIR, "constructor", "en"}));
        device = &Services::Emplace<DesktopDeviceInfo>(DeviceSettings{});
        // This state is static and would otherwise carry one test's choice or override into the
        // next.
        LanguageChoice::ResetForTesting();
        StoredKey::ForgetReportsForTesting();
    }
    void TearDown() override { Services::Reset(); }
    // A text on screen that shows a term.
    Text* Label(const char* term) {
        // Call it after LanguageChoice::Start. Refresh fills the text at once, so no frame has to
        // run before a test reads it.
        auto* o = SceneObject::Create(term, nullptr, SceneObject::Kind::Rect);
        auto* t = o->AddComponent<Text>();
        auto* l = o->AddComponent<LocalizeText>();
        l->term = term;
        l->Refresh();
        return t;
    }
    // Borrowed from Services; not to be used after TearDown resets them.
    DeviceInfo* device = nullptr;
};

TEST_F(Language, AChoiceIsStoredAndChangesEveryTextTheTitleAndTheDeviceLanguageAtOnce) {
    ScopedEnvForTest env("LANGUAGE", "de");
    LanguageChoice::Start("");
    Text* title = Label("settingsTitle");
    EXPECT_EQ(title->text, "Einstellungen");  // the system's language until a parent chooses
    EXPECT_EQ(LanguageChoice::Current(), "");

    ASSERT_TRUE(LanguageChoice::Choose("uk"));
    EXPECT_EQ(Preferences::GetString("language"), "uk");
    EXPECT_EQ(title->text, "Налаштування");
    EXPECT_EQ(SdlBackend::Title(), "Конструктор");
    // Ukrainian counts as the system's language and stays Russian-reading.
    EXPECT_EQ(device->SystemLanguage(), "uk");
    EXPECT_TRUE(CarScene::PlayOtherGameBtn::RussianReading(device->SystemLanguage()));

    ASSERT_TRUE(LanguageChoice::Choose("pt_BR"));
    EXPECT_EQ(title->text, "Configurações");
    // The device reports the bare language: the choice "pt_BR" comes back as "pt", without its
    // region.
    EXPECT_EQ(device->SystemLanguage(), "pt");
    EXPECT_EQ(SdlBackend::Title(), "Construtor");

    // Back to the system's: the stored value is empty, the environment decides again.
    ASSERT_TRUE(LanguageChoice::Choose(""));
    // The default "x" tells a stored empty string from a missing key, which would return "x".
    EXPECT_EQ(Preferences::GetString("language", "x"), "");
    EXPECT_EQ(title->text, "Einstellungen");
    EXPECT_EQ(device->SystemLanguage(), "de");

    // A language that is not offered is refused and leaves the earlier stored value, here "", as
    // it was.
    EXPECT_FALSE(LanguageChoice::Choose("nl"));
    EXPECT_EQ(Preferences::GetString("language", "x"), "");
}

TEST_F(Language, TheCommandLineOverridesTheChoiceForOneRunWithoutStoringIt) {
    Preferences::SetString("language", "fr");
    LanguageChoice::Start("it");
    EXPECT_EQ(LanguageChoice::Current(), "it");
    EXPECT_EQ(Label("moreGamesTitle")->text, "Altri giochi");
    EXPECT_EQ(Preferences::GetString("language"), "fr");
    EXPECT_EQ(LanguageChoice::Stored(), "fr");
    // The next run without the flag reads the stored choice.
    LanguageChoice::ResetForTesting();
    // The reset drops the "it" override but not the preferences, so this Start finds "fr" again.
    LanguageChoice::Start("");
    EXPECT_EQ(Label("moreGamesTitle")->text, "Autres jeux");
}

// A term the chosen catalogue lacks shows English; "[term]" only when English lacks it too.
TEST_F(Language, AMissingTermShowsEnglishThenTheTermInBrackets) {
    LanguageChoice::Start("pl");
    // Only the first 14 characters are compared, enough to recognise the English text.
    EXPECT_EQ(LocalizeExtensions::Localize("Others/GDPRPolicy").substr(0, 14), "May we show ad");
    EXPECT_EQ(LocalizeExtensions::Localize("noSuchTerm"), "[noSuchTerm]");
}

TEST_F(Language, ADamagedStoredLanguageFallsBackToTheSystemsAndIsKeptAside) {
    struct Case {
        const char* what;
        std::function<void()> store;
        // The text expected under "language.damaged" once the bad value has been set aside.
        const char* aside;
    };
    // Codes must match exactly: "pt" fails although "pt_BR" is accepted, and "RU" fails for its
    // case. The integer 7 is kept aside as the text "7".
    const Case cases[] = {
        {"an unknown code", [] { Preferences::SetString("language", "xx"); }, "xx"},
        {"a language without its region", [] { Preferences::SetString("language", "pt"); }, "pt"},
        {"another case", [] { Preferences::SetString("language", "RU"); }, "RU"},
        {"junk", [] { Preferences::SetString("language", "../../etc"); }, "../../etc"},
        {"a number", [] { Preferences::SetInt("language", 7); }, "7"},
    };
    ScopedEnvForTest env("LANGUAGE", "es");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wipes the previous case's "language" and "language.damaged", so it has to come before
        // c.store().
        Preferences::DeleteAll();
        StoredKey::ForgetReportsForTesting();
        LanguageChoice::ResetForTesting();
        c.store();
        LogCapture log;
        LanguageChoice::Start("");
        EXPECT_EQ(LanguageChoice::Stored(), "");
        EXPECT_EQ(Label("gdprYes")->text, "Sí");
        EXPECT_EQ(Preferences::GetString("language.damaged"), c.aside);
        // Still one message after Start, Stored and a label have all run: the damage is reported
        // once, not at each read.
        EXPECT_EQ(log.Count("'language' was damaged"), 1);
    }
}

// The row in the parents' corner: a badge per language, the chosen one lit; a tap chooses.
TEST_F(Language, TheCornersBadgesChooseAndLightTheChoice) {
    // Has to run before the template is instantiated, since the template names LanguageBadge by
    // its type.
    RegisterWindowsComponents();
    auto* c = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    c->AddComponent<Canvas>();
    LanguageChoice::Start("en");
    // References such as "ru:Button" give an object's name and then the component on it; they fill
    // the badge's _btn and _image, which the checks below use.
    auto tpl = Template::Parse(R"({"$type": "Template", "root": {"name": "Row", "transform": {"type": "RectTransform"},
      "children": [
        {"name": "ru", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "LanguageBadge", "code": "ru", "_btn": "ru:Button", "_image": "ru:Image"}]},
        {"name": "en", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "LanguageBadge", "code": "en", "_btn": "en:Button", "_image": "en:Image"}]}]}})",
                               "Row");
    ASSERT_TRUE(tpl);
    ASSERT_TRUE(Instantiate(*tpl, &c->GetTransform()));
    runner.Frame();
    auto badge = [](const char* name) { return SceneObject::Find("Row")->GetTransform().Find(name)->GetSceneObject().GetComponent<LanguageBadge>(); };
    ASSERT_TRUE(badge("ru") && badge("en"));
    EXPECT_TRUE(badge("en")->Lit());
    EXPECT_FALSE(badge("ru")->Lit());
    Text* ok = Label("ok");
    // Raises the click event directly, so the test needs no pointer position or layout for the
    // badge.
    badge("ru")->_btn->onClick.Raise();
    EXPECT_EQ(Preferences::GetString("language"), "ru");
    EXPECT_TRUE(badge("ru")->Lit());
    EXPECT_FALSE(badge("en")->Lit());
    // Compares the two colours with each other, so the test does not depend on the exact shades.
    EXPECT_NE(badge("ru")->_image->color, badge("en")->_image->color);
    EXPECT_EQ(Label("soundLabel")->text, "Звук");
    EXPECT_EQ(ok->text, "OK");
}

}  // namespace
