/*
 * Runs a small sum window: it shows an addition, collects digits from its keys and judges the
 * number once. Each key raises its own digit, and the window appends that to putVal until the
 * value passes 10. A right answer raises OnFinish; a wrong one raises nothing, and both close the
 * window after a short delay.
 */
#include "windows/calcualte_wnd.h"

#include <string>

#include "core/localize.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"

namespace Calculator {

void CalculateBtn::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "num", num);
    engine::Field(v, "_text", _text);
    engine::Field(v, "_btn", _btn);
}

void CalculateBtn::Awake() {
    // The label is overwritten from num, so the caption always matches the digit the key raises.
    if (engine::Text* t = _text.Get()) t->text = std::to_string(num);
    if (engine::Button* b = _btn.Get()) b->onClick += engine::Handler<&CalculateBtn::Click>(this);
}

void CalculateBtn::OnDestroy() {
    if (engine::Button* b = _btn.Get()) b->onClick -= engine::Handler<&CalculateBtn::Click>(this);
}

bool CalculateBtn::Interactive() const {
    const engine::Button* b = _btn.Get();
    return b && b->Interactable();
}

void CalculateBtn::SetInteractive(bool value) {
    if (engine::Button* b = _btn.Get()) b->SetInteractable(value);
}

void CalculateBtn::Click() { OnClick.Raise(num); }

void CalcualteWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_expression", _expression);
    engine::Field(v, "_output", _output);
    engine::Field(v, "_closeBtn", _closeBtn);
    engine::Field(v, "_btns", _btns);
}

void CalcualteWnd::Awake() {
    WindowController::Registrate(this, typeWindow::neverMind);
    if (engine::Text* o = _output.Get()) o->text.clear();
    for (CalculateBtn* b : engine::Alive(_btns)) b->OnClick += engine::Handler<&CalcualteWnd::ClickBtn>(this);
    GenerateExpression();
    if (engine::Button* c = _closeBtn.Get()) c->onClick += engine::Handler<&CalcualteWnd::OnClickClose>(this);
}

void CalcualteWnd::OnDestroy() {
    for (CalculateBtn* b : engine::Alive(_btns)) b->OnClick -= engine::Handler<&CalcualteWnd::ClickBtn>(this);
    if (engine::Button* c = _closeBtn.Get()) c->onClick -= engine::Handler<&CalcualteWnd::OnClickClose>(this);
    CloseWindow::OnDestroy();
}

void CalcualteWnd::GenerateExpression() {
    res = engine::Random::Range(MIN_RES, MAX_RES);
    // For res 11 the range is empty and r is 11.
    const int r = engine::Random::Range(11, res);
    // Since r is at least 11 and res at most 18, the remainder is simply res - r: res 17 with r 13
    // gives 4, shown as "13+4=". Only res 11 leaves 0, which becomes 1 and gives "10+1=".
    int b = res % r;
    if (b == 0) b = 1;
    const int a = res - b;
    if (engine::Text* e = _expression.Get())
        e->text = StringExt::Format("{0}+{1}=", {std::to_string(a), std::to_string(b)});
}

void CalcualteWnd::ClickBtn(int num) {
    if (_judged) return;
    // Appends the digit on the right: 1, then 7, makes 1 * 10 + 7 = 17.
    putVal = putVal * 10 + num;
    if (engine::Text* o = _output.Get()) o->text = std::to_string(putVal);
    // A leading 0, or "1" then "0", is not an answer yet.
    if (putVal <= 10) return;
    // Set before OnFinish is raised, so a key event arriving during the handlers or the closing
    // delay cannot judge again.
    _judged = true;
    if (putVal == res) OnFinish.Raise(true);
    for (CalculateBtn* b : engine::Alive(_btns)) b->SetInteractive(false);
    if (engine::Button* c = _closeBtn.Get()) c->SetInteractable(false);
    engine::Destroy(&GetSceneObject(), kCloseDelay);
}

void CalcualteWnd::OnClickClose() { engine::Destroy(&GetSceneObject()); }

}  // namespace Calculator
