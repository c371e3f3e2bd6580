/*
 * Coordinates one puzzle item from scattering to completion. Start creates a target outline per
 * part, scatters the parts, and then gives each its home and the outlines it may fill. Scattering
 * uses either authored areas or a layout computed for the window, which can be repeated when the
 * window changes. Afterwards the static drag events and the focus and flight events drive
 * everything: a part is finished by being dragged near an outline or by a click on an outline
 * while the part is focused, and both paths end in the same completion check.
 */
#include "puzzle/item_obj.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/input/collider.h"
#include "engine/data/fields.h"
#include "puzzle/color_anim.h"
#include "puzzle/drag_parts.h"
#include "puzzle/hit_area.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "puzzle/scene_fit.h"

using AndroidSound::NativeSoundAndroid;
using Interaction::DragAndDrop;

void ItemObj::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_parts", _parts);
    engine::Field(v, "_emptyImg", _emptyImg);
    engine::Field(v, "_minDist", _minDist);
    engine::Field(v, "_zones", _zones);
    engine::Field(v, "_finishZonePref", _finishZonePref);
    engine::Field(v, "_finishZoneContent", _finishZoneContent);
    engine::Field(v, "_focusController", _focusController);
    engine::Field(v, "_fullNameTakePartSound", _fullNameTakePartSound);
    engine::Field(v, "_fullNameMoveBackPart", _fullNameMoveBackPart);
    engine::Field(v, "_finishSound", _finishSound);
}

std::vector<ItemPart*> ItemObj::Parts() const { return engine::Alive(_parts); }

void ItemObj::SetParts(std::vector<ItemPart*> items, std::vector<PartZone*> partZones) {
    _parts.assign(items.begin(), items.end());
    _zones.assign(partZones.begin(), partZones.end());
}

void ItemObj::Awake() {
    DragAndDrop::OnDragObj += engine::Handler<&ItemObj::OnDrag>(this);
    DragAndDrop::OnPointerDownObj += engine::Handler<&ItemObj::OnPointerDown>(this);
    DragAndDrop::OnPointerUpObj += engine::Handler<&ItemObj::OnPointerUp>(this);
    if (auto* fc = _focusController.Get()) fc->OnChangeFocus += engine::Handler<&ItemObj::OnChangeFocus>(this);
}

void ItemObj::IgnoreZones(const std::vector<engine::Rect>& blocks) {
    // Has to run before Start, because Mix reads the areas there and does not look at them again.
    for (auto& z : _zones)
        if (PartZone* zone = z.Get()) zone->IntersectionSolution(blocks);
}

void ItemObj::Start() {
    std::vector<ItemPart*> parts = Parts();
    // One slot per part in the order before shuffling; a slot stays null when its outline could
    // not be made.
    _finishZones.assign(parts.size(), {});
    if (auto* fc = _focusController.Get()) {
        std::vector<Focused::FocusObject*> focus;
        for (ItemPart* p : parts) focus.push_back(p->FocusObject());
        fc->Ini(focus);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        ItemPart* part = parts[i];
        FinishPartZone* zone = engine::Instantiate<FinishPartZone>(_finishZonePref, _finishZoneContent.Get());
        if (!zone) {
            engine::Log::Error("Item '", Name(), "': the target outline template is missing or has no outline");
        } else {
            // Outlines are set up before any scattering, while each part still has its authored
            // place, size and exact collider; the layout below changes all three.
            zone->Ini(*part, engine::Handler<&ItemObj::OnClickFinishZone>(this));
            _finishZones[i] = zone;
        }
        if (DragParts* d = part->DragPart()) d->OnEndMove += engine::Handler<&ItemObj::OnEndAutoMove>(this);
    }
    if (_fitToScreen) {
        // Shuffling first decides which part gets which computed area, since LayOut goes through
        // the parts in list order.
        Shuffle();
        LayOut(true);
    } else {
        Mix();
    }
    for (ItemPart* part : Parts()) {
        std::vector<FinishPartZone*> same;
        // Outlines are matched by ID, not by index, since the parts have been reordered by now.
        // Parts with equal IDs are interchangeable: two wheels of one kind each get both outlines.
        for (auto& z : _finishZones)
            if (FinishPartZone* fz = z.Get(); fz && fz->ID() == part->Id()) same.push_back(fz);
        engine::Vector3 p = part->GetTransform().Position();
        // Runs after scattering, because the position at this moment becomes the home that
        // MoveToStart flies to.
        if (DragParts* d = part->DragPart()) d->Ini({p.x, p.y}, same, _fitToScreen ? SnapDistance(*part) : _minDist);
        engine::Vector3 s = part->GetTransform().LocalScale();
        // The scattered scale is kept as the size a part has while lying at its start.
        part->_startScale = {s.x, s.y};
    }
    NativeSoundAndroid::Load(_fullNameTakePartSound);
    NativeSoundAndroid::Load(_fullNameMoveBackPart);
    _loadedSounds = true;
}

