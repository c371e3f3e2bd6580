// The prize cars over the shipped content: the catalogue's draws, building cars from stored
// records, the prize scene's gift, the garage's pages and the close-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../e2e/real_game.h"
#include "cars/car.h"
#include "cars/car_btn.h"
#include "cars/car_scene_controller.h"
#include "cars/clear_of_band.h"
#include "cars/end_animation_listerner.h"
#include "cars/move_car_anim.h"
#include "cars/play_other_game_btn.h"
#include "cars/prize_scene_controller.h"
#include "cars/scroll_cars.h"
#include "engine/core/world.h"
#include "core/data.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/json_io.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/platform/app_launcher.h"
#include "engine/platform/gallery.h"
#include "engine/platform/toast.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "screenshots/button_save_screenshot.h"

namespace {

using Car::CarsData;
using Cars = CarsData::Cars;
using Info = CarsData::CarInfo;

// Joins the test framework's set-up and tear-down to the helpers that run the real game, so the
// tests below work on the shipped catalogue, scenes and saves.
class Cars_ : public ::testing::Test, public e2e::RealGame {
protected:
    // Usable before a scene is started: the draw tests read the catalogue without calling Start or
    // Go.
    const CarsData& Catalogue() { return *GameController::Data().CarData(); }
    // A component to own routines started outside a scene controller.
    struct Host : engine::Component {};
    Host* MakeHost() { return engine::SceneObject::Create("Host")->AddComponent<Host>(); }
    // Adds n cars to whatever is already owned, going round the fifteen models and ten wheel
    // numbers; car 12 is model 12 on wheels 3. The arguments of a record run model, front wheel,
    // back wheel, door, hood, body. The hood is -1 for a model without hoods, since index 0 would
    // point at a picture that does not exist.
    void Own(int n) {
        std::vector<Info> cars;
        for (int i = 0; i < n; ++i) cars.emplace_back(static_cast<Cars>(i % 15), 1 + i % 10, 1 + i % 10, 0, Hoods(i % 15) ? 0 : -1, 0);
        GameController::PlayerData().CarSaves().AddNew(cars);
    }
    int Hoods(int model) { return Catalogue().GetCount(static_cast<Cars>(model), CarsData::CarPart::Hood); }
    // The first scene starts the engine; later ones load as a button would.
    void Go(const std::string& scene) {
        if (_started) {
            Load(scene);
        } else {
            Start(scene);
            _started = true;
        }
    }
    // Set by Go alone. A test that calls Start itself leaves it false, so a later Go in that test
    // would start the game again instead of loading a scene.
    bool _started = false;
};

// The seven window shapes, from 9:21 portrait to 32:9.
struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{540, 1260}, {720, 1280}, {1080, 1080}, {1024, 768}, {1280, 720}, {2520, 1080}, {2560, 720}};

