/*
 * Enters the carousel, ground line and strip component types in the registry under their text
 * names, then has the menu scenes add their button, controllers and push arrows.
 */
#include "menus/menus.h"

#include "engine/data/component_registry.h"
#include "menus/ground_line.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"
#include "menus/visible_strip.h"

void RegisterMenusComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UnlimitedScroll>("UnlimitedScroll");
    ComponentRegistry::Register<AccelerationScroll>("AccelerationScroll");
    ComponentRegistry::Register<GroundLine>("GroundLine");
    ComponentRegistry::Register<VisibleStrip>("VisibleStrip");
    RegisterMenuSceneComponents();
}
