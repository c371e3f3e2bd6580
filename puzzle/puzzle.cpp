/*
 * Enters the puzzle's component types, and the buttons used with them, in the engine's registry
 * under fixed text names. Each name is written out by hand, so renaming a class does not change
 * its key.
 */
#include "puzzle/puzzle.h"

#include "engine/data/component_registry.h"
#include "puzzle/color_anim.h"
#include "puzzle/drag_parts.h"
#include "puzzle/focus.h"
#include "puzzle/game_scene_controller.h"
#include "cars/prize_btn.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "puzzle/parts_in_view.h"

void RegisterPuzzleComponents() {
    using engine::ComponentRegistry;
    // For classes that override TypeName, keep this text equal to what it returns, as it is for
    // ItemObj, ItemPart and PartZone.
    ComponentRegistry::Register<ItemObj>("ItemObj");
    ComponentRegistry::Register<ItemPart>("ItemPart");
    // Types in a namespace are registered by their bare name, so two namespaces cannot share a
    // class name here.
    ComponentRegistry::Register<Focused::FocusController>("FocusController");
    ComponentRegistry::Register<Focused::FocusObject>("FocusObject");
    ComponentRegistry::Register<ColorAnim>("ColorAnim");
    ComponentRegistry::Register<PartZone>("PartZone");
    ComponentRegistry::Register<FinishPartZone>("FinishPartZone");
    ComponentRegistry::Register<Interaction::DragAndDrop>("DragAndDrop");
    ComponentRegistry::Register<DragParts>("DragParts");
    ComponentRegistry::Register<GameSceneController>("GameSceneController");
    ComponentRegistry::Register<HelpHandController>("HelpHandController");
    ComponentRegistry::Register<PartsInView>("PartsInView");
    ComponentRegistry::Register<PrizeBtn>("PrizeBtn");
    ComponentRegistry::Register<CupBtn>("CupBtn");
}
