// Every translated text of the shipped windows fits the box it is drawn in, in every language,
// as SDL_ttf measures it at the window's font sizes, on a wide and a tall screen: not taller
// than its box, not wider, and no word broken in the middle for want of room.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/localize.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/platform/localization.h"
#include "engine/ui/text.h"
#include "real_game.h"

namespace {

using namespace e2e;

struct Shape {
    int w, h;
};

// The game is a base of the fixture, so each shape gets its own game on a screen of that size.
// TearDown runs before the RealGame base is destroyed, and drops the services the test put in
// place.
class TranslationsFit : public ::testing::TestWithParam<Shape>, public RealGame {
protected:
    TranslationsFit() : RealGame(GetParam().w, GetParam().h) {}
    void TearDown() override { engine::Services::Reset(); }
};

// The window templates that show terms.
std::vector<std::string> WindowsWithTerms() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(CONSTRUCTOR_RESOURCES_DIR) / "Prefabs/UI")) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The raw text is searched for the component's quoted name without parsing the template.
        // The stem drops the extension, so the result has the form that ResourceStore::Load is
        // given below.
        if (text.find("\"LocalizeText\"") != std::string::npos) out.push_back("Prefabs/UI/" + e.path().stem().string());
    }
    return out;
}

// Walks depth first, a parent before its children, whether the objects are active or not; the test
// skips hidden ones later.
void Collect(engine::Transform& t, std::vector<LocalizeText*>& out) {
    if (auto* l = t.GetSceneObject().GetComponent<LocalizeText>()) out.push_back(l);
    for (engine::Transform* c : t.Children()) Collect(*c, out);
}

// Why the text does not fit its box, or "".
std::string Misfit(const engine::Text& text) {
    const engine::TextLayout& layout = text.Layout();
    if (!layout.HasFont()) return "no font";
    const float scale = text.PixelsPerUnit();
    const engine::Rect r = text.GetTransform().AsRect()->GetRect();
    // The box is in the transform's units and the layout in pixels, so the box is scaled first. A
    // box 200 units wide at scale 1.5 is 300 pixels, and with the slack a block of 301 still fits.
    const engine::Rect area{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    const engine::Rect block = layout.BlockRect();
    const float slack = 1;
    if (block.width > area.width + slack) return "wider than its box";
    if (block.height > area.height + slack) return "taller than its box";
    const std::u32string& chars = layout.Rich().chars;
    const auto& lines = layout.Lines();
    // The last line ends with the text itself, so only the breaks before it are checked. With "go
    // home" broken after "go ", end is 3 and chars[2] is a space, which is fine; broken after "go
    // ho", end is 5 and chars[4] is a letter, which is reported.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const int end = lines[i].firstChar + lines[i].charCount;
        // Keeps chars[end - 1] inside the text, for instance when an empty first line gives an end
        // of 0.
        if (end <= 0 || end > static_cast<int>(chars.size())) continue;
        const char32_t last = chars[end - 1];
        if (last != U' ' && last != U'\n' && last != U'-') return "a word broken at line " + std::to_string(i + 1);
    }
    return "";
}

TEST_P(TranslationsFit, EveryTermFitsItsBoxInEveryLanguage) {
    // Installed before Start, so the first scene already loads with the catalogue in place.
    engine::Services::Install(std::make_unique<engine::CatalogueLocalization>(
        engine::CatalogueLocalization::Config{CONSTRUCTOR_LOCALE_DIR, "constructor", "en"}));
    Start("PacksScene");
    engine::SceneObject* canvas = engine::SceneObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    const std::vector<std::string> windows = WindowsWithTerms();
    ASSERT_GE(windows.size(), 6u);
    int checked = 0;
    for (const std::string& path : windows) {
        SCOPED_TRACE(path);
        engine::SceneObject* wnd = engine::Instantiate(*engine::ResourceStore::Load<engine::Template>(path), &canvas->GetTransform());
        ASSERT_NE(wnd, nullptr);
        runner.RunFor(0.6f);
        std::vector<LocalizeText*> texts;
        Collect(wnd->GetTransform(), texts);
        ASSERT_FALSE(texts.empty());
        for (const char* lang : {"en", "ru", "de", "fr", "es", "it", "pt_BR", "pl", "uk"}) {
            ASSERT_TRUE(engine::Services::Localization().SetLanguage(lang));
            // No frame runs between this refresh and the measuring, so Layout() has to answer for
            // the new text at once.
            LocalizeText::RefreshAll();
            for (LocalizeText* l : texts) {
                auto* t = l->GetComponent<engine::Text>();
                if (!t || !t->GetSceneObject().ActiveInHierarchy()) continue;
                EXPECT_EQ(Misfit(*t), "") << lang << " " << l->term << ": \"" << t->text << "\"";
                ++checked;
            }
        }
        engine::Destroy(wnd);
        runner.RunFor(0.3f);
    }
    // Hidden texts are skipped without a failure, so this count keeps the test from passing on
    // nothing: more than 135 checks, or over fifteen texts on average for each of the nine
    // languages.
    EXPECT_GT(checked, 9 * 15);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TranslationsFit, ::testing::Values(Shape{1280, 720}, Shape{720, 1280}),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::to_string(shape.param.w) + "x" + std::to_string(shape.param.h); });

}  // namespace
