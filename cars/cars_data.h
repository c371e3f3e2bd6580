#pragma once
// The car catalogue: models, their variant counts, where their templates and sprites lie;
// and one owned car (CarInfo).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/data/field_visitor.h"

namespace engine {
class Sprite;
class Template;
}  // namespace engine

namespace Car {

class Car;

class CarsData {
public:
    enum class Cars : int {
        bigfootCar = 0, bolidSportCar = 1, bugattiCar = 2, bugCar = 3, futureCar = 4,
        hondaCar = 5, iceCreamCar = 6, jeepCar = 7, mclarenCar = 8, motoCar = 9,
        policeCar = 10, retroBugCar = 11, retroCar = 12, smartCar = 13, yellowCar = 14,
    };
    enum class FreeCars : int { bugCar = 3, hondaCar = 5, retroCar = 12, smartCar = 13, yellowCar = 14 };
    enum class CarPart : int { Body = 0, Door = 1, Hood = 2, Wheel = 3 };

    struct CountParts {
        Cars Id = Cars::bigfootCar;
        int body = 0;
        int door = 0;
        int hood = 0;
        int Count(CarPart part) const;
        void Fields(engine::FieldVisitor& v);
    };

    // One car of the collection. The field order is the order of the stored JSON members.
    struct CarInfo {
        Cars Id = Cars::bigfootCar;
        int backwheel = 0;
        int headwheel = 0;
        int door = -1;
        int hood = -1;
        int body = -1;
        CarInfo() = default;
        CarInfo(Cars id, int headwheel_, int backwheel_, int door_, int hood_, int body_)
            : Id(id), backwheel(backwheel_), headwheel(headwheel_), door(door_), hood(hood_), body(body_) {}
        void Fields(engine::FieldVisitor& v);
        bool operator==(const CarInfo&) const = default;
    };

    std::string _pathToWheelFolder;
    int countVariantsWheels = 10;
    std::vector<CountParts> _countParts;
    std::string _pathCarSprite = "Sprites/Cars";
    std::string _pathCarPrefab = "Prefabs/CarsPrize";

    void Fields(engine::FieldVisitor& v);
    int GetCount(Cars id, CarPart part) const;

    // A new car for the collection, unlike the ones owned where that can be had in 30 draws.
    // The first four cars come from the free pool. The caller adds it to the collection.
    CarInfo CreateNewCar(const std::vector<CarInfo>& existsCars) const;

    // A model's resources, loaded once for one run of LoadCars.
    struct LoadedCarParts {
        std::shared_ptr<engine::Template> _prefab;
        std::vector<std::shared_ptr<engine::Sprite>> _body, _door, _hood;
    };
    using Progress = std::function<void(int current, int total)>;
    using Loaded = std::function<void(const std::vector<Car*>& cars)>;
    // Builds one car object (without a parent) per record, one frame per distinct model. A
    // record whose model or an index lies outside the loaded lists is logged and left out, so
    // the callback gets the cars that could be drawn, in record order. The caller starts it.
    engine::Routine LoadCars(std::vector<CarInfo> carsInfo, Progress progress, Loaded callback) const;

    // Cars made one at a time from their models' parts, each model's loaded on its first car:
    // for a garage that builds only the cars near the page in view.
    class CarMaker {
    public:
        explicit CarMaker(const CarsData& data);
        // Loads the model's template and pictures unless they are; true when it did (a frame's work).
        bool LoadModel(Cars id);
        // Why the record cannot be drawn with its model's parts ("" when it can); the model
        // must be loaded.
        std::string Unfit(const CarInfo& c) const;
        // A new car object (without a parent) for a record that is not unfit; null (logged)
        // when its template makes no car.
        Car* Make(const CarInfo& c) const;

    private:
        std::string _spriteRoot, _prefabRoot, _wheelFolder;
        std::map<Cars, LoadedCarParts> _loaded;
        std::vector<std::shared_ptr<engine::Sprite>> _wheels;
    };
    using Checked = std::function<void(std::shared_ptr<CarMaker> maker, std::vector<CarInfo> drawable)>;
    // Finds the records that can be drawn, in record order, loading each model once (one frame
    // each), and hands them over with a maker for their cars; it builds no car. A record that
    // cannot be drawn is logged and left out, as LoadCars does. Progress counts records looked at.
    engine::Routine CheckCars(std::vector<CarInfo> carsInfo, Progress progress, Checked callback) const;

    // One car of the earlier edition, as its saves wrote it.
    struct CocoseCars {
        std::string typeCar, dataWin, wheelName, doorName, hoodName, bodyName;
        CocoseCars() = default;
        CocoseCars(std::string t, std::string d, std::string w, std::string dr, std::string h, std::string b)
            : typeCar(std::move(t)), dataWin(std::move(d)), wheelName(std::move(w)), doorName(std::move(dr)),
              hoodName(std::move(h)), bodyName(std::move(b)) {}
    };
    // The earlier edition's cars as cars of this one; a record naming no model is left out
    // (logged), since it cannot be shown.
    static std::vector<CarInfo> ConvertFomCocose(const std::vector<CocoseCars>& cars);
    // The number at the end of a picture name, before its four-character extension; -1 when
    // there is none.
    static int CropNumber(const std::string& nameCocose);

    // The model's name as used in resource folders and old records; "" for no model.
    static const char* Name(Cars id);
    static bool Parse(const std::string& name, Cars& out);
};

}  // namespace Car
