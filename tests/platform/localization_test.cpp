/*
 * Checks what CatalogueLocalization returns for a term, whether the shipped gettext catalogues
 * agree with each other, and how language and region are read from locale names and the
 * environment. The lookup tests build a localization from a folder, a domain and a fallback
 * language, choose a language with SetLanguage, then compare the results of Lookup, Translate and
 * TranslateForDisplay. GameCatalogues points them at the shipped texts and TestCatalogues at
 * fixtures, while two tests write catalogues of their own into a TestRunner's data folder. Tests
 * that depend on environment variables set them through ScopedEnv, which puts the old values back
 * at the end of its scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/locale_names.h"
#include "engine/platform/localization.h"
#include "engine/platform/text_checks.h"
#include "engine/testing/test_runner.h"
#include "platform_test_util.h"

using namespace engine;
using namespace platformtest;

namespace {

CatalogueLocalization::Config GameCatalogues() { return {CONSTRUCTOR_LOCALE_DIR, "constructor", "en"}; }
CatalogueLocalization::Config TestCatalogues() { return {TEST_LOCALE_DIR, "constructor", "en"}; }

TEST(Localization, TheGameCataloguesHoldEveryStartingTermInBothLanguages) {
    CatalogueLocalization loc(GameCatalogues());
    for (const char* lang : {"en", "ru"}) {
        ASSERT_TRUE(loc.SetLanguage(lang));
        for (const char* term : {"messageDoScreen", "shareText", "dontRemove", "enterMessage"}) {
            auto text = loc.Lookup(term);
            ASSERT_TRUE(text) << lang << " lacks " << term;
            // Translate answers an unknown term with the term itself, so a text equal to its term
            // would look untranslated on screen.
            EXPECT_NE(*text, term);
        }
    }
}

// A term without a text is drawn as the term itself: a window titled "[moreGamesTitle]".
TEST(Localization, EveryTermTheShippedScreensNameHasATextInBothLanguages) {
    std::set<std::string> terms;
    // A std::function rather than auto, because the lambda calls itself to walk nested objects and
    // arrays.
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == "term" && it->is_string() && !it->get<std::string>().empty()) terms.insert(it->get<std::string>());
                collect(*it);
            }
        } else if (j.is_array()) {
            for (const auto& e : j) collect(e);
        }
    };
    for (const auto& e : std::filesystem::recursive_directory_iterator(CONSTRUCTOR_SHIPPED_RESOURCES)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        // With exceptions off, a file that does not parse yields a discarded value, which is
        // neither object nor array, so collect takes nothing from it.
        collect(nlohmann::json::parse(in, nullptr, false));
    }
    // Keeps the loop below from passing on an empty set, for instance when the resource folder
    // holds no screens.
    ASSERT_GT(terms.size(), 5u);
    CatalogueLocalization loc(GameCatalogues());
    for (const char* lang : {"en", "ru"}) {
        ASSERT_TRUE(loc.SetLanguage(lang));
        for (const std::string& term : terms) EXPECT_TRUE(loc.Lookup(term)) << lang << " lacks " << term;
    }
}

// What a translator can get wrong without a native speaker noticing: a term left out or empty,
// a placeholder or link markup lost or altered, a header that hides how unchecked the text
// is, plural forms of another language, a window title that is not the menu entry's name.
TEST(Localization, EveryLanguageHasEveryTermWithItsPlaceholdersAndMarkup) {
    // Keyed by catalogue folder name; the value must match the .po header character for character.
    // The Russian rule gives form 0 for 1 and 21, form 1 for 2 and 22, and form 2 for 11 and 12.
    // Polish differs at 21, which takes form 2, because only n==1 gets form 0.
    const std::map<std::string, std::string> plurals = {
        {"en", "nplurals=2; plural=(n != 1);"}, {"de", "nplurals=2; plural=(n != 1);"},
        {"es", "nplurals=2; plural=(n != 1);"}, {"it", "nplurals=2; plural=(n != 1);"},
        {"pt_BR", "nplurals=2; plural=(n != 1);"}, {"fr", "nplurals=2; plural=(n > 1);"},
        {"ru", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
        {"uk", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
        {"pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2);"},
    };
    auto catalogue = [](const std::string& lang) {
        // A lambda that returns a value cannot use ASSERT, so an unreadable catalogue is recorded
        // as a failure and replaced by an empty one.
        auto cat = ReadMoCatalogue(ReadFile(std::filesystem::path(CONSTRUCTOR_LOCALE_DIR) / lang / "LC_MESSAGES/constructor.mo"));
        EXPECT_TRUE(cat) << lang;
        return cat.value_or(CatalogueLocalization::Catalogue{});
    };
    // The parts of a text a translation must keep as they are: {0}-style places, and the
    // link markup <a ...> and </a>. (Scanned by hand: <regex> sets off a false warning of
    // g++ 12 in the sanitizer builds.)
    auto kept = [](const std::string& text) {
        // A multiset, so a translation may reorder the parts but not drop or repeat one.
        std::multiset<std::string> out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{') {
                // For "{0}" at i = 0, j stops at 2 on the brace and substr(0, 3) is kept. "{}" has
                // no digit and "{name}" stops at once, so both count as plain text.
                size_t j = i + 1;
                while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
                if (j > i + 1 && j < text.size() && text[j] == '}') out.insert(text.substr(i, j - i + 1));
            } else if (text.compare(i, 4, "</a>") == 0) {
                out.insert("</a>");
            } else if (text.compare(i, 2, "<a") == 0 && i + 2 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 2]))) {
                // The whole tag up to '>' is kept, so a changed attribute fails the comparison
                // too. The whitespace required after "<a" keeps out longer tag names that begin
                // with a.
                const size_t end = text.find('>', i);
                if (end != std::string::npos) out.insert(text.substr(i, end - i + 1));
            }
        }
        return out;
    };
    std::map<std::string, std::string> names;  // Name[lang] of the desktop entry
    {
        std::istringstream entry(ReadFile(CONSTRUCTOR_DESKTOP_ENTRY));
        std::string line;
        while (std::getline(entry, line)) {
            // Only a prefix test: other keys that begin with Name get through here and are dropped
            // by the two branches below. If a key occurs twice, the later line wins.
            if (line.rfind("Name", 0) != 0) continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            if (key == "Name") {
                names["en"] = line.substr(eq + 1);
            } else if (key.size() > 6 && key[4] == '[' && key.back() == ']') {
                // "Name[pt_BR]" has 11 characters, so 5 are taken from position 5, giving "pt_BR".
                const std::string lang = key.substr(5, key.size() - 6);
                if (std::all_of(lang.begin(), lang.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }))
                    names[lang] = line.substr(eq + 1);
            }
        }
    }
    const auto english = catalogue("en");
    // The loop over terms is driven by the English catalogue; were it empty, every language would
    // pass unchecked.
    ASSERT_GT(english.size(), 15u);
    // A new language needs its entry in the map and this count raised.
    EXPECT_EQ(plurals.size(), 9u);
    std::set<std::string> found;
    for (const auto& dir : std::filesystem::directory_iterator(CONSTRUCTOR_LOCALE_DIR)) found.insert(dir.path().filename().string());
    for (const auto& [lang, plural] : plurals) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(found.count(lang));
        const auto cat = catalogue(lang);
        for (const auto& [term, text] : english) {
            auto it = cat.find(term);
            // Fatal because the next line dereferences the iterator; it ends the whole test, not
            // just this language.
            ASSERT_NE(it, cat.end()) << lang << " lacks " << term;
            EXPECT_EQ(kept(it->second), kept(text)) << term << ": " << it->second;
        }
        const std::string po = ReadFile(std::filesystem::path(CONSTRUCTOR_PO_DIR) / (lang + ".po"));
        // Searches the .po source, where the header line stands in quotes and ends in a backslash
        // and an n, not in a real line break.
        EXPECT_NE(po.find("\"Plural-Forms: " + plural + "\\n\""), std::string::npos);
        // A language without a Name line gets an empty string from operator[], which then shows up
        // as a mismatch with the title.
        EXPECT_EQ(names[lang], cat.at("windowTitle"));
        if (lang != "en" && lang != "ru") {
            EXPECT_NE(po.find("\"Last-Translator: machine-assisted, not reviewed by a native speaker\\n\""), std::string::npos);
            // A legal text stays as written until a reviewed translation exists.
            EXPECT_EQ(cat.at("Others/GDPRPolicy"), english.at("Others/GDPRPolicy"));
        }
    }
    // Each language in the map was found above, so equal sizes mean equal sets; one extra folder
    // would make it 10 against 9.
    EXPECT_EQ(found.size(), plurals.size()) << "a catalogue this check does not know of";
}

TEST(Localization, SwitchingLanguagesTakesEffectEveryTime) {
    CatalogueLocalization loc(GameCatalogues());
    loc.SetLanguage("ru");
    EXPECT_EQ(loc.Translate("messageDoScreen"), "Картинка сохранена в галерею!");
    loc.SetLanguage("en");
    EXPECT_EQ(loc.Translate("messageDoScreen"), "Picture saved to your gallery!");
    // The codeset is dropped from the reported language, and the text comes from the "ru"
    // catalogue by way of the regional code.
    loc.SetLanguage("ru_RU.UTF-8");
    EXPECT_EQ(loc.Language(), "ru_RU");
    EXPECT_EQ(loc.Translate("messageDoScreen"), "Картинка сохранена в галерею!");
    // A language without a catalogue reads English.
    loc.SetLanguage("nl");
    EXPECT_EQ(loc.Translate("messageDoScreen"), "Picture saved to your gallery!");
    // A refused code leaves the current language in place, so "nl" is still reported below
    // although it has no catalogue of its own.
    EXPECT_FALSE(loc.SetLanguage("../../etc"));
    EXPECT_FALSE(loc.SetLanguage(""));
    EXPECT_EQ(loc.Language(), "nl");
}

TEST(Localization, AMissingTermIsToldApartAndLoggedOnce) {
    CatalogueLocalization loc(TestCatalogues());
    loc.SetLanguage("he");
    LogCapture log;
    EXPECT_EQ(loc.Lookup("noSuchTerm"), std::nullopt);
    // In a gettext catalogue the empty msgid holds the header, which must not come back as a text.
    EXPECT_EQ(loc.Lookup(""), std::nullopt);
    EXPECT_EQ(loc.Translate("noSuchTerm"), "noSuchTerm");
    EXPECT_EQ(loc.Translate("noSuchTerm"), "noSuchTerm");
    // One line for the three requests made above, one through Lookup and two through Translate.
    EXPECT_EQ(log.Count("No translation for 'noSuchTerm'"), 1);
    // Present only in the fallback: found, not missing.
    EXPECT_EQ(loc.Lookup("onlyEnglish"), "Only in English");
}

// A damaged catalogue is not read: its terms come from the fallback language or stay
// untranslated.
TEST(Localization, ADamagedCatalogueIsNotUsed) {
    const std::string good = ReadFile(std::filesystem::path(TEST_LOCALE_DIR) / "he/LC_MESSAGES/constructor.mo");
    ASSERT_TRUE(CheckMoCatalogue(good));
    // Takes the string by value, so each row below damages its own copy and the good bytes stay
    // intact. The low byte goes first: 0x00020000 is written as 00 00 02 00.
    auto put32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(good[at + i]);
        return v;
    };
    // In the .mo header, offset 12 holds the position of the table of original strings and offset
    // 24 that of the hash table.
    const uint32_t originals = get32(12), hashAt = get32(24);
    // Each row breaks one thing only, so a failure names the check that let it through. Table
    // entries are 8 bytes, a length and then an offset, so originals + 8 and originals + 12 are
    // the length and offset of the second string.
    const std::pair<const char*, std::string> damaged[] = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"no magic", put32(good, 0, 0x12345678)},
        {"a string table past the end", put32(good, 12, 0x7ffffff0)},
        {"a string past the end", put32(good, originals + 12, 0x7ffffff0)},
        {"a string length past the end", put32(good, originals + 8, 0x7ffffff0)},
        {"a hash entry past the strings", put32(good, hashAt, 0x00ffffff)},
        {"a newer revision", put32(good, 4, 0x00020000)},
    };
    TestRunner runner;
    int n = 0;
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(CheckMoCatalogue(bytes));
        // The folder is shared by all rows and copy_file fails on an existing target, so each row
        // needs a domain, and thus file names, of its own.
        const std::string domain = "damaged" + std::to_string(n++);
        auto dir = runner.DataDir() / "locale";
        std::filesystem::create_directories(dir / "he/LC_MESSAGES");
        std::filesystem::create_directories(dir / "en/LC_MESSAGES");
        std::filesystem::copy_file(std::filesystem::path(TEST_LOCALE_DIR) / "en/LC_MESSAGES/constructor.mo",
                                   dir / "en/LC_MESSAGES" / (domain + ".mo"));
        WriteFile(dir / "he/LC_MESSAGES" / (domain + ".mo"), bytes);
        // Capturing starts before the localization exists, so the message is caught whether the
        // file is read on construction or on the switch.
        LogCapture log;
        CatalogueLocalization loc({dir, domain, "en"});
        ASSERT_TRUE(loc.SetLanguage("he"));
        EXPECT_TRUE(log.Contains("is damaged"));
        EXPECT_EQ(loc.Lookup("greeting"), "Hello world");  // not the Hebrew of the damaged file
        EXPECT_EQ(loc.Lookup("onlyEnglish"), "Only in English");  // the sound fallback still serves
    }
}

// Switching reads the catalogue of the chosen code and touches no process-wide state, so a
// thread reading the environment meanwhile is safe. A regional code reads its own catalogue,
// then its language's, then English; an empty text counts as missing.
TEST(Localization, CataloguesAreChosenByCodeWithoutTheEnvironment) {
    TestRunner runner;
    auto dir = runner.DataDir() / "locale";
    auto compile = [&](const std::string& code, const std::string& body) {
        std::filesystem::create_directories(dir / code / "LC_MESSAGES");
        const auto po = runner.DataDir() / (code + ".po");
        // The header entry declares UTF-8 for msgfmt; the doubled backslash leaves the \n escape
        // for the .po file to interpret.
        WriteFile(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + body);
        const std::string cmd = std::string(MSGFMT) + " -o " + (dir / code / "LC_MESSAGES/constructor.mo").string() + " " + po.string();
        // A failure here leaves only the lambda; the test itself runs on.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    compile("en", "msgid \"a\"\nmsgstr \"A en\"\n\nmsgid \"b\"\nmsgstr \"B en\"\n\nmsgid \"c\"\nmsgstr \"C en\"\n");
    compile("pt", "msgid \"b\"\nmsgstr \"B pt\"\n");
    // "b" is left out and "c" is empty, so the first falls to pt and the second passes pt, which
    // lacks it, to reach English.
    compile("pt_BR", "msgid \"a\"\nmsgstr \"A br\"\n\nmsgid \"c\"\nmsgstr \"\"\n");
    // gettext's own lookup gives LANGUAGE priority, so a value unlike any language used here would
    // show if it had a say.
    ScopedEnv language("LANGUAGE", "fr");
    CatalogueLocalization loc({dir, "constructor", "en"});
    ASSERT_TRUE(loc.SetLanguage("pt_BR.UTF-8"));
    EXPECT_EQ(loc.Language(), "pt_BR");
    EXPECT_EQ(loc.Lookup("a"), "A br");
    EXPECT_EQ(loc.Lookup("b"), "B pt");
    EXPECT_EQ(loc.Lookup("c"), "C en");  // empty in pt_BR
    EXPECT_EQ(loc.Lookup("d"), std::nullopt);
    ASSERT_TRUE(loc.SetLanguage("pt"));
    // The search only widens from the chosen code: pt does not borrow "A br" from pt_BR.
    EXPECT_EQ(loc.Lookup("a"), "A en");
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
}

TEST(Localization, RightToLeftTextComesBackInVisualOrder) {
    CatalogueLocalization loc(TestCatalogues());
    loc.SetLanguage("he");
    EXPECT_EQ(loc.Translate("greeting"), "שלום עולם");  // logical order, as typed
    EXPECT_EQ(loc.TranslateForDisplay("greeting"), "םלוע םולש");
    // Reversing every character would give 021; only the Hebrew run is turned round, and the
    // number moves to its left.
    EXPECT_EQ(loc.TranslateForDisplay("score"), "120 דוקינ");  // numbers keep their own order
    loc.SetLanguage("en");
    EXPECT_EQ(loc.TranslateForDisplay("greeting"), "Hello world");
}

TEST(Localization, TheLanguageComesFromTheEnvironmentUntilSet) {
    // These three take precedence over LANG, so they must be unset for LANG to decide, and before
    // the localization is built, since SetLanguage is not called here.
    ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "ru_RU.UTF-8");
    CatalogueLocalization loc(GameCatalogues());
    EXPECT_EQ(loc.Language(), "ru_RU");
    EXPECT_EQ(loc.Translate("enterMessage"), "Пожалуйста, напишите ваше сообщение здесь");
}

TEST(LocaleNames, LanguageAndRegionOfLocaleNamesAndTheEnvironment) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // Codeset and modifier are dropped, a hyphen separates like an underscore, and letter case is
    // normalised. C, POSIX and malformed names give two empty strings, while the numeric region in
    // "en_419" is dropped and its language kept.
    const Case cases[] = {
        {"en_GB.UTF-8", "en", "GB"}, {"ru_RU", "ru", "RU"},   {"pt_BR.utf8@x", "pt", "BR"},
        {"he", "he", ""},            {"de-AT", "de", "AT"},   {"C", "", ""},
        {"C.UTF-8", "", ""},         {"POSIX", "", ""},       {"", "", ""},
        {"../x", "", ""},            {"en_419", "en", ""},    {"EN_us", "en", "US"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(RegionOfLocale(c.locale), c.region) << c.locale;
    }

    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    {
        // The language is the first usable entry of the LANGUAGE list, so C is skipped and fr
        // taken. The region comes from LANG, hence GB and not FR.
        ScopedEnv language("LANGUAGE", "C:fr_FR:de"), lang("LANG", "en_GB.UTF-8");
        EXPECT_EQ(EnvironmentLanguage(), "fr");
        EXPECT_EQ(EnvironmentRegion(), "GB");
    }
    {
        // With no usable locale the language defaults to English, but the region stays empty
        // rather than being guessed.
        ScopedEnv language("LANGUAGE", nullptr), lang("LANG", "C.UTF-8");
        EXPECT_EQ(EnvironmentLanguage(), "en");
        EXPECT_EQ(EnvironmentRegion(), "");
    }
    {
        // LC_ALL outranks LANG for both language and region. This inner ScopedEnv ends first and
        // unsets LC_ALL again, then the outer one restores the value from before the test.
        ScopedEnv language("LANGUAGE", nullptr), lang("LANG", "en_US.UTF-8"), lcAll("LC_ALL", "ru_UA.UTF-8");
        EXPECT_EQ(EnvironmentLanguage(), "ru");
        EXPECT_EQ(EnvironmentRegion(), "UA");
    }
}

}  // namespace
