/*
 * Passes the car held in selectedCarInfo to another game as JSON. A click turns the stored info
 * into text, and OtherGame::OpenApp gives that text to the app launcher or falls back to a store
 * page. The button hides itself in Awake, so other code has to show it, and should set the car
 * before a click can come.
 */
#include "cars/play_other_game_btn.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/data/json_io.h"
#include "engine/platform/app_launcher.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"

// marketURL must already contain a query part, because the suffix joined to it starts with "&".
// False means either that the store page was opened or that external programs are switched off.
bool OtherGame::OpenApp(const std::string& marketURL, const std::string& extraValue) {
    const std::string store = marketURL + kCampaign;
    if (!engine::Services::ExternalAllowed()) {
        engine::Log::Info("External programs are switched off: would start ", kPackage, " with --", kExtra, " ",
                          extraValue, ", or else open ", store);
        return false;
    }
    if (engine::Services::AppLauncher().LaunchApp(kPackage, {std::string("--") + kExtra, extraValue})) return true;
    engine::Services::UrlOpener().Open(store);
    return false;
}

namespace CarScene {

void PlayOtherGameBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_button", _button);
    engine::Field(v, "_imgBtn", _imgBtn);
    engine::Field(v, "_rusImg", _rusImg);
    engine::Field(v, "_engImg", _engImg);
    engine::Field(v, "_androidAppUrl", _androidAppUrl);
    engine::Field(v, "_huaweiAppUrl", _huaweiAppUrl);
    engine::Field(v, "_iosAppUrl", _iosAppUrl);
}

// The code is compared whole: "ru" matches, while a longer form such as "ru-RU" would get the
// other picture.
bool PlayOtherGameBtn::RussianReading(const std::string& language) {
    return language == "be" || language == "ru" || language == "uk";
}

void PlayOtherGameBtn::Awake() {
    if (engine::Image* img = _imgBtn.Get())
        img->sprite = RussianReading(engine::Services::DeviceInfo().SystemLanguage()) ? _rusImg : _engImg;
    GetSceneObject().SetActive(false);
    if (engine::Button* b = _button.Get()) b->onClick += engine::Handler<&PlayOtherGameBtn::ClickBtn>(this);
}

void PlayOtherGameBtn::OnDestroy() {
    if (engine::Button* b = _button.Get()) b->onClick -= engine::Handler<&PlayOtherGameBtn::ClickBtn>(this);
}

void PlayOtherGameBtn::ClickBtn() { OtherGame::OpenApp(_androidAppUrl, engine::ToJson(selectedCarInfo)); }

}  // namespace CarScene
