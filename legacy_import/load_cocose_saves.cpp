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
    if (plugin.Failed()) {
        // The old cars may well be there: try again at the next start rather than mark them done.
        engine::Log::Error("The earlier edition's cars could not be read; the import is tried again next time");
        return;
    }
    std::vector<Car::CarsData::CocoseCars> cars = ParseRecords(text);
    engine::Log::Info("Find cars:", cars.size());
    // The cars and the mark are stored together or not at all: a failure or a kill in between
    // must neither lose the cars nor bring them in twice.
    engine::Preferences::Batch batch;
    GameController::PlayerData().CarSaves().AddNew(Car::CarsData::ConvertFomCocose(cars));
    engine::Preferences::SetInt(PREF_MARK, 1);
    if (!batch.Commit())
        engine::Log::Error("The ", cars.size(), " cars of the earlier edition are not stored yet; they are kept in "
                           "memory and stored with the next change, or imported again at the next start");
}
