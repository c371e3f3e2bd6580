/*
 * Puts a house picture over the whole screen and holds the game still until its object is
 * destroyed. An ini overload chooses picture and link and hands over to PlayInterstitial, which
 * mutes the listener and starts the timer for the close button. Start then stops game time, fits
 * the picture to the screen and raises OnOpen, so ini has to come before Start, which reads the
 * chosen texture. OnDestroy restores time and sound and raises OnClose, whichever way the object
 * went.
 */
#include "ads/interstitial_banner_controller.h"

#include <algorithm>

#include "ads/ads_controller.h"
#include "ads/banner_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "engine/render/screen.h"

void imageLocalize::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_language", _language);
    engine::Field(v, "img", img);
}

void InterstitialBannerController::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "waitShowCloseBtn", waitShowCloseBtn);
    engine::Field(v, "closeBtn", closeBtn);
    engine::Field(v, "image", image);
    engine::Field(v, "_imagesLocalize", _imagesLocalize);
    engine::Field(v, "defaultImg", defaultImg);
    engine::Field(v, "defaultUrlAndroid", defaultUrlAndroid);
    engine::Field(v, "defaultUrlAndroidHMS", defaultUrlAndroidHMS);
    engine::Field(v, "defaultUrlIOS", defaultUrlIOS);
    engine::Field(v, "_imageBtn", _imageBtn);
    engine::Field(v, "_closeBtn", _closeBtn);
}

void InterstitialBannerController::Awake() {
    if (engine::Button* b = _imageBtn.Get()) b->onClick += engine::Handler<&InterstitialBannerController::click>(this);
    if (engine::Button* b = _closeBtn.Get()) b->onClick += engine::Handler<&InterstitialBannerController::Destroy>(this);
}

// The first entry that lists the device language wins, even if a later one lists it too. A
// language found in no entry gets defaultImg.
std::shared_ptr<engine::Sprite> InterstitialBannerController::getDefaultImg() const {
    const std::string lang = engine::Services::DeviceInfo().SystemLanguage();
    for (const imageLocalize& e : _imagesLocalize)
        if (std::find(e._language.begin(), e._language.end(), lang) != e._language.end()) return e.img;
    return defaultImg;
}

void InterstitialBannerController::ini() {
    url = defaultUrlAndroid;
    texture = getDefaultImg();
    PlayInterstitial();
}

void InterstitialBannerController::ini(std::shared_ptr<engine::Sprite> tex, const std::string& link) {
    // A null picture changes nothing: no mute, no timer, and _played stays false, so a later ini
    // can still play.
    if (!tex) return;
    texture = std::move(tex);
    url = link;
    PlayInterstitial();
}

void InterstitialBannerController::PlayInterstitial() {
    // A second run would read the volume already set to 0, store soundsOn as false, and OnDestroy
    // would then leave the game silent.
    if (_played) return;
    _played = true;
    Kobbly::Ads::AdsController::HideBanner();
    // Only the listener goes quiet; the child's saved sound switch is never touched, so a
    // game stopped while the ad is up keeps it.
    soundsOn = engine::AudioListener::Volume() > 0;
    _soundTaken = true;
    engine::AudioListener::SetVolume(0);
    StartRoutine(WaitCloseBtn());
}

engine::Routine InterstitialBannerController::WaitCloseBtn() {
    // Real time, because Start sets the time scale to 0 and a wait in game time would not run out.
    co_await engine::RealSeconds{waitShowCloseBtn};
    engine::Log::Info("waitPLay");
    showCloseBtn();
}

void InterstitialBannerController::Start() {
    engine::Time::SetTimeScale(0);
    engine::Image* img = image.Get();
    if (img) img->sprite = texture;
    if (engine::SceneObject* tagged = engine::SceneObject::FindWithTag("banner"))
        if (auto* b = tagged->GetComponent<BannerController>()) b->show(false);
    const float sw = static_cast<float>(engine::Screen::Width()), sh = static_cast<float>(engine::Screen::Height());
    if (img && img->GetSceneObject().GetRectTransform()) {
        engine::RectTransform* rt = img->GetSceneObject().GetRectTransform();
        engine::Vector2 size = rt->SizeDelta();
        // The frame is authored for the default picture; a catalogue picture of another shape
        // takes the largest box of its own proportions inside it, or it would be squeezed.
        if (texture && size.x > 0 && size.y > 0) {
            const engine::Rect pr = texture->GetRect();
            if (pr.width > 0 && pr.height > 0) {
                // With a frame of 800 by 600, a picture of aspect 0.5 is limited by height and
                // becomes 300 by 600; one of aspect 2 is limited by width and becomes 800 by 400.
                const float aspect = pr.width / pr.height;
                size = size.x / size.y > aspect ? engine::Vector2{size.y * aspect, size.y}
                                                : engine::Vector2{size.x, size.x / aspect};
            }
        }
        if (size.x > 0 && size.y > 0) {
            // The smaller ratio keeps the whole picture on screen: 800 by 400 on a screen of 1600
            // by 900 gives min(2.25, 2) = 2, so 1600 by 800.
            const float s = std::min(sh / size.y, sw / size.x);
            rt->SetSizeDelta(size * s);
            if (engine::SceneObject* close = closeBtn.Get()) {
                engine::RectTransform* crt = close->GetRectTransform();
                const auto* closeImg = close->GetComponent<engine::Image>();
                if (crt && closeImg && closeImg->sprite) {
                    const engine::Rect r = closeImg->sprite->GetRect();
                    // The button takes its sprite's own size times the picture's scale, which
                    // keeps the two in proportion on any screen.
                    crt->SetSizeDelta(engine::Vector2{r.width, r.height} * s);
                }
            }
        }
    }
    OnOpen.Raise();
}

void InterstitialBannerController::showCloseBtn() {
    if (engine::SceneObject* c = closeBtn.Get()) c->SetActive(true);
}

void InterstitialBannerController::click() {
    // A tap brings the close button at once, without waiting for the timer; an empty link opens
    // nothing.
    showCloseBtn();
    if (!url.empty()) engine::Services::UrlOpener().Open(url);
}

void InterstitialBannerController::Destroy() { engine::Destroy(&GetSceneObject()); }

void InterstitialBannerController::OnDestroy() {
    if (engine::Button* b = _imageBtn.Get()) b->onClick -= engine::Handler<&InterstitialBannerController::click>(this);
    if (engine::Button* b = _closeBtn.Get()) b->onClick -= engine::Handler<&InterstitialBannerController::Destroy>(this);
    // An object that never played has not touched the volume and must not set it; a listener that
    // was at 0 before the ad stays at 0.
    if (_soundTaken && soundsOn) engine::AudioListener::SetVolume(1);
    engine::Time::SetTimeScale(1);
    OnClose.Raise();
}