struct ScreenBox {
    float x0, y0, x1, y1;  // pixels, y up from the bottom edge
};
// Corners 0 and 2 are opposite ones, and taking the smaller and larger of each coordinate keeps x0
// <= x1 and y0 <= y1 even for a mirrored rectangle.
ScreenBox BoxOf(engine::Transform& t) {
    auto c = t.AsRect()->GetWorldCorners();
    engine::Vector2 a = e2e::ScreenOf(c[0]), b = e2e::ScreenOf(c[2]);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A button a small finger can take: inside the window, clear of the bottom edge where a wrist
// rests, and at least 7 % of the window's shorter side across.
void ExpectReachable(engine::Transform& t, Shape s) {
    // Puts the button's name into a failure message, as several buttons go through this check in
    // one loop.
    SCOPED_TRACE(t.GetSceneObject().Name());
    ScreenBox b = BoxOf(t);
    EXPECT_GE(b.x0, 0);
    EXPECT_LE(b.x1, s.w);
    EXPECT_LE(b.y1, s.h);
    EXPECT_GE(b.y0, 0.03f * s.h) << "along the bottom edge";
    // In a 540x1260 window this is 37.8 pixels, and the 3 % of the height kept free at the bottom
    // happens to be 37.8 as well.
    const float least = 0.07f * static_cast<float>(std::min(s.w, s.h));
    EXPECT_GE(b.x1 - b.x0, least);
    EXPECT_GE(b.y1 - b.y0, least);
}

// Matches the two-digit numbers in the picture names: 7 gives "07", 45 gives "45".
std::string Padded(size_t k) { return (k < 10 ? "0" : "") + std::to_string(k); }

// The five models a player can draw while owning at most three cars.
bool Free(Cars c) {
    return c == Cars::bugCar || c == Cars::hondaCar || c == Cars::retroCar || c == Cars::smartCar || c == Cars::yellowCar;
}

TEST_F(Cars_, NewCarsComeFromTheFreePoolFirstAndAlwaysFitTheirModel) {
    // A fixed seed makes the 1200 draws below the same on each run.
    engine::Random::Seed(5);
    const CarsData& data = Catalogue();
    ASSERT_EQ(data._countParts.size(), 15u);
    std::set<int> models;
    for (int owned : {0, 3, 4, 9}) {
        // The owned cars are all jeeps, a model outside the free pool, so it is the number of cars
        // owned that opens the other models: 3 is the last count on the free side and 4 the first
        // beyond it.
        std::vector<Info> exists(static_cast<size_t>(owned), Info(Cars::jeepCar, 1, 1, 0, 0, 0));
        for (int draw = 0; draw < 300; ++draw) {
            Info c = data.CreateNewCar(exists);
            if (owned <= 3) {
                EXPECT_TRUE(Free(c.Id)) << owned;
            } else {
                // Gathered over the 600 draws made with 4 and 9 cars owned, which together must
                // meet all fifteen models.
                models.insert(static_cast<int>(c.Id));
            }
            EXPECT_EQ(c.headwheel, c.backwheel);
            // Wheels are numbered from 1 up to and including the count, while the body, door and
            // hood below are indexes from 0 to count - 1, with -1 for a part the model lacks.
            EXPECT_GE(c.backwheel, 1);
            EXPECT_LE(c.backwheel, data.countVariantsWheels);
            for (auto [part, index] : {std::pair{CarsData::CarPart::Body, c.body}, {CarsData::CarPart::Door, c.door},
                                       {CarsData::CarPart::Hood, c.hood}}) {
                int count = data.GetCount(c.Id, part);
                if (count == 0) {
                    EXPECT_EQ(index, -1);
                } else {
                    EXPECT_GE(index, 0);
                    EXPECT_LT(index, count);
                }
            }
        }
    }
    EXPECT_EQ(models.size(), 15u) << "from four cars on, any of the fifteen models";
    // The motorbike has no hood to choose.
    EXPECT_EQ(data.GetCount(Cars::motoCar, CarsData::CarPart::Hood), 0);
}

TEST_F(Cars_, ADrawLikeAnOwnedCarIsRedrawnButNotForEver) {
    CarsData tiny;
    tiny.countVariantsWheels = 1;
    // Every combination of every model is owned: the thirtieth draw is a copy, and it comes.
    std::vector<Info> all;
    for (int m = 0; m < 15; ++m) {
        // The counts after the model are bodies, doors and hoods. With one body, one door, no hood
        // and one wheel, each model has a single combination.
        tiny._countParts.push_back({static_cast<Cars>(m), 1, 1, 0});
        all.emplace_back(static_cast<Cars>(m), m % 2 ? 7 : 1, 1, 0, -1, 0);  // headwheel is not compared
    }
    // No new car is possible here, so a redraw without a limit would hang the test.
    Info c = tiny.CreateNewCar(all);
    EXPECT_EQ(c.backwheel, 1);
    EXPECT_EQ(c.body, 0);
    EXPECT_EQ(c.door, 0);
    EXPECT_EQ(c.hood, -1);
}

// Every model with two bodies, one door, no hood and one wheel: a draw differs from another
// only by its body.
CarsData TwoBodies(int wheels = 1) {
    CarsData data;
    data.countVariantsWheels = wheels;
    // Two bodies, one door, no hood, in that order.
    for (int m = 0; m < 15; ++m) data._countParts.push_back({static_cast<Cars>(m), 2, 1, 0});
    return data;
}

// The first draw of a seed: with nothing owned it is what comes back.
Info FirstDraw(const CarsData& data, uint64_t seed) {
    // Seeding again with the same number replays the same draws, which lets a test learn what the
    // first draw holds before it decides what is owned.
    engine::Random::Seed(seed);
    return data.CreateNewCar({});
}

TEST_F(Cars_, ADrawLikeAnOwnedCarIsRedrawnAndTheFrontWheelDoesNotTellThemApart) {
    const CarsData data = TwoBodies();
    // Searches for a seed whose first draw has body 0, the body the owned cars are given below.
    uint64_t seed = 1;
    while (FirstDraw(data, seed).body != 0) ++seed;
    // Each model owned with body 0, so the seed's first draw is a copy whatever model it takes.
    for (int frontWheel : {1, 7}) {
        // A drawn car has equal wheels, here 1 and 1. With owned cars on front wheel 7, a
        // comparison that included the front wheel would see no copy and let body 0 through;
        // getting body 1 both times shows it is ignored.
        std::vector<Info> owned;
        for (int m = 0; m < 15; ++m) owned.emplace_back(static_cast<Cars>(m), frontWheel, 1, 0, -1, 0);
        engine::Random::Seed(seed);
        EXPECT_EQ(data.CreateNewCar(owned).body, 1) << "front wheel " << frontWheel;
    }
}

TEST_F(Cars_, WhenEveryCombinationIsOwnedTheLastOfThirtyDrawsComes) {
    const CarsData data = TwoBodies(2);
    // Fifteen models, two wheels and two bodies make 60 owned cars, which leaves nothing new to
    // draw.
    std::vector<Info> owned;
    for (int m = 0; m < 15; ++m)
        for (int wheel : {1, 2})
            for (int body : {0, 1}) owned.emplace_back(static_cast<Cars>(m), wheel, wheel, 0, -1, body);
    // Not the first draw given up on: over some seeds the copy that comes is another one.
    int otherThanFirst = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        const Info first = FirstDraw(data, seed);
        engine::Random::Seed(seed);
        const Info c = data.CreateNewCar(owned);
        // The model is left out of the comparison. With nothing owned the first draw takes a free
        // model, with sixty owned it may take one of the fifteen, so the models could differ
        // without a redraw having happened.
        otherThanFirst += c.backwheel != first.backwheel || c.body != first.body;
    }
    // Over twenty seeds a few last draws may equal the first by chance, so more than five
    // different ones are enough to show that redraws took place.
    EXPECT_GT(otherThanFirst, 5);
}

TEST_F(Cars_, SpritesAreListedInNumberOrderSoIndexKDrawsPictureK) {
    auto wheels = engine::ResourceStore::LoadAll<engine::Sprite>(Catalogue()._pathToWheelFolder);
    ASSERT_GE(wheels.size(), 46u) << "imported cars point up to wheel 45";
    // Stored records hold indexes, not names, so index 7 has to be "wheel07". An order by anything
    // but number, or a gap in the numbers, would change how saved cars look.
    for (size_t k = 0; k < wheels.size(); ++k) {
        EXPECT_EQ(engine::ResourceStore::PathOf(wheels[k].get()), Catalogue()._pathToWheelFolder + "/wheel" + Padded(k));
    }
    for (int m = 0; m < 15; ++m) {
        std::string model = CarsData::Name(static_cast<Cars>(m));
        for (auto [folder, stem, part] : {std::tuple{"carBody", "body", CarsData::CarPart::Body},
                                          {"carDoor", "door", CarsData::CarPart::Door},
                                          {"carhood", "hood", CarsData::CarPart::Hood}}) {
            std::string path = "Sprites/Cars/" + model + "/" + folder;
            auto list = engine::ResourceStore::LoadAll<engine::Sprite>(path);
            // The catalogue's counts are kept apart from the pictures. A count too high would let
            // a draw choose a part with no picture, one too low would leave a picture out of the
            // draws.
            ASSERT_EQ(static_cast<int>(list.size()), Catalogue().GetCount(static_cast<Cars>(m), part)) << path;
            for (size_t k = 0; k < list.size(); ++k) {
                EXPECT_EQ(engine::ResourceStore::PathOf(list[k].get()), path + "/" + stem + Padded(k));
            }
        }
    }
}

