/*
 * Shows cached promotion pictures in a menu block and opens a window with them. Awake fills the
 * slots, and the controller's event refills them through OnAddNewImg. FillSlots reads the cache by
 * way of MoreGameSave and frees a slot whose picture cannot be loaded. Click passes the sprites
 * now shown, together with the queue entries, to the new window. Images, textures and entries are
 * matched by index.
 */
#include "promo/more_game_block.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/render/texture.h"
#include "promo/window_parent.h"
#include "promo/more_game_save.h"
#include "promo/more_game_wnd.h"
#include "promo/more_games_controller.h"

void MoreGameBlock::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_button", _button);
    engine::Field(v, "_moreGamePref", _moreGamePref);
    engine::Field(v, "images", images);
}

void MoreGameBlock::Awake() {
    if (engine::Button* b = _button.Get()) b->onClick += engine::Handler<&MoreGameBlock::Click>(this);
    FillSlots(false);
    MoreGames::MoreGamesController::OnLoadNewMoregames += engine::Handler<&MoreGameBlock::OnAddNewImg>(this);
}

void MoreGameBlock::OnDestroy() {
    if (engine::Button* b = _button.Get()) b->onClick -= engine::Handler<&MoreGameBlock::Click>(this);
    // The event is static and outlives the block, so a handler left on it would call a destroyed
    // object.
    MoreGames::MoreGamesController::OnLoadNewMoregames -= engine::Handler<&MoreGameBlock::OnAddNewImg>(this);
}

void MoreGameBlock::OnAddNewImg() { FillSlots(false); }

void MoreGameBlock::LoadImages() { FillSlots(false); }

void MoreGameBlock::FillSlots(bool fillFirstOnly) {
    using MoreGames::MoreGameSave;
    // GetMoreBanners calls back before it returns, so this is still alive inside the lambda. The
    // entries are a copy, and RemoveMoreBanners can change the queue during the loop without
    // disturbing it.
    MoreGameSave::GetMoreBanners(fillFirstOnly, [this](std::vector<std::shared_ptr<engine::Texture>> textures,
                                                       std::vector<MoreGames::MoreGamesQueue::Data> entries) {
        for (size_t i = 0; i < textures.size() && i < entries.size(); ++i) {
            engine::Image* img = i < images.size() ? images[i].Get() : nullptr;
            if (textures[i]) {
                if (img) {
                    const auto& bmp = textures[i]->GetImage();
                    img->overrideSprite = engine::Sprite::Create(textures[i], {0, 0, static_cast<float>(bmp.width),
                                                                               static_cast<float>(bmp.height)});
                    img->SetEnabled(true);
                }
            } else {
                // The file is gone or unreadable: the slot is free again, so the service
                // hears of it at the next request.
                if (!entries[i].url.empty()) MoreGameSave::RemoveMoreBanners(static_cast<int>(i) + 1);
                if (img) img->overrideSprite.reset();
            }
        }
    });
}

void MoreGameBlock::Click() {
    auto* wnd = engine::Instantiate<MoreGamesWnd::MoreGameWnd>(_moreGamePref, MoreGames::WindowParent(*this));
    if (!wnd) {
        engine::Log::Error("The more-games block has no window to open");
        return;
    }
    const auto& apps = MoreGames::MoreGameSave::MoregameImgQueue().apps;
    std::vector<std::shared_ptr<engine::Sprite>> shown;
    for (size_t i = 0; i < apps.size(); ++i) {
        const engine::Image* img = i < images.size() ? images[i].Get() : nullptr;
        // A missing image adds a null, which keeps shown[i] in step with apps[i].
        shown.push_back(img ? img->ActiveSprite() : nullptr);
    }
    wnd->Ini(shown, apps);
}
