/*
 * Enters the carousel, its marker component and the ground line in the component registry, then
 * has the menu scenes' own components added.
 */
#include "menus/menus.h"

#include "engine/data/component_registry.h"
#include "menus/ground_line.h"
#include "menus/menu_item_btn.h"
#include "menus/unlimited_scroll.h"

void RegisterMenusComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UnlimitedScroll>("UnlimitedScroll");
    ComponentRegistry::Register<AccelerationScroll>("AccelerationScroll");
    ComponentRegistry::Register<GroundLine>("GroundLine");
    RegisterMenuSceneComponents();
}