TEST_F(Cars_, LoadCarsBuildsEachModelOnceAFrameAndSkipsRecordsItCannotDraw) {
    Start("TestScene");
    Host* host = MakeHost();
    std::vector<std::pair<int, int>> progress;
    std::vector<Car::Car*> got;
    bool called = false;
    auto onProgress = [&](int c, int t) { progress.emplace_back(c, t); };
    auto onDone = [&](const std::vector<Car::Car*>& cars) {
        called = true;
        got = cars;
    };
    // Nothing to load: the callback comes at once.
    host->StartRoutine(Catalogue().LoadCars({}, onProgress, onDone));
    EXPECT_TRUE(called);
    EXPECT_TRUE(got.empty());

    // The empty load above has set this flag, so it is cleared before the next load is judged.
    called = false;
    std::vector<Info> three(3, Info(Cars::hondaCar, 2, 2, 1, 0, 1));
    three[2] = Info(Cars::hondaCar, 3, 46, 0, 1, 2);  // the earlier edition's last wheel
    host->StartRoutine(Catalogue().LoadCars(three, onProgress, onDone));
    EXPECT_FALSE(called) << "the model's resources cost one frame";
    runner.Frame();
    ASSERT_TRUE(called);
    // 1 of 3 is reported twice, then 2 and 3. The list is compared whole, so it also shows that
    // the empty load before reported nothing.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(got.size(), 3u);
    auto wheels = engine::ResourceStore::LoadAll<engine::Sprite>(Catalogue()._pathToWheelFolder);
    auto bodies = engine::ResourceStore::LoadAll<engine::Sprite>("Sprites/Cars/hondaCar/carBody");
    EXPECT_EQ(got[0]->_body->sprite, bodies[1]);
    EXPECT_EQ(got[0]->_backWheel->sprite, wheels[2]);
    EXPECT_EQ(got[2]->_backWheel->sprite, wheels[45]);
    EXPECT_EQ(got[2]->_headWheel->sprite, wheels[45]) << "wheel 46 is 45 on both axles, whatever headwheel says";
    // The replaced wheel affects the drawing alone: the car still carries its record with wheel
    // 46.
    EXPECT_EQ(got[2]->CarInfo(), three[2]);

    // Records beyond the pictures (an old import) are left out, logged, and stay stored.
    engine::LogCapture log;
    auto& saves = GameController::PlayerData().CarSaves();
    // The first and last records can be drawn. Between them stand a body index past the pictures,
    // a model number outside the catalogue and a wheel number past the wheels. The motorbike's
    // hood of -1 is valid, as that model has none.
    saves.AddNew({Info(Cars::jeepCar, 1, 1, 0, 0, 0), Info(Cars::jeepCar, 1, 1, 0, 0, 9), Info(static_cast<Cars>(40), 1, 1, 0, 0, 0),
                  Info(Cars::bugCar, 60, 60, 0, 0, 0), Info(Cars::motoCar, 2, 2, 2, -1, 0)});
    // Read before the load, so the comparison at the end shows that leaving cars out does not
    // rewrite the collection.
    std::string stored = engine::Preferences::GetString("p_Cars");
    called = false;
    host->StartRoutine(Catalogue().LoadCars(saves.CarsInfo(), nullptr, onDone));
    // The models' resources are loaded over frames, so the two drawable models need more than the
    // single frame used above.
    runner.Frames(5);
    ASSERT_TRUE(called);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->CarInfo().Id, Cars::jeepCar);
    EXPECT_EQ(got[1]->CarInfo().Id, Cars::motoCar);
    // The log counts records from 0, so "Car 1" is the second one.
    EXPECT_TRUE(log.Contains("Car 1 of the collection (jeepCar) is not shown: body 9 of 3"));
    EXPECT_TRUE(log.Contains("Car 2 of the collection names no model"));
    EXPECT_TRUE(log.Contains("Car 3 of the collection (bugCar) is not shown: wheels 60/60"));
    EXPECT_EQ(engine::Preferences::GetString("p_Cars"), stored);
    EXPECT_EQ(saves.CarsInfo().size(), 5u);
}

TEST_F(Cars_, AOneShotListenerAnswersOnceAndOthersStay) {
    Start("TestScene");
    auto* l = engine::SceneObject::Create("Gift")->AddComponent<EndAnimationListerner>();
    l->stateAnimation("nobody");  // no list yet: nothing happens
    int once = 0, always = 0;
    auto* host = MakeHost();
    using E = EndAnimationListerner;
    // The one-shot stands directly before a lasting listener for the same event. If removing it
    // while the list is walked skipped the next entry, the lasting one would count 1 instead of 2.
    l->addEvent({"OpenPrize", E::eventsType::oneShot, E::Callback::Lambda(host, [&](engine::SceneObject*) { ++once; })});
    l->addEvent({"OpenPrize", E::eventsType::always, E::Callback::Lambda(host, [&](engine::SceneObject*) { ++always; })});
    l->addEvent({"endOpen", E::eventsType::oneShot, E::Callback::Lambda(host, [&](engine::SceneObject*) { ++once; })});
    l->stateAnimation("OpenPrize");
    l->stateAnimation("OpenPrize");
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
    // The one-shot that fired is gone; the lasting listener and the one-shot waiting for "endOpen"
    // remain.
    EXPECT_EQ(l->list->size(), 2u);
    l->stateAnimation("endOpen");
    EXPECT_EQ(once, 2);
}

// --- the prize scene --------------------------------------------------------------------------

class Prize : public Cars_ {
protected:
    // Opens the prize scene and runs it until the gift has landed, as taps count as clicks from
    // then on. The wait ends after 600 frames at the latest, and the result is null when the scene
    // has no controller, so callers check it or the state.
    PrizeSceneController* StartPrize() {
        Go("PrizeScene");
        PrizeSceneController* p = e2e::FindFirst<PrizeSceneController>();
        for (int i = 0; i < 600 && p && p->State() == PrizeSceneController::CurrState::fly; ++i) runner.Frame();
        return p;
    }
    // A failed ASSERT leaves this helper and not the test that called it; the test runs on with
    // the failure recorded.
    void TapGift() { ASSERT_TRUE(TapPath("Canvas/Tap")); }
};

