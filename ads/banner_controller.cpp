/*
 * Works out where the scene's banner area lies and draws the house banner in it. Awake publishes
 * the instance and subscribes to the catalogue, Start asks the ads layer for a network banner and
 * Ini picks picture and link. RefreshRect fits the picture to the place, and OnGUI draws it while
 * showBanner is set, redoing the fit when the screen generation changes. The size helpers turn the
 * banner's nominal size into pixels, canvas units and world units through DensityFactor.
 */
#include "ads/banner_controller.h"

#include <cmath>

#include "ads/ads_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "engine/render/gui.h"
#include "promo/more_games_controller.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

void BannerController::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_widthAdmob", _widthAdmob);
    engine::Field(v, "_heightAdmob", _heightAdmob);
    engine::Field(v, "dependOnWidth", dependOnWidth);
    engine::Field(v, "defaultSpriet", defaultSpriet);
    engine::Field(v, "defaultEngSprite", defaultEngSprite);
    engine::Field(v, "defaultUrlAndoid", defaultUrlAndoid);
    engine::Field(v, "defaultUrlAndoidHMS", defaultUrlAndoidHMS);
    engine::Field(v, "defaultUrlIOS", defaultUrlIOS);
}

void BannerController::Awake() {
    instance = this;
    _sizePlaceBanner = GetSceneObject().GetRectTransform();
    // The event is static and outlives this component, so OnDestroy must remove the same handler.
    MoreGames::MoreGamesController::OnLoadBanner += engine::Handler<&BannerController::OnLoadBanner>(this);
}

void BannerController::Start() {
    // A network's banner stays up across scenes: on a banner-free item it must go, or the
    // banner the item menu showed would stand over the puzzle.
    if (!Kobbly::Ads::AdsController::InvokeCheckCanShowBanner()) Kobbly::Ads::AdsController::HideBanner();
    Kobbly::Ads::AdsController::ShowBanner();
    // Uses whatever the catalogue has by now; a picture that arrives later comes in through
    // OnLoadBanner.
    Ini(MoreGames::MoreGamesController::ourBanner, MoreGames::MoreGamesController::ourBanerUrl);
}

void BannerController::OnDestroy() {
    MoreGames::MoreGamesController::OnLoadBanner -= engine::Handler<&BannerController::OnLoadBanner>(this);
    // Another controller may have set itself as the instance in its Awake already, and must not be
    // cleared here.
    if (instance.Get() == this) instance = nullptr;
}

std::shared_ptr<engine::Sprite> BannerController::getSprite() const {
    const std::string lang = engine::Services::DeviceInfo().SystemLanguage();
    return lang == "be" || lang == "ru" || lang == "uk" ? defaultSpriet : defaultEngSprite;
}

void BannerController::Ini(std::shared_ptr<engine::Sprite> sprite, const std::string& link) {
    // Picture and link are taken as a pair: if either is missing both fall back to the defaults,
    // so a picture never opens the other one's link.
    if (!sprite || link.empty()) {
        url = defaultUrlAndoid;
        texture = getSprite();
    } else {
        texture = std::move(sprite);
        url = link;
    }
    if (texture) RefreshRect();
}

void BannerController::OnLoadBanner(std::shared_ptr<engine::Sprite>) {
    engine::Log::Info("OnLoadBanner");
    // The catalogue's statics, not the argument: the link comes with them.
    Ini(MoreGames::MoreGamesController::ourBanner, MoreGames::MoreGamesController::ourBanerUrl);
}

void BannerController::RefreshRect() {
    if (!texture) return;
    // Recorded before the size check, so a picture without a usable size is not measured again on
    // each draw.
    _rectGeneration = engine::Screen::Generation();
    rect = GetScreenCoordinates(_sizePlaceBanner.Get());
    const engine::Rect pr = texture->GetRect();
    if (pr.width <= 0 || pr.height <= 0) return;
    // Keeps the picture's proportions. A 320 x 50 picture in a place 640 wide becomes 100 high. In
    // the other mode a place 800 x 100 gives a width of 640, and x moves by 80 to keep it centred.
    if (dependOnWidth) {
        rect.height = rect.width / (pr.width / pr.height);
    } else {
        const float old = rect.width;
        rect.width = rect.height / (pr.height / pr.width);
        rect.x += (old - rect.width) / 2;
    }
}

