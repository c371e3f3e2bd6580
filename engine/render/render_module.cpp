/*
 * One start-up call fills the registries that the rest of the program looks types and resources up
 * in. Component types are entered under string names equal to their class names, widget and text
 * types through their own helpers, and then the overlays are installed.
 */
#include "engine/render/render_module.h"

#include "engine/data/component_registry.h"
#include "engine/input/collider.h"
#include "engine/render/ad_overlay.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/toast_overlay.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace engine {

void InstallRenderModule() {
    RegisterTextureLoaders();
    // The template argument picks the C++ type and the string is its key, so renaming the class
    // leaves the key unchanged unless both are edited.
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    RegisterWidgetComponents();
    RegisterTextComponents();
    InstallToastOverlay();
    AdOverlay::Install();
    // Loads the layer names that Renderer::SortingLayerIndex is resolved against.
    SortingLayers::LoadFromStore();
}

}  // namespace engine