TEST_F(Prize, TheCarIsSavedBeforeAnyTapAsTheStoredTextOfOneCar) {
    Start("PrizeScene");
    auto& cars = GameController::PlayerData().CarSaves().CarsInfo();
    ASSERT_EQ(cars.size(), 1u);
    const Info& c = cars[0];
    EXPECT_TRUE(Free(c.Id));
    char text[200];
    // The text is compared character by character, so the order of the keys counts: the back wheel
    // comes before the front wheel here, the reverse of the constructor's order.
    std::snprintf(text, sizeof text, R"({"_carsInfo":[{"Id":%d,"backwheel":%d,"headwheel":%d,"door":%d,"hood":%d,"body":%d}]})",
                  static_cast<int>(c.Id), c.backwheel, c.headwheel, c.door, c.hood, c.body);
    EXPECT_EQ(engine::Preferences::GetString("p_Cars"), text);
    // One frame later the car stands in the gift.
    PrizeSceneController* p = e2e::FindFirst<PrizeSceneController>();
    ASSERT_TRUE(p->_newCarObj);
    EXPECT_EQ(p->_newCarObj->GetTransform().Parent(), p->_carContent.Get());
}

TEST_F(Prize, EachTapShowsTheNextStillThenKnocksOpenTheBox) {
    for (int pieces : {4, 3}) {
        PrizeSceneController* p = StartPrize();
        ASSERT_TRUE(p);
        // The number of taps follows the length of this list. The second round, with three pieces,
        // shows that the stops are worked out from it and not set for four.
        p->pices.resize(static_cast<size_t>(pieces));
        ASSERT_EQ(p->State(), PrizeSceneController::CurrState::clicks);
        engine::Animator* main = p->_mainAnimator.Get();
        // The animation stands still at speed 0 and is moved from still to still by the taps.
        EXPECT_EQ(main->speed, 0);
        EXPECT_TRUE(p->_topImg->GetSceneObject().ActiveSelf());
        // Tap k stops the animation at k / pieces: with four pieces at 0, 0.25 and 0.5, while the
        // fourth tap sets it running from 0.75.
        for (int k = 0; k < pieces; ++k) {
            TapGift();
            // The last tap lets the animation run on at once.
            if (k + 1 < pieces)
                EXPECT_NEAR(main->NormalizedTime(), float(k) / float(pieces), 0.02f) << pieces << " pieces, tap " << k;
            else
                EXPECT_GE(main->NormalizedTime(), float(k) / float(pieces) - 0.001f);
            EXPECT_TRUE(p->pices[static_cast<size_t>(k)]->GetSceneObject().ActiveSelf());
            EXPECT_FALSE(p->_topImg->GetSceneObject().ActiveSelf());
        }
        EXPECT_EQ(main->speed, 1);
        EXPECT_EQ(p->State(), PrizeSceneController::CurrState::opening);
        runner.RunFor(1);
        // Knock, knock, open.
        for (int knock = 0; knock < 2; ++knock) {
            // Two knocks leave the box closed and the tap after them opens it.
            TapGift();
            EXPECT_EQ(p->State(), PrizeSceneController::CurrState::opening);
            runner.RunFor(0.5f);
        }
        TapGift();
        EXPECT_EQ(p->State(), PrizeSceneController::CurrState::showCar);
        // The garage must not open within 2.5 seconds of the opening tap, and must be there by 2.5
        // + 4.5 = 7 seconds.
        runner.RunFor(2.5f);
        ASSERT_EQ(engine::Scenes::ActiveName(), "PrizeScene");
        runner.RunFor(4.5f);
        ASSERT_EQ(engine::Scenes::ActiveName(), "CarScene") << "the garage opens a few seconds after the car came out";
    }
}

TEST_F(Prize, WithoutKnocksTheFirstTapOpens) {
    PrizeSceneController* p = StartPrize();
    // With no knocks asked for, the first tap after the stills has to open the box at once, where
    // the scene's own setting takes two more.
    p->openClick = 0;
    for (size_t k = 0; k < p->pices.size(); ++k) TapGift();
    TapGift();
    EXPECT_EQ(p->State(), PrizeSceneController::CurrState::showCar);
}

TEST_F(Prize, TheHandComesAfterTenIdleSecondsAndATapSendsItAway) {
    PrizeSceneController* p = StartPrize();
    engine::SceneObject* hand = p->_handHelp.Get();
    // Runs up to 9.5 seconds on the scene's clock, since the time spent flying in counts as idle
    // too. The next 1.2 seconds pass the ten-second mark.
    runner.RunFor(9.0f - engine::Time::TimeSinceSceneLoad() + 0.5f);
    EXPECT_FALSE(hand->ActiveSelf());
    runner.RunFor(1.2f);
    EXPECT_TRUE(hand->ActiveSelf()) << "ten seconds without a tap";
    TapGift();
    EXPECT_FALSE(hand->ActiveSelf());
    // The tap starts the count afresh: nothing after 9 seconds, the hand again by 10.5.
    runner.RunFor(9.0f);
    EXPECT_FALSE(hand->ActiveSelf());
    runner.RunFor(1.5f);
    EXPECT_TRUE(hand->ActiveSelf()) << "ten seconds after the last tap";
}

TEST_F(Prize, TheGiftAndItsButtonsFitEveryWindowShape) {
    Go("PacksScene");  // the engine starts at its own window size
    for (Shape shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // Set before the scene is loaded, so the scene is laid out for this shape from its first
        // frame.
        engine::Screen::Set(shape.w, shape.h);
        PrizeSceneController* p = StartPrize();
        ASSERT_TRUE(p);
        ExpectReachable(p->_closeBtn->GetTransform(), shape);
        ScreenBox box = BoxOf(p->_flyPrize->GetTransform());
        EXPECT_GE(box.x0, 0);
        EXPECT_LE(box.x1, shape.w);
        EXPECT_GE(box.y0, 0);
        EXPECT_LE(box.y1, shape.h);
        // In a 540x1260 window the gift must be at least 135 pixels high.
        EXPECT_GE(box.y1 - box.y0, 0.25f * static_cast<float>(std::min(shape.w, shape.h))) << "a gift worth tapping";
        engine::Vector2 tap = e2e::ScreenCentre(p->_main->GetTransform());
        EXPECT_GT(tap.x, 0);
        EXPECT_LT(tap.x, shape.w);
    }
}

