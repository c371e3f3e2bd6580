/*
 * Shows a button while no prize is counted and no click is recorded, and puts its action behind a
 * gate window. Click opens the gate, whose OnFinish leads to Rate, which records the click and
 * opens the link. Visibility is worked out in Awake and again at each focus change.
 */
#include "promo/i_like_it_btn.h"

#include "core/game_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "promo/window_parent.h"
#include "promo/urls.h"
#include "windows/calcualte_wnd.h"

namespace Like {

void ILikeItBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_btn", _btn);
    engine::Field(v, "_calculatePref", _calculatePref);
}

bool ILikeItBtn::CheckNeedShow() { return GameController::PlayerData().CountPrize() == 0 && !IlikeData::IsClicked(); }

void ILikeItBtn::Awake() {
    const bool show = CheckNeedShow();
    GetSceneObject().SetActive(show);
    if (show)
        if (engine::Button* b = _btn.Get()) {
            b->onClick += engine::Handler<&ILikeItBtn::Click>(this);
            // Remembers that the handler was added, so OnDestroy removes it just in that case.
            _attached = true;
        }
}

void ILikeItBtn::OnApplicationFocus(bool) { GetSceneObject().SetActive(CheckNeedShow()); }

void ILikeItBtn::OnDestroy() {
    if (_attached)
        if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&ILikeItBtn::Click>(this);
}

void ILikeItBtn::Click() {
    Calculator::CalcualteWnd* gate = MoreGames::OpenGate(_calculatePref, *this, "The rating prompt");
    if (!gate) return;
    // The handler captures nothing and Rate is static, so it does not depend on this button still
    // existing when the gate finishes.
    gate->OnFinish += engine::Event<bool>::Handler(+[](bool) { Rate(); });
}

void ILikeItBtn::Rate() {
    auto asset = UrlsAsset::LoadAsset();
    if (!asset) return;
    std::optional<std::string> link = asset->Urls().Get(Urls::keys::Game);
    if (!link || link->empty()) {
        engine::Log::Error("The link configuration has no link of the game");
        return;
    }
    // Recorded after the link checks, so a missing link does not use up the prompt.
    IlikeData::SetIsClicked(true);
    engine::Services::UrlOpener().Open(*link);
}

}  // namespace Like
