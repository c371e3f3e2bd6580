#include "engine/art/svg_drawing.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <memory>

namespace engine::art {

namespace {

constexpr int kGridPad = 3;    // drawn around a part's ink box, so nothing is cut
constexpr int kSpritePad = 2;  // left around what a part paints
constexpr double kMeasureSide = 1024;  // pixels across the page when the parts are first measured

struct HandleFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

std::string TakeError(GError*& e, const char* fallback) {
    std::string s = e && e->message ? e->message : fallback;
    if (e) g_error_free(e);
    e = nullptr;
    return s;
}

// Draws into a fresh picture; `draw` gets a cairo context on it.
template <class F>
ArgbPicture Paint(int w, int h, F&& draw) {
    ArgbPicture img;
    img.width = w, img.height = h;
    img.px.assign(static_cast<size_t>(w) * h, 0);
    cairo_surface_t* surf = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.px.data()),
                                                                CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(surf);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
    return img;
}

ArgbPicture Crop(const ArgbPicture& src, int x, int y, int w, int h) {
    ArgbPicture out;
    out.width = w, out.height = h;
    out.px.assign(static_cast<size_t>(w) * h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < src.width && sy < src.height)
                out.px[static_cast<size_t>(j) * w + i] = src.px[static_cast<size_t>(sy) * src.width + sx];
        }
    return out;
}

// The smallest pixel box holding every pixel with some alpha: x0, y0, x1, y1 (inclusive).
std::optional<std::array<int, 4>> InkBox(const ArgbPicture& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y) {
        const uint32_t* row = img.px.data() + static_cast<size_t>(y) * img.width;
        for (int x = 0; x < img.width; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return std::nullopt;
    return std::array<int, 4>{x0, y0, x1, y1};
}

}  // namespace

Box DrawnSvgPart::World() const {
    return {gx0 / kPixelsPerUnit, (gyTop - img.height) / kPixelsPerUnit, (gx0 + img.width) / kPixelsPerUnit,
            gyTop / kPixelsPerUnit};
}

size_t DrawnSvg::PlacedCount() const {
    return static_cast<size_t>(std::count_if(parts.begin(), parts.end(), [](const DrawnSvgPart& p) { return !p.detail; }));
}