TEST_F(Prize, CloseDuringTheFlightKeepsTheCarAndOpensTheGarageOnItsLastPage) {
    // Five cars and the one won make six, which is two pages of four, so the last page has index
    // 1.
    Own(5);
    Start("PrizeScene");
    PrizeSceneController* p = e2e::FindFirst<PrizeSceneController>();
    ASSERT_EQ(p->State(), PrizeSceneController::CurrState::fly);
    ASSERT_TRUE(TapPath("Canvas/Close"));
    runner.RunFor(0.5f);
    ASSERT_EQ(engine::Scenes::ActiveName(), "CarScene");
    // The new car is there although the box was not opened, because it was saved when the scene
    // started.
    EXPECT_EQ(GameController::PlayerData().CarSaves().CarsInfo().size(), 6u);
    runner.RunFor(0.5f);
    auto* pages = e2e::FindFirst<CarScene::PageController>();
    EXPECT_EQ(pages->_countFrames, 2);
    EXPECT_EQ(pages->curr, 1);
}

// --- the garage -------------------------------------------------------------------------------

class Garage : public Cars_ {
protected:
    // Adds the cars, asks for the last page if wanted, and only then enters the scene, which reads
    // both while it loads. Owned cars add up over calls, so a test that opens the garage in a loop
    // clears the saves first. The wait for loading gives up after 60 frames, which is why callers
    // check Loaded.
    CarScene::CarSceneController* Open(int cars, bool afterPrize = false) {
        Own(cars);
        if (afterPrize) CarScene::CarSceneController::ShowLastCar();
        Go("CarScene");
        auto* g = e2e::FindFirst<CarScene::CarSceneController>();
        for (int i = 0; i < 60 && g && !g->Loaded(); ++i) runner.Frame();
        return g;
    }
    // A path under Canvas that is not found counts as not shown, so a check for false depends on
    // the exact object name.
    bool Shown(const char* path) {
        engine::SceneObject* o = engine::SceneObject::Find("Canvas");
        engine::Transform* t = o ? o->GetTransform().Find(path) : nullptr;
        return t && t->GetSceneObject().ActiveInHierarchy();
    }
};

TEST_F(Garage, PagesOfFourCarsWithArrowsAndAThinScrollBar) {
    struct Case {
        int cars, pages;
        bool right, track, empty;
    };
    // Pages are the cars divided by four and rounded up, with at least one page: 0 cars give 1, 4
    // give 1, 5 give 2 and 9 give 3.
    for (Case c : {Case{0, 1, false, false, true}, {1, 1, false, false, false}, {4, 1, false, false, false},
                   {5, 2, true, true, false}, {9, 3, true, true, false}}) {
        SCOPED_TRACE(c.cars);
        GameController::PlayerData().CarSaves().ClearSaves();
        auto* g = Open(c.cars);
        ASSERT_TRUE(g && g->Loaded());
        auto* pages = e2e::FindFirst<CarScene::PageController>();
        EXPECT_EQ(pages->_countFrames, c.pages);
        EXPECT_EQ(g->_cars.size(), static_cast<size_t>(c.cars));
        EXPECT_FALSE(Shown("Left"));
        EXPECT_EQ(Shown("Right"), c.right);
        EXPECT_EQ(Shown("Track"), c.track);
        EXPECT_EQ(Shown("EmptyGarage"), c.empty) << "an empty garage shows its picture, not a blank page";
        EXPECT_TRUE(Shown("Loading")) << "the cover stays its minimum time";
        // The cover hides the garage and its buttons at first; the 2.1 seconds used here and in
        // the tests below outlast it.
        runner.RunFor(2.1f);
        EXPECT_FALSE(Shown("Loading"));
    }
}

// A large collection: buttons (and their cars) exist for the page in view and the pages either
// side of it only, whichever way the page is turned, and the others are let go of.
TEST_F(Garage, OnlyThePageInViewAndItsNeighboursHaveButtons) {
    // The list has a slot for each owned car, filled or empty, so the positions of the filled
    // slots are the car numbers.
    auto built = [](CarScene::CarSceneController* g) {
        std::vector<int> out;
        for (size_t k = 0; k < g->_cars.size(); ++k)
            if (g->_cars[k]) out.push_back(static_cast<int>(k));
        return out;
    };
    auto range = [](int from, int to) {
        std::vector<int> out;
        for (int k = from; k < to; ++k) out.push_back(k);
        return out;
    };
    auto carObjects = [] {
        // Counts the cars in the whole world, not those reachable from the list, so a car left
        // behind by a removed button would be found.
        size_t n = 0;
        for (engine::SceneObject* o : engine::World::AllObjects())
            n += o->IsAlive() && o->GetComponent<Car::Car>() ? 1 : 0;
        return n;
    };
    auto* g = Open(40, true);  // ten pages, opened on the last
    ASSERT_TRUE(g && g->Loaded());
    runner.Frame();
    EXPECT_EQ(g->_cars.size(), 40u);
    // The last page, 9, holds cars 36 to 39 and its one neighbour, page 8, holds 32 to 35.
    EXPECT_EQ(built(g), range(32, 40));
    EXPECT_EQ(carObjects(), 8u) << "no car without its button";
    runner.RunFor(2.1f);
    ASSERT_TRUE(TapPath("Canvas/Left"));
    runner.RunFor(1);
    EXPECT_EQ(e2e::FindFirst<CarScene::PageController>()->curr, 8);
    // Page 8 in view keeps pages 7 to 9, cars 28 to 39.
    EXPECT_EQ(built(g), range(28, 40));
    // A tap on a car jumps to its page at once; a scroll to the first page builds it.
    g->_cars[29]->Click();
    runner.Frames(2);
    // Car 29 belongs to page 29 / 4 = 7, so pages 6 to 8 are kept: cars 24 to 35.
    EXPECT_EQ(built(g), range(24, 36));
    auto* scroll = e2e::FindFirst<ScrollCars>();
    scroll->MoveToCarSelectedPage(0);
    runner.Frames(2);
    // A jump over several pages: nothing built around page 7 may remain, just pages 0 and 1.
    EXPECT_EQ(built(g), range(0, 8));
    runner.Frames(2);
    EXPECT_EQ(carObjects(), 8u);
}

