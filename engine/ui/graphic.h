#pragma once
// Graphics: user-interface elements drawn inside a canvas, in hierarchy order.

#include <memory>

#include "engine/data/field_visitor.h"
#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class Canvas;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied with color when drawn; buttons tint their graphic through it (not saved).
    Color stateTint = Color::White();

    void Fields(FieldVisitor& v) override;
    // The colour the element is drawn with.
    Color DrawColor() const { return color * stateTint; }

    RectTransform* Rect() const;
    Canvas* GetCanvas() const;
    // Draws in the element's own local space (the batch maps canvas space to the device).
    virtual void Draw(Batch& batch) = 0;
    // The point in the element's local space (pivot at the origin) hits the element.
    virtual bool HitTest(Vector2 local) const;
};

class Image final : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;  // shown in place of sprite while set
    Type type = Type::Simple;
    bool preserveAspect = false;
    float fillAmount = 1;  // filled type: the visible part, from the left

    const char* TypeName() const override { return "Image"; }
    void Fields(FieldVisitor& v) override;
    void Draw(Batch& batch) override;

    const std::shared_ptr<Sprite>& ActiveSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }
    // Sizes the rectangle to the sprite's pixels (at 100 pixels per canvas unit of the
    // sprite's own pixels per unit).
    void SetNativeSize();
};

}  // namespace engine

ENGINE_ENUM_RANGE(engine::Image::Type, Simple, Filled);
