#pragma once
// The banner area at the top of a scene: how large a network banner is in screen pixels,
// canvas units and world units. The game scene keeps scattered parts out of its world
// rectangle; the ads layer asks for its presence and position.

#include "ads/banner_pos.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"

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

    const char* TypeName() const override { return "BannerController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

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
};

class CheckOverBanner {
public:
    // The top edge of windowSize lies higher than the bottom edge of banner.
    static bool Overlaps(const engine::RectTransform* windowSize, const engine::RectTransform* banner);
};
