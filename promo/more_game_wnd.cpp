/*
 * Fills the window's game slots with downloaded tiles over the authored games, and sends each tap
 * through the parental gate before a store page opens. MoreGameWnd::Ini first copies authored
 * slots to the right, then writes the downloads into the leading slots. A slot's Click opens the
 * gate, and the gate's OnFinish leads to OpenStore. The ads banner is hidden in the window's Start
 * and asked for again in its OnDestroy.
 */
#include "promo/more_game_wnd.h"

#include "ads/ads_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "promo/window_parent.h"
#include "windows/calcualte_wnd.h"

namespace MoreGamesWnd {

void MoreGameSlot::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_calculatorPref", _calculatorPref);
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_urlAndr", _urlAndr);
    engine::Field(v, "_urlAndrHMS", _urlAndrHMS);
    engine::Field(v, "_urlIOS", _urlIOS);
    engine::Field(v, "_image", _image);
    engine::Field(v, "_textApp", _textApp);
}

void MoreGameSlot::Awake() {
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&MoreGameSlot::Click>(this);
}

void MoreGameSlot::OnDestroy() {
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&MoreGameSlot::Click>(this);
}

// The sprite is assigned even when null, so the null check is left to the caller. A download
// replaces only _urlAndr, the one link Click reads.
void MoreGameSlot::Ini(std::shared_ptr<engine::Sprite> sprite, const std::string& nameApp, const std::string& url) {
    if (engine::Image* img = _image.Get()) img->sprite = std::move(sprite);
    if (!url.empty()) _urlAndr = url;
    if (!nameApp.empty())
        if (engine::Text* t = _textApp.Get()) t->text = nameApp;
}

void MoreGameSlot::Copy(const MoreGameSlot& other) {
    _urlAndr = other._urlAndr;
    _urlAndrHMS = other._urlAndrHMS;
    _urlIOS = other._urlIOS;
    if (engine::Image* img = _image.Get())
        if (const engine::Image* src = other._image.Get()) img->sprite = src->ActiveSprite();
    if (engine::Text* t = _textApp.Get())
        if (const engine::Text* src = other._textApp.Get()) t->text = src->text;
}

void MoreGameSlot::Click() {
    if (Calculator::CalcualteWnd* gate = MoreGames::OpenGate(_calculatorPref, *this, "The more-games slot")) {
        // The link is copied into the handler, which therefore holds no pointer to this slot and
        // keeps the link as it was at the tap.
        const std::string url = _urlAndr;
        gate->OnFinish += engine::Event<bool>::Handler::Lambda([url](bool) { OpenStore(url); });
    }
}

void MoreGameSlot::OpenStore(const std::string& url) {
    // Joined with "&", so the link must already carry a query.
    engine::Services::UrlOpener().Open(url + "&utm_source=Vornelby");
}

void MoreGameWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_closeBtn", _closeBtn);
    engine::Field(v, "_moreGameSlots", _moreGameSlots);
}

void MoreGameWnd::Start() {
    if (engine::Button* b = _closeBtn.Get()) b->onClick += engine::Handler<&MoreGameWnd::ClickClose>(this);
    WindowController::Registrate(this, typeWindow::neverMind);
    Kobbly::Ads::AdsController::HideBanner();
}

void MoreGameWnd::OnDestroy() {
    if (engine::Button* b = _closeBtn.Get()) b->onClick -= engine::Handler<&MoreGameWnd::ClickClose>(this);
    CloseWindow::OnDestroy();
    Kobbly::Ads::AdsController::ShowBanner();
}

void MoreGameWnd::Ini(const std::vector<std::shared_ptr<engine::Sprite>>& textures,
                      const std::vector<MoreGames::MoreGamesQueue::Data>& apps) {
    // Only the unbroken run of links from slot 0 counts: with links in slots 0 and 2 but none in
    // 1, count is 1.
    size_t count = 0;
    while (count < apps.size() && !apps[count].url.empty()) ++count;
    // Besides skipping needless work, this keeps apps.size() - 1 below from wrapping round on an
    // empty list.
    if (count == 0) return;
    auto slot = [this](size_t i) -> MoreGameSlot* {
        return i < _moreGameSlots.size() ? _moreGameSlots[i].Get() : nullptr;
    };
    // From the right, so every copy reads a slot not yet overwritten: the authored games
    // move count places on, into the slots no download fills.
    for (size_t k = apps.size() - 1; k >= 1; --k) {
        // With three entries and count 1, slot 2 takes slot 1's game and slot 1 takes slot 0's;
        // with count 2, only slot 2 changes, taking slot 0's. An entry past count that still has a
        // name is not overwritten.
        if (apps[k].nameApp.empty() && k >= count)
            if (MoreGameSlot* to = slot(k))
                if (MoreGameSlot* from = slot(k - count)) to->Copy(*from);
    }
    // An entry without a texture is passed over, so that slot goes on showing its authored game
    // and link.
    for (size_t l = 0; l < count; ++l)
        if (l < textures.size() && textures[l])
            if (MoreGameSlot* s = slot(l)) s->Ini(textures[l], apps[l].nameApp, apps[l].url);
}

void MoreGameWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }

}  // namespace MoreGamesWnd
