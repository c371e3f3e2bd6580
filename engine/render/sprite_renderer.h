#pragma once
// Draws a sprite in the world, simply or tiled over a drawn size.

#include <memory>

#include "engine/data/field_visitor.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteRenderer final : public Renderer {
public:
    enum class DrawMode { Simple = 0, Tiled = 2 };

    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size{1, 1};  // drawn size in world units (tiled mode)
    bool flipX = false, flipY = false;

    const char* TypeName() const override { return "SpriteRenderer"; }
    void Fields(FieldVisitor& v) override;
    void Draw(Batch& batch) override;

    // The drawn rectangle in local units (pivot at the origin).
    Rect LocalBounds() const;
    // Axis-aligned world bounds.
    Rect WorldBounds() const;
};

}  // namespace engine

ENGINE_ENUM_RANGE(engine::SpriteRenderer::DrawMode, Simple, Tiled);
