/*
 * Ties a part's sprite, drag handler and focus object together and remembers its start scale. Ini
 * has to supply that scale before SetStartSize is called.
 */
#pragma once
// One part of a puzzle item. Its place state is its sorting layer: scattered ("Default"),
// held or flying ("DragItem"), placed ("FinishItem").

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/focus.h"

class DragParts;

class ItemPart : public engine::Component {
public:
    int _id = 0;
    std::string dragLayer = "DragItem";
    std::string startLayer = "Default";
    // Must differ from the other layers, since IsFinish tells a placed part by this name alone.
    std::string finishLayer = "FinishItem";
    std::string defaultLayer;
    engine::Ref<engine::SpriteRenderer> _sprite;
    engine::Ref<DragParts> _dragPart;
    engine::Ref<Focused::FocusObject> _focusObject;
    // Until Ini sets it this equals full size, so SetStartSize leaves x and y at 1.
    engine::Vector2 _startScale{1, 1};
    // The one running resize; both size setters cancel it, so two never write the scale at once.
    engine::RoutineHandle _scaleItem;

    const char* TypeName() const override { return "ItemPart"; }
    void Fields(engine::FieldVisitor& v) override;

    int Id() const { return _id; }
    engine::SpriteRenderer* Sprite() const { return _sprite.Get(); }
    DragParts* DragPart() const;
    Focused::FocusObject* FocusObject() const { return _focusObject.Get(); }

    void ToDragLayer();
    void ToStartLayer();
    void ToFinishLayer();
    bool IsFinish() const;
    void Ini(engine::Vector2 startScale) { _startScale = startScale; }
    void SetRealSize();
    void SetStartSize(float sec);

private:
    engine::Routine ScaleToStart(float sec);
};
