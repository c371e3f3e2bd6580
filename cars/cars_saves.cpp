#include "cars/cars_saves.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/json_io.h"
#include "engine/data/preferences.h"

namespace Car {

void CarsSaves::Fields(engine::FieldVisitor& v) { engine::Field(v, "_carsInfo", _carsInfo); }

namespace {
// The cars of a damaged record that are still whole: objects with the six integer members.
std::vector<CarsData::CarInfo> Salvage(const std::string& text) {
    std::vector<CarsData::CarInfo> cars;
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("_carsInfo") || !doc["_carsInfo"].is_array())
        return cars;
    for (auto& c : doc["_carsInfo"]) {
        bool whole = c.is_object();
        for (const char* k : {"Id", "backwheel", "headwheel", "door", "hood", "body"})
            whole = whole && c.contains(k) && c[k].is_number_integer();
        if (!whole) continue;
        int id = c["Id"].get<int>();
        if (id < 0 || id > 14) continue;
        cars.emplace_back(static_cast<CarsData::Cars>(id), c["headwheel"].get<int>(), c["backwheel"].get<int>(),
                          c["door"].get<int>(), c["hood"].get<int>(), c["body"].get<int>());
    }
    return cars;
}
}  // namespace

void CarsSaves::Ini() {
    if (engine::Preferences::HasKey(_carsName) && !engine::Preferences::HoldsText(_carsName)) {
        // Not the text it is always saved as: kept aside as it was, or the next prize would
        // write over it.
        std::string aside = std::string(_carsName) + ".damaged";
        std::string value = engine::Preferences::GetAsText(_carsName).value_or("");
        engine::Preferences::SetString(aside, value);
        engine::Log::Error("The saved car collection was not stored as text (it holds ", value,
                           "); it is kept under '", aside, "' and the garage starts empty");
        return;
    }
    std::string text = engine::Preferences::GetString(_carsName, "");
    if (text.empty()) return;
    CarsSaves read;
    if (engine::FromJson(text, read, "Saved car collection")) {
        _carsInfo = std::move(read._carsInfo);
        return;
    }
    // A damaged record is kept aside whole, so the next save loses nothing; the cars in it
    // that are still whole stay in the garage.
    std::string aside = std::string(_carsName) + ".damaged";
    engine::Preferences::SetString(aside, text);
    _carsInfo = Salvage(text);
    engine::Log::Error("The saved car collection was damaged; its text is kept under '", aside, "' and ",
                       _carsInfo.size(), " whole cars were read from it");
}

void CarsSaves::AddNew(const std::vector<CarsData::CarInfo>& carInfo) {
    _carsInfo.insert(_carsInfo.end(), carInfo.begin(), carInfo.end());
    Save();
}

void CarsSaves::Save() { engine::Preferences::SetString(_carsName, engine::ToJson(*this)); }

void CarsSaves::ClearSaves() {
    engine::Preferences::DeleteKey(_carsName);
    _carsInfo.clear();
}

}  // namespace Car
