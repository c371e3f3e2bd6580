/*
 * Builds the pack menu and the item menu as carousels of buttons and turns each tap into the next
 * scene. The two menus share the player data: a tapped pack's key is stored before the item scene
 * loads, and the item menu reads it back to find its pack and the card to stand on. Each
 * controller makes its buttons from a template, fills them with Ini, adds the progress marks and
 * only then hands them to the carousel. The marks are children of the icon's picture and take
 * their size from it, so Ini has to come first.
 */
#include "menus/menu_item_btn.h"

#include <algorithm>

#include "ads/ads_controller.h"
#include "audio/audio_controller.h"
#include "my_pictures/library.h"
#include "core/finished_items.h"
#include "core/game_controller.h"
#include "core/scene_switcher.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "legacy_import/load_cocose_saves.h"
#include "menus/unlimited_scroll.h"
#include "windows/window_controller.h"

using engine::Field;
using Kobbly::Ads::AdsController;

// Only the beginning of the name is compared, so key "1" is met by "1_boat" as well as by
// "10_boat", and the one standing first in the list is returned. Empty entries are passed over.
std::shared_ptr<engine::Sprite> FindIcon(const std::vector<std::shared_ptr<engine::Sprite>>& icons,
                                         const std::string& key) {
    for (auto& s : icons)
        if (s && s->Name().rfind(key, 0) == 0) return s;
    return nullptr;
}

// Both keys are compared exactly, letter case included: "ships" is written small and "Sights" with
// a capital.
bool IsBannerFreeItem(const std::string& pack, const std::string& item) {
    return (pack == "ships" && item == "0") || (pack == "Sights" && item == "1");
}

// --- the icon button ----------------------------------------------------------------------------

void MenuItemBtn::Fields(engine::FieldVisitor& v) {
    Field(v, "_image", _image);
    Field(v, "_btn", _btn);
    Field(v, "_id", _id);
}

// May be called again on the same button: the picture, id and callback are replaced, and the
// earlier tap handler is taken off before the new one goes on.
void MenuItemBtn::Ini(const std::string& id, std::shared_ptr<engine::Sprite> ico,
                      std::function<void(const std::string&)> onClick) {
    _id = id;
    if (engine::Image* img = _image.Get()) {
        img->sprite = ico;
        if (ico) {
            // ShowFinished and ShowPackProgress measure the picture by its size delta, so the size
            // has to be set here before they are called.
            img->SetNativeSize();
            // The picture stands on its sprite's pivot (an item icon's is the bottom of what it
            // shows), so a card anchored at its foot stands its picture on the same line.
            if (engine::RectTransform* r = img->GetSceneObject().GetRectTransform()) r->SetPivot(ico->PivotNormalized());
        } else {
            // No picture, but the button still takes the tap.
            img->color.a = 0;
        }
    }
    _onClick = std::move(onClick);
    if (engine::Button* b = _btn.Get()) {
        // Without this a second Ini would leave two handlers on the button, and one tap would open
        // the scene twice.
        if (_clickHandler) b->onClick -= _clickHandler;
        // The handler reads _onClick and _id when the tap comes, not when it is made, so it passes
        // on the id the button holds at that moment.
        _clickHandler = engine::Event<>::Handler::Lambda(this, [this] {
            if (_onClick) _onClick(_id);
        });
        b->onClick += _clickHandler;
    }
}

// --- the pack menu ----------------------------------------------------------------------------

void PacksSceneController::Fields(engine::FieldVisitor& v) {
    Field(v, "_scroll", _scroll);
    Field(v, "_menuItemBtnPref", _menuItemBtnPref);
    Field(v, "_extraItemToScroll", _extraItemToScroll);
    Field(v, "_settWndPref", _settWndPref);
    Field(v, "_settingBtn", _settingBtn);
}

void PacksSceneController::Start() {
    // Comes first, so that anything the import brings in is there before the cards and their
    // progress are worked out.
    LoadCocoseSaves::ResaveAndroid();
    if (engine::Button* b = _settingBtn.Get()) b->onClick += engine::Handler<&PacksSceneController::OpenSetting>(this);
    // The parents' own pictures: the folder is looked at now, and every 2 s while the menu shows.
    MyPictures::Library::Poll(true);
    BuildView();
    // These events belong to the window controller and not to this scene, so OnDestroy has to take
    // both handlers off again.
    WindowController::OnOpen += engine::Handler<&PacksSceneController::OnOpenWindow>(this);
    WindowController::OnClose += engine::Handler<&PacksSceneController::OnCloseWindow>(this);
    AdsController::ShowInterst();
    AdsController::ShowBanner();
    AudioController::SetMusicVolume(0.35f);
}

