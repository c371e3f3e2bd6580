#pragma once
// The one-time import of the prize cars won in the earlier edition of the game.

#include <string>
#include <vector>

#include "cars/cars_data.h"

class LoadCocoseSaves {
public:
    static constexpr const char* PREF_MARK = "cocoseMark";
    static constexpr const char* CLASS_NAME = "by.tarvelo.loadcocossaves.LoadCocosSavesPlugin";

    // Runs the import unless it has run before; the mark is set only once the cars are in.
    static void ResaveAndroid();
    // The records of the old text: pieces between '|', fields between '/'.
    static std::vector<Car::CarsData::CocoseCars> ParseRecords(const std::string& text);
};
