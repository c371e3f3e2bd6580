#pragma once
// The component on every car template: the car's five part images, the record it was built
// from, and its turning wheels.

#include <memory>
#include <string>
#include <vector>

#include "cars/cars_data.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

class RotationAnim;

namespace Car {

class Car : public engine::Component {
public:
    engine::Ref<engine::Image> _body, _hood, _backWheel, _headWheel, _door;
    std::vector<engine::Ref<RotationAnim>> _wheelsAnim;

    const char* TypeName() const override { return "Car"; }
    void Fields(engine::FieldVisitor& v) override;

    // Write-only: an unset image leaves the sprite unused.
    void Body(const std::shared_ptr<engine::Sprite>& sprite) { Set(_body, sprite); }
    void Door(const std::shared_ptr<engine::Sprite>& sprite) { Set(_door, sprite); }
    void Hood(const std::shared_ptr<engine::Sprite>& sprite) { Set(_hood, sprite); }
    void BackWheel(const std::shared_ptr<engine::Sprite>& sprite) { Set(_backWheel, sprite); }
    void HeadWheel(const std::shared_ptr<engine::Sprite>& sprite) { Set(_headWheel, sprite); }

    const CarsData::CarInfo& CarInfo() const { return _carInfo; }
    void SetCarInfo(const CarsData::CarInfo& info) { _carInfo = info; }

    // Every wheel turns once a second, over and over, until StopAnim.
    void PlayAnim();
    void StopAnim();

    // Fills an unset image from the child of that name (what authoring does for a template).
    void Find(engine::Ref<engine::Image>& img, const std::string& name);

private:
    static void Set(engine::Ref<engine::Image>& img, const std::shared_ptr<engine::Sprite>& sprite);
    CarsData::CarInfo _carInfo;
};

}  // namespace Car