void BannerController::OnGUI() {
    if (!texture || !showBanner) return;
    // The window changed shape since the rectangle was worked out.
    if (_rectGeneration != engine::Screen::Generation()) RefreshRect();
    engine::GUI::DrawSprite(rect, *texture);
    if (engine::GUI::Button(rect)) {
        engine::Log::Info("ADS! House banner tapped: ", url);
        if (!url.empty()) engine::Services::UrlOpener().Open(url);
    }
}

engine::Rect BannerController::GetScreenCoordinates(const engine::RectTransform* e) {
    // Corner 0 serves as the minimum and corner 2 as the maximum. Without a main camera the world
    // corners are used as they are.
    if (!e) return {};
    auto corners = e->GetWorldCorners();
    engine::Vector3 mn = corners[0], mx = corners[2];
    engine::Camera* cam = engine::Camera::Main();
    if (cam) {
        mn = cam->WorldToScreenPoint(mn);
        mx = cam->WorldToScreenPoint(mx);
    }
    engine::Rect r = engine::Rect::MinMax(mn.x, mn.y, mx.x, mx.y);
    // Only x, width and height follow the place; the rectangle itself is pinned to y 0.
    r.y = 0;
    return r;
}

engine::Rect BannerController::GetScreenSize() const { return GetScreenCoordinates(_sizePlaceBanner.Get()); }

// 320 dpi gives 2, and 240 dpi gives 1.5, which rounds to 2. At 80 dpi or less the result is 0,
// which callers that divide by it must handle.
int BannerController::DensityFactor() { return engine::Mathf::RoundToInt(engine::Screen::Dpi() / 160.0f); }

int BannerController::pixelsToBannerSize(int size) {
    int d = DensityFactor();
    if (d == 0) return 0;
    if (d == -1) return -size;
    // Whole division drops the rest: 1000 pixels at factor 3 give 333.
    return size / d;
}

int BannerController::bannerSizeToPixels(int size) { return size * DensityFactor(); }

BannerController::AdBanner BannerController::GetSize() const {
    engine::Rect r = GetScreenSize();
    return {pixelsToBannerSize(static_cast<int>(r.width)), pixelsToBannerSize(static_cast<int>(r.height))};
}

engine::Vector2 BannerController::AdmobBannerScreenSize() const {
    // Reference height of the scaler on the root of this component's hierarchy.
    const engine::Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    const auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
    float R = scaler ? scaler->referenceResolution.y : static_cast<float>(engine::Screen::Height());
    float H = static_cast<float>(engine::Screen::Height());
    float d = static_cast<float>(DensityFactor());
    // Pixels divided by the canvas scale. With factor 3, a height of 2400 and a reference of 1200,
    // 320 x 50 becomes 480 x 75. Without a scaler the scale is 1 and the result stays in pixels.
    return {_widthAdmob * d / (H / R), _heightAdmob * d / (H / R)};
}

engine::Rect BannerController::AdmobBannerWorldSize() {
    // Canvas units of the reference height to world units: the camera shows 2 x its half-height
    // over the reference height, whatever size it has been given for the window's shape.
    const engine::Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    const auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
    const engine::Camera* cam = engine::Camera::Main();
    const float R = scaler ? scaler->referenceResolution.y : 0;
    // A half-height of 6 over a reference of 1200 gives 0.01 world units per canvas unit. The same
    // figure stands in when there is no camera or scaler.
    const float perUnit = cam && R > 0 ? 2 * cam->orthographicSize / R : 0.01f;
    engine::Vector2 s = AdmobBannerScreenSize() * perUnit;
    engine::Vector3 p = GetTransform().Position();
    // Centred on the object in x and hanging down from it in y: 4.8 x 0.75 at (0, 5) starts at
    // (-2.4, 4.25).
    world = engine::Rect{p.x - s.x * 0.5f, p.y - s.y, s.x, s.y};
    return world;
}

// Compares heights only, so a window beside the banner counts as well. If either rectangle is
// missing there is no overlap.
bool CheckOverBanner::Overlaps(const engine::RectTransform* windowSize, const engine::RectTransform* banner) {
    if (!windowSize || !banner) return false;
    return windowSize->GetWorldCorners()[1].y > banner->GetWorldCorners()[0].y;
}
