/*
 * Maps names to component classes for the registry. For the controller, button, window and slot
 * the string equals the class's TypeName(), so a rename has to change both places; the qualified
 * C++ name, such as MoreGamesWnd::MoreGameWnd, is not part of it.
 */
#include "promo/promo_ui.h"

#include "engine/data/component_registry.h"
#include "promo/i_like_it_btn.h"
#include "promo/more_game_block.h"
#include "promo/more_game_wnd.h"
#include "promo/more_games_button.h"
#include "promo/more_games_controller.h"

void RegisterPromoComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<MoreGames::MoreGamesController>("MoreGamesController");
    ComponentRegistry::Register<MoreGames::MoreGamesButton>("MoreGamesButton");
    ComponentRegistry::Register<MoreGameBlock>("MoreGameBlock");
    ComponentRegistry::Register<MoreGamesWnd::MoreGameWnd>("MoreGameWnd");
    ComponentRegistry::Register<MoreGamesWnd::MoreGameSlot>("MoreGameSlot");
    ComponentRegistry::Register<Like::ILikeItBtn>("ILikeItBtn");
}