DrawnSvg DrawSvg(const SvgStructure& drawing, const SvgFit& fit) {
    GError* err = nullptr;
    // From memory, with no base file or address: a reference to anything outside the document
    // cannot be resolved.
    std::unique_ptr<RsvgHandle, HandleFree> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(drawing.bytes.data()), drawing.bytes.size(), &err));
    if (!handle) throw ArtError("the drawing cannot be read (" + TakeError(err, "librsvg refused it") + ")");
    rsvg_handle_set_dpi(handle.get(), 96);

    // Ink boxes in the viewBox's own units, measured from what each part really paints
    // (librsvg's own geometry is not tight for every drawing): first the whole page at a
    // coarse size, then the parts' joint box again at about the size the puzzle draws it.
    struct Measured {
        std::string id;
        size_t order;
        double x0, y0, x1, y1;  // user units from the viewBox's corner, y down
    };
    auto inkOf = [&](const std::string& ref, double vx, double vy, double k, int w, int h) -> std::optional<std::array<int, 4>> {
        RsvgRectangle viewport{vx, vy, drawing.viewWidth * k, drawing.viewHeight * k};
        bool ok = true;
        ArgbPicture img = Paint(w, h, [&](cairo_t* cr) {
            if (!rsvg_handle_render_layer(handle.get(), cr, ref.c_str(), &viewport, &err)) ok = false;
        });
        if (!ok) {
            TakeError(err, "");
            return std::nullopt;
        }
        return InkBox(img);
    };
    const double k1 = kMeasureSide / std::max(drawing.viewWidth, drawing.viewHeight);
    const int w1 = std::max(1, static_cast<int>(std::ceil(drawing.viewWidth * k1)));
    const int h1 = std::max(1, static_cast<int>(std::ceil(drawing.viewHeight * k1)));
    std::vector<Measured> measured;
    double jx0 = 1e300, jy0 = 1e300, jx1 = -1e300, jy1 = -1e300;
    for (size_t i = 0; i < drawing.parts.size(); ++i) {
        std::string ref = "#" + drawing.parts[i].id;
        auto ink = inkOf(ref, 0, 0, k1, w1, h1);
        if (!ink) continue;  // paints nothing
        Measured m{drawing.parts[i].id, i, ((*ink)[0] - 1) / k1, ((*ink)[1] - 1) / k1, ((*ink)[2] + 2) / k1,
                   ((*ink)[3] + 2) / k1};
        jx0 = std::min(jx0, m.x0), jy0 = std::min(jy0, m.y0), jx1 = std::max(jx1, m.x1), jy1 = std::max(jy1, m.y1);
        measured.push_back(std::move(m));
    }
    if (measured.size() >= fit.minParts) {
        const double k2 = std::min(fit.width * kPixelsPerUnit / (jx1 - jx0), fit.height * kPixelsPerUnit / (jy1 - jy0));
        const int w2 = static_cast<int>(std::ceil((jx1 - jx0) * k2)) + 4, h2 = static_cast<int>(std::ceil((jy1 - jy0) * k2)) + 4;
        const double vx = 2 - jx0 * k2, vy = 2 - jy0 * k2;
        std::vector<Measured> fine;
        for (auto& m : measured) {
            auto ink = inkOf("#" + m.id, vx, vy, k2, w2, h2);
            if (!ink) continue;
            fine.push_back({m.id, m.order, ((*ink)[0] - vx) / k2, ((*ink)[1] - vy) / k2, ((*ink)[2] + 1 - vx) / k2,
                            ((*ink)[3] + 1 - vy) / k2});
        }
        measured = std::move(fine);
        jx0 = 1e300, jy0 = 1e300, jx1 = -1e300, jy1 = -1e300;
        for (auto& m : measured)
            jx0 = std::min(jx0, m.x0), jy0 = std::min(jy0, m.y0), jx1 = std::max(jx1, m.x1), jy1 = std::max(jy1, m.y1);
    }
    if (measured.size() < fit.minParts) throw ArtError("the drawing draws fewer than 2 parts");
    const double jw = jx1 - jx0, jh = jy1 - jy0;
    if (!(jw > 0) || !(jh > 0)) throw ArtError("the drawing draws nothing");
    // World units a user unit, and where the joint box's middle goes.
    const double s = std::min(fit.width / jw, fit.height / jh);
    const double cu = (jx0 + jx1) / 2, cv = (jy0 + jy1) / 2;
    auto worldX = [&](double u) { return fit.centre.x + (u - cu) * s; };
    auto worldY = [&](double v) { return fit.centre.y - (v - cv) * s; };

    DrawnSvg out;
    for (auto& m : measured) {
        DrawnSvgPart p;
        p.id = m.id;
        p.order = m.order;
        double wx0 = worldX(m.x0), wx1 = worldX(m.x1), wyTop = worldY(m.y0), wyBot = worldY(m.y1);
        p.detail = (wx1 - wx0) < fit.detailSide || (wyTop - wyBot) < fit.detailSide;
        int gx0 = static_cast<int>(std::floor(wx0 * kPixelsPerUnit)) - kGridPad;
        int gx1 = static_cast<int>(std::ceil(wx1 * kPixelsPerUnit)) + kGridPad;
        int gyTop = static_cast<int>(std::ceil(wyTop * kPixelsPerUnit)) + kGridPad;
        int gyBot = static_cast<int>(std::floor(wyBot * kPixelsPerUnit)) - kGridPad;
        // The document's viewport placed so that the part falls at its place in the whole;
        // rendering the layer on it keeps the part where it is (drawing the element alone
        // would stretch it over the viewport).
        const double k = s * kPixelsPerUnit;  // pixels a user unit
        // Measured coordinates start at the viewBox's corner, and so does the viewport.
        RsvgRectangle viewport{};
        viewport.width = drawing.viewWidth * k;
        viewport.height = drawing.viewHeight * k;
        viewport.x = (fit.centre.x + (0 - cu) * s) * kPixelsPerUnit - gx0;
        viewport.y = gyTop - (fit.centre.y - (0 - cv) * s) * kPixelsPerUnit;
        std::string ref = "#" + m.id;
        bool ok = true;
        ArgbPicture full = Paint(gx1 - gx0, gyTop - gyBot, [&](cairo_t* cr) {
            if (!rsvg_handle_render_layer(handle.get(), cr, ref.c_str(), &viewport, &err)) ok = false;
        });
        if (!ok) throw ArtError("part " + m.id + " cannot be drawn (" + TakeError(err, "librsvg failed") + ")");
        auto ink = InkBox(full);
        if (!ink) continue;  // paints nothing after all
        auto [x0, y0, x1, y1] = *ink;
        p.img = Crop(full, x0 - kSpritePad, y0 - kSpritePad, x1 - x0 + 1 + 2 * kSpritePad, y1 - y0 + 1 + 2 * kSpritePad);
        p.gx0 = gx0 + x0 - kSpritePad;
        p.gyTop = gyTop - (y0 - kSpritePad);
        out.parts.push_back(std::move(p));
    }
    size_t placed = out.PlacedCount();
    if (placed < fit.minParts || placed > fit.maxParts)
        throw ArtError("the drawing has " + std::to_string(placed) + " parts big enough to hold; " +
                       std::to_string(fit.minParts) + " to " + std::to_string(fit.maxParts) + " are needed");

    // The icon: the whole drawing, its ink fitted into the square with a margin.
    {
        const double avail = fit.iconSize - 2.0 * fit.iconMargin;
        const double k = std::min(avail / jw, avail / jh);
        RsvgRectangle viewport{fit.iconSize / 2.0 - cu * k, fit.iconSize / 2.0 - cv * k, drawing.viewWidth * k,
                               drawing.viewHeight * k};
        bool ok = true;
        out.icon = Paint(fit.iconSize, fit.iconSize, [&](cairo_t* cr) {
            if (!rsvg_handle_render_document(handle.get(), cr, &viewport, &err)) ok = false;
        });
        if (!ok) throw ArtError("the drawing cannot be drawn (" + TakeError(err, "librsvg failed") + ")");
        out.iconPivotY = std::clamp((fit.iconSize - jh * k) / 2.0 / fit.iconSize, 0.0, 1.0);
    }
    return out;
}

namespace {
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::string EncodeArgbPng(const ArgbPicture& img) {
    std::string out;
    if (img.width <= 0 || img.height <= 0) return out;
    cairo_surface_t* surf = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img.px.data())), CAIRO_FORMAT_ARGB32, img.width,
        img.height, img.width * 4);
    cairo_surface_write_to_png_stream(surf, AppendBytes, &out);
    cairo_surface_destroy(surf);
    return out;
}

}  // namespace engine::art
