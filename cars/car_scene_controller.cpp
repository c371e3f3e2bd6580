/*
 * Runs the garage: it checks which cars can be drawn, lays them out four to a page and keeps
 * buttons only near the page in view. CarSceneController::Start launches the check, and Done
 * receives the result, sets up PageController and builds the first buttons. PageController moves
 * the rows for arrow turns and copies the page from ScrollCars during swipes, keeping arrows and
 * thumb in step. The two meet in the rows' x position, from which CarSceneController works out the
 * page to build around. Rows get x from paging and y from LateUpdate, each leaving the other's
 * axis alone.
 */
#include "cars/car_scene_controller.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_controller.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "core/game_controller.h"
#include "core/scene_switcher.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/fields.h"
#include "engine/data/template.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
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

// The component also listens to its own OnChangeState, so ChangeState updates the arrows when a
// move starts and the thumb when it ends.
void PageController::Awake() {
    if (engine::Button* b = _leftBtn.Get()) b->onClick += engine::Handler<&PageController::ClickArrowL>(this);
    if (engine::Button* b = _rightBtn.Get()) b->onClick += engine::Handler<&PageController::ClickArrowR>(this);
    if (engine::Button* b = _playBtn.Get()) b->onClick += engine::Handler<&PageController::ClickPlay>(this);
    OnChangeState += engine::Handler<&PageController::ChangeState>(this);
    if (ScrollCars* s = _scrollCars.Get()) s->OnChangeState += engine::Handler<&PageController::OnChangeScrollState>(this);
}

void PageController::OnDestroy() {
    OnChangeState -= engine::Handler<&PageController::ChangeState>(this);
    if (ScrollCars* s = _scrollCars.Get()) s->OnChangeState -= engine::Handler<&PageController::OnChangeScrollState>(this);
}

// Needs countFrames of at least 1, since the thumb's width is divided by it. The full bar width is
// measured before the image is shrunk to one page's share: 300 units and 3 pages give a thumb of
// 100. A second call would measure the shrunken thumb, so a new window width goes through Resize
// instead.
void PageController::Ini(int countFrames, float widthFrame) {
    if (ScrollCars* s = _scrollCars.Get()) s->Ini(widthFrame, countFrames);
    _countFrames = countFrames;
    _widthFrame = widthFrame;
    // The cars drawn, not the records stored: a record the garage could not draw makes no page.
    needScroll = countFrames > 1;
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

// Listeners hear real changes only; setting the present state again raises nothing.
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
    const int from = curr;
    // The page number changes before the routine starts, so the arrows refreshed on State::move
    // already suit the target page. MovePage still gets the old number as its starting point.
    curr += step;
    StartRoutine(MovePage(from, curr));
}

void PageController::SetPagesX(float page) {
    for (auto& l : _lines)
        if (engine::RectTransform* r = l.Get()) r->SetAnchoredPosition({-page * _widthFrame, r->AnchoredPosition().y});
}

// Counted in pages rather than canvas units, so a window reshaped during the move still lands
// on the page.
engine::Routine PageController::MovePage(int fromPage, int toPage) {
    SetStateMove(State::move);
    float t = 0;
    while (t <= sec) {
        // A duration of zero or less would divide by zero, so k jumps straight to 1.
        const float k = std::clamp(sec > 0 ? t / sec : 1.0f, 0.0f, 1.0f);
        SetPagesX(static_cast<float>(fromPage) + k * static_cast<float>(toPage - fromPage));
        t += engine::Time::DeltaTime();
        OnMove.Raise(k);
        co_await engine::NextFrame{};
    }
    // The last pass of the loop can stop short of k = 1, as frames seldom add up to exactly sec;
    // this puts the rows exactly on the page. Arrows are unlocked before State::stop is raised, so
    // its listeners find them usable.
    SetPagesX(static_cast<float>(toPage));
    LockArrowBtns(false);
    SetStateMove(State::stop);
}

void PageController::Resize(float widthFrame) {
    _widthFrame = widthFrame;
    if (ScrollCars* s = _scrollCars.Get()) s->Ini(widthFrame, _countFrames);
    // Rows in motion are not snapped to curr here, which would make them jump; an arrow move picks
    // up the new width on its next frame.
    if (_state == State::stop && (!_scrollCars || _scrollCars->State() == ScrollCars::state::stop))
        SetPagesX(static_cast<float>(curr));
}

void PageController::ChangeState(State state) {
    if (state == State::move) ChangeViewArrows();
    // The thumb travels in steps of its own width: with a 300 unit bar and 3 pages, page 2 puts it
    // at 200.
    if (state == State::stop) PlaceThumb(_widthScrollBar * static_cast<float>(curr) / static_cast<float>(_countFrames));
}

