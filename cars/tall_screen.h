#pragma once
// The car scenes lay their interface out on a canvas measured by its height. A tall window
// would leave a car wider than the screen, so there the canvas is measured by its width.

namespace engine {
class Transform;
class CanvasScaler;
}  // namespace engine

namespace CarScene {
// The root canvas scaler above t, switched to the width on a tall screen (null: none).
engine::CanvasScaler* FitTallScreen(engine::Transform& t);
}  // namespace CarScene
