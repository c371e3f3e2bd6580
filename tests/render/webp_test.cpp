// Pictures as WebP: every picture the build converted decodes to exactly the pixels of its PNG,
// and a WebP from a file is checked by its header before anything is allocated for it.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/image.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A lossless WebP of w x h pixels, each a colour of its place (alpha included).
std::string Webp(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    std::string bytes(reinterpret_cast<const char*>(out), n);
    WebPFree(out);
    return bytes;
}
}  // namespace

TEST(Webp, EveryConvertedPictureDecodesToItsPngsPixels) {
    int compared = 0;
    for (auto& e : fs::recursive_directory_iterator(CONSTRUCTOR_RESOURCES_DIR)) {
        if (e.path().extension() != ".webp") continue;
        SCOPED_TRACE(e.path().string());
        const fs::path png = fs::path(e.path()).replace_extension(".png");
        ASSERT_TRUE(fs::exists(png)) << "a WebP without the PNG it was made from";
        auto fromWebp = DecodeImage(ReadAll(e.path()), "webp");
        auto fromPng = DecodeImage(ReadAll(png), "png");
        ASSERT_TRUE(fromWebp && fromPng);
        ASSERT_EQ(fromWebp->width, fromPng->width);
        ASSERT_EQ(fromWebp->height, fromPng->height);
        // Byte for byte, the colour under transparent pixels included (cwebp -exact).
        EXPECT_TRUE(fromWebp->rgba == fromPng->rgba);
        ++compared;
    }
    EXPECT_GT(compared, 100);  // the build converts the store's pictures
}

TEST(Webp, HeaderGivesTheSizeAndTheLimitsHoldBeforeDecoding) {
    const std::string file = Webp(37, 21);
    auto header = ReadImageHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, ImageHeader::Format::Webp);
    EXPECT_EQ(header->width, 37u);
    EXPECT_EQ(header->height, 21u);
    EXPECT_FALSE(header->opaqueRows);  // only a PNG is read a row at a time

    auto img = DecodeImage(file, "small.webp");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 37);
    EXPECT_EQ(img->height, 21);
    EXPECT_EQ(img->rgba[4 * 100 + 3], static_cast<uint8_t>((400 + 3) * 7 + (400 + 3) / 13));

    EXPECT_FALSE(CheckImageHeader(file, "over.webp", ImageLimits{37 * 20, 8192, 1u << 20}));
    EXPECT_FALSE(CheckImageHeader(file, "wide.webp", ImageLimits{1u << 20, 36, 1u << 20}));
    EXPECT_TRUE(CheckImageHeader(file, "fits.webp", ImageLimits{37 * 21, 37, 1u << 20}));
}

TEST(Webp, DamagedFilesAreRefused) {
    const std::string file = Webp(64, 64);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut after the header", file.substr(0, 40)},
        {"cut in half", file.substr(0, file.size() / 2)},
        {"the signature only", file.substr(0, 12)},
        {"a RIFF that is not a WebP", "RIFF\x10\0\0\0WAVEfmt "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeImage(c.bytes, c.what).has_value());
    }
}
