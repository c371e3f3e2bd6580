/*
 * Opens a link on a click and swaps picture and link once the catalogue has loaded. Start applies
 * the catalogue at once if it is already in; otherwise Update polls IsLoaded and applies it a
 * single time. IsLoaded needs a completely read answer, so without one the authored link stays.
 */
#include "promo/more_games_button.h"

#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/button.h"
#include "promo/log_event.h"
#include "promo/more_games_controller.h"

namespace MoreGames {

void MoreGamesButton::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_ico", _ico);
    engine::Field(v, "defaltAndroid", defaltAndroid);
    engine::Field(v, "defaultIOS", defaultIOS);
}

void MoreGamesButton::Start() {
    // Set before Apply, which leaves _url alone when the catalogue's link is empty.
    _url = defaltAndroid;
    if (auto* b = GetSceneObject().GetComponent<engine::Button>())
        b->onClick += engine::Handler<&MoreGamesButton::onClick>(this);
    _waiting = !MoreGamesController::IsLoaded;
    if (!_waiting) Apply(MoreGamesController::Sprite, MoreGamesController::URL);
}

void MoreGamesButton::Update() {
    if (!_waiting || !MoreGamesController::IsLoaded) return;
    _waiting = false;
    Apply(MoreGamesController::Sprite, MoreGamesController::URL);
}

void MoreGamesButton::OnDestroy() {
    // Undoes the subscription made in Start; otherwise the button could call into a destroyed
    // component.
    if (auto* b = GetSceneObject().GetComponent<engine::Button>())
        b->onClick -= engine::Handler<&MoreGamesButton::onClick>(this);
}

void MoreGamesButton::Apply(std::shared_ptr<engine::Sprite> sprite, const std::string& url) {
    if (sprite)
        if (engine::Image* ico = _ico.Get()) ico->overrideSprite = std::move(sprite);
    if (!url.empty()) _url = url;
}

void MoreGamesButton::onClick() {
    engine::Services::UrlOpener().Open(_url);
    Analytics::LogEvent::Create("clickMoreGame").Send();
}

}  // namespace MoreGames
