#pragma once
// The settings window of the pack menu: a button to the garage and three grown-up actions,
// rating the game in the store, sharing it and the parents' corner, each behind the parental
// gate. The sound and tilt switches are self-contained controls of the window's template.

#include <memory>

#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "windows/window_controller.h"

namespace Calculator {
class CalcualteWnd;
}

class SettingsWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _close;
    engine::Ref<engine::Button> _rate;
    engine::Ref<engine::Button> _cupBtn;
    engine::Ref<engine::Button> _shareBtn;
    engine::Ref<engine::Button> _parentsBtn;
    engine::Ref<CloseWindow> _corner;  // the parents' corner, while it stands
    // The parental gate; it is created under the root canvas this window stands in.
    std::shared_ptr<engine::Template> _calculatePref;
    // The parents' corner, opened over this window.
    std::shared_ptr<engine::Template> _parentsCornerPref;

    const char* TypeName() const override { return "SettingsWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void ClickClose();
    engine::Button* CloseButton() const override { return _close.Get(); }
    void OpenCarScene();
    void ClickRate();
    void ShareBtn();
    // The parents' corner, behind the gate.
    void ClickParents();
    void OpenParentsCorner();

    // What a right answer at the gate does.
    static void Rate();
    static void Share();

private:
    Calculator::CalcualteWnd* OpenGate();
    void OnParentsGate(bool) { OpenParentsCorner(); }
};