TEST_F(Garage, CarsStandFourToAPageTwoOnTopAndTwoBelow) {
    auto* g = Open(9);
    ASSERT_EQ(g->_cars.size(), 9u);
    auto x = [&](int i) { return g->_cars[static_cast<size_t>(i)]->GetTransform().LocalPosition().x; };
    auto line = [&](int i) { return g->_cars[static_cast<size_t>(i)]->GetTransform().Parent(); };
    // Cars 0 and 4 take the same place on neighbouring pages, so the distance between them is the
    // width of a page.
    float page = x(4) - x(0);
    EXPECT_GT(page, 0);
    EXPECT_NEAR(x(5) - x(4), page / 2, 1);  // car 5: page 1, right column
    EXPECT_EQ(line(5), g->_topLine.Get());
    EXPECT_EQ(line(6), g->_bottomLine.Get());  // car 6: page 1, bottom row, left column
    EXPECT_NEAR(x(6), x(4), 1);
    // Two columns to a page put their centres at a quarter and three quarters of its width.
    EXPECT_NEAR(x(0), page / 4, 1);
    EXPECT_FLOAT_EQ(g->_cars[0]->GetTransform().LocalScale().x, 0.5f);
}

TEST_F(Garage, ButtonsAndCarsFitEveryWindowShapeAndTheRowsDoNotMeet) {
    Go("PacksScene");  // the engine starts at its own window size
    for (Shape shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        engine::Screen::Set(shape.w, shape.h);
        // The cars of the shape before are still owned, and Open would add nine more to them.
        GameController::PlayerData().CarSaves().ClearSaves();
        auto* g = Open(9);
        ASSERT_TRUE(g && g->Loaded());
        runner.RunFor(2.1f);
        engine::Transform& canvas = engine::SceneObject::Find("Canvas")->GetTransform();
        for (const char* b : {"Close", "Right", "Play", "Camera"}) ExpectReachable(*canvas.Find(b), shape);
        // The close button is clear of the bunting painted across the backdrop, and of the cars.
        engine::Transform& close = *canvas.Find("Close");
        auto* clear = close.GetSceneObject().GetComponent<ClearOfBand>();
        ASSERT_TRUE(clear);
        float band0 = 0, band1 = 0;
        ASSERT_TRUE(clear->BandOnScreen(band0, band1));
        const ScreenBox c = BoxOf(close);
        // Clear means wholly above the band or wholly below it; touching its edge is allowed.
        EXPECT_TRUE(c.y0 >= band1 || c.y1 <= band0) << "close " << c.y0 << "-" << c.y1 << ", bunting " << band0 << "-" << band1;
        // Cars 0 and 2 form the left column, one from each row. The button may lie to the left of
        // a car, above it or below it.
        for (size_t i : {0u, 2u}) {
            const ScreenBox car = BoxOf(g->_cars[i]->GetTransform());
            EXPECT_TRUE(c.x1 <= car.x0 + 0.5f || c.y0 >= car.y1 || c.y1 <= car.y0) << "close over car " << i;
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ScreenBox car = BoxOf(g->_cars[static_cast<size_t>(i)]->GetTransform());
            EXPECT_GE(car.x0, 0);
            EXPECT_LE(car.x1, shape.w);
            EXPECT_GE(car.y0, 0.03f * shape.h);
            EXPECT_LE(car.y1, shape.h);
        }
        // The top edge of the lower row stays under the bottom edge of the upper row.
        EXPECT_LT(BoxOf(g->_cars[2]->GetTransform()).y1, BoxOf(g->_cars[0]->GetTransform()).y0);
        // The cars a tap brings forward show the sibling game's button, clear of the edge too.
        Tap(e2e::ScreenCentre(g->_cars[1]->GetTransform()));
        runner.RunFor(1);
        ExpectReachable(*canvas.Find("OtherGame"), shape);
    }
}

TEST_F(Garage, PagesStayAlignedWhenTheWindowIsReshaped) {
    auto* g = Open(9);
    runner.RunFor(2.1f);
    auto* pages = e2e::FindFirst<CarScene::PageController>();
    // The first car of the page in view stands in the left half of the window, the page before
    // lies wholly off to the left.
    auto expectPage = [&](int page, Shape s) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " page " + std::to_string(page));
        EXPECT_EQ(pages->curr, page);
        ScreenBox first = BoxOf(g->_cars[static_cast<size_t>(4 * page)]->GetTransform());
        // The first car of page p is number 4p. For the page before, 4p - 3 is its upper right
        // car, the one nearest to the window: on page 2 these are cars 8 and 5.
        EXPECT_GE(first.x0, 0);
        EXPECT_LE(first.x1, s.w * 0.5f + 1);
        if (page > 0) {
            EXPECT_LT(BoxOf(g->_cars[static_cast<size_t>(4 * page - 3)]->GetTransform()).x1, 1);
        }
        // The last page may be short: of nine cars page 2 holds number 8 alone, so there is no
        // second car to check.
        if (4 * page + 1 < static_cast<int>(g->_cars.size())) {
            ScreenBox second = BoxOf(g->_cars[static_cast<size_t>(4 * page + 1)]->GetTransform());
            EXPECT_GE(second.x0, s.w * 0.5f - 1);
            EXPECT_LE(second.x1, s.w);
        }
    };
    ASSERT_TRUE(TapPath("Canvas/Right"));
    runner.RunFor(1);
    expectPage(1, {1280, 720});
    for (Shape s : {Shape{720, 1280}, Shape{2560, 720}, Shape{1080, 1080}}) {
        engine::Screen::Set(s.w, s.h);
        // Gives the layout time to follow the new window size before positions are read.
        runner.Frames(2);
        expectPage(1, s);
    }
    // Reshaped during a page turn, it still lands on the page.
    ASSERT_TRUE(TapPath("Canvas/Right"));
    // Five frames in, the page is still turning when the window changes, so both the layout and
    // the target of the move have to follow.
    runner.Frames(5);
    engine::Screen::Set(540, 1260);
    runner.RunFor(1);
    expectPage(2, {540, 1260});
    ASSERT_TRUE(TapPath("Canvas/Left"));
    runner.RunFor(1);
    expectPage(1, {540, 1260});
}

TEST_F(Garage, PlayGoesBackToTheItemsOnceAPackWasChosenElseToThePacks) {
    Open(1);
    runner.RunFor(2.1f);
    ASSERT_TRUE(TapPath("Canvas/Play"));
    runner.RunFor(0.3f);
    // No pack has been chosen at this point, so there is no list of items to return to.
    EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
    GameController::PlayerData().SetCurrPackKey("ships");  // a pack was chosen in this run
    GameController::PlayerData().SetCurrItemKey("0");
    Load("CarScene", 2.5f);
    ASSERT_TRUE(TapPath("Canvas/Play"));
    runner.RunFor(0.3f);
    EXPECT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
}