void PacksSceneController::Update() {
    MyPictures::Library::Poll();
    // The card of the parents' pictures comes when the first is ready and goes with the last:
    // the menu is built again, standing where it stood.
    const Data::PackData* mine = GameController::Data().FindPack(Data::PackData::kMyPicturesKey);
    // Only the step between no pictures and some pictures counts; a second picture added to the
    // first does not rebuild the menu. While a window is up or a load is already pending the
    // difference simply stays, and the check succeeds in a later frame. The new scene's BuildView
    // then sets _shownMyPictures to match, which ends the reloading.
    bool show = mine && !mine->Items().empty();
    if (show != _shownMyPictures && WindowController::CanOpenWindow() && !engine::Scenes::LoadPending())
        engine::Scenes::Load(SceneNames::PacksScene);
}

void PacksSceneController::BuildView() {
    UnlimitedScroll* scroll = _scroll.Get();
    if (!scroll) {
        engine::Log::Error("The pack menu has no carousel");
        return;
    }
    const auto& packs = GameController::Data().PackDatas();
    const auto& key = GameController::PlayerData().CurrPackKey();
    auto icons = GameController::Data().LoadPackIco(_atlasItems);
    std::vector<engine::RectTransform*> elements;
    // An index into elements, not into packs, because a skipped pack gets no card: if an empty
    // picture pack stood first, the pack at index 1 would be element 0. It stays -1 when no card
    // belongs to the stored key.
    int current = -1;
    _shownMyPictures = false;
    for (size_t i = 0; i < packs.size(); ++i) {
        // A pack filled at run time (the parents' own pictures) shows only while it has items.
        if (packs[i].nameID == Data::PackData::kMyPicturesKey) {
            if (packs[i].Items().empty()) continue;
            _shownMyPictures = true;
        }
        MenuItemBtn* btn = engine::Instantiate<MenuItemBtn>(_menuItemBtnPref);
        if (!btn) {
            engine::Log::Error("The pack menu's button template is missing");
            return;
        }
        btn->GetSceneObject().SetName(btn->GetSceneObject().Name() + packs[i].nameID);
        std::shared_ptr<engine::Sprite> icon = FindIcon(icons, packs[i].nameID);
        // A pack without an icon in the atlas may name a sprite of its own. If that gives nothing
        // either, Ini makes the picture invisible but leaves the button working.
        if (!icon && !packs[i]._cardSprite.empty()) icon = engine::ResourceStore::Load<engine::Sprite>(packs[i]._cardSprite);
        btn->Ini(packs[i].nameID, icon, [this](const std::string& id) { ClickItemIco(id); });
        std::vector<std::string> itemKeys;
        for (const auto& item : packs[i].Items()) itemKeys.push_back(item.name);
        // The item names are collected first because finished items are counted by pack and name;
        // the number of names is also the total the marks are drawn for.
        btn->ShowPackProgress(FinishedItems::CountFinished(packs[i].nameID, itemKeys), static_cast<int>(itemKeys.size()));
        if (key && packs[i].nameID == *key) current = static_cast<int>(elements.size());
        elements.push_back(btn->GetSceneObject().GetRectTransform());
    }
    // The extra cards follow the packs and get no Ini here, so what they show and do must come
    // from their own templates. One without a rect transform cannot join the strip.
    for (auto& extra : _extraItemToScroll)
        if (engine::SceneObject* e = extra ? engine::Instantiate(*extra) : nullptr)
            if (e->GetRectTransform()) elements.push_back(e->GetRectTransform());
    if (elements.empty()) return;
    scroll->Init(elements);
    // Has to follow Init, since the carousel looks the card up among the elements it was given.
    if (current >= 0) scroll->SkipToImmediately(elements[static_cast<size_t>(current)]);
}

void PacksSceneController::OnDestroy() {
    // Unloading needs the atlas pointer, so it comes before the reset that lets go of it.
    if (_atlasItems) engine::ResourceStore::Unload(_atlasItems.get());
    _atlasItems.reset();
    // The window events are static and outlive this scene; a handler left on them would be called
    // on a destroyed controller.
    WindowController::OnOpen -= engine::Handler<&PacksSceneController::OnOpenWindow>(this);
    WindowController::OnClose -= engine::Handler<&PacksSceneController::OnCloseWindow>(this);
}

