#pragma once
// The parents' corner's row of play-time limits: off, 15, 30, 45 or 60 minutes a day. Tapping a
// badge stores the choice and applies it at once; the chosen badge is lit.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class PlayTimeBadge final : public engine::Component {
public:
    int minutes = 0;  // 0: no limit
    engine::Ref<engine::Button> _btn;
    engine::Ref<engine::Image> _image;

    const char* TypeName() const override { return "PlayTimeBadge"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Click();
    bool Lit() const;
    // Lights the badge of the current choice on every row that stands.
    static void ShowAll();

private:
    void Show();
};