TEST_F(Garage, AfterAPrizeItOpensOnTheLastPage) {
    auto* g = Open(9, true);
    ASSERT_TRUE(g->Loaded());
    auto* pages = e2e::FindFirst<CarScene::PageController>();
    EXPECT_EQ(pages->curr, 2);
    EXPECT_FALSE(Shown("Right"));
    EXPECT_TRUE(Shown("Left"));
    engine::RectTransform* thumb = pages->_scrollBar->Rect();
    // With three pages the thumb is a third as wide as the bar, and on the last page it starts two
    // thirds along.
    EXPECT_NEAR(thumb->LocalPosition().x, pages->_widthScrollBar * 2 / 3, 1);
    EXPECT_NEAR(thumb->Size().x, pages->_widthScrollBar / 3, 1);
    // The request is static and outlives the scene, so it has to be cleared or later visits would
    // open on the last page as well.
    EXPECT_FALSE(CarScene::CarSceneController::_showLastCar) << "used once";
}

TEST_F(Garage, ArrowsTurnPagesAndASwipeSnapsToTheNearestPage) {
    Open(9);
    runner.RunFor(2.1f);
    auto* pages = e2e::FindFirst<CarScene::PageController>();
    auto* scroll = e2e::FindFirst<ScrollCars>();
    ASSERT_TRUE(TapPath("Canvas/Right"));
    EXPECT_EQ(pages->StateMove(), CarScene::PageController::State::move);
    ASSERT_TRUE(TapPath("Canvas/Right"));  // during the move: nothing
    runner.RunFor(1);
    // Two taps turned one page, as the second fell into the move.
    EXPECT_EQ(pages->curr, 1);
    // Three pages spread over the scroll range 0 to 1, so page 1 lies at 0.5.
    EXPECT_NEAR(scroll->NormalizePos(), 0.5f, 0.01f) << "an arrow move shows the same page as a scroll there";

    // A slow swipe to the left, released short of the last page, snaps to it.
    engine::Vector2 mid{640, 360};
    // Forty moves of 14 pixels, one a frame, drag 560 pixels to the left in a window 1280 wide.
    engine::Input::PointerDown(0, mid);
    runner.Frame();
    for (int i = 1; i <= 40; ++i) {
        engine::Input::PointerMove(0, mid - engine::Vector2{14.0f * i, 0});
        runner.Frame();
    }
    EXPECT_EQ(scroll->State(), ScrollCars::state::dragging);
    engine::Input::PointerUp(0, mid - engine::Vector2{560, 0});
    runner.Frame();
    runner.RunFor(3.5f);
    EXPECT_EQ(scroll->State(), ScrollCars::state::stop);
    // The scroll and the page controller keep their own page numbers, and both must end on page 2
    // or the arrows would not match the view.
    EXPECT_EQ(ScrollCars::curr, 2);
    EXPECT_NEAR(scroll->NormalizePos(), 1.0f, 0.001f);
    EXPECT_EQ(pages->curr, 2);
    EXPECT_FALSE(Shown("Right"));
}

TEST_F(Garage, ACarTappedOnAHalfScrolledPageBringsItsPageIntoViewAtOnce) {
    auto* g = Open(9);
    runner.RunFor(2.1f);
    auto* scroll = e2e::FindFirst<ScrollCars>();
    // Halfway between page 0 at 0 and page 1 at 0.5.
    scroll->_scroll->SetHorizontalNormalizedPosition(0.25f);
    g->_cars[5]->Click();
    // No frame runs between the tap and these checks, so the jump has to happen inside Click and
    // not as a glide.
    EXPECT_EQ(ScrollCars::curr, 1);
    EXPECT_EQ(scroll->State(), ScrollCars::state::stop);
    EXPECT_NEAR(scroll->NormalizePos(), 0.5f, 0.001f);
    EXPECT_EQ(e2e::FindFirst<CarScene::MoveCarAnim>()->CurrentCar(), g->_cars[5].Get());
}

TEST_F(Garage, ACarTappedWhileAnArrowTurnsThePageIsLetGoButDuringASnapItJumps) {
    auto* g = Open(9);
    runner.RunFor(2.1f);
    auto* pages = e2e::FindFirst<CarScene::PageController>();
    auto* scroll = e2e::FindFirst<ScrollCars>();
    auto* anim = e2e::FindFirst<CarScene::MoveCarAnim>();
    ASSERT_TRUE(TapPath("Canvas/Right"));
    runner.Frames(3);
    ASSERT_EQ(pages->StateMove(), CarScene::PageController::State::move);
    g->_cars[1]->Click();  // still half in view on the page going out
    // The tap is dropped whole: no car comes forward and the scroll's page stays as it was, so the
    // arrow's move can finish undisturbed.
    EXPECT_EQ(anim->CurrentCar(), nullptr);
    EXPECT_EQ(ScrollCars::curr, 0);
    runner.RunFor(pages->sec + 0.5f);
    EXPECT_EQ(pages->curr, 1);
    EXPECT_NEAR(scroll->NormalizePos(), 0.5f, 0.01f);
    EXPECT_EQ(anim->CurrentCar(), nullptr);

    // A snap after a swipe still gives way to the tap, which jumps to the car's page.
    scroll->_scroll->SetHorizontalNormalizedPosition(0.8f);
    scroll->MoveToNearPos();
    runner.Frames(2);
    ASSERT_EQ(scroll->State(), ScrollCars::state::moveToPos);
    g->_cars[5]->Click();
    EXPECT_EQ(ScrollCars::curr, 1);
    EXPECT_EQ(scroll->State(), ScrollCars::state::stop);
    EXPECT_NEAR(scroll->NormalizePos(), 0.5f, 0.001f);
    EXPECT_EQ(anim->CurrentCar(), g->_cars[5].Get());
}

