/*
 * Escape is turned into a press on an on-screen button, and no record is kept of what is open.
 * Update calls Press on the frame the key goes down. Press closes a network ad itself, and
 * otherwise asks Target, which searches the live objects from the topmost layer down and returns
 * the first match's button.
 */
#include "app/back_key.h"

#include "ads/interstitial_banner_controller.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/car_scene_controller.h"
#include "cars/move_car_anim.h"
#include "cars/prize_scene_controller.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "engine/ui/button.h"
#include "menus/menu_item_btn.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "windows/window_controller.h"

namespace app {
namespace {

template <class T>
T* Find() {
    return engine::SceneObject::FindObjectOfType<T>();
}

bool NetworkAdOnScreen() { return engine::Services::AdNetworks().CurrentView().fullScreen; }

}  // namespace

void BackKey::Ini() {
    // A repeated call finds the surviving object and stops, so one key press is not handled twice.
    if (Find<BackKey>()) return;
    engine::SceneObject* obj = engine::SceneObject::Create("BackKey");
    engine::KeepAcrossLoads(obj);
    obj->AddComponent<BackKey>();
}

void BackKey::Update() {
    if (engine::Input::KeyPressedThisFrame(engine::Key::Escape)) Press();
}

engine::Button* BackKey::Target() {
    // Null does not mean Escape is ignored here: Press has its own branch for the network ad,
    // which has no engine button to return.
    if (NetworkAdOnScreen()) return nullptr;
    // The house interstitial covers everything until its close button comes up.
    if (auto* house = Find<InterstitialBannerController>()) return house->_closeBtn.Get();
    // Walks from the back, where the newest window is, and skips entries whose window is gone. The
    // first live one decides, even if its close button is null, so Escape never reaches the scene
    // beneath an open window.
    for (auto it = WindowController::listWindows.rbegin(); it != WindowController::listWindows.rend(); ++it)
        if (CloseWindow* window = it->second.Get()) return window->CloseButton();
    // A car in close-up goes back to its slot before the garage closes.
    if (auto* closeUp = Find<CarScene::MoveCarAnim>()) {
        // Finding the animation object is not enough: its tint must be active too, otherwise the
        // search goes on to the garage's own close button.
        engine::Image* tint = closeUp->_tint.Get();
        if (tint && tint->GetSceneObject().ActiveInHierarchy()) return closeUp->_tintBtn.Get();
    }
    if (auto* garage = Find<CarScene::CarSceneController>()) return garage->_close.Get();
    if (auto* prize = Find<PrizeSceneController>()) return prize->_closeBtn.Get();
    if (auto* game = Find<GameSceneController>()) return game->_closeBtn.Get();
    if (auto* items = Find<ItemsSceneController>()) return items->_backBtn.Get();
    return nullptr;
}

bool BackKey::Press() {
    if (NetworkAdOnScreen()) {
        engine::Services::AdNetworks().CloseFullScreen();
        return true;
    }
    engine::Button* button = Target();
    // A disabled button leaves the key unused; nothing lower down is tried in its place.
    if (!button || !button->IsInteractable()) return false;
    button->Press();
    return true;
}

}  // namespace app
