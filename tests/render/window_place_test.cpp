// Where the window opens: the fitted 16:9 size on every kind of screen, frame included, and
// which stored places may be used again.

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/backend/window_place.h"

namespace {

using engine::WindowBorders;
using engine::WindowGeometry;
using engine::WindowPlace;
using engine::WindowRect;

// An all-zero frame makes the framed and the bare window the same rectangle, so those rows test
// the 16:9 fitting alone.
constexpr WindowBorders kNone{};
constexpr WindowBorders kTitleBar{30, 1, 5, 1};

// The expected sizes are whole steps of 16x9, which is why the ratio can be checked with integers.
// On 1280x720 with the title bar, the 30 and 5 px of frame leave 685 px of height. That holds 76
// steps of 9, so 684, and 76 steps of 16 give 1216.
TEST(WindowFit, TheLargest16By9WindowThatFitsTheUsableAreaWithItsFrame) {
    struct Case {
        const char* screen;
        WindowRect usable;
        WindowBorders frame;
        int w, h;
    };
    // The 1366x728 row hits its limit exactly: 728 - 35 = 693 = 77 * 9, so an off-by-one in the
    // frame arithmetic shows here. In the portrait row the width decides: 1078 / 16 gives 67
    // steps, so 1072x603. The last two rows pin the fallbacks, 320x180 when even that does not fit
    // and 1280x720 when the area is zero.
    const Case cases[] = {
        {"1280x720, no frame", {0, 0, 1280, 720}, kNone, 1280, 720},
        {"1280x720 with a title bar", {0, 0, 1280, 720}, kTitleBar, 1216, 684},
        {"1366x768 under a 40 px panel, with a title bar", {0, 0, 1366, 728}, kTitleBar, 1232, 693},
        {"1366x768, no frame", {0, 0, 1366, 768}, kNone, 1360, 765},
        {"1920x1080 with a panel and a frame", {0, 27, 1920, 1053}, kTitleBar, 1808, 1017},
        {"1920x1080, no frame: all of it", {0, 0, 1920, 1080}, kNone, 1920, 1080},
        {"2560x1440: no larger than 1920x1080", {0, 0, 2560, 1440}, kTitleBar, 1920, 1080},
        {"portrait 1080x1920: as wide as the screen lets it", {0, 0, 1080, 1920}, kTitleBar, 1072, 603},
        {"800x600", {0, 0, 800, 600}, kTitleBar, 784, 441},
        {"tiny 300x200: the smallest window", {0, 0, 300, 200}, kTitleBar, 320, 180},
        {"no usable area reported", {0, 0, 0, 0}, kNone, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowRect r = WindowGeometry::Fit(c.usable, c.frame);
        EXPECT_EQ(r.w, c.w);
        EXPECT_EQ(r.h, c.h);
        EXPECT_EQ(r.w * 9, r.h * 16) << "exactly 16:9";
        // The tiny and the zero row skip these checks, because their windows are wider than the
        // usable area and cannot lie inside it.
        if (c.usable.w >= r.w + c.frame.left + c.frame.right && c.usable.h > 0) {
            // The frame lies inside the usable area, centred on it.
            const WindowRect f = WindowGeometry::Framed(r, c.frame);
            EXPECT_GE(f.x, c.usable.x);
            EXPECT_GE(f.y, c.usable.y);
            EXPECT_LE(f.x + f.w, c.usable.x + c.usable.w);
            EXPECT_LE(f.y + f.h, c.usable.y + c.usable.h);
            // An odd leftover cannot be split evenly, so the two gaps may differ by one pixel. 684
            // + 35 = 719 in 720 px leaves a single spare pixel for top and bottom.
            EXPECT_LE(std::abs((f.x - c.usable.x) - (c.usable.x + c.usable.w - f.x - f.w)), 1);
            EXPECT_LE(std::abs((f.y - c.usable.y) - (c.usable.y + c.usable.h - f.y - f.h)), 1);
        }
    }
    // A screen smaller than the smallest window keeps the title bar on it.
    const WindowRect tiny = WindowGeometry::Fit({100, 50, 300, 200}, kTitleBar);
    // The framed window is larger than the 300x200 area in both directions. Centring would push
    // its top-left corner off the screen, so the frame is expected to start at the area's own
    // corner.
    EXPECT_EQ(WindowGeometry::Framed(tiny, kTitleBar).x, 100);
    EXPECT_EQ(WindowGeometry::Framed(tiny, kTitleBar).y, 50);
    // On a second screen to the right the window stands on that screen.
    const WindowRect right = WindowGeometry::Fit({1920, 0, 1280, 1024}, kNone);
    // 1280 px of width is used in full, so x is the screen's own left edge, and only the height
    // leaves room to centre.
    EXPECT_EQ(right.x, 1920);
    EXPECT_EQ(right.y, (1024 - 720) / 2);
}

TEST(WindowPlace, AStoredPlaceIsUsedOnlyWhileThePlayerCanStillReachIt) {
    const std::vector<WindowRect> laptop = {{0, 0, 1366, 728}};
    const std::vector<WindowRect> twoScreens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlace place;
        // A reference, so the vectors above must outlive the table. The {} in the last row makes a
        // temporary vector, which the brace initialisation keeps alive as long as the array.
        const std::vector<WindowRect>& displays;
        bool usable;
    };
    // The rows bracket the limits: x = 1200 leaves 166 px on the 1366 px screen and passes, x =
    // 1330 leaves 36 px and fails. The positions exclude the frame, so y = 10 puts a 30 px title
    // bar at -20, and y = 760 puts it at 730, below the usable 728.
    const Case cases[] = {
        {"where it was left", {{200, 120, 960, 540}, kTitleBar}, laptop, true},
        {"partly past the right edge, title bar in reach", {{1200, 120, 960, 540}, kTitleBar}, laptop, true},
        {"on the second screen", {{2100, 100, 1000, 600}, kTitleBar}, twoScreens, true},
        {"on a second screen that is gone", {{2100, 100, 1000, 600}, kTitleBar}, laptop, false},
        {"far off every screen", {{-5000, 9000, 960, 540}, kTitleBar}, laptop, false},
        {"only a sliver on screen", {{1330, 120, 960, 540}, kTitleBar}, laptop, false},
        {"its title bar above the screen", {{200, 10, 960, 540}, kTitleBar}, laptop, false},
        {"its title bar below the screen", {{200, 760, 960, 540}, kTitleBar}, laptop, false},
        {"larger than the screen it is on now", {{0, 30, 1900, 1000}, kTitleBar}, laptop, false},
        {"no screens known", {{200, 120, 960, 540}, kTitleBar}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowGeometry::Usable(c.place, c.displays).has_value(), c.usable);
    }
}

TEST(WindowPlace, TheStoredTextReadsBackAndGarbageIsRefused) {
    // A negative x is a valid place, as on a screen to the left of the main one, so the sign has
    // to survive the round trip.
    const WindowPlace place{{-1600, 24, 1248, 702}, {20, 1, 5, 1}, true};
    EXPECT_EQ(WindowGeometry::Format(place), "-1600,24,1248,702,20,1,5,1,1");
    EXPECT_EQ(WindowGeometry::Parse(WindowGeometry::Format(place)), place);
    EXPECT_EQ(WindowGeometry::Parse("10,20,960,540,0,0,0,0,0"), (WindowPlace{{10, 20, 960, 540}, {}, false}));
    // Most entries spoil one thing in an otherwise good text: the number of fields, a flag other
    // than 0 or 1, a size or border out of range, an exponent or a stray space. 99999999999
    // overflows a 32-bit integer, while 5000000 fits into one and must be refused by a range
    // check.
    for (const char* garbage : {"", "garbage", "10,20,960,540", "10,20,960,540,0,0,0,0,0,7", "10,20,960,540,0,0,0,0,2",
                                "10,20,-960,540,0,0,0,0,0", "10,20,100,100,0,0,0,0,0", "10,20,99999,540,0,0,0,0,0",
                                "10,20,960,540,-3,0,0,0,0", "10,20,960,540,9000,0,0,0,0", "1e3,20,960,540,0,0,0,0,0",
                                "10, 20,960,540,0,0,0,0,0", "10,20,960,540,0,0,0,0,0 ", "99999999999,0,960,540,0,0,0,0,0",
                                "5000000,0,960,540,0,0,0,0,0"}) {
        EXPECT_FALSE(WindowGeometry::Parse(garbage)) << garbage;
    }
}

}  // namespace
