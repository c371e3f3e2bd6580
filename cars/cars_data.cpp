/*
 * Draws random new cars for the collection, turns the earlier edition's records into present ones,
 * and maps model names to enum values and back. Part counts come from the catalogue's fields and
 * limit what a draw can pick. A negative part index stands for a part without a variant or a
 * picture name without a number; nothing here rejects it.
 */
#include "cars/cars_data.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/fields.h"

namespace Car {
namespace {
// The position is the enum value: Name and Parse cast between the two, so entry 5 must stay
// "hondaCar" as long as Cars::hondaCar is 5.
constexpr const char* kNames[] = {"bigfootCar", "bolidSportCar", "bugattiCar", "bugCar", "futureCar",
                                  "hondaCar", "iceCreamCar", "jeepCar", "mclarenCar", "motoCar",
                                  "policeCar", "retroBugCar", "retroCar", "smartCar", "yellowCar"};
}

int CarsData::CountParts::Count(CarPart part) const {
    switch (part) {
        case CarPart::Body: return body;
        case CarPart::Door: return door;
        case CarPart::Hood: return hood;
        default: return 0;
    }
}

void CarsData::CountParts::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "Id", Id);
    engine::Field(v, "body", body);
    engine::Field(v, "door", door);
    engine::Field(v, "hood", hood);
}

void CarsData::CarInfo::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "Id", Id);
    engine::Field(v, "backwheel", backwheel);
    engine::Field(v, "headwheel", headwheel);
    engine::Field(v, "door", door);
    engine::Field(v, "hood", hood);
    engine::Field(v, "body", body);
}

void CarsData::Fields(engine::FieldVisitor& v) {
    // The sprite and prefab roots are not visited, so they keep the defaults from the class.
    engine::Field(v, "_pathToWheelFolder", _pathToWheelFolder);
    engine::Field(v, "countVariantsWheels", countVariantsWheels);
    engine::Field(v, "_countParts", _countParts);
}

// The wheel count is shared by all models. A model without an entry has 0 of every other part,
// which CreateNewCar turns into index -1.
int CarsData::GetCount(Cars id, CarPart part) const {
    if (part == CarPart::Wheel) return countVariantsWheels;
    for (const CountParts& c : _countParts)
        if (c.Id == id) return c.Count(part);
    return 0;
}

CarsData::CarInfo CarsData::CreateNewCar(const std::vector<CarInfo>& existsCars) const {
    static constexpr const char* kFree[] = {"bugCar", "hondaCar", "retroCar", "smartCar", "yellowCar"};
    std::vector<std::string> pool;
    if (existsCars.size() <= 3)
        pool.assign(std::begin(kFree), std::end(kFree));
    else
        pool.assign(std::begin(kNames), std::end(kNames));
    Cars model = Cars::bigfootCar;
    // Every pool name is also in kNames, so this parse succeeds and replaces the initial model.
    Parse(pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))], model);

    const int doorCount = GetCount(model, CarPart::Door);
    const int hoodCount = GetCount(model, CarPart::Hood);
    const int bodyCount = GetCount(model, CarPart::Body);
    auto variant = [](int count) { return count >= 1 ? engine::Random::Range(0, count) : -1; };
    CarInfo car;
    // The model is fixed before the loop; only its parts are drawn again. If all 30 draws match
    // owned cars, the last one is returned although it is a duplicate.
    for (int draw = 0; draw < 30; ++draw) {
        int wheel = engine::Random::Range(1, countVariantsWheels + 1);
        int door = variant(doorCount);
        int hood = variant(hoodCount);
        int body = variant(bodyCount);
        car = CarInfo(model, wheel, wheel, door, hood, body);
        bool duplicate = false;
        // A drawn car has the same number on both axles, so comparing backwheel is enough.
        for (const CarInfo& owned : existsCars)
            duplicate = duplicate || (owned.Id == car.Id && owned.body == car.body && owned.backwheel == car.backwheel &&
                                      owned.door == car.door && owned.hood == car.hood);
        if (!duplicate) break;
    }
    return car;
}

int CarsData::CropNumber(const std::string& name) {
    // Anything shorter has no room for a digit before the extension, and below four characters the
    // unsigned subtraction would wrap.
    if (name.size() < 5) return -1;
    // From just before the extension towards the start, for as long as there are digits.
    size_t end = name.size() - 4;
    // For "wheel12.png" end is 7 and begin moves back to 5, which gives 12.
    size_t begin = end;
    while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9') --begin;
    if (begin == end) return -1;
    int value = -1;
    // A digit run too large for int fails here and counts as no number.
    auto r = std::from_chars(name.data() + begin, name.data() + end, value);
    if (r.ec != std::errc() || r.ptr != name.data() + end) return -1;
    return value;
}

std::vector<CarsData::CarInfo> CarsData::ConvertFomCocose(const std::vector<CocoseCars>& cars) {
    std::vector<CarInfo> out;
    for (const CocoseCars& c : cars) {
        Cars id;
        if (!Parse(c.typeCar, id)) {
            engine::Log::Error("Earlier edition's car of unknown model '", c.typeCar, "' left out");
            continue;
        }
        // "wheel12.png" becomes 11 on both axles; a name without a number becomes -2. The other
        // parts keep their number unchanged.
        int wheel = CropNumber(c.wheelName) - 1;
        out.emplace_back(id, wheel, wheel, CropNumber(c.doorName), CropNumber(c.hoodName), CropNumber(c.bodyName));
    }
    return out;
}

const char* CarsData::Name(Cars id) {
    int i = static_cast<int>(id);
    return i >= 0 && i < 15 ? kNames[i] : "";
}

bool CarsData::Parse(const std::string& name, Cars& out) {
    for (int i = 0; i < 15; ++i)
        if (name == kNames[i]) {
            out = static_cast<Cars>(i);
            return true;
        }
    return false;
}

}  // namespace Car
