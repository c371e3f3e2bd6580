/*
 * Paints the parts' loops with cairo straight into the caller's pixels. The parts are first
 * gathered in a group, which is then laid over the picture once with the style's opacity.
 */
#include "engine/art/silhouette.h"

#include <cairo.h>

namespace engine::art {

void DrawSilhouette(uint32_t* pixels, int width, int height, int stride,
                    const std::vector<std::pair<std::vector<Loop>, Point>>& parts, const SilhouetteStyle& style) {
    if (width <= 0 || height <= 0) return;
    cairo_surface_t* surf = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(surf);
    auto setColor = [cr](const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); };
    // Without the group, each part would be blended by itself and earlier parts would show through
    // where they overlap.
    cairo_push_group(cr);
    for (auto& [loops, off] : parts) {
        cairo_new_path(cr);
        for (auto& l : loops) {
            for (size_t i = 0; i < l.size(); ++i) {
                if (i == 0)
                    cairo_move_to(cr, l[i].x + off.x, l[i].y + off.y);
                else
                    cairo_line_to(cr, l[i].x + off.x, l[i].y + off.y);
            }
            cairo_close_path(cr);
        }
        // Holes stay empty under this rule whichever way their loops run.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_save(cr);
        // The path is kept here and by the fill, since the stroke still needs it; the restore
        // lifts the clip before the next part.
        cairo_clip_preserve(cr);
        setColor(style.fill);
        cairo_fill_preserve(cr);
        // Twice the rim's width, clipped to the part: only the inner half shows, so the rim
        // never reaches past the part that will cover it.
        setColor(style.rim);
        cairo_set_line_width(cr, style.rimWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, style.opacity);
    cairo_destroy(cr);
    // Finishes pending drawing so that the caller's buffer holds the result.
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
}

}  // namespace engine::art
