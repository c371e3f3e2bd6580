#include "puzzle/item_obj.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "puzzle/color_anim.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"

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
    for (auto& z : _zones)
        if (PartZone* zone = z.Get()) zone->IntersectionSolution(blocks);
}

void ItemObj::Start() {
    std::vector<ItemPart*> parts = Parts();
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
            zone->Ini(*part, engine::Handler<&ItemObj::OnClickFinishZone>(this));
            _finishZones[i] = zone;
        }
        if (DragParts* d = part->DragPart()) d->OnEndMove += engine::Handler<&ItemObj::OnEndAutoMove>(this);
    }
    Mix();
    for (ItemPart* part : Parts()) {
        std::vector<FinishPartZone*> same;
        for (auto& z : _finishZones)
            if (FinishPartZone* fz = z.Get(); fz && fz->ID() == part->Id()) same.push_back(fz);
        engine::Vector3 p = part->GetTransform().Position();
        if (DragParts* d = part->DragPart()) d->Ini({p.x, p.y}, same, _minDist);
        engine::Vector3 s = part->GetTransform().LocalScale();
        part->_startScale = {s.x, s.y};
    }
    NativeSoundAndroid::Load(_fullNameTakePartSound);
    NativeSoundAndroid::Load(_fullNameMoveBackPart);
    _loadedSounds = true;
}

void ItemObj::OnDestroy() {
    DragAndDrop::OnDragObj -= engine::Handler<&ItemObj::OnDrag>(this);
    DragAndDrop::OnPointerDownObj -= engine::Handler<&ItemObj::OnPointerDown>(this);
    DragAndDrop::OnPointerUpObj -= engine::Handler<&ItemObj::OnPointerUp>(this);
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
    auto* d = dynamic_cast<DragParts*>(sender);
    return d ? d->GetComponent<ItemPart>() : nullptr;
}
}  // namespace

void ItemObj::OnPointerDown(DragAndDrop* sender) {
    ItemPart* part = PartOf(sender);
    if (!part) return;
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
    if (!drag || !drag->CheckAtFinishPos()) return;
    drag->SetAtFinish(part->GetTransform().Position().XY());
    part->ToFinishLayer();
    if (auto* f = part->FocusObject()) f->SetEnable(false);
    CheckFinishGame();
}

void ItemObj::OnPointerUp(DragAndDrop* sender) {
    ItemPart* part = PartOf(sender);
    if (!part) return;
    if (auto* s = part->Sprite()) s->sortingOrder -= 1;
    if (DragParts* d = part->DragPart()) {
        d->MoveToStart();
        part->SetStartSize(d->SecMove());
    }
    if (auto* c = part->GetComponent<ColorAnim>()) c->PlayAnim();
    if (AudioController::isSoundOn()) NativeSoundAndroid::Play(_fullNameMoveBackPart);
}

void ItemObj::OnClickFinishZone(FinishPartZone* zone) {
    if (!zone) return;
    for (ItemPart* part : Parts()) {
        Focused::FocusObject* f = part->FocusObject();
        if (part->Id() != zone->ID() || !f || !f->IsFocused()) continue;
        f->SetEnable(false);
        part->SetRealSize();
        part->ToDragLayer();
        if (DragParts* d = part->DragPart()) d->MoveToFinish(zone->GetTransform().Position().XY());
    }
}

void ItemObj::OnEndAutoMove(DragParts* sender) {
    ItemPart* part = sender ? sender->GetComponent<ItemPart>() : nullptr;
    if (!part) return;
    Focused::FocusObject* f = part->FocusObject();
    if (f && f->Enable()) {
        part->ToStartLayer();
    } else {
        part->ToFinishLayer();
        CheckFinishGame();
    }
}

void ItemObj::OnChangeFocus(Focused::FocusObject* sender, bool) {
    if (!sender || sender->IsFocused()) return;
    if (auto* c = sender->GetComponent<ColorAnim>()) c->StopAnim();
}

// --- scattering --------------------------------------------------------------------------------

void ItemObj::Mix() {
    std::vector<ItemPart*> parts = Parts();
    // 1. A random order.
    std::vector<std::pair<float, ItemPart*>> keyed;
    for (ItemPart* p : parts) keyed.emplace_back(engine::Random::Value(), p);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    parts.clear();
    for (auto& k : keyed) parts.push_back(k.second);
    _parts.assign(parts.begin(), parts.end());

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
        float w = sp ? sp->GetRect().width / sp->PixelsPerUnit() * s.x : 0;
        float h = sp ? sp->GetRect().height / sp->PixelsPerUnit() * s.y : 0;
        for (size_t a = 0; a < rect.size(); ++a) {
            float kw = w / rect[a].width, kh = h / rect[a].height;
            float k = kw > kh ? kw : kh;
            k = std::max(k, 1.0f);
            if (k >= 1 && k <= kGoodFit) ++good[p];
            candidates[p].push_back(ScaleZone(static_cast<int>(a), k));
        }
        if (good[p] == 0) good[p] = 1;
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
        for (int m = 1; m <= maxGood && chosen < 0; ++m) {
            if (m == 1) {
                for (size_t p = 0; p < n; ++p) {
                    if (good[p] != 1 || candidates[p].empty()) continue;
                    if (chosen < 0 || candidates[p][0].scale > candidates[static_cast<size_t>(chosen)][0].scale)
                        chosen = static_cast<int>(p);
                }
                pick = 0;
            } else {
                for (size_t p = 0; p < n; ++p)
                    if (good[p] == m && !candidates[p].empty()) {
                        chosen = static_cast<int>(p);
                        pick = static_cast<size_t>(engine::Random::Range(0, m));
                        break;
                    }
            }
        }
        if (chosen < 0) break;  // no area left for the parts still waiting
        size_t c = static_cast<size_t>(chosen);
        pick = std::min(pick, candidates[c].size() - 1);
        good[c] = 0;
        choice[c] = candidates[c][pick];
        placed[c] = true;
        int area = choice[c].indexZone;
        for (size_t p = 0; p < n; ++p) {
            auto& list = candidates[p];
            for (size_t t = 0; t < list.size(); ++t) {
                if (list[t].indexZone != area) continue;
                list.erase(list.begin() + static_cast<long>(t));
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
        t.SetLocalScale(s / k);
        const engine::SpriteRenderer* sr = part->Sprite();
        const engine::Sprite* sp = sr ? sr->sprite.get() : nullptr;
        float w2 = sp ? (sp->GetRect().width / sp->PixelsPerUnit() * s.x) / k : 0;
        float half = (r.width - w2) * 0.5f;
        engine::Vector2 c = r.center();
        float x = engine::Random::Range(c.x - half, c.x + half);
        t.SetPosition({x, c.y, t.Position().z});
    }
}