void PacksSceneController::ClickItemIco(const std::string& packId) {
    auto& player = GameController::PlayerData();
    // With no pack chosen yet the stored key is empty and differs from any id, so the first choice
    // is saved as well. The item key is cleared because it named an item of the other pack.
    // Tapping the same pack again keeps it, and the item menu then opens on the item chosen last.
    if (player.CurrPackKey() != packId) {
        player.SetCurrPackKey(packId);
        player.SetCurrItemKey(std::string{});
    }
    engine::Scenes::Load(SceneNames::ItemsScene);
}

void PacksSceneController::OpenSetting() {
    // Windows go on the scene's root canvas, over everything else.
    engine::Canvas* canvas = engine::FindCanvas(GetTransform());
    // If the controller stands outside any canvas, the canvas of the settings button is used
    // instead. With neither, the window is made without a parent.
    if (!canvas && _settingBtn) canvas = engine::FindCanvas(_settingBtn->GetTransform());
    engine::Transform* parent = canvas ? &canvas->RootCanvas()->GetTransform() : nullptr;
    if (!_settWndPref || !engine::Instantiate(*_settWndPref, parent))
        engine::Log::Error("The settings window could not be made");
}

void PacksSceneController::OnOpenWindow(typeWindow, CloseWindow*) {
    // While freez is set the carousel ignores the wheel, stops settling and does not drift, so it
    // stands still behind the window.
    if (UnlimitedScroll* s = _scroll.Get()) s->freez = true;
}

void PacksSceneController::OnCloseWindow(typeWindow, CloseWindow*) {
    // Closing one window does not release the strip as long as the window controller still refuses
    // a new one; it is released by a later close.
    if (!WindowController::CanOpenWindow()) return;
    if (UnlimitedScroll* s = _scroll.Get()) s->freez = false;
}

// --- the item menu ----------------------------------------------------------------------------

void ItemsSceneController::Fields(engine::FieldVisitor& v) {
    Field(v, "_bg", _bg);
    Field(v, "_scroll", _scroll);
    Field(v, "_menuItemBtnPref", _menuItemBtnPref);
    Field(v, "_backBtn", _backBtn);
}

void ItemsSceneController::Start() {
    // False means that the pack menu has been asked for instead, so neither the back button nor
    // the ads are set up for a scene about to go.
    if (!BuildView()) return;
    if (engine::Button* b = _backBtn.Get()) b->onClick += engine::Handler<&ItemsSceneController::ClickBack>(this);
    AdsController::ShowInterst();
    AdsController::ShowBanner();
}

// Returns false only when it has sent the player back to the pack menu. Every other way out
// returns true, even with no cards made, so that Start still connects the back button.
bool ItemsSceneController::BuildView() {
    auto& player = GameController::PlayerData();
    const Data::PackData* pack = player.CurrPackKey() ? GameController::Data().FindPack(*player.CurrPackKey()) : nullptr;
    if (!pack) {
        // Only a chosen pack opens this menu; without one the child goes back to choose.
        engine::Log::Error("The item menu opened without a chosen pack");
        engine::Scenes::Load(SceneNames::PacksScene);
        return false;
    }
    if (pack->Items().empty()) {
        // The parents' pictures were all removed: nothing to choose here.
        engine::Scenes::Load(SceneNames::PacksScene);
        return false;
    }
    if (engine::Image* bg = _bg.Get()) bg->sprite = pack->Bg();
    auto icons = pack->LoadItemsIco(_assetItems);
    std::vector<engine::RectTransform*> elements;
    // The first item is the default, used when no item is stored or the stored one is not in this
    // pack. Unlike in the pack menu no item is skipped, so the item's index is also its card's
    // index.
    size_t current = 0;
    const auto& items = pack->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        MenuItemBtn* btn = engine::Instantiate<MenuItemBtn>(_menuItemBtnPref);
        if (!btn) {
            engine::Log::Error("The item menu's button template is missing");
            return true;
        }
        btn->Ini(items[i].name, FindIcon(icons, items[i].name), [this](const std::string& id) { ClickItemIco(id); });
        // Follows Ini, which gives the picture the size the star is measured from.
        btn->ShowFinished(FinishedItems::IsFinished(pack->nameID, items[i].name));
        elements.push_back(btn->GetSceneObject().GetRectTransform());
        if (player.CurrItemKey() && items[i].name == *player.CurrItemKey()) current = i;
    }
    UnlimitedScroll* scroll = _scroll.Get();
    if (!scroll || elements.empty()) return true;
    scroll->Init(elements);
    scroll->SkipToImmediately(elements[current]);
    return true;
}

