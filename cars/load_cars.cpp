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
// A zero-based index, so Unfit accepts it only if the wheel folder yields at least 46 pictures.
constexpr int kOurLastWheel = 45;

// Which wheel picture a record's wheel is, in our set.
int OurWheel(int wheel) { return wheel == kOldLastWheel ? kOurLastWheel : wheel; }

// Turns down -1, the default for door, hood and body, and any index into an empty list.
bool Inside(int index, const std::vector<std::shared_ptr<engine::Sprite>>& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Arguments come by value because the routine outlives the call: they live in its frame across
// each wait, which also keeps the reference c below valid. Three records of one model cost one
// load and one wait, with progress reported as 1, 1, 2, 3 of 3.
engine::Routine Load(std::vector<CarsData::CarInfo> carsInfo, CarsData::CarMaker maker, CarsData::Progress progress,
                     CarsData::Loaded callback) {
    // Cars made early wait here over later frames and could be destroyed meanwhile; dead ones are
    // dropped before the callback.
    std::vector<engine::Ref<Car>> made;
    if (carsInfo.empty()) {
        // The callback comes even for an empty collection, so a caller waiting for it can go on.
        if (callback) callback({});
        co_return;
    }
    const int n = static_cast<int>(carsInfo.size());
    for (int i = 0; i < n; ++i) {
        const CarsData::CarInfo& c = carsInfo[static_cast<size_t>(i)];
        const std::string model = CarsData::Name(c.Id);
        if (model.empty()) {
            engine::Log::Error("Car ", i, " of the collection names no model (", static_cast<int>(c.Id),
                               "); it is not shown");
            // Skipped records count too, so progress still reaches n.
            if (progress) progress(i + 1, n);
            continue;
        }
        if (maker.LoadModel(c.Id)) {
            // Reported before the wait, so the new count is out before the frame ends.
            if (progress) progress(i + 1, n);
            co_await engine::NextFrame{};
        }
        // The stored record stays as it is: a later edition with more pictures may show it.
        if (std::string why = maker.Unfit(c); !why.empty()) {
            engine::Log::Error("Car ", i, " of the collection (", model, ") is not shown: ", why);
            if (progress) progress(i + 1, n);
            continue;
        }
        if (Car* car = maker.Make(c)) made.emplace_back(car);
        if (progress) progress(i + 1, n);
    }
    std::vector<Car*> cars;
    for (auto& r : made)
        if (Car* car = r.Get()) cars.push_back(car);
    if (callback) callback(cars);
}

// Same walk as Load, but it gathers records instead of cars. The maker is shared because it goes
// on to the callback with its models loaded, ready to make cars later.
engine::Routine Check(std::vector<CarsData::CarInfo> carsInfo, std::shared_ptr<CarsData::CarMaker> maker,
                      CarsData::Progress progress, CarsData::Checked callback) {
    std::vector<CarsData::CarInfo> drawable;
    const int n = static_cast<int>(carsInfo.size());
    drawable.reserve(carsInfo.size());
    // Looking at a record costs next to nothing: the pane hears of every 1024th.
    constexpr int kProgressEvery = 1024;
    for (int i = 0; i < n; ++i) {
        const CarsData::CarInfo& c = carsInfo[static_cast<size_t>(i)];
        const std::string model = CarsData::Name(c.Id);
        std::string why;
        if (model.empty()) {
            engine::Log::Error("Car ", i, " of the collection names no model (", static_cast<int>(c.Id),
                               "); it is not shown");
        } else {
            if (maker->LoadModel(c.Id)) {
                if (progress) progress(i + 1, n);
                co_await engine::NextFrame{};
            }
            if (why = maker->Unfit(c); !why.empty())
                engine::Log::Error("Car ", i, " of the collection (", model, ") is not shown: ", why);
            else
                drawable.push_back(c);
        }
        // For 2500 records this reports 1024, 2048 and 2500, besides the reports after model
        // loads. The second test makes sure the end is heard.
        if (progress && ((i + 1) % kProgressEvery == 0 || i + 1 == n)) progress(i + 1, n);
    }
    if (callback) callback(std::move(maker), std::move(drawable));
}

}  // namespace

// Copies the three paths, so the maker does not depend on the CarsData afterwards. Nothing is
// loaded yet.
CarsData::CarMaker::CarMaker(const CarsData& data)
    : _spriteRoot(data._pathCarSprite),
      _prefabRoot(data._pathCarPrefab),
      _wheelFolder(data._pathToWheelFolder) {}

