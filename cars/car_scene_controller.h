#pragma once
// The garage: every car of the collection as a button, four to a page, turned by arrows or by
// a swipe, with a thin scroll bar and a loading cover.

#include <memory>
#include <optional>
#include <vector>

#include "cars/cars_data.h"
#include "cars/scroll_cars.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class ProgressPane;
namespace engine {
class Template;
class SpriteRenderer;
}
namespace Car {
class Car;
}

namespace CarScene {

class CarBtn;

class PageController : public engine::Component {
public:
    enum class State { stop = 0, move = 1, drag = 2, damping = 3 };

    engine::Ref<engine::Button> _leftBtn, _rightBtn;
    engine::Ref<engine::Button> _playBtn;
    engine::Ref<engine::Image> _scrollBar;
    std::vector<engine::Ref<engine::RectTransform>> _lines;
    engine::Ref<engine::Transform> _progressBar;
    engine::Ref<ScrollCars> _scrollCars;
    bool needScroll = false;
    int _countFrames = 1;
    float _widthFrame = 0;
    float sec = 0.4f;
    int curr = 0;
    State _state = State::stop;
    float _widthScrollBar = 0;
    engine::Event<float> OnMove;
    engine::Event<State> OnChangeState;

    const char* TypeName() const override { return "PageController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void Ini(int countFrames, float widthFrame);
    void MoveToLastPage();
    // The window changed shape: pages of the new width, the same page in view.
    void Resize(float widthFrame);
    State StateMove() const { return _state; }
    void SetStateMove(State s);
    void LockArrowBtns(bool val);
    void ClickArrowL();
    void ClickArrowR();
    void ClickPlay();
    void ChangeViewArrows();

private:
    void TurnPage(int step);
    void ChangeState(State state);
    void OnChangeScrollState(ScrollCars::state from, ScrollCars::state to);
    void PlaceThumb(float x);
    float ThumbForScroll() const;
    engine::Routine MovePage(int fromPage, int toPage);
    void SetPagesX(float page);
};

class CarSceneController : public engine::Component {
public:
    engine::Ref<engine::RectTransform> _topLine, _bottomLine;
    engine::Ref<ProgressPane> _progressPane;
    float _minSecLoad = 2;
    engine::Ref<engine::Button> _close;
    engine::Ref<PageController> _pageController;
    std::shared_ptr<engine::Template> _carBtnPref;
    engine::Ref<ScrollCars> _scrollCar;
    // Shown instead of an empty page while the collection holds no car.
    engine::Ref<engine::SceneObject> _emptyGarage;
    // The backdrop, and where on it the rows stand: the share of its height, from the bottom, of
    // the shelf's top and of the floor's edge, and each row line's height above that line in
    // canvas units. The rows follow the lines however the backdrop had to grow.
    engine::Ref<engine::SpriteRenderer> _bg;
    float _shelfLine = 0, _shelfOffset = 0, _floorLine = 0, _floorOffset = 0;
    // One entry per car drawn, in collection order; a button exists only for the cars of the
    // page in view and the pages either side of it (the entry is empty for the others).
    std::vector<engine::Ref<CarBtn>> _cars;
    static inline bool _showLastCar = false;

    const char* TypeName() const override { return "CarSceneController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void ShowLastCar() { _showLastCar = true; }
    void Close();
    // True once the cars are laid out and the cover is gone.
    bool Loaded() const { return _loaded; }

private:
    void Progress(int current, int total);
    void Done(std::shared_ptr<Car::CarsData::CarMaker> maker, std::vector<Car::CarsData::CarInfo> drawable);
    // The page whose cars are in view: the one the rows have moved nearest to.
    int PageInView() const;
    // Builds the buttons of the page and its neighbours and lets go of all others.
    void ShowPagesAround(int page);
    CarBtn* BuildButton(int i);
    void OnCarPage(int carNumber);
    engine::Routine HideCover(float seconds);
    float PageWidth() const;
    // The canvas height of the line `share` of the backdrop (nullopt: no backdrop or camera).
    std::optional<float> CanvasY(float share) const;
    void PlaceCar(engine::RectTransform& r, int i) const;
    float _canvasWidth = 0;
    std::shared_ptr<Car::CarsData::CarMaker> _maker;
    std::vector<Car::CarsData::CarInfo> _drawable;
    int _builtFrom = 0, _builtTo = 0;  // the cars with buttons: [_builtFrom, _builtTo)
    int _pageShown = -1;
    unsigned _generation = 0;
    float _startTime = 0;
    bool _loaded = false;
};

}  // namespace CarScene