void ItemsSceneController::OnDestroy() {
    if (_assetItems) engine::ResourceStore::Unload(_assetItems.get());
    _assetItems.reset();
}

void ItemsSceneController::ClickItemIco(const std::string& itemId) {
    auto& player = GameController::PlayerData();
    player.SetCurrItemKey(itemId);
    // Set before the load, so that the game scene finds the flag already in place. A missing pack
    // key counts as an empty name, which is on neither pair.
    if (IsBannerFreeItem(player.CurrPackKey().value_or(""), itemId)) player.ForbidBannerPack = true;
    engine::Scenes::Load(SceneNames::GameScene);
}

void ItemsSceneController::ClickBack() { engine::Scenes::Load(SceneNames::PacksScene); }

// --- the push arrows --------------------------------------------------------------------------

void UnlimScrollBtn::Fields(engine::FieldVisitor& v) {
    Field(v, "_left", _left);
    Field(v, "_right", _right);
    Field(v, "_scroll", _scroll);
    Field(v, "sec", sec);
}

void UnlimScrollBtn::Awake() {
    // The canvas scaler is looked for on the topmost parent, so the search climbs all the way up
    // from the arrows.
    engine::Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
    const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
    // Half the screen's width in canvas units, from the scale the canvas really has (the
    // reference height over the screen height holds only for a canvas matched to its height).
    const float f = scaler ? scaler->ComputeScaleFactor(w, h) : 1.0f;
    // A window 2400 pixels wide at a scale of 1.5 is 1600 canvas units wide, which gives 800. As
    // dist is worked out here, it is not among the visited fields; sec is. A scale that is not
    // positive falls back to plain pixels.
    dist = f > 0 ? w / f * 0.5f : w * 0.5f;
    if (engine::Button* b = _left.Get()) b->onClick += engine::Handler<&UnlimScrollBtn::ClickLeft>(this);
    if (engine::Button* b = _right.Get()) b->onClick += engine::Handler<&UnlimScrollBtn::ClickRight>(this);
}

void UnlimScrollBtn::ClickRight() {
    // A positive distance moves the elements to the right, a negative one to the left.
    if (UnlimitedScroll* s = _scroll.Get()) s->MoveToSec(sec, dist);
}
void UnlimScrollBtn::ClickLeft() {
    if (UnlimitedScroll* s = _scroll.Get()) s->MoveToSec(sec, -dist);
}

void RegisterMenuSceneComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<MenuItemBtn>("MenuItemBtn");
    ComponentRegistry::Register<PacksSceneController>("PacksSceneController");
    ComponentRegistry::Register<ItemsSceneController>("ItemsSceneController");
    ComponentRegistry::Register<UnlimScrollBtn>("UnlimScrollBtn");
}

// --- marks of finished pictures -----------------------------------------------------------------

namespace {

// The holder is found again by this name and destroyed, so no other child of the picture may carry
// it.
constexpr const char* kMarks = "Marks";

// A picture laid over the icon, which takes no tap (the card under it does).
engine::Image* MarkImage(engine::Transform& parent, const std::string& name, const char* sprite) {
    engine::SceneObject* o = engine::SceneObject::Create(name, &parent, engine::SceneObject::Kind::Rect);
    auto* img = o->AddComponent<engine::Image>();
    img->sprite = engine::ResourceStore::Load<engine::Sprite>(sprite);
    img->raycastTarget = false;
    // Keeps a mark's shape whatever box it gets; the progress bar has to switch this off to be
    // stretched.
    img->preserveAspect = true;
    return img;
}

// The marks' holder on the icon's picture: anchored to the picture, so it scales and stands
// with it. Made anew at every call.
engine::RectTransform* FreshMarks(engine::Image* picture) {
    if (!picture) return nullptr;
    engine::Transform& t = picture->GetTransform();
    // The old holder takes all its marks with it. It goes at once, before the new one is made, so
    // two holders of the same name never stand side by side.
    if (engine::Transform* old = t.Find(kMarks)) engine::DestroyNow(&old->GetSceneObject());
    engine::SceneObject* o = engine::SceneObject::Create(kMarks, &t, engine::SceneObject::Kind::Rect);
    engine::RectTransform* r = o->GetRectTransform();
    // Anchors in opposite corners and no size of its own give the holder the picture's exact
    // rectangle.
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition({0, 0});
    r->SetSizeDelta({0, 0});
    return r;
}

// Both anchors are the same point, so the size delta is the mark's full size. The pivot tells
// which point of the mark stands there, shifted by pos.
void Place(engine::Image* img, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 pos, engine::Vector2 size) {
    engine::RectTransform* r = img->GetSceneObject().GetRectTransform();
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
}

}  // namespace

