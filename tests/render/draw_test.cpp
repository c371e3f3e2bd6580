#include <array>
#include <cmath>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/platform/image.h"
#include "engine/platform/services.h"
#include "engine/platform/toast.h"
#include "engine/render/render_device.h"
#include "engine/core/scenes.h"
#include "engine/render/screenshots.h"
#include "engine/render/still_frames.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "render_fixture.h"

using namespace engine;
using rendertest::Headless;
using rendertest::Rgb;

namespace {

MATCHER_P3(IsRgb, r, g, b, "") {
    return std::abs(arg.r - r) <= 2 && std::abs(arg.g - g) <= 2 && std::abs(arg.b - b) <= 2;
}

TEST_F(Headless, AWheelTurnArrivesInStepsWithANaturalDirectionTurnedBack) {
    Input::Reset();
    for (Uint32 direction : {SDL_MOUSEWHEEL_NORMAL, SDL_MOUSEWHEEL_FLIPPED}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = 0;
        e.wheel.direction = direction;
        e.wheel.y = 1;
        e.wheel.preciseX = 0.25f;
        e.wheel.preciseY = 1.5f;
        e.wheel.mouseX = 30;
        e.wheel.mouseY = 50;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    SdlBackend::PumpEvents();
    std::vector<Input::RawEvent> got = Input::BeginFrame();
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const float sign = i == 0 ? 1.0f : -1.0f;
        EXPECT_EQ(got[i].type, Input::RawEvent::Type::Scroll);
        EXPECT_EQ(got[i].pos, (Vector2{30, static_cast<float>(screenHeight - 50)}));
        EXPECT_EQ(got[i].scroll, (Vector2{0.25f * sign, 1.5f * sign}));
    }
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(Headless, SortingLayerThenOrderDecideWhatIsOnTop) {
    // Three overlapping squares at the centre; creation order is the reverse of the wanted order.
    AddSprite("effects", {0, 0, 0}, {0, 0, 1, 1}, "Effects", -5);
    AddSprite("drag-high", {0.3f, 0, 0}, {0, 1, 0, 1}, "DragItem", 2);
    AddSprite("drag-low", {0.6f, 0, 0}, {1, 0, 0, 1}, "DragItem", 1);
    runner.Frame();
    EXPECT_THAT(PixelAt(160, 100), IsRgb(0, 0, 255));       // Effects above DragItem
    EXPECT_THAT(PixelAt(160 + 45, 100), IsRgb(0, 0, 255));  // still the blue square
    EXPECT_THAT(PixelAt(160 + 55, 100), IsRgb(0, 255, 0));  // order 2 above order 1
    EXPECT_THAT(PixelAt(160 + 100, 100), IsRgb(255, 0, 0));
    EXPECT_THAT(PixelAt(5, 5), IsRgb(0, 0, 0));             // background
}

// A light square with a clear margin, the way the art tools write pictures: clear pixels black.
Bitmap SquareOnClear(int size, int margin, uint8_t r, uint8_t g, uint8_t b) {
    Bitmap img;
    img.width = img.height = size;
    img.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    for (int y = margin; y < size - margin; ++y)
        for (int x = margin; x < size - margin; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return img;
}

// A picture whose every pixel `paint` gives as {r, g, b, a}.
template <typename Paint>
Bitmap Painted(int w, int h, Paint paint) {
    Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<int, 4> c = paint(x, y);
            uint8_t* p = img.Pixel(x, y);
            for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(c[i]);
        }
    return img;
}

TEST(TransparentRim, ClearPixelsBesideVisibleOnesTakeTheirColourAndStayClear) {
    Bitmap img = SquareOnClear(8, 3, 200, 100, 50);  // visible: x, y in 3..4
    img.Pixel(4, 4)[3] = 64;                         // a soft corner counts by its alpha
    img.Pixel(4, 4)[0] = 0;
    FillTransparentRim(img);
    auto rgba = [&](int x, int y) {
        const uint8_t* p = img.Pixel(x, y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(rgba(2, 2), (std::vector<int>{200, 100, 50, 0}));  // touches (3, 3) only
    EXPECT_EQ(rgba(5, 5), (std::vector<int>{0, 100, 50, 0}));    // touches only the soft corner
    // Beside one full pixel and the soft corner: 200 * 255 / (255 + 64).
    EXPECT_EQ(rgba(5, 3), (std::vector<int>{160, 100, 50, 0}));
    EXPECT_EQ(rgba(1, 1), (std::vector<int>{0, 0, 0, 0}));       // two pixels away: as it was
    EXPECT_EQ(rgba(3, 3), (std::vector<int>{200, 100, 50, 255}));
    EXPECT_EQ(rgba(4, 4), (std::vector<int>{0, 100, 50, 64}));

    Bitmap clear;
    clear.width = clear.height = 3;
    clear.rgba.assign(36, 0);
    FillTransparentRim(clear);
    EXPECT_EQ(clear.rgba, std::vector<uint8_t>(36, 0));
    Bitmap empty;
    FillTransparentRim(empty);  // nothing to do, nothing breaks
}

TEST_F(Headless, ALightPictureDrawnEnlargedHasNoDarkSeamAlongItsEdges) {
    camera->backgroundColor = {1, 1, 1, 1};
    auto* o = SceneObject::Create("square");
    auto* r = o->AddComponent<SpriteRenderer>();
    // 24 pixels at 20 a unit, seen at 100 a unit: five times enlarged, smoothly.
    r->sprite = Sprite::FromImage(SquareOnClear(24, 4, 255, 255, 255), {0.5f, 0.5f}, 20);
    runner.Frame();
    auto img = SdlBackend::Device()->ReadPixels();
    int darkest = 255;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) darkest = std::min<int>(darkest, img->Pixel(x, y)[1]);
    EXPECT_GE(darkest, 250);
}

TEST_F(Headless, TintMultipliesAndAlphaBlends) {
    auto* r = AddSprite("a", {0, 0, 0}, {1, 1, 1, 1});
    r->color = {1, 0.5f, 0, 0.5f};
    camera->backgroundColor = {0, 0, 1, 1};
    runner.Frame();
    EXPECT_THAT(PixelAt(160, 100), IsRgb(128, 64, 128));
}

TEST_F(Headless, TiledModeRepeatsTheSpriteOverTheDrawnSize) {
    // A 20 x 20 pixel sprite, half red (left) half green, tiled over 1 x 0.2 world units.
    Bitmap b = Painted(20, 20, [](int x, int) { return std::array<int, 4>{x < 10 ? 255 : 0, x < 10 ? 0 : 255, 0, 255}; });
    auto* o = SceneObject::Create("strip");
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::FromImage(std::move(b));
    r->drawMode = SpriteRenderer::DrawMode::Tiled;
    r->size = {1, 0.2f};
    runner.Frame();
    // The strip spans x 110..210; tiles start at its left edge every 20 pixels.
    EXPECT_THAT(PixelAt(115, 100), IsRgb(255, 0, 0));
    EXPECT_THAT(PixelAt(125, 100), IsRgb(0, 255, 0));
    EXPECT_THAT(PixelAt(195, 100), IsRgb(255, 0, 0));
    EXPECT_THAT(PixelAt(205, 100), IsRgb(0, 255, 0));
    EXPECT_THAT(PixelAt(215, 100), IsRgb(0, 0, 0));
    EXPECT_THAT(PixelAt(160, 85), IsRgb(0, 0, 0));  // 0.2 units high: rows 90..110
}

TEST_F(Headless, OverlayCanvasDrawsAboveTheWorld) {
    AddSprite("world", {0, 0, 0}, {1, 0, 0, 1}, "Effects", 1000);
    auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    canvasObj->AddComponent<Canvas>();
    auto* imgObj = SceneObject::Create("img", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
    imgObj->GetRectTransform()->SetSizeDelta({40, 40});
    auto* img = imgObj->AddComponent<Image>();
    img->color = {0, 1, 0, 1};
    runner.Frame();
    EXPECT_THAT(PixelAt(160, 100), IsRgb(0, 255, 0));
    EXPECT_THAT(PixelAt(160 + 30, 100), IsRgb(255, 0, 0));
}

// A mask 200 wide (x 60..260) over a white picture wider than it: with a softness of 40 the
// picture fades out linearly towards both edges, whichever way its corners come; with none it
// is cut straight at the edges.
TEST_F(Headless, AMaskWithASoftEdgeFadesWhatCrossesItAndAHardOneCuts) {
    auto* canvasObj = SceneObject::Create("Canvas", nullptr, SceneObject::Kind::Rect);
    canvasObj->AddComponent<Canvas>();
    auto* maskObj = SceneObject::Create("mask", &canvasObj->GetTransform(), SceneObject::Kind::Rect);
    maskObj->GetRectTransform()->SetSizeDelta({200, 100});
    auto* mask = maskObj->AddComponent<RectMask2D>();
    auto* imgObj = SceneObject::Create("img", &maskObj->GetTransform(), SceneObject::Kind::Rect);
    imgObj->GetRectTransform()->SetSizeDelta({300, 60});
    imgObj->AddComponent<Image>()->color = {1, 1, 1, 1};
    struct Case {
        float softness, turn;
        std::vector<std::pair<int, int>> grey;  // x, expected grey at mid-height
    };
    for (const Case& c : {Case{40, 0, {{55, 0}, {70, 67}, {80, 131}, {90, 195}, {160, 255}, {230, 188}, {259, 3}, {265, 0}}},
                          Case{40, 180, {{70, 67}, {160, 255}, {230, 188}}},
                          Case{0, 0, {{59, 0}, {61, 255}, {160, 255}, {258, 255}, {261, 0}}}}) {
        SCOPED_TRACE(c.softness);
        mask->softness = c.softness;
        imgObj->GetTransform().SetLocalRotation(c.turn);
        runner.Frame();
        for (auto [x, grey] : c.grey) {
            Rgb p = PixelAt(x, 100);
            EXPECT_NEAR(p.r, grey, 4) << "x " << x;
            EXPECT_EQ(p.r, p.b) << "x " << x;
        }
        EXPECT_THAT(PixelAt(160, 60), IsRgb(0, 0, 0));  // the picture is 60 high
    }
}

TEST_F(Headless, TheToastShowsNearTheBottomForItsTime) {
    camera->backgroundColor = {1, 1, 1, 1};
    Toast::Show("Saved!");
    runner.Frame();
    auto dark = [&](int y) {
        int n = 0;
        for (int x = 40; x < 280; x += 2) n += PixelAt(x, y).r < 128 ? 1 : 0;
        return n;
    };
    EXPECT_GT(dark(200 - 200 / 10 - 20), 10);  // the box behind the text, above the bottom
    EXPECT_EQ(dark(40), 0);
    runner.RunFor(2.5f, 0.1f);
    EXPECT_EQ(dark(200 - 200 / 10 - 20), 0);
    Services::Reset();
}

TEST_F(Headless, ScreenshotsAreWrittenOnRequestAsRgbPngs) {
    AddSprite("a", {0, 0, 0}, {1, 1, 0, 1});
    auto dir = runner.DataDir() / "shots";
    Screenshots::SetFolder(dir);
    runner.Frame();
    Screenshots::Request("test");
    runner.Frame();
    ASSERT_EQ(Screenshots::Written().size(), 1u);
    auto file = Screenshots::Written().front();
    EXPECT_TRUE(std::filesystem::file_size(file) > 100);
    auto img = LoadImageFile(file.string());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 320);
    EXPECT_EQ(img->height, 200);
    const uint8_t* p = img->Pixel(160, 100);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    Screenshots::Reset();
}

TEST_F(Headless, TheSettledScreenshotWaitsForTheLoadingCover) {
    Scenes::Register("Covered", [] { Scenes::SetCovered(true); });
    Scenes::Register("Plain", [] {});
    auto dir = runner.DataDir() / "shots";
    Screenshots::SetFolder(dir);
    auto settled = [] {
        std::vector<std::string> names;
        for (const auto& f : Screenshots::Written()) names.push_back(f.filename().string().substr(7));
        return names;
    };
    runner.Start("Covered");
    runner.RunFor(3);
    EXPECT_TRUE(settled().empty()) << "the cover is still up";
    Scenes::SetCovered(false);
    runner.Frame();
    EXPECT_EQ(settled(), std::vector<std::string>{"Covered.png"});
    // A cover is the scene's own: the next scene settles after its second, cover or not.
    Scenes::Load("Covered");
    runner.RunFor(1.1f);
    Scenes::Load("Plain");
    runner.RunFor(1.1f);
    EXPECT_EQ(settled(), (std::vector<std::string>{"Covered.png", "Plain.png"}));
    // A cover that never goes still gets its picture in the end.
    Scenes::Load("Covered");
    runner.RunFor(11);
    EXPECT_EQ(settled().size(), 3u);
    Screenshots::Reset();
}

// A picture with a different colour in every pixel, a clear margin and a soft edge, so that a
// scaling, mirroring or cut done wrong shows.
Bitmap Patterned(int w, int h) {
    return Painted(w, h, [&](int x, int y) {
        return std::array<int, 4>{x * 255 / (w - 1), y * 255 / (h - 1), (x * 7 + y * 13) % 256,
                                  x == 0 || y == 0 ? 0 : x == w - 1 ? 128 : 255};
    });
}

int LargestDifference(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
    return most;
}

// The first frame scales a picture as it comes; later frames draw its copy at drawn size, which
// must show the very same pixels, whatever the mirroring, tint or cut at the screen's edge.
TEST_F(Headless, APictureDrawnFromItsCopyAtDrawnSizeLooksAsWhenScaledAfresh) {
    struct Case {
        const char* name;
        Vector3 pos;
        bool flipX, flipY;
        Color tint;
        float ppu;
        bool oneColour = false;
    };
    const Case cases[] = {
        {"enlarged", {0, 0, 0}, false, false, {1, 1, 1, 1}, 37},
        {"shrunk", {0.3f, -0.2f, 0}, false, false, {1, 1, 1, 1}, 260},
        {"mirrored", {0, 0, 0}, true, false, {1, 1, 1, 1}, 37},
        {"upside down", {0, 0, 0}, false, true, {1, 1, 1, 1}, 37},
        {"tinted and faded", {0, 0, 0}, true, true, {1, 0.5f, 0.8f, 0.6f}, 37},
        {"cut by the screen's edge", {-1.4f, 0.8f, 0}, false, false, {1, 1, 1, 1}, 37},
        {"mirrored both ways and cut by the screen's edge", {-1.4f, 0.8f, 0}, true, true, {1, 1, 1, 1}, 37},
        {"small, mirrored and cut by the screen's edge", {-1.5f, 0.9f, 0}, true, false, {1, 1, 1, 1}, 60},
        {"one colour, tinted and faded", {0.2f, 0, 0}, false, false, {1, 0.5f, 0.8f, 0.6f}, 4, true},
    };
    camera->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    auto* o = SceneObject::Create("picture");
    auto* r = o->AddComponent<SpriteRenderer>();
    // A mark that steps to and fro in a corner, so that every frame is drawn: frames one and
    // three then show the same scene, the first scaled afresh, the third from the copy.
    auto* mark = AddSprite("mark", {1.5f, 0.9f, 0}, {1, 1, 1, 1}, "Default", 0, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->sprite = c.oneColour ? rendertest::SolidSprite(9, 6, {0.3f, 0.6f, 0.9f, 0.5f}, c.ppu)
                                : Sprite::FromImage(Patterned(61, 43), {0.5f, 0.5f}, c.ppu);
        o->GetTransform().SetLocalPosition(c.pos);
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        r->color = c.tint;
        // Shown at another size first: a picture's first size is copied at once, a later one
        // is scaled afresh on its first frame.
        o->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
        runner.Frame();
        o->GetTransform().SetLocalScale({1, 1, 1});
        runner.Frame();
        auto first = SdlBackend::Device()->ReadPixels();
        mark->GetTransform().SetLocalPosition({1.5f, 0.85f, 0});
        runner.Frame();
        mark->GetTransform().SetLocalPosition({1.5f, 0.9f, 0});
        runner.Frame();
        auto later = SdlBackend::Device()->ReadPixels();
        ASSERT_TRUE(first && later);
        EXPECT_LE(LargestDifference(*first, *later), 2);
    }
}

// An icon scrolling in across the screen's edge shows a little more of itself each frame: one
// copy of the whole icon serves every cut, not a copy for each width it showed at.
TEST_F(Headless, APictureScrollingInAcrossTheScreensEdgeKeepsOneCopy) {
    auto* r = AddSprite("icon", {-1.9f, 0, 0}, {1, 1, 1, 1});
    r->sprite = Sprite::FromImage(Patterned(61, 43), {0.5f, 0.5f}, 60);  // 101 x 71 on screen
    for (int step = 0; step < 12; ++step)
        for (int again = 0; again < 2; ++again) {  // each cut shown twice: worth a copy of its own
            r->GetTransform().SetLocalPosition({-1.9f + 0.05f * step, again * 0.01f, 0});
            runner.Frame();
        }
    EXPECT_EQ(SdlBackend::HeldPictures().copies, 1u);
}

// A screen-wide dimming layer is one colour stretched: its copy holds no pixels at all, and it
// still blends as the picture would.
TEST_F(Headless, AOneColourLayerOverTheScreenHoldsNoPixels) {
    camera->backgroundColor = {0, 0, 1, 1};
    auto* r = AddSprite("tint", {0, 0, 0}, {1, 1, 1, 1});
    r->sprite = rendertest::SolidSprite(8, 5, {1, 0, 0, 0.5f}, 2.5f);  // 320 x 200 on screen
    for (int i = 0; i < 3; ++i) {
        r->color = {1, 1, 1, 1 - 0.01f * (i % 2)};
        runner.Frame();
    }
    EXPECT_EQ(SdlBackend::HeldPictures().copies, 1u);
    EXPECT_EQ(SdlBackend::HeldPictures().copyBytes, 0u);
    EXPECT_THAT(PixelAt(10, 10), IsRgb(127, 0, 128));
    EXPECT_THAT(PixelAt(300, 190), IsRgb(127, 0, 128));
}

TEST_F(Headless, APictureChangedAfterItsCopyWasMadeShowsItsNewPixels) {
    auto* r = AddSprite("changing", {0, 0, 0}, {1, 0, 0, 1}, "Default", 0, 50, 50);  // drawn 2x enlarged
    r->sprite = rendertest::SolidSprite(50, 50, {1, 0, 0, 1}, 50);
    auto* mark = AddSprite("mark", {1.5f, 0.9f, 0}, {1, 1, 1, 1}, "Default", 0, 4, 4);
    for (int i = 0; i < 4; ++i) {  // every frame drawn: the copy is made and used
        mark->GetTransform().SetLocalPosition({1.5f, i % 2 ? 0.9f : 0.85f, 0});
        runner.Frame();
    }
    ASSERT_THAT(PixelAt(160, 100), IsRgb(255, 0, 0));
    Bitmap green = rendertest::SolidSprite(50, 50, {0, 1, 0, 1})->GetTexture()->GetImage();
    r->sprite->GetTexture()->SetImage(green);
    runner.Frame();
    mark->GetTransform().SetLocalPosition({1.5f, 0.7f, 0});
    runner.Frame();
    EXPECT_THAT(PixelAt(160, 100), IsRgb(0, 255, 0));
    EXPECT_THAT(PixelAt(115, 60), IsRgb(0, 255, 0));  // the whole enlarged square
}

// A frame that begins with an opaque picture over the whole screen skips the clear; one whose
// picture leaves part of the screen uncovered must still clear it.
TEST_F(Headless, TheBackgroundColourShowsWhereAScreenFillingPictureMovesAway) {
    camera->backgroundColor = {0, 0, 1, 1};
    auto* r = AddSprite("cover", {0, 0, 0}, {1, 1, 1, 1});
    r->sprite = rendertest::SolidSprite(32, 20, {1, 0, 0, 1}, 10);  // 320 x 200 on screen
    for (int i = 0; i < 3; ++i) {  // drawn from its copy at drawn size from the second frame
        r->color = {1, 1, 1 - 0.01f * (i % 2), 1};
        runner.Frame();
    }
    ASSERT_THAT(PixelAt(5, 100), IsRgb(255, 0, 0));
    r->GetTransform().SetLocalPosition({1.6f, 0, 0});  // now covers the right half only
    runner.Frame();
    // Something drawn on the left for a frame must not stay once it is gone.
    auto* passing = AddSprite("passing", {-1.2f, 0, 0}, {0, 1, 0, 1}, "Default", 1, 20, 20);
    runner.Frame();
    ASSERT_THAT(PixelAt(40, 100), IsRgb(0, 255, 0));
    passing->GetSceneObject().SetActive(false);
    runner.Frame();
    EXPECT_THAT(PixelAt(40, 100), IsRgb(0, 0, 255));
    EXPECT_THAT(PixelAt(5, 100), IsRgb(0, 0, 255));
    EXPECT_THAT(PixelAt(250, 100), IsRgb(255, 0, 0));
}

// A picture in four coloured quarters, drawn by a renderer that gives its own corners.
class Corners : public Renderer {
public:
    std::shared_ptr<Texture> texture;
    std::vector<Vertex> verts;
    std::vector<int> indices;
    void Draw(Batch& batch) override { batch.Triangles(texture.get(), verts, indices, Affine2D{}); }
};

TEST_F(Headless, AQuadShowsItsPictureWhateverOrderItsCornersComeIn) {
    // Top: red, green; bottom: blue, white.
    Bitmap img = Painted(16, 16, [](int x, int y) {
        bool right = x >= 8, bottom = y >= 8;
        return std::array<int, 4>{bottom == right ? 255 : 0, right ? 255 : 0, bottom ? 255 : 0, 255};
    });
    auto* o = SceneObject::Create("quarters");
    auto* c = o->AddComponent<Corners>();
    c->texture = std::make_shared<Texture>(std::move(img), "quarters");
    c->texture->smooth = false;
    // World units around the centre: 100 pixels a unit, y up. Picture corners by (u, v).
    const Color w{1, 1, 1, 1};
    const Vertex tl{-0.5f, 0.5f, 0, 0, w}, tr{0.5f, 0.5f, 1, 0, w}, br{0.5f, -0.5f, 1, 1, w},
        bl{-0.5f, -0.5f, 0, 1, w};
    struct Case {
        const char* name;
        std::vector<Vertex> verts;
        std::vector<int> indices;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    // A quarter turn: the picture's top-left corner goes to the screen's top-right.
    const Vertex qtl{0.5f, 0.5f, 0, 0, w}, qtr{0.5f, -0.5f, 1, 0, w}, qbr{-0.5f, -0.5f, 1, 1, w},
        qbl{-0.5f, 0.5f, 0, 1, w};
    const Case cases[] = {
        {"sprite order", {bl, tl, tr, br}, {0, 1, 2, 0, 2, 3}, red, green, blue, white},
        {"clockwise from the top-left", {tl, tr, br, bl}, {0, 1, 2, 0, 2, 3}, red, green, blue, white},
        {"the other diagonal", {tl, tr, br, bl}, {0, 1, 3, 1, 2, 3}, red, green, blue, white},
        {"turned a quarter", {qtl, qtr, qbr, qbl}, {0, 1, 2, 0, 2, 3}, blue, red, white, green},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->verts = k.verts;
        c->indices = k.indices;
        runner.Frame();
        Rgb got[4] = {PixelAt(125, 65), PixelAt(195, 65), PixelAt(125, 135), PixelAt(195, 135)};
        EXPECT_THAT(got[0], IsRgb(k.topLeft.r, k.topLeft.g, k.topLeft.b));
        EXPECT_THAT(got[1], IsRgb(k.topRight.r, k.topRight.g, k.topRight.b));
        EXPECT_THAT(got[2], IsRgb(k.bottomLeft.r, k.bottomLeft.g, k.bottomLeft.b));
        EXPECT_THAT(got[3], IsRgb(k.bottomRight.r, k.bottomRight.g, k.bottomRight.b));
    }
}

// A picture turned by an angle is drawn by the device's own loop; the same quad with one corner a
// shade off in colour still goes to SDL's triangle filler, which is what it must look like. The
// picture is smooth (a one-texel difference in sampling stays small) with a clear top row and a
// half-clear right column, so only the edges may differ by much.
TEST_F(Headless, APictureTurnedByAnyAngleLooksAsTheTriangleFillerDrawsIt) {
    struct Case {
        const char* name;
        float cx, cy, w, h, degrees;
        bool mirrored;
        Color tint;
        BlendMode blend;
        std::optional<Rect> clip;
    };
    const Color white{1, 1, 1, 1};
    const auto alpha = BlendMode::Alpha;
    const std::optional<Rect> whole;
    const Case cases[] = {
        {"turned a little", 160, 100, 80, 60, 10, false, white, alpha, whole},
        {"turned a third", 160, 100, 80, 60, 120, false, white, alpha, whole},
        {"turned back and enlarged", 150, 90, 170, 130, -33, false, white, alpha, whole},
        {"shrunk and upside down", 161, 99, 25, 19, 200, false, white, alpha, whole},
        {"mirrored", 160, 100, 80, 60, 45, true, white, alpha, whole},
        {"tinted and faded", 160, 100, 80, 60, 75, false, {1, 0.6f, 0.3f, 0.5f}, alpha, whole},
        {"added", 160, 100, 80, 60, 300, false, {1, 1, 1, 0.8f}, BlendMode::Additive, whole},
        {"cut by the screen's edge", 12, 190, 120, 90, 25, false, white, alpha, whole},
        {"cut by a clip", 160, 100, 80, 60, 62, false, white, alpha, Rect{150, 70, 40, 100}},
    };
    const int pw = 40, ph = 30;
    auto texture = std::make_shared<Texture>(Painted(pw, ph, [&](int x, int y) {
        return std::array<int, 4>{x * 255 / (pw - 1), y * 255 / (ph - 1), 200, 255 - x * 155 / (pw - 1)};
    }), "smooth");
    RenderDevice* device = SdlBackend::Device();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const float a = k.degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
        auto corner = [&](float dx, float dy, float u, float v) {
            return Vertex{k.cx + dx * c - dy * s, k.cy + dx * s + dy * c, k.mirrored ? 1 - u : u, v, k.tint};
        };
        const float hw = k.w / 2, hh = k.h / 2;
        std::vector<Vertex> quad = {corner(-hw, hh, 0, 1), corner(-hw, -hh, 0, 0), corner(hw, -hh, 1, 0),
                                    corner(hw, hh, 1, 1)};
        const std::vector<int> indices = {0, 1, 2, 0, 2, 3};
        auto draw = [&](const std::vector<Vertex>& v) {
            device->Clear({0.2f, 0.3f, 0.4f, 1});
            if (k.clip) device->SetClip(k.clip);
            device->DrawTriangles(texture.get(), v, indices, k.blend);
            device->SetClip(std::nullopt);
            auto img = device->ReadPixels();
            device->Present();
            return img;
        };
        auto own = draw(quad);
        quad[0].color.r -= 1.0f / 255;
        auto triangles = draw(quad);
        ASSERT_TRUE(own && triangles);
        int off = 0, touched = 0;
        for (size_t i = 0; i < own->rgba.size(); i += 4) {
            int most = 0;
            for (int ch = 0; ch < 3; ++ch) most = std::max(most, std::abs(own->rgba[i + ch] - triangles->rgba[i + ch]));
            off += most > 40;
            touched += own->rgba[i] != 51 || own->rgba[i + 1] != 76 || own->rgba[i + 2] != 102;
        }
        // Only a band along the edges may differ: SDL snaps corners to whole pixels.
        EXPECT_LE(off, static_cast<int>((k.w + k.h) * 1.5f)) << "of " << touched;
        EXPECT_GT(touched, 100);
    }
}

// Sprites larger than the screen, turned: the software renderer must neither fault nor smear
// them, alone or sharing a batch with an upright one.
class LargeTurning : public Headless {
protected:
    LargeTurning() {
        screenWidth = 1280;
        screenHeight = 720;
    }
};

TEST_F(LargeTurning, ASpriteBiggerThanTheScreenTurnsCleanly) {
    camera->orthographicSize = 6.4f;
    auto big = rendertest::SolidSprite(1500, 1500, {1, 0, 0, 1});
    auto* turning = SceneObject::Create("turning");
    auto* r = turning->AddComponent<SpriteRenderer>();
    r->sprite = big;
    // An upright neighbour drawn in the same batch, as sprites of one atlas are.
    auto* upright = SceneObject::Create("upright");
    upright->GetTransform().SetLocalPosition({9, 5, 0});
    upright->AddComponent<SpriteRenderer>()->sprite = big;
    for (float angle : {0.5f, 4.0f, 30.0f, 45.0f, 89.0f, 181.0f, -7.0f}) {
        SCOPED_TRACE(angle);
        turning->GetTransform().SetRotation(angle);
        runner.Frame();
        // Everything within the turned square's inner circle (7.5 units, 420 pixels) is red.
        for (int dy = -240; dy <= 240; dy += 60)
            for (int dx = -240; dx <= 240; dx += 60)
                ASSERT_THAT(PixelAt(640 + dx, 360 + dy), IsRgb(255, 0, 0)) << dx << "," << dy;
        // Outside both squares the background shows.
        if (angle == 45.0f) {
            EXPECT_THAT(PixelAt(5, 715), IsRgb(0, 0, 0));
        }
    }
}

}  // namespace

// A picture whose device copy went while only its copies at drawn size were drawn decodes again
// on a worker once a draw needs it whole; the old screen stays meanwhile, and the frame's own
// time is never spent decoding.
// A large picture drawn larger than the screen gets its copy at drawn size in bands of rows, a
// step each, so no frame held back for it takes the whole scaling at once; the bands meet
// exactly, mirrored or not, and the copy looks as the picture scaled afresh.
TEST_F(LargeTurning, ALargeCopyIsScaledInBandsThatLookAsOneScaling) {
    struct Case {
        const char* name;
        bool flipX, flipY;
    };
    const Case cases[] = {{"upright", false, false}, {"upside down", false, true}, {"mirrored both ways", true, true}};
    camera->orthographicSize = 4.5f;  // 80 pixels a unit
    auto* o = SceneObject::Create("large");
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::FromImage(Patterned(1000, 600), {0.5f, 0.5f}, 60);  // 1333 x 800 on screen: cut
    auto* mark = AddSprite("mark", {7.5f, 4.2f, 0}, {1, 1, 1, 1}, "Default", 0, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        // As in the test above: a later size is scaled afresh on its first frame, then copied.
        o->GetTransform().SetLocalScale({1.2f, 1.2f, 1});
        runner.Frame();
        o->GetTransform().SetLocalScale({1, 1, 1});
        runner.Frame();
        auto afresh = SdlBackend::Device()->ReadPixels();
        mark->GetTransform().SetLocalPosition({7.5f, 4.1f, 0});
        runner.Frame();
        mark->GetTransform().SetLocalPosition({7.5f, 4.2f, 0});
        runner.Frame();
        auto copied = SdlBackend::Device()->ReadPixels();
        ASSERT_TRUE(afresh && copied);
        EXPECT_LE(LargestDifference(*afresh, *copied), 2);
    }
    const SdlBackend::Held held = SdlBackend::HeldPictures();
    EXPECT_GE(held.copyBytes, size_t(1280) * 720 * 4);  // the copy of what shows is there
    EXPECT_GT(held.largestScaledStep, 0u);
    EXPECT_LE(held.largestScaledStep, size_t(1280) * 720 / 3);
}

TEST_F(Headless, APictureTheDeviceLetGoOfDecodesAgainOnAWorkerBehindTheOldScreen) {
    std::mutex m;
    std::vector<std::thread::id> decodedOn;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    const std::thread::id main = std::this_thread::get_id();
    const Bitmap red = rendertest::SolidSprite(40, 40, {1, 0, 0, 1})->GetTexture()->GetImage();
    auto texture = std::make_shared<Texture>(40, 40, [&m, &decodedOn, open, main, red]() -> std::optional<Bitmap> {
        bool again = false;
        {
            std::lock_guard lock(m);
            decodedOn.push_back(std::this_thread::get_id());
            again = decodedOn.size() > 1;
        }
        if (again && std::this_thread::get_id() != main) open.wait();  // the fault, decoding here, fails below
        return red;
    }, "again");
    auto decodes = [&] {
        std::lock_guard lock(m);
        return decodedOn.size();
    };
    auto* r = AddSprite("again", {0, 0, 0}, {1, 1, 1, 1});
    r->sprite = Sprite::Create(texture, {0, 0, 40, 40}, {0.5f, 0.5f}, 40);  // 100 pixels: from a copy
    auto* mark = AddSprite("mark", {1.5f, 0.9f, 0}, {1, 1, 1, 1}, "Default", 0, 4, 4);
    for (int i = 0; i < 320; ++i) {  // every frame drawn: the picture itself goes once idle
        mark->GetTransform().SetLocalPosition({1.5f, i % 2 ? 0.9f : 0.85f, 0});
        runner.Frame();
    }
    EXPECT_EQ(decodes(), 1u);
    EXPECT_THAT(PixelAt(160, 100), IsRgb(255, 0, 0));
    EXPECT_THAT(PixelAt(220, 100), IsRgb(0, 0, 0));

    // A size seen for the first time is scaled from the picture itself, which has to come back.
    r->GetTransform().SetLocalScale({1.3f, 1.3f, 1});
    runner.Frame();
    auto* still = dynamic_cast<StillFrames*>(SdlBackend::Device());
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->LastHeld());
    EXPECT_THAT(PixelAt(220, 100), IsRgb(0, 0, 0));  // the old screen
    gate.set_value();
    while (!texture->PrefetchAgain()) std::this_thread::yield();
    runner.Frame();
    EXPECT_TRUE(still->LastPresented());
    EXPECT_THAT(PixelAt(220, 100), IsRgb(255, 0, 0));
    ASSERT_EQ(decodes(), 2u);
    EXPECT_NE(decodedOn[1], main);
}

// A picture of more pixels than one step of preparing converts reaches the device in pieces,
// and shows whole with every row in its place.
TEST_F(Headless, ALargePictureReachesTheDeviceInPiecesAndShowsWhole) {
    constexpr int w = 1200, h = 1000;  // over a million pixels: two pieces
    auto* r = AddSprite("large", {0, 0, 0}, {1, 1, 1, 1});
    runner.Frame();  // something on screen: the next frames may be held
    auto texture = std::make_shared<Texture>(w, h, [] {
        Bitmap b;
        b.width = w;
        b.height = h;
        b.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &b.rgba[(size_t(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(y * 255 / (h - 1));
                p[1] = 0;
                p[2] = static_cast<uint8_t>(255 - p[0]);
                p[3] = 255;
            }
        return std::optional<Bitmap>(std::move(b));
    }, "large");
    r->sprite = Sprite::Create(texture, {0, 0, float(w), float(h)}, {0.5f, 0.5f}, h / 2.0f);  // the screen's height
    auto* still = dynamic_cast<StillFrames*>(SdlBackend::Device());
    ASSERT_NE(still, nullptr);
    for (int i = 0; i < 30; ++i) {
        runner.Frame();
        if (still->LastPresented()) break;
    }
    ASSERT_TRUE(still->LastPresented());
    auto img = SdlBackend::Device()->ReadPixels();
    ASSERT_TRUE(img);
    for (int y = 0; y < 200; y += 3) {
        SCOPED_TRACE(y);
        const uint8_t* p = img->Pixel(160, y);
        const int want = (y * 5 + 2) * 255 / (h - 1);
        EXPECT_NEAR(p[0], want, 4);
        EXPECT_NEAR(p[2], 255 - want, 4);
    }
}
