#include "cars/car_scene_controller.h"

#include <cmath>

#include "ads/ads_controller.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/tall_screen.h"
#include "core/game_controller.h"
#include "core/scene_switcher.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/data/template.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "puzzle/scale_helper.h"
#include "windows/progress_pane.h"

using Kobbly::Ads::AdsController;
using engine::Field;

namespace CarScene {

// --- pages -----------------------------------------------------------------------------------

void PageController::Fields(engine::FieldVisitor& v) {
    Field(v, "_leftBtn", _leftBtn);
    Field(v, "_rightBtn", _rightBtn);
    Field(v, "_playBtn", _playBtn);
    Field(v, "_scrollBar", _scrollBar);
    Field(v, "_lines", _lines);
    Field(v, "_progressBar", _progressBar);
    Field(v, "_scrollCars", _scrollCars);
    Field(v, "sec", sec);
}

void PageController::Awake() {
    if (engine::Button* b = _leftBtn.Get()) b->onClick += engine::Handler<&PageController::ClickArrowL>(this);
    if (engine::Button* b = _rightBtn.Get()) b->onClick += engine::Handler<&PageController::ClickArrowR>(this);
    if (engine::Button* b = _playBtn.Get()) b->onClick += engine::Handler<&PageController::ClickPlay>(this);
    OnChangeState += engine::Handler<&PageController::ChangeState>(this);
    if (ScrollCars* s = _scrollCars.Get()) s->OnChangeState += engine::Handler<&PageController::OnChangeScrollState>(this);
    needScroll = GameController::PlayerData().CarSaves().CarsInfo().size() > 4;
}

void PageController::OnDestroy() {
    OnChangeState -= engine::Handler<&PageController::ChangeState>(this);
    if (ScrollCars* s = _scrollCars.Get()) s->OnChangeState -= engine::Handler<&PageController::OnChangeScrollState>(this);
}

void PageController::Ini(int countFrames, float widthFrame) {
    if (ScrollCars* s = _scrollCars.Get()) s->Ini(widthFrame, countFrames);
    _countFrames = countFrames;
    _widthFrame = widthFrame;
    if (engine::Image* bar = _scrollBar.Get()) {
        engine::RectTransform* r = bar->Rect();
        _widthScrollBar = r->Size().x;
        r->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, _widthScrollBar / static_cast<float>(countFrames));
    }
    ChangeViewArrows();
    if (engine::Transform* t = _progressBar.Get()) t->GetSceneObject().SetActive(countFrames > 1);
}

void PageController::ChangeViewArrows() {
    if (engine::Button* b = _leftBtn.Get()) b->GetSceneObject().SetActive(curr > 0 && needScroll);
    if (engine::Button* b = _rightBtn.Get()) b->GetSceneObject().SetActive(curr < _countFrames - 1);
}

void PageController::SetStateMove(State s) {
    if (s == _state) return;
    _state = s;
    OnChangeState.Raise(s);
}

void PageController::LockArrowBtns(bool val) {
    if (engine::Button* b = _leftBtn.Get()) b->SetInteractable(!val);
    if (engine::Button* b = _rightBtn.Get()) b->SetInteractable(!val);
}

void PageController::ClickArrowL() {
    if (curr > 0) TurnPage(-1);
}

void PageController::ClickArrowR() {
    if (curr < _countFrames - 1) TurnPage(1);
}

void PageController::TurnPage(int step) {
    // Never during a move or a swipe.
    if (_state != State::stop) return;
    if (ScrollCars* s = _scrollCars.Get(); s && s->State() != ScrollCars::state::stop) return;
    LockArrowBtns(true);
    curr += step;
    float startX = _lines.empty() || !_lines[0] ? 0 : _lines[0]->LocalPosition().x;
    StartRoutine(MovePage(startX, startX - static_cast<float>(step) * _widthFrame));
}

engine::Routine PageController::MovePage(float startX, float finishX) {
    SetStateMove(State::move);
    float t = 0;
    auto setX = [this](float x) {
        for (auto& l : _lines)
            if (engine::RectTransform* r = l.Get()) {
                engine::Vector3 p = r->LocalPosition();
                r->SetLocalPosition({x, p.y, p.z});
            }
    };
    while (t <= sec) {
        float x = startX + std::clamp(sec > 0 ? t / sec : 1.0f, 0.0f, 1.0f) * (finishX - startX);
        setX(x);
        t += engine::Time::DeltaTime();
        OnMove.Raise((x - startX) / (finishX - startX));
        co_await engine::NextFrame{};
    }
    setX(finishX);
    LockArrowBtns(false);
    SetStateMove(State::stop);
}

void PageController::ChangeState(State state) {
    if (state == State::move) ChangeViewArrows();
    if (state == State::stop) PlaceThumb(_widthScrollBar * static_cast<float>(curr) / static_cast<float>(_countFrames));
}

void PageController::PlaceThumb(float x) {
    if (engine::Image* bar = _scrollBar.Get()) {
        engine::Vector3 p = bar->GetTransform().LocalPosition();
        bar->GetTransform().SetLocalPosition({x, p.y, p.z});
    }
}

float PageController::ThumbForScroll() const {
    ScrollCars* s = _scrollCars.Get();
    float pos = s ? s->NormalizePos() : 0;
    return _widthScrollBar * static_cast<float>(_countFrames - 1) / static_cast<float>(_countFrames) * pos;
}

