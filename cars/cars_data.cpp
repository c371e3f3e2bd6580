#include "cars/cars_data.h"

#include "engine/data/fields.h"

namespace Car {
namespace {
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
    engine::Field(v, "_pathToWheelFolder", _pathToWheelFolder);
    engine::Field(v, "countVariantsWheels", countVariantsWheels);
    engine::Field(v, "_countParts", _countParts);
}

int CarsData::GetCount(Cars id, CarPart part) const {
    if (part == CarPart::Wheel) return countVariantsWheels;
    for (const CountParts& c : _countParts)
        if (c.Id == id) return c.Count(part);
    return 0;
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
