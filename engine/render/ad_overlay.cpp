/*
 * Paints the ad service's current banner or full-screen ad as labelled boxes, and closes the
 * full-screen one when its cross is tapped. Install registers an input blocker and an overlay
 * painter, and both ask the service for its current view at each call instead of keeping a copy.
 * They share CloseButtonRect, so the cross reacts where it is drawn. Rectangles are GUI pixels
 * with y down; the drawing helpers flip them to y up.
 */
#include "engine/render/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "engine/render/gui.h"
#include "engine/render/overlay.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_layout.h"

namespace engine {
namespace {

// Whole-number scale relative to 160 dpi: 420 gives 2.625, rounded to 3. Low or zero readings give
// 1, so sizes never shrink to nothing.
float Density() {
    const float d = std::nearbyint(Screen::Dpi() / 160.0f);
    return d < 1 ? 1 : d;
}

void Fill(Batch& batch, Rect r, Color c) {
    // Batch space: pixels, y up.
    const float h = static_cast<float>(Screen::Height());
    // Corners run bottom-left, top-left, top-right, bottom-right. On a screen 100 high, a
    // rectangle from y 10 to 30 becomes 70 to 90.
    Vector2 q[4] = {{r.xMin(), h - r.yMax()}, {r.xMin(), h - r.yMin()}, {r.xMax(), h - r.yMin()}, {r.xMax(), h - r.yMax()}};
    batch.Quad(nullptr, Affine2D{}, q, 0, 0, 1, 1, c);
}

void Label(Batch& batch, const std::string& text, Rect r, float px, Color c) {
    // Shared by all calls, so each text must be drawn before the next is built, and on one thread.
    static TextLayout layout;
    const float h = static_cast<float>(Screen::Height());
    TextSettings s;
    s.pixelSize = std::max(8.0f, px);
    s.alignment = TextAnchor::MiddleCenter;
    s.style = FontStyle::Bold;
    s.wrap = true;
    s.area = {r.x, h - r.yMax(), r.width, r.height};
    layout.Build(text, s);
    layout.Draw(batch, Affine2D{}, 1, c);
}

std::string Kind(AdFormat f) { return f == AdFormat::Rewarded ? "rewarded ad" : "interstitial"; }

}  // namespace

Rect AdOverlay::BannerRect(bool top) {
    const float d = Density();
    // At 420 dpi on a screen 1080 wide, the banner is 960 by 150 with 60 pixels free on either
    // side; a narrower screen caps the width.
    const float w = std::min(320.0f * d, static_cast<float>(Screen::Width())), hgt = 50.0f * d;
    const float x = (static_cast<float>(Screen::Width()) - w) / 2;
    return {x, top ? 0.0f : static_cast<float>(Screen::Height()) - hgt, w, hgt};
}

Rect AdOverlay::CloseButtonRect() {
    // 11% of the shorter side, but at least 44 pixels to stay tappable: 1080 by 1920 gives about
    // 119.
    const float side = std::max(44.0f, std::min(Screen::Width(), Screen::Height()) * 0.11f);
    const float m = side * 0.3f;
    return {static_cast<float>(Screen::Width()) - side - m, m, side, side};
}

void AdOverlay::Install() {
    EventSystem::SetBlocker([] {
        const AdView v = Services::AdNetworks().CurrentView();
        if (!v.fullScreen) return false;
        const Rect c = CloseButtonRect();
        auto inside = [&c](Vector2 screen) {
            const Vector2 g = GUI::ScreenToGui(screen);
            return g.x >= c.xMin() && g.x <= c.xMax() && g.y >= c.yMin() && g.y <= c.yMax();
        };
        // For the pointer, press and release must both lie on the cross.
        bool tapped = Input::PointerReleasedThisFrame() && inside(Input::PointerPosition()) &&
                      inside(Input::PointerPressPosition());
        // Any finger lifted on the cross closes it, not only the first one down.
        for (const Touch& t : Input::Touches())
            if (t.phase == TouchPhase::Ended && inside(t.position)) tapped = true;
        if (tapped) Services::AdNetworks().CloseFullScreen();
        // Also true in the frame that closes the ad, so the closing tap does not reach the game.
        return true;
    });
    SetOverlay("ads", [](RenderDevice* device) {
        if (!device) return;
        const AdView v = Services::AdNetworks().CurrentView();
        if (!v.banner && !v.fullScreen) return;
        const float h = static_cast<float>(Screen::Height()), w = static_cast<float>(Screen::Width());
        Affine2D toDevice;
        // Turns the batch's y-up space back into device rows: y becomes h - y.
        toDevice.d = -1;
        toDevice.ty = h;
        Batch batch(device, toDevice);
        // A full-screen ad hides the banner.
        if (v.banner && !v.fullScreen) {
            const Rect r = BannerRect(v.bannerTop);
            Fill(batch, r, {0.15f, 0.15f, 0.18f, 1});
            Fill(batch, {r.x + 2, r.y + 2, r.width - 4, r.height - 4}, {0.98f, 0.85f, 0.2f, 1});
            Label(batch, "TEST BANNER · " + v.bannerNetwork, r, r.height * 0.36f, {0.1f, 0.1f, 0.12f, 1});
        }
        if (v.fullScreen) {
            Fill(batch, {0, 0, w, h}, {0.12f, 0.14f, 0.2f, 1});
            const float px = std::max(14.0f, std::min(w, h) * 0.07f);
            Label(batch, "TEST " + std::string(v.fullScreenFormat == AdFormat::Rewarded ? "REWARDED AD" : "INTERSTITIAL"),
                  {0, h * 0.3f, w, px * 2}, px, {1, 0.85f, 0.2f, 1});
            Label(batch, "A simulated " + Kind(v.fullScreenFormat) + " of " + v.fullScreenNetwork,
                  {w * 0.1f, h * 0.45f, w * 0.8f, px * 2}, px * 0.5f, {1, 1, 1, 1});
            const Rect c = CloseButtonRect();
            Fill(batch, c, {1, 1, 1, 1});
            Fill(batch, {c.x + 3, c.y + 3, c.width - 6, c.height - 6}, {0.85f, 0.2f, 0.2f, 1});
            Label(batch, "X", c, c.height * 0.6f, {1, 1, 1, 1});
        }
    });
}

}  // namespace engine
