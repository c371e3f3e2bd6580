/*
 * Draws shapes given in world coordinates onto pixel pictures or into SVG files with cairo, and
 * copies, measures, scales, reads and writes those pictures. The shape drawing goes through one
 * path: DrawShapes and SaveSvg set the view's matrix on a context, and DrawShape adds each shape's
 * own transform, clip, fill and stroke on top, later shapes covering earlier ones. Cairo works
 * directly in an Image's own pixel buffer, so drawing needs no copy back, only a flush before the
 * pixels are read. Writers throw ArtError on failure, while the PNG readers return nothing.
 */
#include "tools/art/raster.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace art {

namespace {

// Cairo objects are reference counted: destroying one drops a single reference, and a context
// keeps its own reference to the surface it draws on.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// The surface borrows img.px without copying it, so the image must outlive the surface and the
// vector must not be resized meanwhile. Rows are packed, four bytes a pixel, with no padding.
SurfacePtr Wrap(Image& img) {
    return SurfacePtr(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(img.px.data()), CAIRO_FORMAT_ARGB32, img.width,
        img.height, img.width * 4));
}
// Cairo takes only a mutable pointer. Use the result as a source to read from, never as a target,
// or a const picture changes.
SurfacePtr WrapConst(const Image& img) { return Wrap(const_cast<Image&>(img)); }