void PageController::PlaceThumb(float x) {
    if (engine::Image* bar = _scrollBar.Get()) {
        engine::Vector3 p = bar->GetTransform().LocalPosition();
        bar->GetTransform().SetLocalPosition({x, p.y, p.z});
    }
}

// Scales the scroller's position so that 1 meets the last page's place in ChangeState: a 300 unit
// bar with 3 pages gives 300 * 2 / 3 = 200. Without a scroller the thumb stays at 0.
float PageController::ThumbForScroll() const {
    ScrollCars* s = _scrollCars.Get();
    float pos = s ? s->NormalizePos() : 0;
    return _widthScrollBar * static_cast<float>(_countFrames - 1) / static_cast<float>(_countFrames) * pos;
}

// Jumps without a routine or a state change, so the arrows and thumb that ChangeState would handle
// are updated here. ScrollCars::curr must follow too, because Update and OnChangeScrollState copy
// it back into curr. Call it after Ini, which sets the page count and width.
void PageController::MoveToLastPage() {
    curr = _countFrames - 1;
    SetPagesX(static_cast<float>(curr));
    ScrollCars::curr = curr;
    ChangeViewArrows();
    PlaceThumb(_widthScrollBar * static_cast<float>(curr) / static_cast<float>(_countFrames));
}

void PageController::ClickPlay() {
    engine::Scenes::Load(GameController::PlayerData().CurrItemKey() ? SceneNames::ItemsScene : SceneNames::PacksScene);
}

void PageController::Update() {
    ScrollCars* s = _scrollCars.Get();
    // While the scroller rests, curr belongs to the arrows; copying ScrollCars::curr then would
    // undo a page turn.
    if (!s || s->State() == ScrollCars::state::stop) return;
    PlaceThumb(ThumbForScroll());
    curr = ScrollCars::curr;
    ChangeViewArrows();
}

// Arrows stay locked for as long as the scroller is in any state but stop. When it stops, the page
// and thumb are read once more, since Update no longer does so.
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
    Field(v, "_bg", _bg);
    Field(v, "_shelfLine", _shelfLine);
    Field(v, "_shelfOffset", _shelfOffset);
    Field(v, "_floorLine", _floorLine);
    Field(v, "_floorOffset", _floorOffset);
}

void CarSceneController::Start() {
    CarBtn::MoveToPage += engine::Handler<&CarSceneController::OnCarPage>(this);
    // The canvas may not have been laid out for this window yet.
    engine::Canvas::UpdateAllLayouts();
    // The width must be measured after the layout pass. The screen generation is stored with it,
    // so Update can tell when the measure is out of date.
    _canvasWidth = PageWidth();
    _generation = engine::Screen::Generation();
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&CarSceneController::Close>(this);
    if (ProgressPane* p = _progressPane.Get()) p->Show(true);
    if (engine::SceneObject* e = _emptyGarage.Get()) e->SetActive(false);
    _startTime = engine::Time::RealtimeSinceStartup();
    const auto& carData = GameController::Data().CarData();
    // The check runs as a routine and reports later, so both callbacks go through this Ref and do
    // nothing once it no longer yields the component.
    engine::Ref<CarSceneController> self(this);
    auto progress = [self](int current, int total) {
        if (CarSceneController* me = self.Get()) me->Progress(current, total);
    };
    auto done = [self](std::shared_ptr<Car::CarsData::CarMaker> maker, std::vector<Car::CarsData::CarInfo> drawable) {
        if (CarSceneController* me = self.Get()) me->Done(std::move(maker), std::move(drawable));
    };
    if (carData)
        StartRoutine(carData->CheckCars(GameController::PlayerData().CarSaves().CarsInfo(), progress, done));
    else
        Done(nullptr, {});
    AdsController::ShowInterst();
    AdsController::ShowBanner();
}

float CarSceneController::PageWidth() const {
    // A page is the canvas's width, in canvas units, whatever the scaler made of the window.
    engine::Canvas* c = _topLine ? engine::FindCanvas(_topLine->GetTransform()) : nullptr;
    engine::Canvas* root = c ? c->RootCanvas() : nullptr;
    const engine::RectTransform* r = root ? root->GetSceneObject().GetRectTransform() : nullptr;
    return r ? std::floor(r->Size().x) : static_cast<float>(engine::Screen::Width());
}

