#pragma once
// The house interstitial: one of the maker's other games over the whole screen, with a close
// button that appears after a short wait. While it is up the game's time stands still and
// the sound is off; a tap on the picture opens its link.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class imageLocalize {
public:
    std::vector<std::string> _language;
    std::shared_ptr<engine::Sprite> img;
    void Fields(engine::FieldVisitor& v);
};

class InterstitialBannerController : public engine::Component {
public:
    static inline engine::Event<> OnOpen;
    static inline engine::Event<> OnClose;

    float waitShowCloseBtn = 2;
    engine::Ref<engine::SceneObject> closeBtn;
    engine::Ref<engine::Image> image;
    std::vector<imageLocalize> _imagesLocalize;
    std::shared_ptr<engine::Sprite> defaultImg;
    std::string defaultUrlAndroid, defaultUrlAndroidHMS, defaultUrlIOS;
    // The picture's and the close button's buttons.
    engine::Ref<engine::Button> _imageBtn;
    engine::Ref<engine::Button> _closeBtn;

    std::shared_ptr<engine::Sprite> texture;
    std::string url;
    bool soundsOn = false;

    const char* TypeName() const override { return "InterstitialBannerController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ini();
    void ini(std::shared_ptr<engine::Sprite> tex, const std::string& link);
    void PlayInterstitial();
    void showCloseBtn();
    void click();
    void Destroy();
    std::shared_ptr<engine::Sprite> getDefaultImg() const;
    const std::string& getDefaultUrl() const { return defaultUrlAndroid; }

private:
    engine::Routine WaitCloseBtn();
    bool _played = false;
    bool _soundTaken = false;
};