void ItemObj::OnDestroy() {
    // The drag events are static and outlive this item, so each handler added in Awake has to be
    // removed here.
    DragAndDrop::OnDragObj -= engine::Handler<&ItemObj::OnDrag>(this);
    DragAndDrop::OnPointerDownObj -= engine::Handler<&ItemObj::OnPointerDown>(this);
    DragAndDrop::OnPointerUpObj -= engine::Handler<&ItemObj::OnPointerUp>(this);
    // Sounds are unloaded only if Start got as far as loading them, which keeps loads and unloads
    // paired.
    if (_loadedSounds) {
        NativeSoundAndroid::Unload(_fullNameTakePartSound);
        NativeSoundAndroid::Unload(_fullNameMoveBackPart);
    }
}

void ItemObj::CheckFinishGame() {
    for (ItemPart* p : Parts())
        if (!p->IsFinish()) return;
    OnEndGame.Raise();
}

// --- handlers --------------------------------------------------------------------------------

namespace {
ItemPart* PartOf(DragAndDrop* sender) {
    // The shared events also carry plain draggable objects; those give null here, and the handlers
    // then return.
    auto* d = dynamic_cast<DragParts*>(sender);
    return d ? d->GetComponent<ItemPart>() : nullptr;
}
}  // namespace

void ItemObj::OnPointerDown(DragAndDrop* sender) {
    ItemPart* part = PartOf(sender);
    if (!part) return;
    // Lifts the part by one step over its neighbours; OnPointerUp takes the same step back.
    if (auto* s = part->Sprite()) s->sortingOrder += 1;
    part->ToDragLayer();
    part->SetRealSize();
    if (auto* c = part->GetComponent<ColorAnim>()) c->StopAnim();
    if (AudioController::isSoundOn()) NativeSoundAndroid::Play(_fullNameTakePartSound);
}

void ItemObj::OnDrag(DragAndDrop* sender) {
    ItemPart* part = PartOf(sender);
    if (!part) return;
    DragParts* drag = part->DragPart();
    // The snap happens during the drag, without waiting for release. A true result means an
    // unlocked outline is in range, so the SetAtFinish that follows has one to take.
    if (!drag || !drag->CheckAtFinishPos()) return;
    drag->SetAtFinish(part->GetTransform().Position().XY());
    part->ToFinishLayer();
    // A placed part no longer needs the enlarged grab area, which could cover its neighbours.
    if (auto* h = part->GetComponent<HitArea>()) h->Restore();
    // Disabling also drops the focus, which reaches OnChangeFocus and stops any pulsing.
    if (auto* f = part->FocusObject()) f->SetEnable(false);
    CheckFinishGame();
}

void ItemObj::OnPointerUp(DragAndDrop* sender) {
    ItemPart* part = PartOf(sender);
    if (!part) return;
    if (auto* s = part->Sprite()) s->sortingOrder -= 1;
    if (DragParts* d = part->DragPart()) {
        d->MoveToStart();
        // The size changes over the same time as the flight, so both end together.
        part->SetStartSize(d->SecMove());
    }
    if (auto* c = part->GetComponent<ColorAnim>()) c->PlayAnim();
    if (AudioController::isSoundOn()) NativeSoundAndroid::Play(_fullNameMoveBackPart);
}

void ItemObj::OnClickFinishZone(FinishPartZone* zone) {
    if (!zone) return;
    for (ItemPart* part : Parts()) {
        Focused::FocusObject* f = part->FocusObject();
        // Focus is exclusive, so at most one of several parts with this ID reacts to the click.
        if (part->Id() != zone->ID() || !f || !f->IsFocused()) continue;
        // Has to come before the flight ends: OnEndAutoMove reads the disabled state as arrival at
        // an outline.
        f->SetEnable(false);
        part->SetRealSize();
        part->ToDragLayer();
        // The clicked outline's position is passed on, so the nearest unlocked outline is the
        // clicked one while it is still free.
        if (DragParts* d = part->DragPart()) d->MoveToFinish(zone->GetTransform().Position().XY());
    }
}