void AddOutline(cairo_t* cr, const Outline& o) {
    for (auto& s : o) {
        switch (s.kind) {
            case Segment::Kind::Move: cairo_move_to(cr, s.p[0].x, s.p[0].y); break;
            case Segment::Kind::Line: cairo_line_to(cr, s.p[0].x, s.p[0].y); break;
            case Segment::Kind::Cubic:
                cairo_curve_to(cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y);
                break;
            case Segment::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

void SetColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The fill as a cairo source in the current user space.
void SetPaint(cairo_t* cr, const Paint& p) {
    if (p.kind == Paint::Kind::Solid) {
        SetColor(cr, p.color);
        return;
    }
    // Linear paints need four coords here and radial ones at least three; the count is not
    // checked. A radial gradient starts from a circle of radius 0 at the focus, or at the centre
    // when no focus is given, so stop 0 lies there and stop 1 on the outer circle.
    cairo_pattern_t* pat = nullptr;
    const auto& c = p.coords;
    if (p.kind == Paint::Kind::Linear)
        pat = cairo_pattern_create_linear(c[0], c[1], c[2], c[3]);
    else if (c.size() >= 5)
        pat = cairo_pattern_create_radial(c[3], c[4], 0, c[0], c[1], c[2]);
    else
        pat = cairo_pattern_create_radial(c[0], c[1], 0, c[0], c[1], c[2]);
    for (auto& [t, col] : p.stops) cairo_pattern_add_color_stop_rgba(pat, t, col.r, col.g, col.b, col.a);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    // The context holds its own reference to the pattern by now, so ours is dropped.
    cairo_pattern_destroy(pat);
}

// A point maps to x' = a*x + c*y + e and y' = b*x + d*y + f.
cairo_matrix_t ToCairo(const Affine& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
    return cm;
}

// Save and restore keep one shape's transform and clip from reaching the next. The transform is
// set first because clip, gradient and line width are all measured in the shape's own space.
void DrawShape(cairo_t* cr, const Shape& s) {
    cairo_save(cr);
    cairo_matrix_t m = ToCairo(s.transform);
    cairo_transform(cr, &m);
    if (s.clip) {
        cairo_new_path(cr);
        AddOutline(cr, *s.clip);
        cairo_set_fill_rule(cr, s.clipEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    // A translucent shape is drawn whole into a group and then faded once. Fading fill and stroke
    // separately at 0.5 would give 0.75 coverage where the line overlaps the fill, showing a band
    // along the edge.
    bool group = s.opacity < 1;
    if (group) cairo_push_group(cr);
    cairo_new_path(cr);
    AddOutline(cr, s.outline);
    cairo_set_fill_rule(cr, s.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (s.fill.kind != Paint::Kind::None) {
        SetPaint(cr, s.fill);
        cairo_fill_preserve(cr);
    }
    if (s.stroke.on && s.stroke.width > 0) {
        SetColor(cr, s.stroke.color);
        cairo_set_line_width(cr, s.stroke.width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
    }
    // The preserving calls leave the outline as the current path, which cairo's save and restore
    // do not cover.
    cairo_new_path(cr);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.opacity);
    }
    cairo_restore(cr);
}

}  // namespace

// The line straddles the outline, so half its width lies outside. With a transform that doubles
// both axes the determinant is 4 and k is 2, so a width of 0.07 grows the box by 0.07. The clip is
// not taken into account.
Box ShapeBounds(const Shape& s) {
    Box b = OutlineBounds(s.outline, s.transform);
    if (s.stroke.on) {
        // A scaled map widens the line with it.
        double k = std::sqrt(std::abs(s.transform.a * s.transform.d - s.transform.b * s.transform.c));
        b = b.Grown(s.stroke.width * std::max(k, 1e-9) / 2);
    }
    return b;
}

Box ShapesBounds(const std::vector<Shape>& shapes) {
    Box b;
    for (auto& s : shapes) b.Add(ShapeBounds(s));
    return b;
}

AlphaGrid Image::AlphaChannel() const {
    AlphaGrid g;
    g.width = width;
    g.height = height;
    g.alpha.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) g.alpha[i] = static_cast<uint8_t>(px[i] >> 24);
    return g;
}

// The box starts inside out, so x1 is still -1 if no pixel has alpha. A single inked pixel at (3,
// 5) gives 3, 5, 4, 6.
std::optional<std::array<int, 4>> Image::InkBounds() const {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (px[static_cast<size_t>(y) * width + x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    return std::array<int, 4>{x0, y0, x1 + 1, y1 + 1};
}

// The new picture starts fully transparent and only pixels inside the source are copied. Crop(-2,
// 0, 4, 1) leaves the first two pixels clear and fills the others from source columns 0 and 1.
Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height)
                out.px[static_cast<size_t>(j) * w + i] = px[static_cast<size_t>(sy) * width + sx];
        }
    return out;
}

// Parts falling outside this picture are skipped. Transparent source pixels overwrite what was
// there too.
void Image::Blit(const Image& src, int x, int y) {
    for (int j = 0; j < src.height; ++j) {
        int dy = y + j;
        if (dy < 0 || dy >= height) continue;
        for (int i = 0; i < src.width; ++i) {
            int dx = x + i;
            if (dx < 0 || dx >= width) continue;
            px[static_cast<size_t>(dy) * width + dx] = src.px[static_cast<size_t>(j) * src.width + i];
        }
    }
}

void DrawShapes(Image& img, const View& view, const std::vector<Shape>& shapes) {
    if (img.Empty()) return;
    SurfacePtr surf = Wrap(img);
    ContextPtr cr(cairo_create(surf.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
    cairo_matrix_t m;
    // The same mapping as View::PixelX and PixelY, with the y axis flipped. For left -2, top 3,
    // scale 100, world point (1, 1) lands on pixel (300, 200).
    cairo_matrix_init(&m, view.scale, 0, 0, -view.scale, -view.left * view.scale, view.top * view.scale);
    cairo_set_matrix(cr.get(), &m);
    for (auto& s : shapes) DrawShape(cr.get(), s);
    cairo_surface_flush(surf.get());
}

void SaveSvg(const std::string& path, double width, double height, const View& view, const std::vector<Shape>& shapes) {
    SurfacePtr surf(cairo_svg_surface_create(path.c_str(), width, height));
    // Cairo reports a failed creation through an error surface, not a null pointer, so the status
    // has to be asked for.
    if (cairo_surface_status(surf.get()) != CAIRO_STATUS_SUCCESS)
        throw ArtError(path + ": cannot write the picture (" + cairo_status_to_string(cairo_surface_status(surf.get())) + ")");
    // Sizes in pixels, not points: the desktop reads an icon's box as pixels.
    cairo_svg_surface_set_document_unit(surf.get(), CAIRO_SVG_UNIT_PX);
    {
        ContextPtr cr(cairo_create(surf.get()));
        cairo_matrix_t m;
        cairo_matrix_init(&m, view.scale, 0, 0, -view.scale, -view.left * view.scale, view.top * view.scale);
        cairo_set_matrix(cr.get(), &m);
        for (auto& s : shapes) DrawShape(cr.get(), s);
    }
    // Finishing writes out the rest of the document, so some write errors show only in the status
    // read after it.
    cairo_surface_finish(surf.get());
    if (cairo_surface_status(surf.get()) != CAIRO_STATUS_SUCCESS)
        throw ArtError(path + ": cannot write the picture (" + cairo_status_to_string(cairo_surface_status(surf.get())) + ")");
}

void DrawSilhouette(Image& img, const std::vector<std::pair<std::vector<Loop>, Point>>& parts,
                    const SilhouetteStyle& style) {
    if (img.Empty()) return;
    // The qualified name picks the engine's function, which draws straight into the pixels; the
    // row stride is in bytes.
    engine::art::DrawSilhouette(img.px.data(), img.width, img.height, img.width * 4, parts, style);
}

void SavePng(const Image& img, const std::string& path) {
    SurfacePtr surf = WrapConst(img);
    cairo_status_t st = cairo_surface_write_to_png(surf.get(), path.c_str());
    if (st != CAIRO_STATUS_SUCCESS)
        throw ArtError(path + ": cannot write the picture (" + cairo_status_to_string(st) + ")");
}

namespace {
// Cairo calls this repeatedly with successive pieces of the file; closure is the string being
// built.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
// Remembers the position between ReadBytes calls; the bytes are borrowed from the caller.
struct ReadState {
    const std::string* bytes;
    size_t at = 0;
};
// Cairo expects exactly `length` bytes or an error. If 16 are asked for and 10 remain, nothing is
// copied, and DecodePng ends up returning nothing.
cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* st = static_cast<ReadState*>(closure);
    if (st->at + length > st->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(st->bytes->data() + st->at, length, reinterpret_cast<char*>(data));
    st->at += length;
    return CAIRO_STATUS_SUCCESS;
}
// Does not take ownership of s. A missing or broken file arrives as an error surface and becomes
// an empty result.
std::optional<Image> FromSurface(cairo_surface_t* s) {
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Image img(w, h);
    // Whatever format the file had, paint it into our layout.
    SurfacePtr dst = Wrap(img);
    ContextPtr cr(cairo_create(dst.get()));
    cairo_set_source_surface(cr.get(), s, 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    // Must come before the return, as img's buffer moves out to the caller while dst still points
    // at it.
    cairo_surface_flush(dst.get());
    return img;
}
}  // namespace

std::string EncodePng(const Image& img) {
    std::string out;
    SurfacePtr surf = WrapConst(img);
    cairo_status_t st = cairo_surface_write_to_png_stream(surf.get(), AppendBytes, &out);
    if (st != CAIRO_STATUS_SUCCESS) throw ArtError(std::string("cannot encode a picture: ") + cairo_status_to_string(st));
    return out;
}

std::optional<Image> DecodePng(const std::string& bytes) {
    ReadState st{&bytes};
    SurfacePtr s(cairo_image_surface_create_from_png_stream(ReadBytes, &st));
    return FromSurface(s.get());
}

std::optional<Image> LoadPng(const std::string& path) {
    SurfacePtr s(cairo_image_surface_create_from_png(path.c_str()));
    return FromSurface(s.get());
}

// (x, y) is where the source's top-left corner lands, and the picture turns about that corner,
// counterclockwise for positive degrees. Source points are scaled first, then turned, then moved:
// at scale 0.5, unrotated, with x 10 and y 20, source point (40, 20) lands on (30, 30).
void DrawScaled(Image& dst, const Image& src, double x, double y, double scale,
                double rotationDeg, double alpha) {
    if (dst.Empty() || src.Empty()) return;
    SurfacePtr d = Wrap(dst);
    SurfacePtr s = WrapConst(src);
    ContextPtr cr(cairo_create(d.get()));
    cairo_translate(cr.get(), x, y);
    if (rotationDeg != 0) cairo_rotate(cr.get(), -rotationDeg * std::numbers::pi / 180);
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_surface(cr.get(), s.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // Like a texture sampled with its edge clamped: pieces drawn side by side leave no seam.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    // Clamping extends the edge pixels without end, so the clip confines painting to the source's
    // own rectangle.
    cairo_rectangle(cr.get(), 0, 0, src.width, src.height);
    cairo_clip(cr.get());
    cairo_paint_with_alpha(cr.get(), alpha);
    cairo_surface_flush(d.get());
}

}  // namespace art
