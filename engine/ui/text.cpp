/*
 * Lays text out in scaled canvas pixels and keeps the result until something it depends on
 * changes. CurrentSettings gathers the inputs and Layout compares them with those of the last
 * build. Draw and Vertices both read from that one layout, and Draw scales it back to local units.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"

namespace engine {

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    Field(v, "text", text);
    Field(v, "fontSize", fontSize);
    Field(v, "fontStyle", fontStyle);
    Field(v, "alignment", alignment);
    Field(v, "lineSpacing", lineSpacing);
    Field(v, "richText", richText);
    Field(v, "horizontalOverflow", horizontalOverflow);
}

float Text::PixelsPerUnit() const {
    const Canvas* c = GetCanvas();
    float s = c ? c->ScaleFactor() : 1.0f;
    // Draw divides by this, so a zero, negative or not-a-number scale must not get through.
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

TextSettings Text::CurrentSettings() const {
    const float scale = PixelsPerUnit();
    TextSettings s;
    // A 14 unit font on a canvas scaled by 2 is laid out at 28 pixels, and the rectangle below
    // grows by the same factor.
    s.pixelSize = static_cast<float>(fontSize) * scale;
    // Italic is not drawn; of the authored styles only the bold bit counts.
    s.style = (static_cast<int>(fontStyle) & 1) ? FontStyle::Bold : FontStyle::Normal;
    int a = static_cast<int>(alignment);
    s.alignment = a >= 0 && a <= 8 ? alignment : TextAnchor::UpperLeft;
    s.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
    s.richText = richText;
    s.wrap = horizontalOverflow != HorizontalWrapMode::Overflow;
    if (const RectTransform* rt = Rect()) {
        engine::Rect r = rt->GetRect();
        s.area = {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    }
    return s;
}

const TextLayout& Text::Layout() const {
    TextSettings s = CurrentSettings();
    // Colour and tint are not compared: they are applied when the layout is read, so a tint change
    // costs no rebuild. The returned reference is to the cached layout, which a later call may
    // build anew.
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

std::vector<TextVertex> Text::Vertices() const {
    return Layout().Vertices(color, stateTint);
}

void Text::Draw(Batch& batch) {
    const RectTransform* rt = Rect();
    if (!rt || DrawColor().a <= 0 || text.empty()) return;
    const TextLayout& layout = Layout();
    layout.Draw(batch, rt->LocalToWorld(), 1.0f / PixelsPerUnit(), color, stateTint);
}

void RegisterTextComponents() {
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<TextMesh>("TextMesh");
}

}  // namespace engine
