#pragma once
// Keeps a button clear of a band painted across a backdrop (the garage's bunting): the
// backdrop is scaled to cover the window, so where the band lands on screen depends on the
// window's shape. The button keeps its authored place where the band leaves it free and goes
// down just below the band where the band would run under it.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/render/sprite_renderer.h"

class ClearOfBand : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> _backdrop;
    // The band, as shares of the backdrop's height measured down from its top edge.
    float _bandTop = 0;
    float _bandBottom = 0;
    float _margin = 16;  // canvas units kept free between the band and the button

    const char* TypeName() const override { return "ClearOfBand"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

    // The band on screen: bottom and top, pixels up from the bottom edge; nothing (false)
    // without a backdrop or camera.
    bool BandOnScreen(float& bottom, float& top) const;

    // How far down (same units as the arguments, y up) a button spanning [y0, y1] moves to clear
    // the band [b0, b1] with `margin` to spare: 0 when it is clear already.
    static float Drop(float y0, float y1, float b0, float b1, float margin);

private:
    engine::Vector2 _home;
    bool _hasHome = false;
};
