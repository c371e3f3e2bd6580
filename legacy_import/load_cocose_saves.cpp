#include "legacy_import/load_cocose_saves.h"

#include "core/game_controller.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/platform/legacy_saves.h"
#include "engine/platform/services.h"

namespace {
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}
}  // namespace

std::vector<Car::CarsData::CocoseCars> LoadCocoseSaves::ParseRecords(const std::string& text) {
    std::vector<Car::CarsData::CocoseCars> cars;
    for (const std::string& piece : Split(text, '|')) {
        if (piece.empty()) continue;
        std::vector<std::string> f = Split(piece, '/');
        if (f.size() < 6) {
            engine::Log::Error("Earlier edition's car record with ", f.size(), " fields left out: '", piece, "'");
            continue;
        }
        cars.emplace_back(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    return cars;
}

void LoadCocoseSaves::ResaveAndroid() {
    if (engine::Preferences::HasKey(PREF_MARK)) return;
    engine::LegacySaves& plugin = engine::Services::LegacySaves();
    std::string text = plugin.ReadRecords();
    engine::Log::Info(plugin.LogText());
    std::vector<Car::CarsData::CocoseCars> cars = ParseRecords(text);
    engine::Log::Info("Find cars:", cars.size());
    GameController::PlayerData().CarSaves().AddNew(Car::CarsData::ConvertFomCocose(cars));
    engine::Preferences::SetInt(PREF_MARK, 1);
}