void CarSceneController::Update() {
    // Before loading ends only the width is refreshed, and Done will use it. Afterwards the built
    // buttons are placed again and the pages resized; buttons built later take the new width from
    // PlaceCar.
    if (engine::Screen::Generation() != _generation) {
        _generation = engine::Screen::Generation();
        engine::Canvas::UpdateAllLayouts();
        _canvasWidth = PageWidth();
        if (_loaded) {
            for (int k = _builtFrom; k < _builtTo; ++k)
                if (CarBtn* b = _cars[static_cast<size_t>(k)].Get()) PlaceCar(*b->GetSceneObject().GetRectTransform(), k);
            if (PageController* pc = _pageController.Get()) pc->Resize(_canvasWidth);
        }
    }
    if (_loaded) {
        // Turned by an arrow, a swipe or a tap: the neighbours of the new page are made ready.
        if (const int page = PageInView(); page != _pageShown) ShowPagesAround(page);
    }
}

// Reads the page from where the rows are, not from curr, so buttons follow the movement itself.
// With a width of 1000 and the rows at x = -1600 the page is 1.6, rounded to 2. Without rows or a
// width it falls back to curr, and the result stays within the existing pages.
int CarSceneController::PageInView() const {
    const PageController* pc = _pageController.Get();
    if (!pc) return 0;
    const int last = pc->_countFrames - 1;
    const engine::RectTransform* rows = pc->_lines.empty() ? nullptr : pc->_lines.front().Get();
    if (!rows || _canvasWidth <= 0) return std::clamp(pc->curr, 0, std::max(last, 0));
    const float page = -rows->AnchoredPosition().x / _canvasWidth;
    return std::clamp(static_cast<int>(std::lround(page)), 0, std::max(last, 0));
}

void CarSceneController::ShowPagesAround(int page) {
    _pageShown = page;
    const int n = static_cast<int>(_cars.size());
    // The range covers three pages, cut to the cars there are: page 2 of 14 cars gives 4 to 14,
    // and page 0 gives 0 to 8.
    const int from = std::clamp((page - 1) * 4, 0, n), to = std::clamp((page + 2) * 4, 0, n);
    for (int k = _builtFrom; k < _builtTo; ++k) {
        if (k >= from && k < to) continue;
        if (CarBtn* b = _cars[static_cast<size_t>(k)].Get()) engine::Destroy(&b->GetSceneObject());
        // The entry is emptied at once, so coming back to this page builds the button anew.
        _cars[static_cast<size_t>(k)] = {};
    }
    for (int k = from; k < to; ++k)
        if (!_cars[static_cast<size_t>(k)]) _cars[static_cast<size_t>(k)] = BuildButton(k);
    _builtFrom = from;
    _builtTo = to;
}

// Returns null when the car cannot be made or the button template is missing. In the second case
// the car and any half-made object are destroyed, so nothing is left on the row. Index i must lie
// within _drawable.
CarBtn* CarSceneController::BuildButton(int i) {
    Car::Car* car = _maker ? _maker->Make(_drawable[static_cast<size_t>(i)]) : nullptr;
    if (!car) return nullptr;
    car->GetSceneObject().SetName(std::to_string(i));
    // Of each four cars the first two stand on the top row and the next two on the bottom one: 4
    // and 5 on top, 6 and 7 below.
    engine::RectTransform* line = (i % 4 < 2) ? _topLine.Get() : _bottomLine.Get();
    engine::SceneObject* obj = _carBtnPref ? engine::Instantiate(*_carBtnPref, line) : nullptr;
    CarBtn* btn = obj ? obj->GetComponent<CarBtn>() : nullptr;
    if (!btn) {
        engine::Log::ErrorOnce("garage car button", "The garage has no car button template");
        if (obj) engine::Destroy(obj);
        engine::Destroy(&car->GetSceneObject());
        return nullptr;
    }
    engine::RectTransform* r = obj->GetRectTransform();
    r->SetAnchorMin({0, 0.5f});
    r->SetAnchorMax({0, 0.5f});
    // Ini copies the car's own position to the button, so the scale, depth and place in the row
    // are set after it.
    btn->Ini(car, i);
    btn->_pages = _pageController;
    r->SetLocalScale({0.5f, 0.5f, 1});
    r->SetLocalPosition({0, 0, car->GetTransform().LocalPosition().z});
    PlaceCar(*r, i);
    return btn;
}