void ItemObj::OnEndAutoMove(DragParts* sender) {
    ItemPart* part = sender ? sender->GetComponent<ItemPart>() : nullptr;
    if (!part) return;
    Focused::FocusObject* f = part->FocusObject();
    // Both kinds of flight end here. A part whose focus is still enabled has flown home; a
    // disabled one was sent to its outline by OnClickFinishZone.
    if (f && f->Enable()) {
        part->ToStartLayer();
    } else {
        part->ToFinishLayer();
        if (auto* h = part->GetComponent<HitArea>()) h->Restore();
        CheckFinishGame();
    }
}

void ItemObj::OnChangeFocus(Focused::FocusObject* sender, bool) {
    // Only losses matter, and the sender's own state tells them apart because it is updated before
    // the event is raised.
    if (!sender || sender->IsFocused()) return;
    if (auto* c = sender->GetComponent<ColorAnim>()) c->StopAnim();
}

// --- scattering --------------------------------------------------------------------------------

std::vector<ItemPart*> ItemObj::Shuffle() {
    std::vector<std::pair<float, ItemPart*>> keyed;
    for (ItemPart* p : Parts()) keyed.emplace_back(engine::Random::Value(), p);
    // Sorting by random keys makes the shuffle; parts with equal keys keep their order.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<ItemPart*> parts;
    for (auto& k : keyed) parts.push_back(k.second);
    // The new order is stored, so every later Parts() call, including those of a refit, sees the
    // same sequence.
    _parts.assign(parts.begin(), parts.end());
    return parts;
}

void ItemObj::Mix() {
    // 1. A random order.
    std::vector<ItemPart*> parts = Shuffle();

    // 2. The areas, cut back already.
    std::vector<PartZone*> zones = engine::Alive(_zones);
    std::vector<engine::Rect> rect;
    for (PartZone* z : zones) rect.push_back(z->GetZone());
    const size_t n = parts.size();
    if (zones.size() < n)
        engine::Log::Error("Item '", Name(), "' has ", zones.size(), " scatter areas for ", n,
                           " parts; the last parts stay where they are");

    // 3. Every area with the part's shrink factor for it, best first.
    std::vector<std::vector<ScaleZone>> candidates(n);
    std::vector<int> good(n, 0);
    for (size_t p = 0; p < n; ++p) {
        const engine::SpriteRenderer* sr = parts[p]->Sprite();
        const engine::Sprite* sp = sr ? sr->sprite.get() : nullptr;
        engine::Vector3 s = parts[p]->GetTransform().LocalScale();
        // World size of the sprite at its present scale: 200 pixels at 100 per unit and scale 1
        // are 2 units.
        float w = sp ? sp->GetRect().width / sp->PixelsPerUnit() * s.x : 0;
        float h = sp ? sp->GetRect().height / sp->PixelsPerUnit() * s.y : 0;
        for (size_t a = 0; a < rect.size(); ++a) {
            float kw = w / rect[a].width, kh = h / rect[a].height;
            // The tighter direction decides: a 2x1 part in a 1.6x1 area has ratios 1.25 and 1, so
            // it has to shrink by 1.25. The floor of 1 below means that parts are never enlarged.
            float k = kw > kh ? kw : kh;
            k = std::max(k, 1.0f);
            if (k >= 1 && k <= kGoodFit) ++good[p];
            candidates[p].push_back(ScaleZone(static_cast<int>(a), k));
        }
        // A part with no good area is counted as having one, which puts it among the urgent cases
        // of round 1.
        if (good[p] == 0) good[p] = 1;
        // After this ascending sort the good areas are the leading entries, so good[p] also tells
        // how far into the list they reach.
        std::stable_sort(candidates[p].begin(), candidates[p].end(),
                         [](const ScaleZone& x, const ScaleZone& y) { return x.scale < y.scale; });
    }

    // 4. One part per turn: the worst fit first, then the parts with the fewest good areas.
    std::vector<ScaleZone> choice(n);
    std::vector<bool> placed(n, false);
    int maxGood = 0;
    for (int g : good) maxGood = std::max(maxGood, g);
    for (size_t turn = 0; turn < n; ++turn) {
        int chosen = -1;
        size_t pick = 0;
        // The round number m is the count of good areas left, so parts with the least choice are
        // served before those that can wait.
        for (int m = 1; m <= maxGood && chosen < 0; ++m) {
            if (m == 1) {
                for (size_t p = 0; p < n; ++p) {
                    if (good[p] != 1 || candidates[p].empty()) continue;
                    // Among the urgent parts the one whose best area still shrinks it most goes
                    // first, before others use that area up.
                    if (chosen < 0 || candidates[p][0].scale > candidates[static_cast<size_t>(chosen)][0].scale)
                        chosen = static_cast<int>(p);
                }
                pick = 0;
            } else {
                for (size_t p = 0; p < n; ++p)
                    if (good[p] == m && !candidates[p].empty()) {
                        chosen = static_cast<int>(p);
                        // A part with several good areas draws one at random, so the picture does
                        // not scatter the same way each time.
                        pick = static_cast<size_t>(engine::Random::Range(0, m));
                        break;
                    }
            }
        }
        if (chosen < 0) break;  // no area left for the parts still waiting
        size_t c = static_cast<size_t>(chosen);
        pick = std::min(pick, candidates[c].size() - 1);
        // Rounds start at 1, so a count of 0 keeps a placed part out of all later turns.
        good[c] = 0;
        choice[c] = candidates[c][pick];
        placed[c] = true;
        int area = choice[c].indexZone;
        for (size_t p = 0; p < n; ++p) {
            auto& list = candidates[p];
            for (size_t t = 0; t < list.size(); ++t) {
                if (list[t].indexZone != area) continue;
                list.erase(list.begin() + static_cast<long>(t));
                // Only the loss of a good area lowers the count: with 3 good ones, removing entry
                // 1 leaves 2, while removing entry 4 changes nothing. The count stops at 1, so a
                // part that loses its last good area remains in the urgent round.
                if (static_cast<int>(t) < good[p] && good[p] >= 2) --good[p];
                break;
            }
        }
    }

    // 5. Shrunk to fit, centred vertically, at a random place across the area.
    for (size_t p = 0; p < n; ++p) {
        if (!placed[p]) continue;
        ItemPart* part = parts[p];
        float k = choice[p].scale;
        const engine::Rect& r = rect[static_cast<size_t>(choice[p].indexZone)];
        engine::Transform& t = part->GetTransform();
        engine::Vector3 s = t.LocalScale();
        // Dividing by the factor makes the part fit: scale 1 with k 1.25 becomes 0.8.
        t.SetLocalScale(s / k);
        const engine::SpriteRenderer* sr = part->Sprite();
        const engine::Sprite* sp = sr ? sr->sprite.get() : nullptr;
        float w2 = sp ? (sp->GetRect().width / sp->PixelsPerUnit() * s.x) / k : 0;
        // Half the free width, the furthest the part may move from the centre: a 2-wide part in a
        // 3-wide area may shift by 0.5 either way. Since k is at least the width ratio, there is
        // no negative slack beyond rounding.
        float half = (r.width - w2) * 0.5f;
        engine::Vector2 c = r.center();
        float x = engine::Random::Range(c.x - half, c.x + half);
        t.SetPosition({x, c.y, t.Position().z});
    }
}