// An entry in _loaded means the model was tried: it is added even if the template is null or a
// list is empty, so a failed load is not repeated and Unfit gives the reason.
bool CarsData::CarMaker::LoadModel(Cars id) {
    if (_loaded.count(id)) return false;
    // All models share the wheels, which are loaded with the first one. This has to come before
    // the emplace below, which ends the empty state it tests.
    if (_loaded.empty()) _wheels = engine::ResourceStore::LoadAll<engine::Sprite>(_wheelFolder);
    const std::string model = CarsData::Name(id);
    LoadedCarParts parts;
    parts._prefab = engine::ResourceStore::Load<engine::Template>(_prefabRoot + "/" + model);
    const std::string folder = _spriteRoot + "/" + model;
    parts._body = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carBody");
    parts._door = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carDoor");
    parts._hood = engine::ResourceStore::LoadAll<engine::Sprite>(folder + "/carhood");
    _loaded.emplace(id, std::move(parts));
    return true;
}

// Gives the first reason found. These checks are what allow Make to index without any of its own,
// so a new part used there needs its test here.
std::string CarsData::CarMaker::Unfit(const CarInfo& c) const {
    auto it = _loaded.find(c.Id);
    if (it == _loaded.end()) return "its model is not loaded";
    const LoadedCarParts& parts = it->second;
    const size_t wheels = _wheels.size();
    // Wheel 46 of the earlier edition is 45 on both axles.
    const int back = OurWheel(c.backwheel);
    // The back wheel decides for both axles: a record with 46 behind and 12 in front gets 45 and
    // 45.
    const int head = c.backwheel == kOldLastWheel ? kOurLastWheel : c.headwheel;
    if (!parts._prefab) return "its model has no template";
    if (!Inside(c.body, parts._body)) return "body " + std::to_string(c.body) + " of " + std::to_string(parts._body.size());
    if (!Inside(c.door, parts._door)) return "door " + std::to_string(c.door) + " of " + std::to_string(parts._door.size());
    // A model without hood pictures takes any hood number, -1 included; Make then leaves the hood
    // alone.
    if (!parts._hood.empty() && !Inside(c.hood, parts._hood))
        return "hood " + std::to_string(c.hood) + " of " + std::to_string(parts._hood.size());
    // The message shows the stored numbers, not the translated ones.
    if (back < 0 || static_cast<size_t>(back) >= wheels || head < 0 || static_cast<size_t>(head) >= wheels)
        return "wheels " + std::to_string(c.backwheel) + "/" + std::to_string(c.headwheel) + " of " + std::to_string(wheels);
    return {};
}

// Needs LoadModel first and an empty answer from Unfit: at() throws for a model not loaded, and
// the list indexes below are unchecked.
Car* CarsData::CarMaker::Make(const CarInfo& c) const {
    const LoadedCarParts& parts = _loaded.at(c.Id);
    // Must stay the same translation as in Unfit, or the index used would not be the one checked.
    const int back = OurWheel(c.backwheel);
    const int head = c.backwheel == kOldLastWheel ? kOurLastWheel : c.headwheel;
    engine::SceneObject* obj = engine::Instantiate(*parts._prefab);
    Car* car = obj ? obj->GetComponent<Car>() : nullptr;
    if (!car) {
        // Removes the object just created, so it does not stay behind in the scene.
        if (obj) engine::Destroy(obj);
        engine::Log::Error("The car template of ", CarsData::Name(c.Id), " has no Car component");
        return nullptr;
    }
    car->Body(parts._body[static_cast<size_t>(c.body)]);
    car->Door(parts._door[static_cast<size_t>(c.door)]);
    if (!parts._hood.empty()) car->Hood(parts._hood[static_cast<size_t>(c.hood)]);
    car->BackWheel(_wheels[static_cast<size_t>(back)]);
    car->HeadWheel(_wheels[static_cast<size_t>(head)]);
    // The car keeps the record as stored, with an old wheel 46 still written as 46.
    car->SetCarInfo(c);
    return car;
}

// Not a routine itself: it builds the maker from the paths at once, so the routine it returns does
// not refer back to this object.
engine::Routine CarsData::LoadCars(std::vector<CarInfo> carsInfo, Progress progress, Loaded callback) const {
    return Load(std::move(carsInfo), CarMaker(*this), std::move(progress), std::move(callback));
}

engine::Routine CarsData::CheckCars(std::vector<CarInfo> carsInfo, Progress progress, Checked callback) const {
    return Check(std::move(carsInfo), std::make_shared<CarMaker>(*this), std::move(progress), std::move(callback));
}

}  // namespace Car
