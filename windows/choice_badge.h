#pragma once
// A badge in a row of choices (the parents' corner's languages, play times and one-button
// steps): its button makes the choice, and every badge of its kind that stands lights the
// current one, in its full colour with its name in bold, the others dimmed.
//
// `Derived` gives `bool Choose()` (makes its choice; false when nothing changed) and
// `bool Lit() const` (its choice is the current one), and lists its own fields beside
// BadgeFields.

#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

void ShowChoiceBadge(engine::Component& badge, engine::Image* image, bool chosen);

template <class Derived>
class ChoiceBadge : public engine::Component {
public:
    engine::Ref<engine::Button> _btn;
    engine::Ref<engine::Image> _image;

    void Awake() override {
        Standing().push_back(Self());
        if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&ChoiceBadge::Click>(this);
        Show();
    }
    void OnDestroy() override {
        std::erase(Standing(), Self());
        if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&ChoiceBadge::Click>(this);
    }

    void Click() {
        if (Self()->Choose()) ShowAll();
    }
    // Lights the badge of the current choice on every row that stands.
    static void ShowAll() {
        for (Derived* b : Standing()) b->Show();
    }

protected:
    void BadgeFields(engine::FieldVisitor& v) {
        engine::Field(v, "_btn", _btn);
        engine::Field(v, "_image", _image);
    }

private:
    Derived* Self() { return static_cast<Derived*>(this); }
    void Show() { ShowChoiceBadge(*this, _image.Get(), Self()->Lit()); }
    static std::vector<Derived*>& Standing() {
        static std::vector<Derived*> all;
        return all;
    }
};
