#pragma once
// The fades share one way of touching a renderer's alpha: a missing renderer does nothing.

#include "engine/render/sprite_renderer.h"

inline void SetAlpha(engine::SpriteRenderer* renderer, float alpha) {
    if (renderer) renderer->color.a = alpha;
}