// --- fitting to the window ---------------------------------------------------------------------

void ItemObj::FitToScreen(std::vector<engine::Rect> screenBlocks) {
    // Only stores the request; the layout itself happens in Start or in a later Refit.
    _fitToScreen = true;
    _screenBlocks = std::move(screenBlocks);
}

engine::Vector2 ItemObj::RealSize(const ItemPart& part) const {
    const engine::SpriteRenderer* sr = part.Sprite();
    const engine::Sprite* sp = sr ? sr->sprite.get() : nullptr;
    if (!sp || sp->PixelsPerUnit() <= 0) return {};
    // Size at scale 1, whatever the part's present scale, so repeated layouts do not build on each
    // other.
    return {sp->GetRect().width / sp->PixelsPerUnit(), sp->GetRect().height / sp->PixelsPerUnit()};
}

float ItemObj::SnapDistance(const ItemPart& part) const {
    engine::Vector2 s = RealSize(part);
    const engine::Camera* cam = engine::Camera::Main();
    float visible = cam ? 2 * cam->orthographicSize : 0;
    // The largest of three reaches wins, so neither a thin part nor a large view makes the target
    // too small to hit. For a part of 3 by 1.5 the middle term is 0.5.
    return std::max({_minDist, std::min(s.x, s.y) / 3, kSnapOfHeight * visible});
}

void ItemObj::Refit() {
    // Until the first layout has recorded the finished picture there is nothing to refit; Start
    // will use the stored blocks anyway.
    if (!_fitToScreen || !_pictureKnown) return;
    LayOut(false);
}

