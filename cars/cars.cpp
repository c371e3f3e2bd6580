/*
 * Binds component classes to the text names they are looked up by and connects one animation event
 * to its handler method. Both kinds of entry go into registries reached through static calls, so
 * the function takes and returns nothing. A name or event can be found only once it has run.
 */
#include "cars/cars.h"

#include "cars/car.h"
#include "cars/clear_of_band.h"
#include "cars/car_btn.h"
#include "cars/car_scene_controller.h"
#include "cars/end_animation_listerner.h"
#include "cars/goodbye_wnd.h"
#include "cars/move_car_anim.h"
#include "cars/play_other_game_btn.h"
#include "cars/prize_scene_controller.h"
#include "cars/scroll_cars.h"
#include "engine/anim/animator.h"
#include "engine/data/component_registry.h"

void RegisterCarsComponents() {
    using engine::ComponentRegistry;
    // The string is the lookup key and carries no namespace: Car::Car goes in as plain "Car".
    ComponentRegistry::Register<Car::Car>("Car");
    ComponentRegistry::Register<EndAnimationListerner>("EndAnimationListerner");
    ComponentRegistry::Register<PrizeSceneController>("PrizeSceneController");
    ComponentRegistry::Register<CarScene::CarSceneController>("CarSceneController");
    ComponentRegistry::Register<CarScene::PageController>("PageController");
    ComponentRegistry::Register<CarScene::CarBtn>("CarBtn");
    ComponentRegistry::Register<ScrollCars>("ScrollCars");
    ComponentRegistry::Register<CarScene::MoveCarAnim>("MoveCarAnim");
    ComponentRegistry::Register<MoveUnlimBg>("MoveUnlimBg");
    ComponentRegistry::Register<CarScene::PlayOtherGameBtn>("PlayOtherGameBtn");
    ComponentRegistry::Register<GoodbyeWnd>("GoodbyeWnd");
    ComponentRegistry::Register<ClearOfBand>("ClearOfBand");
    // The event is tied to a member function, so it reaches the listener component, which passes
    // it on to its registered callbacks.
    engine::AnimationEventHandlers::Register<EndAnimationListerner>("stateAnimation",
                                                                    &EndAnimationListerner::stateAnimation);
}
