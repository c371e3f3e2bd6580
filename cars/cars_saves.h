#pragma once
// The saved car collection, stored as compact JSON under "p_Cars".

#include <string>
#include <vector>

#include "cars/cars_data.h"

namespace Car {

class CarsSaves {
public:
    static constexpr const char* _carsName = "p_Cars";
    std::vector<CarsData::CarInfo> _carsInfo;

    std::vector<CarsData::CarInfo>& CarsInfo() { return _carsInfo; }
    void Fields(engine::FieldVisitor& v);

    void Ini();
    void AddNew(const std::vector<CarsData::CarInfo>& carInfo);
    void Save();
    void ClearSaves();
};

}  // namespace Car
