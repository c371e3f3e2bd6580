/*
 * Lays out a string and draws its glyphs in the world at a whole pixel size. Draw asks the batch
 * how many local units one screen pixel covers and hands that to LayoutFor, which rebuilds the
 * cached layout when the text, the settings or the font generation have changed. The const queries
 * use the same cache at the scale of the last layout, or at one worked out from the main camera
 * before there is one.
 */
#include "engine/render/text_mesh.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace engine {

void TextMesh::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    Field(v, "text", text);
    Field(v, "characterSize", characterSize);
    Field(v, "fontSize", fontSize);
    Field(v, "fontStyle", fontStyle);
    Field(v, "anchor", anchor);
    Field(v, "alignment", alignment);
    Field(v, "lineSpacing", lineSpacing);
    Field(v, "richText", richText);
    Field(v, "color", color);
}

float TextMesh::EmSize() const {
    float size = static_cast<float>(fontSize > 0 ? fontSize : kDefaultFontSize);
    // With fontSize 0 and characterSize 1 this is 16 * 1 / 10 = 1.6 units. A result that is not
    // finite or not positive becomes 0, and Draw then draws nothing.
    float em = size * characterSize / 10.0f;
    return std::isfinite(em) && em > 0 ? em : 0.0f;
}

const TextLayout& TextMesh::LayoutFor(float localPerPixel) const {
    TextSettings s;
    const float em = EmSize();
    // An em of 1.6 units at 0.05 units per pixel gives 32 pixels.
    s.pixelSize = localPerPixel > 0 && em > 0 ? std::round(em / localPerPixel) : 0.0f;
    if (!std::isfinite(s.pixelSize)) s.pixelSize = 0;
    s.style = (static_cast<int>(fontStyle) & 1) ? FontStyle::Bold : FontStyle::Normal;
    int al = static_cast<int>(alignment);
    s.alignment = static_cast<TextAnchor>(al >= 0 && al <= 2 ? al : 0);
    int an = static_cast<int>(anchor);
    s.blockAnchor = an >= 0 && an <= 8 ? anchor : TextAnchor::UpperLeft;
    s.anchorBlock = true;
    s.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
    s.richText = richText;
    // Stored even when the cached layout is kept: two scales can round to the same pixel size, and
    // the bounds need the latest one.
    _localPerPixel = localPerPixel;
    if (!_laidOut || _laidFonts != Fonts::Generation() || !(s == _laidSettings) ||
        _laidText != text) {
        _layout.Build(text, s);
        _laidText = text;
        _laidSettings = s;
        _laidFonts = Fonts::Generation();
        _laidOut = true;
    }
    return _layout;
}

float TextMesh::LocalPerPixelUnderMainCamera() const {
    const Camera* cam = Camera::Main();
    if (!cam) {  // no screen to measure: one pixel per point of the font size
        float size = static_cast<float>(fontSize > 0 ? fontSize : kDefaultFontSize);
        return EmSize() / size;
    }
    Affine2D m = GetTransform().LocalToWorld();
    // The length of the pair, not one component, so turning the object does not change its scale.
    float worldPerLocal = std::sqrt(m.c * m.c + m.d * m.d);
    return worldPerLocal > 0 ? cam->UnitsPerPixel() / worldPerLocal : 0.0f;
}

const TextLayout& TextMesh::Layout() const {
    return LayoutFor(_laidOut ? _localPerPixel : LocalPerPixelUnderMainCamera());
}

float TextMesh::LocalPerPixel() const {
    Layout();
    return _localPerPixel;
}

Rect TextMesh::LocalBounds() const {
    // Layout() has to run before _localPerPixel is read, since it may set it.
    Rect b = Layout().BlockRect();
    float k = _localPerPixel;
    return {b.x * k, b.y * k, b.width * k, b.height * k};
}

void TextMesh::Draw(Batch& batch) {
    if (text.empty() || color.a <= 0 || EmSize() <= 0) return;
    Affine2D m = GetTransform().LocalToWorld();
    const float localPerPixel = batch.LocalPerPixel(m);
    // The negated comparison turns away NaN as well as zero and negative scales.
    if (!(localPerPixel > 0) || !std::isfinite(localPerPixel)) return;
    LayoutFor(localPerPixel).Draw(batch, m, localPerPixel, color);
}

}  // namespace engine