TEST_F(Garage, ATappedCarComesForwardAndATapOnTheTintSendsItBack) {
    auto& launcher = engine::Services::Emplace<engine::FakeAppLauncher>();
    // The sibling game counts as installed, so the button starts it; with an empty list the store
    // page would open instead.
    launcher.installedApps = {"by.tarvelo.Tamsolin"};
    Open(3);
    runner.RunFor(2.1f);
    auto* anim = e2e::FindFirst<CarScene::MoveCarAnim>();
    CarScene::CarBtn* btn = e2e::FindFirst<CarScene::CarSceneController>()->_cars[1].Get();
    // The place in the row is noted before the tap, to compare with after the car has glided back.
    engine::Vector3 slot = btn->GetTransform().Position();
    Tap(e2e::ScreenCentre(btn->GetTransform()));
    ASSERT_EQ(anim->CurrentCar(), btn);
    EXPECT_TRUE(btn->_overrideCanvas) << "drawn above its neighbours";
    ASSERT_TRUE(TapPath("Canvas/Tint"));  // mid-glide: the tint takes no tap
    runner.RunFor(anim->sec + 0.2f);
    EXPECT_EQ(anim->CurrentCar(), btn);
    // A car stands at half size in its row and grows to full size in front.
    EXPECT_NEAR(btn->GetTransform().LocalScale().x, 1.0f, 0.05f);
    EXPECT_NEAR(anim->_tint->color.a, anim->alphaTint, 0.05f);
    engine::Vector3 show = anim->_carPosition->Position();
    // The middle of two opposite corners is compared with the target, since the visible car has to
    // be centred there wherever the button's own origin lies.
    engine::Vector3 centre = (btn->Rect()->GetWorldCorners()[0] + btn->Rect()->GetWorldCorners()[2]) * 0.5f;
    EXPECT_NEAR(centre.x, show.x, 0.02f);
    EXPECT_NEAR(centre.y, show.y, 0.02f);
    ASSERT_TRUE(Shown("OtherGame"));

    // The sibling game gets the car as its one-record text.
    ASSERT_TRUE(TapPath("Canvas/OtherGame"));
    // One launch with two arguments: the marker that tells the other game who calls, then the
    // chosen car as JSON. No link is opened beside it.
    ASSERT_EQ(launcher.appLaunches.size(), 1u);
    EXPECT_EQ(launcher.appLaunches[0].args[0], "--Puzzle_call");
    Info chosen = btn->GetCar()->CarInfo();
    EXPECT_EQ(launcher.appLaunches[0].args[1], engine::ToJson(chosen));
    EXPECT_TRUE(urls->opened.empty());

    Tap({300, 500});  // the tint
    // The button goes as soon as the tint is tapped, while the car and the tint need the length of
    // the glide.
    EXPECT_FALSE(Shown("OtherGame"));
    runner.RunFor(anim->sec + 0.2f);
    EXPECT_EQ(anim->CurrentCar(), nullptr);
    EXPECT_FALSE(Shown("Tint"));
    EXPECT_FALSE(btn->_overrideCanvas);
    EXPECT_NEAR(btn->GetTransform().LocalScale().x, 0.5f, 0.05f);
    EXPECT_NEAR(btn->GetTransform().Position().x, slot.x, 0.05f);
}

TEST_F(Garage, WithoutTheSiblingGameItsStorePageOpensWithTheCampaign) {
    engine::Services::Emplace<engine::FakeAppLauncher>();
    // The result is false when the app was not started, even though its store page opened.
    EXPECT_FALSE(OtherGame::OpenApp("https://store.example/app?id=x", "{}"));
    ASSERT_EQ(urls->opened.size(), 1u);
    // The campaign is joined with "&" because the link already carries a query.
    EXPECT_EQ(urls->opened[0], "https://store.example/app?id=x&utm_source=Vornelby");
    // --no-external: nothing is started or opened, and the log says what would have been.
    engine::LogCapture log;
    engine::Services::SetExternalAllowed(false);
    EXPECT_FALSE(OtherGame::OpenApp("https://store.example/app?id=x", "{}"));
    // The count stays at the one link opened earlier.
    EXPECT_EQ(urls->opened.size(), 1u);
    EXPECT_TRUE(log.Contains("would start by.tarvelo.Tamsolin"));
    // Three languages get the Russian reading; English and Polish stand for the others.
    for (auto [lang, rus] : {std::pair{"ru", true}, {"be", true}, {"uk", true}, {"en", false}, {"pl", false}})
        EXPECT_EQ(CarScene::PlayOtherGameBtn::RussianReading(lang), rus) << lang;
}

TEST(MoveUnlimBg, TheStripIsOneToTwoTilesWiderThanTheView) {
    MoveUnlimBg bg;
    // A view of 1280 holds 2.5 tiles of 512, and the strip is 4 tiles, 2048, which is 1.5 tiles
    // more than the view. The left border is minus half the view, -640, and the right one is 640 -
    // 2048 = -1408, where the strip's far end meets the view's edge.
    bg.Measure(1280, 512);
    EXPECT_FLOAT_EQ(bg.width, 2048);
    EXPECT_FLOAT_EQ(bg.leftBorder, -640);
    EXPECT_FLOAT_EQ(bg.rightBorder, -1408);
}

// --- screenshots ------------------------------------------------------------------------------

TEST_F(Cars_, ScreenshotsAreNumberedOnAndAFailedWriteShowsNoToast) {
    Start("TestScene");
    auto& gallery = engine::Services::Emplace<engine::FakeGallery>();
    auto& toasts = engine::Services::Emplace<engine::FakeToaster>();
    auto* shot = engine::SceneObject::Create("Shot")->AddComponent<ButtonSaveScreenshot>();
    // Stands in for the captured picture, so that ScreeShootDo has bytes to store without a screen
    // being read.
    shot->androidScreen = "png bytes";
    shot->ScreeShootDo();
    shot->ScreeShootDo();
    ASSERT_EQ(gallery.saved.size(), 2u);
    EXPECT_EQ(gallery.saved[0].album, "Constructor");
    EXPECT_EQ(gallery.saved[0].fileName, "Constructor0.png");
    EXPECT_EQ(gallery.saved[1].fileName, "Constructor1.png");
    // The stored value is the next number to use, so after pictures 0 and 1 it is 2.
    EXPECT_EQ(engine::Preferences::GetInt("IndexScreenshot"), 2);
    EXPECT_EQ(toasts.shown.size(), 2u);

    engine::LogCapture log;
    gallery.fail = true;
    shot->ScreeShootDo();
    EXPECT_EQ(toasts.shown.size(), 2u) << "no toast for a picture that was not saved";
    // The failed picture took number 2 and the next one will be 3, so a name once tried is not
    // used again.
    EXPECT_EQ(engine::Preferences::GetInt("IndexScreenshot"), 3) << "the number stays used";
    EXPECT_TRUE(log.Contains("Constructor2.png could not be saved in /fake/Pictures/Constructor"));
}

}  // namespace
