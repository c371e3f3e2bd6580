// The game's icon: one source drawn into every size the desktop asks for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/art/geometry.h"
#include "tools/art/icon.h"
#include "tools/art/raster.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory to write into. The process id in its name keeps test
// processes running at the same time apart, and anything left under that name is cleared before
// use.
class Icon : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("art_icon_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Source(const std::string& json) {
        std::string path = (dir / "icon.json").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed on. A second call overwrites the first source.
        std::ofstream(path) << json;
        return path;
    }
    fs::path dir;
};

TEST_F(Icon, TheShippedSourceIsDrawnInEverySizeAndScalable) {
    art::WriteIcons(CONSTRUCTOR_ART_SOURCES "/icon/app.json", (dir / "hicolor").string(), "app.id", (dir / "store").string());
    for (int size : art::IconSizes()) {
        SCOPED_TRACE(size);
        auto png = art::LoadPng((dir / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps/app.id.png").string());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, size);
        EXPECT_EQ(png->height, size);
        // Drawn to its edges (a rounded tile), yet (all but) transparent in the very corner.
        auto ink = png->InkBounds();
        ASSERT_TRUE(ink);
        // The drawing may stay a sixteenth of the size plus one pixel away from the edge. At size
        // 64 its left side must begin by column 5 and its right side reach at least 59.
        EXPECT_LE((*ink)[0], size / 16 + 1);
        EXPECT_GE((*ink)[2], size - size / 16 - 1);
        // Not quite zero, because the soft edge of the rounded corner may leave a trace in the
        // small sizes.
        EXPECT_LT(png->Alpha(0, 0), 16);
        EXPECT_EQ(png->Alpha(size / 2, size / 2), 255);
    }
    std::ifstream svg(dir / "hicolor/scalable/apps/app.id.svg");
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // The start of the text is printed on failure, since that is where the width stands.
    EXPECT_NE(text.find("width=\"512px\""), std::string::npos) << text.substr(0, 300);
    auto window = art::LoadPng((dir / "store/Icons/window.png").string());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, art::kWindowIconSize);
}

TEST_F(Icon, ASourceThatIsNoPlainSquarePictureIsRefused) {
    const char* shape = R"("shapes": [{"circle": [0, 0, 1], "fill": "#FF0000"}])";
    // In turn: a size that is not square, a picture meant for an atlas, two pictures in one
    // source, and a tiled picture. The shape itself is the same in all four, so only these
    // settings can cause the refusal.
    const std::string cases[] = {
        std::string(R"({"output": "Icons/window", "size": [4, 3], )") + shape + "}",
        std::string(R"({"atlas": "Icons/a", "name": "w", "size": [4, 4], )") + shape + "}",
        std::string(R"({"pictures": [{"output": "a"}, {"output": "b"}], "size": [4, 4], )") + shape + "}",
        std::string(R"({"output": "Icons/window", "size": [4, 4], "tile": true, )") + shape + "}",
    };
    for (const auto& json : cases) {
        SCOPED_TRACE(json);
        EXPECT_THROW(art::WriteIcons(Source(json), (dir / "t").string(), "x", (dir / "s").string()), art::ArtError);
    }
    // The refusal must come before anything is written, so not even the output directory may
    // exist.
    EXPECT_FALSE(fs::exists(dir / "t"));
}

}  // namespace
