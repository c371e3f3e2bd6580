// CarsData::LoadCars lives apart from the catalogue: it builds scene objects with their turning
// wheels, which the catalogue's other users (the legacy import) have no need of.
#include <map>

#include "cars/car.h"
#include "cars/cars_data.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"

namespace Car {
namespace {

// The wheel picture 46 of the earlier edition is the last of our set.
constexpr int kOldLastWheel = 46;
constexpr int kOurLastWheel = 45;

// An index of -1 is outside every list, and an empty list has no valid index at all.
bool Inside(int index, const std::vector<std::shared_ptr<engine::Sprite>>& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Why a record cannot be drawn with what was loaded, or "" when it can.
std::string Unfit(const CarsData::CarInfo& c, const CarsData::LoadedCarParts& parts, size_t wheels, int back,
                  int head) {
    // The checks run in this order and the first failure is the one reported. Load indexes the
    // lists unchecked afterwards, so every index it uses must be tested here.
    if (!parts._prefab) return "its model has no template";
    if (!Inside(c.body, parts._body)) return "body " + std::to_string(c.body) + " of " + std::to_string(parts._body.size());
    if (!Inside(c.door, parts._door)) return "door " + std::to_string(c.door) + " of " + std::to_string(parts._door.size());
    // Hoods are optional: for a model without hood pictures any hood index passes, since Load then
    // sets none. Body and door have no such exception.
    if (!parts._hood.empty() && !Inside(c.hood, parts._hood))
        return "hood " + std::to_string(c.hood) + " of " + std::to_string(parts._hood.size());
    // The test uses the mapped wheel indices, while the message shows the numbers stored in the
    // record.
    if (back < 0 || static_cast<size_t>(back) >= wheels || head < 0 || static_cast<size_t>(head) >= wheels)
        return "wheels " + std::to_string(c.backwheel) + "/" + std::to_string(c.headwheel) + " of " + std::to_string(wheels);
    return {};
}

// Everything is taken by value because the routine continues over several frames: its copies live
// as long as it does, whatever happens to the caller's variables or the catalogue.
engine::Routine Load(std::vector<CarsData::CarInfo> carsInfo, std::string wheelFolder, std::string spriteRoot,
                     std::string prefabRoot, CarsData::Progress progress, CarsData::Loaded callback) {
    // Frames pass between building the first car and the last, so the cars are held by Ref and
    // checked again before they are handed over.
    std::vector<engine::Ref<Car>> made;
    // An empty collection still gets its callback, with an empty list, but no progress call and no
    // loading.
    if (carsInfo.empty()) {
        if (callback) callback({});
        co_return;
    }
    std::map<CarsData::Cars, CarsData::LoadedCarParts> loaded;
    // Wheels belong to no model, so one list serves all cars of the run.
    auto wheels = engine::ResourceStore::LoadAll<engine::Sprite>(wheelFolder);
    const int n = static_cast<int>(carsInfo.size());
    for (int i = 0; i < n; ++i) {
        const CarsData::CarInfo& c = carsInfo[static_cast<size_t>(i)];
        const std::string model = CarsData::Name(c.Id);
        // An Id outside the enum has the name "". Skipped records still advance the progress, so
        // the count reaches n even when cars are left out.
        if (model.empty()) {
            engine::Log::Error("Car ", i, " of the collection names no model (", static_cast<int>(c.Id),
                               "); it is not shown");
            if (progress) progress(i + 1, n);
            continue;
        }
        // Only the first car of a model loads and then waits a frame: five cars of two models cost
        // two waits. Later ones go straight to building.
        if (!loaded.count(c.Id)) {
            CarsData::LoadedCarParts parts;
            parts._prefab = engine::ResourceStore::Load<engine::Template>(prefabRoot + "/" + model);
            const std::string folder = spriteRoot + "/" + model;
            parts._body = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carBody");
            parts._door = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carDoor");
            parts._hood = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carhood");
            // Stored even when the template is null, so a failed model is not loaded again; each
            // of its records is then refused by Unfit.
            loaded.emplace(c.Id, std::move(parts));
            // Reported before the wait so that the new value is already out when the frame ends.
            // The same number is reported again once the record is finished.
            if (progress) progress(i + 1, n);
            co_await engine::NextFrame{};
        }
        const CarsData::LoadedCarParts& parts = loaded.at(c.Id);
        const int back = c.backwheel == kOldLastWheel ? kOurLastWheel : c.backwheel;
        const int head = c.backwheel == kOldLastWheel ? kOurLastWheel : c.headwheel;
        // The stored record stays as it is: a later edition with more pictures may show it.
        if (std::string why = Unfit(c, parts, wheels.size(), back, head); !why.empty()) {
            engine::Log::Error("Car ", i, " of the collection (", model, ") is not shown: ", why);
            if (progress) progress(i + 1, n);
            continue;
        }
        engine::SceneObject* obj = engine::Instantiate(*parts._prefab);
        Car* car = obj ? obj->GetComponent<Car>() : nullptr;
        if (!car) {
            // An object without the component would never reach the callback, so nobody could take
            // it over; it is destroyed here.
            if (obj) engine::Destroy(obj);
            engine::Log::Error("The car template of ", model, " has no Car component");
            if (progress) progress(i + 1, n);
            continue;
        }
        car->Body(parts._body[static_cast<size_t>(c.body)]);
        car->Door(parts._door[static_cast<size_t>(c.door)]);
        // The same condition as in Unfit: with no hood pictures c.hood was never checked and must
        // not be used as an index.
        if (!parts._hood.empty()) car->Hood(parts._hood[static_cast<size_t>(c.hood)]);
        car->BackWheel(wheels[static_cast<size_t>(back)]);
        car->HeadWheel(wheels[static_cast<size_t>(head)]);
        car->SetCarInfo(c);
        made.emplace_back(car);
        if (progress) progress(i + 1, n);
    }
    // Cars destroyed during the waits drop out here; the rest keep the order of their records.
    std::vector<Car*> cars;
    for (auto& r : made)
        if (Car* car = r.Get()) cars.push_back(car);
    if (callback) callback(cars);
}

}  // namespace

// Passes copies of the paths to the free routine, which therefore does not use this object once
// started.
engine::Routine CarsData::LoadCars(std::vector<CarInfo> carsInfo, Progress progress, Loaded callback) const {
    return Load(std::move(carsInfo), _pathToWheelFolder, _pathCarSprite, _pathCarPrefab, std::move(progress),
                std::move(callback));
}

}  // namespace Car
