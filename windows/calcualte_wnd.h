#pragma once
// The parental gate: a small window that asks for the sum of two numbers and lets a
// grown-up action through only when the right two-digit answer is typed. Whoever needs it
// creates it from its template and attaches the action to OnFinish.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "windows/window_controller.h"

namespace Calculator {

// A digit key.
class CalculateBtn : public engine::Component {
public:
    int num = 0;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Button> _btn;
    engine::Event<int> OnClick;

    const char* TypeName() const override { return "CalculateBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    bool Interactive() const;
    void SetInteractive(bool value);
    void Click();
};

class CalcualteWnd : public CloseWindow {
public:
    static constexpr int MIN_RES = 11;
    static constexpr int MAX_RES = 19;  // exclusive
    static constexpr float kCloseDelay = 0.5f;

    // Called once, with true, when the right answer has been typed.
    engine::Event<bool> OnFinish;

    engine::Ref<engine::Text> _expression;
    engine::Ref<engine::Text> _output;
    engine::Ref<engine::Button> _closeBtn;
    std::vector<engine::Ref<CalculateBtn>> _btns;

    int res = 0;
    int putVal = 0;

    const char* TypeName() const override { return "CalcualteWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void GenerateExpression();
    void ClickBtn(int num);
    void OnClickClose();
    engine::Button* CloseButton() const override { return _closeBtn.Get(); }

private:
    bool _judged = false;
};

}  // namespace Calculator
