/*
 * Runs one round of the puzzle, from loading the chosen item to leaving the scene. Start
 * instantiates the item, has it laid out around the banner and the close button, and subscribes
 * the hint and the scene to its events. A part that gains focus starts a timed wait, after which a
 * hand is placed on the nearest free outline. When the item reports its end, the result is
 * recorded before the celebration, the next item is selected, and the last balloon triggers the
 * change of scene.
 */
#include "puzzle/game_scene_controller.h"

#include "ads/banner_controller.h"
#include "audio/audio_controller.h"
#include "cars/prize_btn.h"
#include "core/finished_items.h"
#include "core/game_controller.h"
#include "core/play_log.h"
#include "core/scene_switcher.h"
#include "effects/balloons_controler.h"
#include "effects/i_item_anim.h"
#include "engine/core/log.h"
#include <optional>
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "puzzle/drag_parts.h"
#include "puzzle/focus.h"
#include "puzzle/item_obj.h"
#include "puzzle/part_zone.h"

using engine::Field;

// --- the idle hint -------------------------------------------------------------------------------

void HelpHandController::Fields(engine::FieldVisitor& v) {
    Field(v, "_wait", _wait);
    Field(v, "_hand", _hand);
}

void HelpHandController::Awake() {
    if (engine::SceneObject* h = _hand.Get()) h->SetActive(false);
}

// Meant to be called once: OnDestroy detaches only from the item stored last, so handlers on an
// earlier item would stay behind.
void HelpHandController::Ini(ItemObj* itemObj) {
    _itemObj = itemObj;
    if (!itemObj) return;
    if (auto* fc = itemObj->FocusController())
        fc->OnChangeFocus += engine::Handler<&HelpHandController::OnChangeFocus>(this);
    itemObj->OnEndGame += engine::Handler<&HelpHandController::OnEndGame>(this);
}

// Losing focus only hides the hand, while gaining it also starts a new wait. The old wait is
// cancelled first, so at most one is pending.
void HelpHandController::OnChangeFocus(Focused::FocusObject* focusObj, bool state) {
    if (engine::SceneObject* h = _hand.Get()) h->SetActive(false);
    _waitChangeFocus.Cancel();
    if (state) _waitChangeFocus = StartRoutine(ShowAfterWait(focusObj));
}

// The part is held as a Ref because it may be destroyed during the wait; the lookup afterwards
// then gives null and no hand appears.
engine::Routine HelpHandController::ShowAfterWait(engine::Ref<Focused::FocusObject> focusObj) {
    co_await engine::Seconds{_wait};
    // Nothing below suspends again, so there is no wait left for the handle to cancel.
    _waitChangeFocus.Reset();
    engine::SceneObject* hand = _hand.Get();
    Focused::FocusObject* f = focusObj.Get();
    DragParts* drag = f ? f->GetComponent<DragParts>() : nullptr;
    if (!hand || !drag) co_return;
    // A part of a kind whose outlines are all taken has nothing to point at.
    FinishPartZone* near = drag->NearFinish(drag->GetTransform().Position().XY());
    if (!near) co_return;
    hand->SetActive(true);
    // Only x and y come from the outline. The hand keeps its own z, and with it its depth: an
    // outline at (3, 1, 0) and a hand at z -2 give (3, 1, -2).
    engine::Vector3 t = near->GetTransform().Position();
    engine::Vector3 p = hand->GetTransform().Position();
    hand->GetTransform().SetPosition({t.x, t.y, p.z});
}

// Without the cancel, a wait begun by the last touch could still bring up the hand over the
// finished picture.
void HelpHandController::OnEndGame() {
    _waitChangeFocus.Cancel();
    if (engine::SceneObject* h = _hand.Get()) h->SetActive(false);
}

void HelpHandController::OnDestroy() {
    ItemObj* item = _itemObj.Get();
    if (!item) return;
    if (auto* fc = item->FocusController())
        fc->OnChangeFocus -= engine::Handler<&HelpHandController::OnChangeFocus>(this);
    item->OnEndGame -= engine::Handler<&HelpHandController::OnEndGame>(this);
}

// --- the scene -----------------------------------------------------------------------------------

void GameSceneController::Fields(engine::FieldVisitor& v) {
    Field(v, "_baloons", _baloons);
    Field(v, "_prizeBtn", _prizeBtn);
    Field(v, "_closeBtn", _closeBtn);
    Field(v, "_finishSound", _finishSound);
    Field(v, "_helpHandController", _helpHandController);
    Field(v, "_banner", _banner);
    Field(v, "_screenshotBtn", _screenshotBtn);
}

