#include "core/game_controller.h"

#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "core/prize_progress.h"
#include "engine/core/log.h"
#include "engine/data/resource_store.h"
#include "windows/window_controller.h"

using Kobbly::Ads::AdsController;

void GameController::Ini() {
    if (_instance) return;
    auto instance = std::make_unique<GameController>();
    instance->_data = engine::ResourceStore::Load<::Data::Data>(pathToData);
    if (!instance->_data) {
        // The catalogue ships with the game; without it there is nothing to play, but the
        // scenes must still come up rather than crash.
        engine::Log::Error("The content catalogue '", pathToData, "' is missing; no packs to show");
        instance->_data = std::make_shared<::Data::Data>();
    }
    instance->_data->AddMyPicturesPack();
    // A parent may have asked for the gift progress to outlive the run.
    instance->_playerData.SetCountPrize(PrizeProgress::ReadCount());
    // Stored before anything is registered, so that the predicates find it.
    _instance = std::move(instance);

    AdsController::AddCheckShowAds(AdsController::Predicate(&GameController::CheckShowAds));
    WindowController::OnClose += engine::Event<typeWindow, CloseWindow*>::Handler(&GameController::OnCloseWindow);
    WindowController::OnOpen += engine::Event<typeWindow, CloseWindow*>::Handler(&GameController::OnShowWindow);
    AdsController::AddCheckShowBanner(AdsController::Predicate(&GameController::CheckShowBanner));
}

Data::Data& GameController::Data() {
    Ini();
    return *_instance->_data;
}

Data::PlayerData& GameController::PlayerData() {
    Ini();
    return _instance->_playerData;
}

bool GameController::CheckShowAds() { return WindowController::CanOpenWindow(); }
bool GameController::CheckShowBanner() { return !PlayerData().ForbidBannerPack; }

void GameController::OnShowWindow(typeWindow, CloseWindow*) {
    if (BannerController::instance) AdsController::HideBanner();
}

void GameController::OnCloseWindow(typeWindow, CloseWindow*) {
    AdsController::ShowBanner();
    AdsController::ShowInterst();
}