void ItemObj::LayOut(bool atSetUp) {
    std::vector<ItemPart*> parts = Parts();
    engine::Camera* cam = engine::Camera::Main();
    if (!cam || parts.empty()) return;
    // Recorded once only: after this pass the parts are scattered, and their bounds would describe
    // the scatter instead.
    if (!_pictureKnown) {
        // The parts still stand where they belong, so together they are the finished picture.
        bool first = true;
        for (ItemPart* p : parts) {
            const engine::SpriteRenderer* sr = p->Sprite();
            if (!sr) continue;
            engine::Rect b = sr->WorldBounds();
            _picture = first ? b
                             : engine::Rect::MinMax(std::min(_picture.xMin(), b.xMin()), std::min(_picture.yMin(), b.yMin()),
                                                    std::max(_picture.xMax(), b.xMax()), std::max(_picture.yMax(), b.yMax()));
            first = false;
        }
        _pictureKnown = true;
    }
    SceneFit::Scene scene;
    scene.picture = _picture;
    // A part without a sprite adds a zero size rather than being skipped, which keeps sizes, zones
    // and parts on the same index.
    for (ItemPart* p : parts) scene.parts.push_back(RealSize(*p));
    scene.camera = cam->GetTransform().Position().XY();
    scene.aspect = cam->Aspect();
    scene.screenBlocks = _screenBlocks;
    std::vector<size_t> order(parts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    SceneFit::Fit fit = SceneFit::FitScene(scene, order);
    if (!fit.ok)
        engine::Log::Warning("Item '", Name(), "' does not fit the window at ", fit.scale,
                             " of its size; some parts may touch");
    // Set before the loop because SnapDistance reads the camera's size for every part.
    cam->orthographicSize = fit.orthographicSize;
    const float visible = 2 * fit.orthographicSize;
    for (size_t i = 0; i < parts.size(); ++i) {
        ItemPart* part = parts[i];
        DragParts* drag = part->DragPart();
        // Finished parts belong to the picture and stay put; a part without a computed zone keeps
        // its place too.
        if (part->IsFinish() || i >= fit.zones.size()) continue;
        const engine::Rect& r = fit.zones[i];
        const engine::Vector2 size = scene.parts[i] * fit.scale;
        // Anywhere across its area, centred up and down, as the authored scattering does.
        const float half = std::max(0.0f, (r.width - size.x) * 0.5f);
        const engine::Vector2 c = r.center();
        engine::Transform& t = part->GetTransform();
        // The sprite's pivot need not be its centre.
        const engine::SpriteRenderer* sr = part->Sprite();
        engine::Vector2 pivotToCentre{};
        if (sr) {
            engine::Rect b = sr->WorldBounds();
            engine::Vector3 s = t.LocalScale();
            engine::Vector2 now = b.center() - t.Position().XY();
            // The offset is taken back to scale 1 and then to the new scale: 0.2 at scale 0.5
            // becomes 0.32 at scale 0.8. A zero scale gives no offset instead of a division by
            // zero.
            pivotToCentre = {s.x != 0 ? now.x / s.x * fit.scale : 0, s.y != 0 ? now.y / s.y * fit.scale : 0};
        }
        const engine::Vector2 home{engine::Random::Range(c.x - half, c.x + half) - pivotToCentre.x, c.y - pivotToCentre.y};
        // During a refit only a part at rest is moved: on its start layer, not held and not in
        // flight. Moving any other would pull it from the finger or out of its path.
        const bool lying = sr && sr->SortingLayerName() == part->startLayer && drag && !drag->IsDrag() && !drag->moveCorout;
        if (atSetUp || lying) {
            t.SetLocalScale({fit.scale, fit.scale, fit.scale});
            t.SetPosition({home.x, home.y, t.Position().z});
        }
        part->_startScale = {fit.scale, fit.scale};
        if (drag) {
            // The home changes even for a part that is held or flying, so its next return goes to
            // the new place. A flight already heading home is restarted below, while one heading
            // for an outline has its focus disabled and is left alone.
            drag->_startPart = home;
            drag->_minDist = SnapDistance(*part);
            // A part on its way back heads for its new place.
            if (!atSetUp && drag->moveCorout && part->FocusObject() && part->FocusObject()->Enable()) drag->MoveToStart();
        }
        HitArea* hit = part->GetComponent<HitArea>();
        // Added on the first layout and found again on later ones, so the saved exact outline
        // survives refits.
        if (!hit) hit = part->GetSceneObject().AddComponent<HitArea>();
        // The collider works in local units, so the wanted world width is divided by the scale:
        // 0.8 in the world at scale 0.5 is 1.6 locally.
        hit->Pad(kHitAcross * visible / fit.scale);
    }
}
