/*
 * Ties the game's classes to the engine and settles what a directly started scene plays. One
 * function registers component and asset types under string names, another registers static
 * functions to be called at fixed start-up phases, and the last writes the chosen pack and item
 * into the player's data. The first two mostly hand over types and function pointers; the hooked
 * functions are not called here. Consent window actions also pass through here, from the window's
 * event to the analytics calls.
 */
#include "app/game_setup.h"

#include <algorithm>

#include "app/back_key.h"
#include "my_pictures/my_pictures_wnd.h"
#include "app/pad_focus.h"
#include "app/play_clock.h"
#include "app/window_keys.h"
#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "ads/engine_ads.h"
#include "ads/interstitial_banner_controller.h"
#include "ads/repeat_request.h"
#include "audio/audio_controller.h"
#include "audio/sound_triggers.h"
#include "cars/cars.h"
#include "core/data.h"
#include "core/game_controller.h"
#include "core/localize.h"
#include "core/main_thread_events.h"
#include "core/play_time.h"
#include "core/scene_switcher.h"
#include "core/utilities.h"
#include "effects/effects.h"
#include "menus/menu_item_btn.h"
#include "menus/menus.h"
#include "promo/log_event.h"
#include "promo/more_games_controller.h"
#include "promo/promo.h"
#include "promo/promo_ui.h"
#include "windows/acceleration_state.h"
#include "windows/windows.h"
#include "puzzle/puzzle.h"
#include "screenshots/button_save_screenshot.h"
#include "startup/gdpr.h"
#include "startup/logger.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/component_registry.h"
#include "engine/data/resource_store.h"
#include "windows/message_wnd.h"
#include "windows/progress_pane.h"

namespace app {

namespace {
// The consent window's actions, as the analytics events "GDPRWnd" report them.
void SendGDPRWndEvent(std::string action) {
    // The comparisons are exact and case-sensitive, so at most one of the three matches. An action
    // with another name is dropped without a report.
    if (action == "OpenWnd") Analytics::GDPRWndEvents::Opened();
    if (action == "ClickYes") Analytics::GDPRWndEvents::ClickYes();
    if (action == "ClickNo") Analytics::GDPRWndEvents::ClickNo();
}
}  // namespace

// Each name given here is the key a type is registered under, and it leaves out the C++ namespace:
// Kobbly::Ads::RepeatRequest is plain "RepeatRequest". Renaming a class therefore doesn't require
// a new key, while changing a key affects whatever looks the type up by it. Groups of types with
// their own Register function are added through that function.
void RegisterGameTypes() {
    using engine::ComponentRegistry;
    engine::RegisterAnimatorComponents();
    engine::RegisterParticleComponents();
    Data::RegisterAssets();
    RegisterMyPicturesComponents();
    ComponentRegistry::Register<SceneSwitcher>("SceneSwitcher");
    ComponentRegistry::Register<SceneSwitchButton>("SceneSwitchButton");
    ComponentRegistry::Register<DontDestroy>("DontDestroy");
    ComponentRegistry::Register<LocalizeText>("LocalizeText");
    ComponentRegistry::Register<EventInMainThread>("EventInMainThread");
    ComponentRegistry::Register<EventsAtMainThread>("EventsAtMainThread");
    ComponentRegistry::Register<BannerController>("BannerController");
    ComponentRegistry::Register<InterstitialBannerController>("InterstitialBannerController");
    ComponentRegistry::Register<Kobbly::Ads::RepeatRequest>("RepeatRequest");
    ComponentRegistry::Register<Kobbly::Ads::EngineAdsBehaviour>("EngineAdsBehaviour");
    // ConfigAds is a JSON asset and not a component, so it goes to the resource store's registry.
    engine::ResourceStore::RegisterJsonAsset<Kobbly::Ads::ConfigAds>("ConfigAds");
    RegisterStartupComponents();
    const engine::Delegate<void(std::string)> gdprEvents(&SendGDPRWndEvent);
    // The event outlives this call, so the handler is added only if it isn't there yet. Without
    // the check, a second call would subscribe it twice and each consent action would be reported
    // twice.
    if (!GDPRWnd::OnWndAction.Contains(gdprEvents)) GDPRWnd::OnWndAction += gdprEvents;
    ComponentRegistry::Register<ProgressPane>("ProgressPane");
    ComponentRegistry::Register<MessageWnd>("MessageWnd");
    ComponentRegistry::Register<AudioController>("AudioController");
    ComponentRegistry::Register<ListMusic>("ListMusic");
    RegisterSoundTriggerComponents();
    RegisterEffectsComponents();
    RegisterPuzzleComponents();
    RegisterMenusComponents();
    RegisterWindowsComponents();
    RegisterPromoTypes();
    RegisterPromoComponents();
    RegisterCarsComponents();
    RegisterScreenshotComponents();
}

// Every hook is a static function taking no instance, registered with its phase and a readable
// name. A hook that needs another one's work done first can't count on the order of the lines
// within a phase.
void RegisterStartupHooks() {
    using engine::StartupHooks;
    using engine::StartupPhase;
    // Before the first scene: the ads layer reads its configuration and starts its networks.
    StartupHooks::Register(StartupPhase::BeforeSceneLoad, "AdsController.Init", &Kobbly::Ads::AdsController::Init);
    // After the first scene has loaded; the order among them is not something code relies on.
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "GameController.Ini", &GameController::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "EventInMainThread.Ini", &EventInMainThread::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "EventsAtMainThread.Ini", &EventsAtMainThread::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "Culture.Ini", &Culture::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "TestVersion.Ini", &TestVersion::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "AccelerationState.Ini", &AccelerationState::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "AudioController.Init", &AudioController::Init);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "NativeSoundAndroid.Ini",
                           &AndroidSound::NativeSoundAndroid::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "MoreGamesController.Init", &MoreGames::MoreGamesController::Init);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "Logger.Ini", &Kobbly::DebugTools::Logger::Ini);
    // The desktop's Escape key.
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "BackKey.Ini", &BackKey::Ini);
    // The gamepad, the keyboard and the single switch.
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "PadFocus.Ini", &PadFocus::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "PlayClock.Ini", &PlayClock::Ini);
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "WindowKeys.Ini", &WindowKeys::Ini);
    // The parent's play-time limit, counted from the first scene on.
    StartupHooks::Register(StartupPhase::AfterSceneLoad, "PlayTime.Ini", &PlayTime::Ini);
}