void GameSceneController::Start() {
    if (engine::Button* b = _closeBtn.Get()) b->onClick += engine::Handler<&GameSceneController::GoToItemMenu>(this);
    if (PrizeBtn* p = _prizeBtn.Get()) p->GetSceneObject().SetActive(false);

    auto& player = GameController::PlayerData();
    // Pack "Cars" and item "Truck" give "Prefabs/Cars/Truck". A missing key leaves its part of the
    // path blank.
    std::string path = "Prefabs/" + player.CurrPackKey().value_or("") + "/" + player.CurrItemKey().value_or("");
    auto tpl = engine::ResourceStore::Load<engine::Template>(path);
    ItemObj* item = engine::Instantiate<ItemObj>(tpl);
    if (!item) {
        // Nothing to assemble: back to where the child can choose again.
        engine::Log::Error("The game scene has no item at '", path, "'");
        engine::Scenes::Load(player.CurrPackKey() ? SceneNames::ItemsScene : SceneNames::PacksScene);
        return;
    }
    _item = item;
    std::vector<engine::Rect> blocks;
    // IgnoreZones takes the banner in world units, whereas FitToScreen below takes its blocks as
    // shares of the viewport, so the two lists can't be exchanged.
    if (BannerController* banner = _banner.Get()) blocks.push_back(banner->AdmobBannerWorldSize());
    item->IgnoreZones(blocks);
    item->FitToScreen(ScreenBlocks());
    if (HelpHandController* h = _helpHandController.Get()) h->Ini(item);
    item->OnEndGame += engine::Handler<&GameSceneController::OnEndGame>(this);
    _itemAnim.clear();
    for (Animation::IItemAnim* a : item->GetSceneObject().GetComponents<Animation::IItemAnim>()) _itemAnim.emplace_back(a);
    if (BalloonsControler* b = _baloons.Get())
        b->AddOnDestroyLastBaloon(engine::Handler<&GameSceneController::OnDestroyLastBalloon>(this));
}

namespace {

// The viewport rectangle of a child of the canvas root, from its authored layout and the
// canvas scale for the current screen (so it holds before the canvas has been laid out anew).
std::optional<engine::Rect> ViewportOf(const engine::RectTransform* r) {
    if (!r) return std::nullopt;
    const engine::Transform* root = r;
    while (root->Parent()) root = root->Parent();
    const auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
    const float sw = static_cast<float>(engine::Screen::Width()), sh = static_cast<float>(engine::Screen::Height());
    if (sw <= 0 || sh <= 0) return std::nullopt;
    // Pixels per canvas unit: a 1920x1080 screen at factor 1.5 is a canvas of 1280x720 units.
    const float f = scaler ? scaler->ComputeScaleFactor(sw, sh) : 1.0f;
    const engine::Vector2 canvas{sw / f, sh / f};
    const engine::Vector2 amin = r->AnchorMin(), amax = r->AnchorMax();
    // Anchors that coincide leave just SizeDelta; anchors set apart add their share of the canvas
    // to it.
    const engine::Vector2 size{(amax.x - amin.x) * canvas.x + r->SizeDelta().x, (amax.y - amin.y) * canvas.y + r->SizeDelta().y};
    const engine::Vector2 anchor{(amin.x + (amax.x - amin.x) * r->Pivot().x) * canvas.x,
                                 (amin.y + (amax.y - amin.y) * r->Pivot().y) * canvas.y};
    // The lower left corner. On a 1280x720 canvas, a 128x72 button with anchors and pivot at (1,
    // 1) and position (-64, -36) starts at (1088, 612), which becomes (0.85, 0.85) with a size of
    // 0.1x0.1.
    const engine::Vector2 lo{anchor.x + r->AnchoredPosition().x - r->Pivot().x * size.x,
                             anchor.y + r->AnchoredPosition().y - r->Pivot().y * size.y};
    return engine::Rect{lo.x / canvas.x, lo.y / canvas.y, size.x / canvas.x, size.y / canvas.y};
}

}  // namespace

