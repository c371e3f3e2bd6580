/*
 * Registers a callback that, on each call, asks the platform for its current toast and returns at
 * once when there is none or its text is empty. Otherwise it lays the text out and draws a
 * translucent panel with the text over it, the layout coming first because the panel is sized from
 * the finished text block.
 */
#include "engine/render/toast_overlay.h"

#include <algorithm>

#include "engine/platform/services.h"
#include "engine/platform/toast.h"
#include "engine/render/overlay.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_layout.h"

namespace engine {

void InstallToastOverlay() {
    SetOverlay("toast", [](RenderDevice* device) {
        if (!device) return;
        auto toast = Services::Toaster().Current();
        if (!toast || toast->text.empty()) return;
        float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
        // Four hundredths of the screen height but at least 16 pixels: 1080 gives 43.2, 300 gives
        // 16 instead of 12.
        float px = std::max(16.0f, h * 0.04f);
        // Screen space with y up: the layout's own convention.
        Affine2D toDevice;
        toDevice.d = -1;
        toDevice.ty = h;
        static TextLayout layout;
        TextSettings s;
        s.pixelSize = px;
        s.alignment = TextAnchor::MiddleCenter;
        s.wrap = true;
        s.area = {w * 0.15f, h * 0.1f, w * 0.7f, px * 4};
        layout.Build(toast->text, s);
        Rect block = layout.BlockRect();
        // Opaque until 0.3 seconds remain, then linear: 0.15 seconds left gives 0.5, for panel and
        // text alike.
        float fade = std::min(1.0f, toast->remainingSeconds / 0.3f);
        float pad = px * 0.7f;
        Rect bg{block.x - pad, block.y - pad * 0.6f, block.width + 2 * pad, block.height + 1.2f * pad};
        Batch batch(device, toDevice);
        Vector2 c[4] = {{bg.xMin(), bg.yMin()}, {bg.xMin(), bg.yMax()}, {bg.xMax(), bg.yMax()}, {bg.xMax(), bg.yMin()}};
        batch.Quad(nullptr, Affine2D{}, c, 0, 0, 1, 1, {0.1f, 0.1f, 0.16f, 0.78f * fade});
        layout.Draw(batch, Affine2D{}, 1, {1, 1, 1, fade});
    });
}

}  // namespace engine