void PageController::MoveToLastPage() {
    curr = _countFrames - 1;
    float x0 = _lines.empty() || !_lines[0] ? 0 : _lines[0]->LocalPosition().x;
    for (auto& l : _lines)
        if (engine::RectTransform* r = l.Get()) {
            engine::Vector3 p = r->LocalPosition();
            r->SetLocalPosition({x0 - _widthFrame * static_cast<float>(curr), p.y, p.z});
        }
    ScrollCars::curr = curr;
    ChangeViewArrows();
    PlaceThumb(_widthScrollBar * static_cast<float>(curr) / static_cast<float>(_countFrames));
}

void PageController::ClickPlay() {
    engine::Scenes::Load(GameController::PlayerData().CurrItemKey() ? SceneNames::ItemsScene : SceneNames::PacksScene);
}

void PageController::Update() {
    ScrollCars* s = _scrollCars.Get();
    if (!s || s->State() == ScrollCars::state::stop) return;
    PlaceThumb(ThumbForScroll());
    curr = ScrollCars::curr;
    ChangeViewArrows();
}

void PageController::OnChangeScrollState(ScrollCars::state, ScrollCars::state to) {
    if (to == ScrollCars::state::stop) {
        curr = ScrollCars::curr;
        PlaceThumb(ThumbForScroll());
        ChangeViewArrows();
        LockArrowBtns(false);
    } else {
        LockArrowBtns(true);
    }
}

// --- the scene -------------------------------------------------------------------------------

void CarSceneController::Fields(engine::FieldVisitor& v) {
    Field(v, "_topLine", _topLine);
    Field(v, "_bottomLine", _bottomLine);
    Field(v, "_progressPane", _progressPane);
    Field(v, "_minSecLoad", _minSecLoad);
    Field(v, "_close", _close);
    Field(v, "_pageController", _pageController);
    Field(v, "_carBtnPref", _carBtnPref);
    Field(v, "_scrollCar", _scrollCar);
    Field(v, "_emptyGarage", _emptyGarage);
}

void CarSceneController::Start() {
    CarBtn::MoveToPage += engine::Handler<&CarSceneController::OnCarPage>(this);
    engine::CanvasScaler* scaler = _topLine ? FitTallScreen(*_topLine.Get()) : nullptr;
    float toScreen = scaler ? ScaleHelper::CanvasToScreen(*scaler) : 1;
    _canvasWidth = std::nearbyint(static_cast<float>(engine::Screen::Width()) / toScreen) - 1;
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&CarSceneController::Close>(this);
    if (ProgressPane* p = _progressPane.Get()) p->Show(true);
    if (engine::SceneObject* e = _emptyGarage.Get()) e->SetActive(false);
    _startTime = engine::Time::RealtimeSinceStartup();
    const auto& carData = GameController::Data().CarData();
    engine::Ref<CarSceneController> self(this);
    auto progress = [self](int current, int total) {
        if (CarSceneController* me = self.Get()) me->Progress(current, total);
    };
    auto done = [self](const std::vector<Car::Car*>& cars) {
        if (CarSceneController* me = self.Get()) me->Done(cars);
    };
    if (carData)
        StartRoutine(carData->LoadCars(GameController::PlayerData().CarSaves().CarsInfo(), progress, done));
    else
        Done({});
    AdsController::ShowInterst();
    AdsController::ShowBanner();
}

void CarSceneController::OnDestroy() { CarBtn::MoveToPage -= engine::Handler<&CarSceneController::OnCarPage>(this); }

void CarSceneController::OnCarPage(int carNumber) {
    if (ScrollCars* s = _scrollCar.Get()) s->MoveToCarSelectedPage(carNumber);
}

void CarSceneController::Close() { engine::Scenes::Load(SceneNames::PacksScene); }

void CarSceneController::Progress(int current, int total) {
    if (ProgressPane* p = _progressPane.Get()) p->Percent(static_cast<float>(current) / static_cast<float>(total));
}

void CarSceneController::Done(const std::vector<Car::Car*>& cars) {
    const float marginX = _canvasWidth * 0.5f;
    _cars.clear();
    for (size_t k = 0; k < cars.size(); ++k) {
        const int i = static_cast<int>(k);
        Car::Car* car = cars[k];
        car->GetSceneObject().SetName(std::to_string(i));
        engine::RectTransform* line = (i % 4 < 2) ? _topLine.Get() : _bottomLine.Get();
        engine::SceneObject* obj = _carBtnPref ? engine::Instantiate(*_carBtnPref, line) : nullptr;
        CarBtn* btn = obj ? obj->GetComponent<CarBtn>() : nullptr;
        if (!btn) {
            engine::Log::Error("The garage has no car button template");
            engine::Destroy(&car->GetSceneObject());
            continue;
        }
        engine::RectTransform* r = obj->GetRectTransform();
        r->SetAnchorMin({0, 0.5f});
        r->SetAnchorMax({0, 0.5f});
        btn->Ini(car, i);
        r->SetLocalScale({0.5f, 0.5f, 1});
        float x = marginX * 0.5f + marginX * static_cast<float>(2 * (i / 4) + i % 2);
        r->SetLocalPosition({x, 0, car->GetTransform().LocalPosition().z});
        _cars.emplace_back(btn);
    }
    const int n = static_cast<int>(_cars.size());
    if (engine::SceneObject* e = _emptyGarage.Get()) e->SetActive(n == 0);
    if (PageController* pc = _pageController.Get()) {
        pc->Ini((n - 1) / 4 + 1, _canvasWidth);
        if (_showLastCar) {
            pc->MoveToLastPage();
            _showLastCar = false;
        }
    }
    float elapsed = engine::Time::RealtimeSinceStartup() - _startTime;
    if (ProgressPane* p = _progressPane.Get()) {
        if (elapsed < _minSecLoad)
            p->Show(false, _minSecLoad - elapsed);
        else
            p->Show(false);
    }
    _loaded = true;
}

}  // namespace CarScene