std::optional<float> CarSceneController::CanvasY(float share) const {
    const engine::SpriteRenderer* sr = _bg.Get();
    const engine::Camera* cam = engine::Camera::Main();
    engine::Canvas* c = _topLine ? engine::FindCanvas(_topLine->GetTransform()) : nullptr;
    engine::Canvas* root = c ? c->RootCanvas() : nullptr;
    const engine::RectTransform* r = root ? root->GetSceneObject().GetRectTransform() : nullptr;
    if (!sr || !sr->sprite || sr->sprite->PixelsPerUnit() <= 0 || !cam || cam->orthographicSize <= 0 || !r) return std::nullopt;
    const engine::Transform& t = sr->GetTransform();
    // Only the backdrop's own scale counts, and its position is taken as its middle. A height of
    // 10 centred at 0 puts share 0.25 at -2.5; with the camera at 0, orthographicSize 5 and a
    // canvas 1080 high, that is -2.5 * 1080 / 10 = -270 from the canvas centre.
    const float height = sr->sprite->GetRect().height / sr->sprite->PixelsPerUnit() * t.LocalScale().y;
    const float worldY = t.Position().y + (share - 0.5f) * height;
    // The canvas stands square in front of the camera and spans its view.
    return (worldY - cam->GetTransform().Position().y) * r->Size().y / (2 * cam->orthographicSize);
}

// Runs every frame so the rows keep to the backdrop as it or the camera changes. A share of 0 or
// less leaves that row where it is, and so does a missing backdrop or camera.
void CarSceneController::LateUpdate() {
    auto stand = [this](engine::RectTransform* line, float share, float offset) {
        if (!line || share <= 0) return;
        if (std::optional<float> y = CanvasY(share)) line->SetAnchoredPosition({line->AnchoredPosition().x, *y + offset});
    };
    stand(_topLine.Get(), _shelfLine, _shelfOffset);
    stand(_bottomLine.Get(), _floorLine, _floorOffset);
}

void CarSceneController::PlaceCar(engine::RectTransform& r, int i) const {
    // Two cars a row, each in the middle of its half of the page.
    const float half = _canvasWidth * 0.5f;
    engine::Vector3 p = r.LocalPosition();
    // With a page 1000 wide, cars 0 and 2 stand at 250, cars 1 and 3 at 750, and car 4 begins the
    // next page at 1250. The row itself is moved to turn pages, so these places stay fixed until
    // the width changes.
    r.SetLocalPosition({half * 0.5f + half * static_cast<float>(2 * (i / 4) + i % 2), 0, p.z});
}

// MoveToPage is static and outlives the scene, so a handler left on it would point to a destroyed
// component.
void CarSceneController::OnDestroy() { CarBtn::MoveToPage -= engine::Handler<&CarSceneController::OnCarPage>(this); }

void CarSceneController::OnCarPage(int carNumber) {
    if (ScrollCars* s = _scrollCar.Get()) s->MoveToCarSelectedPage(carNumber);
}

void CarSceneController::Close() { engine::Scenes::Load(SceneNames::PacksScene); }

void CarSceneController::Progress(int current, int total) {
    if (ProgressPane* p = _progressPane.Get()) p->Percent(static_cast<float>(current) / static_cast<float>(total));
}

void CarSceneController::Done(std::shared_ptr<Car::CarsData::CarMaker> maker,
                              std::vector<Car::CarsData::CarInfo> drawable) {
    // The maker and the list must be in place before ShowPagesAround, because BuildButton reads
    // both.
    _maker = std::move(maker);
    _drawable = std::move(drawable);
    _cars.assign(_drawable.size(), {});
    const int n = static_cast<int>(_cars.size());
    if (engine::SceneObject* e = _emptyGarage.Get()) e->SetActive(n == 0);
    if (PageController* pc = _pageController.Get()) {
        // Rounds up to whole pages: 4 cars make 1 and 5 make 2. With no cars, -1 / 4 is 0 in
        // integer division, so one page remains and PageController never divides by zero.
        pc->Ini((n - 1) / 4 + 1, _canvasWidth);
        // The request is static, so it can be made before this scene exists, and it is cleared
        // once used. The jump comes before PageInView below, so the first buttons built are those
        // around the last page.
        if (_showLastCar) {
            pc->MoveToLastPage();
            _showLastCar = false;
        }
    }
    ShowPagesAround(PageInView());
    float elapsed = engine::Time::RealtimeSinceStartup() - _startTime;
    if (ProgressPane* p = _progressPane.Get()) {
        // The cover stays up for at least _minSecLoad: with 2 seconds asked and 0.5 gone, it is
        // given another 1.5.
        if (elapsed < _minSecLoad)
            p->Show(false, _minSecLoad - elapsed);
        else
            p->Show(false);
    }
    // Set last, since it lets Update start moving and rebuilding buttons. It turns true even while
    // the cover still has time left.
    _loaded = true;
}

}  // namespace CarScene
