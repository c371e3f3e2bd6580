// The earlier edition's record text, split and converted as the one-time import does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cars/cars_data.h"
#include "engine/core/log.h"
#include "legacy_import/load_cocose_saves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto records = LoadCocoseSaves::ParseRecords(text);
    auto cars = Car::CarsData::ConvertFomCocose(records);
    if (cars.size() > records.size()) __builtin_trap();  // a record naming no model is left out
    for (const auto& r : records) {
        (void)Car::CarsData::CropNumber(r.wheelName);
        (void)Car::CarsData::CropNumber(r.bodyName);
    }
    return 0;
}
