// The stored car collection ("p_Cars"), as the garage reads it at start: a damaged text keeps
// its whole cars and is never lost.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cars/cars_saves.h"
#include "engine/core/log.h"
#include "engine/data/json_io.h"
#include "engine/data/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Preferences::DeleteAll();
    engine::Preferences::SetString("p_Cars", text);
    Car::CarsSaves saves;
    saves.Ini();
    // The text read is still there, under its key or kept aside.
    if (engine::Preferences::GetString("p_Cars") != text && engine::Preferences::GetString("p_Cars.damaged") != text)
        __builtin_trap();
    // A collection read writes back in the stored format and reads back the same.
    std::string again = engine::ToJson(saves);
    Car::CarsSaves back;
    if (!engine::FromJson(again, back, "fuzz") || back.CarsInfo() != saves.CarsInfo()) __builtin_trap();
    return 0;
}
