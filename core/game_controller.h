#pragma once
// The process-wide holder of the content catalogue and the play state, built once (by its
// start-up hook, or on first use) and never released.

#include <memory>

#include "core/data.h"

class CloseWindow;
enum class typeWindow : int;

class GameController {
public:
    static constexpr const char* pathToData = "Data";
    static inline std::unique_ptr<GameController> _instance;

    static void Ini();
    static ::Data::Data& Data();
    static ::Data::PlayerData& PlayerData();

    static bool CheckShowAds();
    static bool CheckShowBanner();
    static void OnShowWindow(typeWindow type, CloseWindow* sender);
    static void OnCloseWindow(typeWindow type, CloseWindow* sender);

    std::shared_ptr<::Data::Data> _data;
    ::Data::PlayerData _playerData;
};