void MenuItemBtn::ShowFinished(bool finished) {
    engine::Image* picture = _image.Get();
    if (!picture) return;
    if (!finished) {
        // An unfinished item may still carry a star from an earlier call.
        if (engine::Transform* old = picture->GetTransform().Find(kMarks)) engine::DestroyNow(&old->GetSceneObject());
        return;
    }
    engine::RectTransform* marks = FreshMarks(picture);
    if (!marks) return;
    const engine::Vector2 size = picture->GetSceneObject().GetRectTransform()->SizeDelta();
    // An icon of 400 by 300 gets a star of 0.24 * 300 = 72. Its pivot is its own top-right corner,
    // so it lies wholly inside the icon.
    const float side = 0.24f * std::min(size.x, size.y);
    Place(MarkImage(*marks, "Star", "Sprites/UI/mark_star"), {1, 1}, {1, 1}, {0, 0}, {side, side});
}

void MenuItemBtn::ShowPackProgress(int finished, int total) {
    engine::Image* picture = _image.Get();
    // A pack without items returns here, which also keeps the division for the bar away from zero.
    if (!picture || total <= 0) return;
    engine::RectTransform* marks = FreshMarks(picture);
    if (!marks) return;
    // A count outside the range cannot fill more dots than there are, nor push the bar past its
    // end.
    finished = std::clamp(finished, 0, total);
    const engine::Vector2 size = picture->GetSceneObject().GetRectTransform()->SizeDelta();
    const float shorter = std::min(size.x, size.y);
    // Along the card's bottom rim, where they cover none of its picture.
    const float y = 0.035f * shorter;
    if (total <= kMaxDots) {
        const float dot = 0.085f * shorter, pitch = dot * 1.35f;
        // Centres the row of dots on the card. With a shorter side of 400 a dot is 34 and the
        // pitch 45.9, so three dots stand at -45.9, 0 and 45.9.
        const float x0 = -pitch * (total - 1) * 0.5f;
        for (int i = 0; i < total; ++i)
            Place(MarkImage(*marks, "Dot" + std::to_string(i), i < finished ? "Sprites/UI/mark_dot_full" : "Sprites/UI/mark_dot_empty"),
                  {0.5f, 0}, {0.5f, 0.5f}, {x0 + pitch * i, y}, {dot, dot});
    } else {
        const float w = 0.7f * size.x, h = 0.06f * shorter;
        engine::Image* back = MarkImage(*marks, "Bar", "Sprites/UI/tint");
        back->color = {1, 1, 1, 0.9f};
        // The bar takes the width and height given to it, not the sprite's own shape.
        back->preserveAspect = false;
        Place(back, {0.5f, 0}, {0.5f, 0.5f}, {0, y}, {w, h});
        engine::Image* fill = MarkImage(*marks, "BarFill", "Sprites/UI/tint");
        fill->color = {1.0f, 0.78f, 0.2f, 1};
        fill->preserveAspect = false;
        fill->type = engine::Image::Type::Filled;
        // Both counts are made floats first, as whole numbers would give 0 until the pack is
        // complete: 15 of 20 fills 0.75.
        fill->fillAmount = static_cast<float>(finished) / static_cast<float>(total);
        Place(fill, {0.5f, 0}, {0.5f, 0.5f}, {0, y}, {w, h});
    }
    if (finished == total) {
        // With a shorter side of 400 the ribbon is 120 wide and its centre lies 48 in from the
        // top-left corner, so it reaches 12 beyond the card's edges.
        const float side = 0.3f * shorter;
        Place(MarkImage(*marks, "Ribbon", "Sprites/UI/mark_ribbon"), {0, 1}, {0.5f, 0.5f}, {0.12f * shorter, -0.12f * shorter},
              {side, side});
    }
}
