#pragma once
// Keeps a backdrop covering the whole screen at every shape. A world sprite is scaled
// uniformly about the main camera's centre until it covers the camera's view; a user-interface
// rectangle grows uniformly until it covers its canvas. Never smaller than authored, so on the
// shape it was drawn for nothing changes; on others the art is cut at the sides or at the top
// and bottom instead of leaving bare strips.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class CoverScreen final : public Component {
public:
    // When the backdrop must grow past the view's height (a very wide window), the share of its
    // height, from the bottom, that stays at the same share of the view: 0.5 keeps the middle,
    // lower values keep the ground and cut the sky.
    float anchorY = 0.5f;

    const char* TypeName() const override { return "CoverScreen"; }
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;
    // The uniform factor that makes a `size` cover `view`, never below 1.
    static float CoverFactor(Vector2 size, Vector2 view);
    // Current growth over the authored size.
    float Factor() const { return _factor; }
    // A user-interface backdrop's authored size, and the factor it takes on a canvas of `canvas`.
    Vector2 AuthoredSize() const { return _authoredSize; }
    float FactorOn(Vector2 canvas) const { return CoverFactor(_authoredSize, canvas); }
    // The anchored height a user-interface backdrop takes on a canvas of `canvas`.
    float CentreOn(Vector2 canvas) const;
    // How far the centre of a backdrop of height `grown` moves so that its share `anchor`
    // meets the same share of a view of height `view`.
    static float AnchorShift(float anchor, float view, float grown) { return (anchor - 0.5f) * (view - grown); }

private:
    Vector3 _authoredScale{1, 1, 1};
    Vector3 _authoredPosition{};
    Vector2 _authoredSize{};
    Vector2 _authoredAnchored{};
    float _factor = 1;
};

}  // namespace engine