// Empty strings mean "not given". For the game scene, gaps are filled in: with packs A (a1, a2)
// and B (b1), no current pack and nothing given, the result is A and a1; given only B, it is B and
// b1. For other scenes the values are stored as they came. The banner rule is only ever switched
// on here, never off.
void ChooseStartItem(const std::string& firstScene, const std::string& pack, const std::string& item) {
    // With nothing given and a scene other than the game, the player's stored choice stays
    // untouched.
    if (pack.empty() && item.empty() && firstScene != SceneNames::GameScene) return;  // the menus choose
    // Taken by reference, so that the setters below change the player's own data and not a copy.
    auto& player = GameController::PlayerData();
    std::string chosenPack = pack, chosenItem = item;
    if (firstScene == SceneNames::GameScene) {
        // Started straight in the puzzle without saying which: the first pack, or the one
        // given, and its first item, as a child's first taps in the menus would choose.
        const auto& packs = GameController::Data().PackDatas();
        // The pack is sought in order: the one given, then the player's current one, then the
        // first in the data. If there are no packs either, the name stays empty.
        if (chosenPack.empty()) chosenPack = player.CurrPackKey().value_or("");
        if (chosenPack.empty() && !packs.empty()) chosenPack = packs.front().nameID;
        if (chosenItem.empty()) {
            auto it = std::find_if(packs.begin(), packs.end(), [&](const auto& p) { return p.nameID == chosenPack; });
            // An unknown or empty pack leaves the item empty; the end test must come first, since
            // the iterator can't be dereferenced there. An item that was given skips this search
            // and isn't compared with the pack's items.
            if (it != packs.end() && !it->_items.empty()) chosenItem = it->_items.front().name;
            engine::Log::Info("The game scene starts with item '", chosenItem, "' of pack '", chosenPack, "'");
        }
    }
    // An empty name doesn't overwrite the player's current pack, so an item given alone for a menu
    // scene keeps that pack.
    if (!chosenPack.empty()) player.SetCurrPackKey(chosenPack);
    // Unlike the pack, the item is written even when empty: a pack given alone for a menu scene
    // replaces the previous item key with an empty one.
    player.SetCurrItemKey(chosenItem);
    // The game scene's destroy clears the rule again; no other scene sets or clears it.
    if (firstScene == SceneNames::GameScene && IsBannerFreeItem(player.CurrPackKey().value_or(""), chosenItem))
        player.ForbidBannerPack = true;
}

}  // namespace app
