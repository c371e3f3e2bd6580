#pragma once
// The banner area at the top of a scene: how large a network banner is in screen pixels,
// canvas units and world units. The game scene keeps scattered parts out of its world
// rectangle; the ads layer asks for its presence and position. It also draws the house
// banner there: the catalogue's picture and link, or the authored defaults.

#include <memory>
#include <string>

#include "ads/banner_pos.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/render/texture.h"

class BannerController : public engine::Component {
public:
    struct AdBanner {
        int x = 0;
        int y = 0;
    };

    static inline engine::Ref<BannerController> instance;
    engine::Ref<engine::RectTransform> _sizePlaceBanner;
    engine::Rect world;
    float _widthAdmob = 320;
    float _heightAdmob = 50;

    // The house banner.
    bool dependOnWidth = true;
    std::shared_ptr<engine::Sprite> defaultSpriet;     // Belarusian, Russian and Ukrainian devices
    std::shared_ptr<engine::Sprite> defaultEngSprite;  // every other language
    std::string defaultUrlAndoid, defaultUrlAndoidHMS, defaultUrlIOS;
    std::shared_ptr<engine::Sprite> texture;
    std::string url;
    bool showBanner = false;
    engine::Rect rect;

    const char* TypeName() const override { return "BannerController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    void OnDestroy() override;

    void Ini(std::shared_ptr<engine::Sprite> sprite, const std::string& link);
    bool isShow() const { return showBanner; }
    void show(bool val) { showBanner = val; }
    std::shared_ptr<engine::Sprite> getSprite() const;
    void RefreshRect();

    Kobbly::Ads::BannerPos Pos() const { return Kobbly::Ads::BannerPos::top; }
    static engine::Rect GetScreenCoordinates(const engine::RectTransform* uiElement);
    engine::Rect GetScreenSize() const;
    engine::RectTransform* GetGlobalSizePlace() const { return _sizePlaceBanner.Get(); }
    // Screen dots per inch / 160, rounded to the nearest integer (halves to even).
    static int DensityFactor();
    static int pixelsToBannerSize(int size);
    static int bannerSizeToPixels(int size);
    AdBanner GetSize() const;
    engine::Vector2 AdmobBannerScreenSize() const;
    engine::Rect AdmobBannerWorldSize();

private:
    void OnLoadBanner(std::shared_ptr<engine::Sprite>);
    unsigned _rectGeneration = 0;
};

class CheckOverBanner {
public:
    // The top edge of windowSize lies higher than the bottom edge of banner.
    static bool Overlaps(const engine::RectTransform* windowSize, const engine::RectTransform* banner);
};
