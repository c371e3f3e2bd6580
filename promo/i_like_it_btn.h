#pragma once
// The rating prompt: shown while no item has been finished since the last prize car and the
// game has not been rated; rating in the store is a grown-up action behind the gate.

#include <memory>

#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"

namespace Like {

class ILikeItBtn : public engine::Component {
public:
    engine::Ref<engine::Button> _btn;
    std::shared_ptr<engine::Template> _calculatePref;

    const char* TypeName() const override { return "ILikeItBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

    static bool CheckNeedShow();
    void Click();
    // What a right answer at the gate does: the mark, then the game's store page.
    static void Rate();

private:
    bool _attached = false;
};

}  // namespace Like
