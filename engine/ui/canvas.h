#pragma once
// Canvases: roots of user-interface trees. A root canvas lays itself out over the whole screen:
// in overlay mode its world units are screen pixels (origin bottom-left); in camera mode it
// stands in front of its camera, scaled so that it covers exactly the camera's view. Its size
// in canvas units is the screen size divided by the scale factor of its CanvasScaler.
// A nested canvas with overrideSorting draws as its own group with its own order.

#include <string>
#include <vector>

#include "engine/data/field_visitor.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Camera;

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{800, 600};
    // MatchWidthOrHeight blends the two scales by matchWidthOrHeight; Expand takes the smaller
    // one, so that the whole reference rectangle fits on any screen shape (the canvas grows
    // along the longer side); Shrink takes the larger one.
    enum class MatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    MatchMode screenMatchMode = MatchMode::MatchWidthOrHeight;
    // On a screen taller than wide the reference is turned on its side as well, so that what
    // is sized for the short side of a landscape screen keeps that share of a portrait one.
    bool turnForPortrait = false;
    float matchWidthOrHeight = 0;  // 0: match the width, 1: match the height
    float scaleFactor = 1;         // constant pixel size mode
    float referencePixelsPerUnit = 100;

    const char* TypeName() const override { return "CanvasScaler"; }
    void Fields(FieldVisitor& v) override;
    // Screen pixels per canvas unit for a screen of this size (the width and height scales
    // are blended logarithmically by matchWidthOrHeight).
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    bool overrideSorting = false;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

    const char* TypeName() const override { return "Canvas"; }
    void Fields(FieldVisitor& v) override;
    void OnEnable() final;
    void OnDisable() final;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Canvas units to screen pixels.
    float ScaleFactor() const;
    // The camera a camera-mode canvas stands in front of (its own or the main camera).
    Camera* EffectiveCamera() const;
    // True when this canvas draws as a group of its own (a root, or a nested override).
    bool IsSortingGroup() const { return IsRootCanvas() || overrideSorting; }
    int SortingLayerIndex() const;
    // World to device pixels for everything in this canvas.
    Affine2D WorldToDevice() const;
    // Screen point (origin bottom-left) to world point on this canvas's plane.
    Vector3 ScreenToWorld(Vector2 screen) const;

    // Places a root canvas over the current screen.
    void UpdateLayout();
    static void UpdateAllLayouts();
    static const std::vector<Canvas*>& All();
    uint64_t Sequence() const { return _sequence; }

private:
    float _scale = 1;
    uint64_t _sequence = 0;
};

// The nearest canvas at or above a transform (null when there is none).
Canvas* FindCanvas(const Transform& t);

}  // namespace engine

ENGINE_ENUM_RANGE(engine::CanvasScaler::ScaleMode, ConstantPixelSize, ScaleWithScreenSize);
ENGINE_ENUM_RANGE(engine::Canvas::RenderMode, ScreenSpaceOverlay, WorldSpace);
