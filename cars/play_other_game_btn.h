#pragma once
// The garage's button that hands the car in close-up to the maker's sibling car game, and the
// launch itself.

#include <memory>
#include <string>

#include "cars/cars_data.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class OtherGame {
public:
    // The sibling game's identifier: its desktop entry is "<id>.desktop".
    static constexpr const char* kPackage = "by.tarvelo.Tamsolin";
    static constexpr const char* kExtra = "Puzzle_call";
    static constexpr const char* kCampaign = "&utm_source=Vornelby";
    // Starts the sibling game with the extra; when it cannot be started, opens its store page
    // (marketURL with the campaign suffix). True when the game was started.
    static bool OpenApp(const std::string& marketURL, const std::string& extraValue);
};

namespace CarScene {

class PlayOtherGameBtn : public engine::Component {
public:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _imgBtn;
    std::shared_ptr<engine::Sprite> _rusImg, _engImg;
    std::string _androidAppUrl, _huaweiAppUrl, _iosAppUrl;
    Car::CarsData::CarInfo selectedCarInfo;

    const char* TypeName() const override { return "PlayOtherGameBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void SetSelectedCarInfo(const Car::CarsData::CarInfo& info) { selectedCarInfo = info; }
    void ClickBtn();
    // Belarusian, Russian and Ukrainian readers get the Cyrillic picture.
    static bool RussianReading(const std::string& language);
};

}  // namespace CarScene