std::vector<engine::Rect> GameSceneController::ScreenBlocks() const {
    std::vector<engine::Rect> out;
    if (BannerController* banner = _banner.Get()) {
        // The banner adds two rectangles, its authored area and the banner itself, or neither when
        // the area can't be computed.
        if (auto area = ViewportOf(banner->GetSceneObject().GetRectTransform())) {
            out.push_back(*area);
            // The network's banner hangs from the middle of the area's top edge.
            const float sw = static_cast<float>(engine::Screen::Width()), sh = static_cast<float>(engine::Screen::Height());
            const engine::Vector2 canvasUnits = banner->AdmobBannerScreenSize();
            const auto* root = &banner->GetTransform();
            while (root->Parent()) root = root->Parent();
            const auto* scaler = root->GetSceneObject().GetComponent<engine::CanvasScaler>();
            const float ref = scaler ? scaler->referenceResolution.y : sh;
            // Scaled by height: at 1080 pixels with a reference height of 720, 320x50 units become
            // 480x75 pixels, a quarter of a 1920 pixel width. Without a scaler the ratio is 1.
            const engine::Vector2 px = canvasUnits * (sh / ref);
            const float w = px.x / sw, h = px.y / sh;
            out.push_back({area->center().x - w * 0.5f, area->yMax() - h, w, h});
        }
    }
    // A hidden button takes no room, so a refit after the finish, which hides it, may use its
    // place.
    if (engine::Button* close = _closeBtn.Get(); close && close->GetSceneObject().ActiveInHierarchy())
        if (auto r = ViewportOf(close->GetSceneObject().GetRectTransform())) out.push_back(*r);
    return out;
}

void GameSceneController::Refit() {
    if (ItemObj* item = _item.Get()) {
        // The blocks are measured afresh because their viewport shares change with the window, and
        // they must reach the item before it lays itself out.
        item->FitToScreen(ScreenBlocks());
        item->Refit();
    }
}

// The flag lives in the player data rather than in this scene, so it is cleared on the way out.
void GameSceneController::OnDestroy() { GameController::PlayerData().ForbidBannerPack = false; }

void GameSceneController::GoToItemMenu() { engine::Scenes::Load(SceneNames::ItemsScene); }
void GameSceneController::OpenPrizeScene() { engine::Scenes::Load(SceneNames::PrizeScene); }

void GameSceneController::OnEndGame() {
    auto& player = GameController::PlayerData();
    // Marked finished before anything is celebrated, so a game killed during the balloons keeps it.
    if (player.CurrPackKey() && player.CurrItemKey()) {
        FinishedItems::Add(*player.CurrPackKey(), *player.CurrItemKey());
        PlayLog::RecordFinish(*player.CurrPackKey());
    }
    if (engine::Button* b = _closeBtn.Get()) b->GetSceneObject().SetActive(false);
    // The picture's own sound (a horn, a roar) when it has one, else the scene's fanfare.
    ItemObj* item = _item.Get();
    AudioController::PlaySound(item && item->_finishSound ? item->_finishSound : _finishSound, 1);
    for (auto& a : _itemAnim)
        if (Animation::IItemAnim* anim = a.Get()) anim->Play();
    if (BalloonsControler* b = _baloons.Get()) b->Play();
    // Must come before the IsPrizeFinish check below, so that this round counts towards the prize.
    player.SetCountPrize(player.CountPrize() + 1);
    if (PrizeBtn* p = _prizeBtn.Get()) p->GetSceneObject().SetActive(true);
    if (engine::SceneObject* s = _screenshotBtn.Get()) s->SetActive(true);
    if (const auto* pack = player.CurrPackKey() ? GameController::Data().FindPack(*player.CurrPackKey()) : nullptr) {
        const auto& items = pack->Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (player.CurrItemKey() && items[i].name == *player.CurrItemKey()) {
                // Wraps round: after index 4 of 5 items comes (4 + 1) % 5 = 0. This must follow
                // the recording above, which needs the key of the finished item. The break matters
                // too, since the loop compares with the current key and would match the new one on
                // its next step.
                player.SetCurrItemKey(items[(i + 1) % items.size()].name);
                break;
            }
    }
    if (player.IsPrizeFinish()) {
        // Remembered here because the count is back at zero long before the last balloon asks
        // where to go.
        _needPrize = true;
        if (engine::Button* b = _closeBtn.Get()) b->SetInteractable(false);
        StartRoutine(ResetPrizeCountNextFrame());
    }
}

// Waits a frame so that whatever reads the count during the current one still sees the full value.
engine::Routine GameSceneController::ResetPrizeCountNextFrame() {
    co_await engine::NextFrame{};
    GameController::PlayerData().SetCountPrize(0);
}

// Detaches before loading, so the balloons no longer hold a handler to this scene when it goes
// away.
void GameSceneController::OnDestroyLastBalloon() {
    if (BalloonsControler* b = _baloons.Get())
        b->RemoveOnDestroyLastBalloon(engine::Handler<&GameSceneController::OnDestroyLastBalloon>(this));
    engine::Scenes::Load(_needPrize ? SceneNames::PrizeScene : SceneNames::ItemsScene);
}
