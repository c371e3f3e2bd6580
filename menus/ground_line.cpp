/*
 * Keeps the menu row's cards standing on the backdrop's ground line. Start records where the row
 * and its followers were authored; LateUpdate then has Place work out the row's height afresh each
 * time, so a resized window is followed. Nothing moves until Start has run, both links are set and
 * the chosen pack has a ground line.
 */
#include "menus/ground_line.h"

#include "core/game_controller.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/cover_screen.h"

void GroundLine::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_bg", _bg);
    engine::Field(v, "_row", _row);
    engine::Field(v, "_followers", _followers);
    engine::Field(v, "_feet", _feet);
}

void GroundLine::Start() {
    engine::RectTransform* row = _row.Get();
    if (!row) return;
    _authoredRow = row->AnchoredPosition().y;
    _offsets.clear();
    // A missing follower still gets an entry, so that offsets and followers keep the same indexes.
    for (auto& f : _followers) _offsets.push_back(f ? f->AnchoredPosition().y - _authoredRow : 0);
    _started = true;
}

void GroundLine::LateUpdate() { Place(); }

void GroundLine::Place() {
    engine::RectTransform* row = _row.Get();
    engine::CoverScreen* bg = _bg.Get();
    if (!_started || !row || !bg) return;
    auto& player = GameController::PlayerData();
    const Data::PackData* pack = player.CurrPackKey() ? GameController::Data().FindPack(*player.CurrPackKey()) : nullptr;
    if (!pack || !pack->_groundLine) return;
    engine::Canvas* canvas = engine::FindCanvas(row->GetTransform());
    engine::Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    const engine::RectTransform* rootRect = root ? root->GetSceneObject().GetRectTransform() : nullptr;
    const engine::RectTransform* bgRect = bg->GetSceneObject().GetRectTransform();
    if (!rootRect || !bgRect) return;
    // Worked out here rather than read back, so that the row never lags a frame behind the backdrop.
    const float height = bg->AuthoredSize().y * bg->FactorOn(rootRect->Size());
    // With a height of 1000, a centre of 0, a share of 0.3 and feet of 192, the row goes to -500 +
    // 300 + 192 = -8.
    const float y = RowY(*pack->_groundLine, height, bg->CentreOn(rootRect->Size()), _feet * row->LocalScale().y);
    row->SetAnchoredPosition({row->AnchoredPosition().x, y});
    for (size_t i = 0; i < _followers.size() && i < _offsets.size(); ++i)
        if (engine::RectTransform* f = _followers[i].Get()) f->SetAnchoredPosition({f->AnchoredPosition().x, y + _offsets[i]});
}
