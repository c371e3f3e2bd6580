/*
 * Makes the effects known to the engine by name: component types go into the component registry,
 * and two animation events are tied to the methods that answer them. Both tables are filled by the
 * one function here, which may run repeatedly because the event part is guarded by a flag.
 */
#include "effects/sunset_sun.h"
#include "effects/effects.h"

#include "effects/balloons_controler.h"
#include "effects/baloon.h"
#include "effects/cloud_generator.h"
#include "effects/default_anim.h"
#include "effects/end_anim.h"
#include "effects/fire_works_interval.h"
#include "effects/move_bg_anim.h"
#include "effects/palm_part_anim.h"
#include "effects/rotation_anim.h"
#include "effects/show_anim.h"
#include "effects/show_hide_anim.h"
#include "effects/spot_light_bottom.h"
#include "effects/swap_lights.h"
#include "effects/transparent_anim.h"
#include "engine/anim/animator.h"
#include "engine/data/component_registry.h"

void RegisterEffectsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<BalloonsControler>("BalloonsControler");
    ComponentRegistry::Register<Baloon>("Baloon");
    ComponentRegistry::Register<Animation::SunsetSun>("SunsetSun");
    ComponentRegistry::Register<Animation::DefaultAnim>("DefaultAnim");
    // A derived type needs an entry of its own beside its base, as each entry names one concrete
    // type. The name chosen therefore selects the behaviour: MoveBgAnim waits for Play, while
    // MoveBgAnimAuto begins with its scene.
    ComponentRegistry::Register<Animation::BalloonAnim>("BalloonAnim");
    ComponentRegistry::Register<Animation::BoatAnim>("BoatAnim");
    ComponentRegistry::Register<Animation::HandGliderAnim>("HandGliderAnim");
    ComponentRegistry::Register<Animation::ShipAnim>("ShipAnim");
    ComponentRegistry::Register<Animation::MoveBgAnim>("MoveBgAnim");
    ComponentRegistry::Register<Animation::MoveBgAnimAuto>("MoveBgAnimAuto");
    ComponentRegistry::Register<RotationAnim>("RotationAnim");
    ComponentRegistry::Register<WheelAnim>("WheelAnim");
    ComponentRegistry::Register<EndAnim>("EndAnim");
    ComponentRegistry::Register<ShowAnim>("ShowAnim");
    ComponentRegistry::Register<TransparentAnim>("TransparentAnim");
    ComponentRegistry::Register<ShowHideAnim>("ShowHideAnim");
    ComponentRegistry::Register<SwapLights>("SwapLights");
    ComponentRegistry::Register<SpotLightBottom>("SpotLightBottom");
    ComponentRegistry::Register<PalmPartAnim>("PalmPartAnim");
    ComponentRegistry::Register<FireWorksInterval>("FireWorksInterval");
    ComponentRegistry::Register<CloudGenerator>("CloudGenerator");

    // The event table keeps every handler it is given: add ours once.
    static bool eventsAdded = false;
    // A later call repeats the component entries above but skips this block. A handler added twice
    // would make one clip event raise OnEndAnim twice.
    if (!eventsAdded) {
        eventsAdded = true;
        // The text has to match the event name written in the animation clips, so renaming the
        // method is harmless but changing the text cuts the clips off.
        engine::AnimationEventHandlers::Register<EndAnim>("InvokeEndAnim", &EndAnim::InvokeEndAnimEvent);
        engine::AnimationEventHandlers::Register<PalmPartAnim>("PlayCocos", &PalmPartAnim::PlayCocosEvent);
    }
}
