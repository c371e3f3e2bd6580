#include <set>

#include "engine/core/random.h"
#include "puzzle/hit_area.h"
#include "puzzle/parts_in_view.h"
#include "puzzle/scene_fit.h"
#include "puzzle_fixture.h"

using namespace engine;
using gametest::Puzzle;

namespace {

TEST_F(Puzzle, SetUpBuildsOneOutlinePerPartAndScattersThePartsIntoTheirOwnAreas) {
    MakeItem();
    ASSERT_EQ(item->_finishZones.size(), 3u);
    // The outlines stand where the parts were authored, with their kinds and shapes.
    EXPECT_EQ(Outline(0)->GetTransform().Position(), (Vector3{-2, 0, 0}));
    EXPECT_EQ(Outline(0)->ID(), 1);
    EXPECT_EQ(Outline(2)->ID(), 2);
    EXPECT_EQ(Outline(1)->_collider->GetPath(0).size(), 4u);
    std::set<int> usedZones;
    for (ItemPart* p : item->Parts()) {
        Vector3 pos = p->GetTransform().Position();
        int zone = -1;
        for (size_t z = 0; z < item->_zones.size(); ++z) {
            Rect r = item->_zones[z]->GetZone();
            if (pos.x >= r.xMin() && pos.x <= r.xMax() && std::abs(pos.y - r.center().y) < 1e-4f) zone = int(z);
        }
        EXPECT_GE(zone, 0) << "a part outside every scatter area";
        usedZones.insert(zone);
        EXPECT_EQ(p->Sprite()->SortingLayerName(), "Default");
        EXPECT_EQ(p->DragPart()->_startPart, pos.XY());
        EXPECT_EQ(p->DragPart()->_endPart.size(), p->Id() == 2 ? 2u : 1u);
    }
    EXPECT_EQ(usedZones.size(), 3u);
}

TEST_F(Puzzle, APartSnapsOnlyWhileDraggedAndOnlyStrictlyWithinTheSnapDistance) {
    MakeItem();
    ItemPart* a = Part("a");
    Vector3 target = Outline(0)->GetTransform().Position();
    // Outside the snap distance: no snap.
    Drag(a, {target.x + 0.25f, target.y}, false);
    EXPECT_FALSE(a->IsFinish());
    EXPECT_EQ(a->Sprite()->SortingLayerName(), "DragItem");
    EXPECT_EQ(a->GetTransform().LocalScale(), (Vector3{1, 1, 1}));  // real size while held
    // A little closer: it snaps onto the outline at once.
    Input::PointerMove(0, Screen({target.x + 0.19f, target.y, 0}));
    runner.Frame();
    EXPECT_TRUE(a->IsFinish());
    EXPECT_EQ(a->GetTransform().Position().XY(), target.XY());
    EXPECT_TRUE(Outline(0)->IsLocked());
    EXPECT_FALSE(a->DragPart()->Enabled());
    Input::PointerUp(0, Screen(target));
    runner.Frame();
    EXPECT_TRUE(a->IsFinish());  // no pointer up reaches a placed part
}

TEST_F(Puzzle, TheSnapDistanceIsStrict) {
    MakeItem();
    DragParts* d = Part("a")->DragPart();
    Vector3 target = Outline(0)->GetTransform().Position();
    d->GetTransform().SetPosition({target.x + 0.25f, target.y, 0});
    EXPECT_FALSE(d->CheckAtFinishPos());
    d->GetTransform().SetPosition({target.x, target.y + 0.2f, 0});  // exactly the distance (0.2 is exact in y here)
    EXPECT_EQ(d->CheckAtFinishPos(), Vector2::Distance(d->GetTransform().Position().XY(), target.XY()) < 0.2f);
    d->GetTransform().SetPosition({target.x + 0.19f, target.y, 0});
    EXPECT_TRUE(d->CheckAtFinishPos());
}

TEST_F(Puzzle, PressAndReleaseWithoutADragFliesBackEvenOnItsOutline) {
    MakeItem();
    ItemPart* a = Part("a");
    Vector2 start = a->DragPart()->_startPart;
    a->DragPart()->_startPart = Outline(0)->GetTransform().Position().XY();  // lying on its outline
    a->GetTransform().SetPosition(Outline(0)->GetTransform().Position());
    Tap(a->GetTransform().Position());
    EXPECT_FALSE(a->IsFinish());
    EXPECT_FALSE(Outline(0)->IsLocked());
    runner.RunFor(2.2f, 0.05f);
    EXPECT_EQ(a->Sprite()->SortingLayerName(), "Default");
    (void)start;
}

TEST_F(Puzzle, AReleasedPartFliesBackShrinkingAndCanBeCaughtOnTheWay) {
    MakeItem();
    ItemPart* b = Part("b");
    Vector2 start = b->DragPart()->_startPart;
    Vector3 startScale = b->GetTransform().LocalScale();
    int flightsEnded = 0;
    auto h = Event<DragParts*>::Handler::Lambda([&](DragParts*) { ++flightsEnded; });
    b->DragPart()->OnEndMove += h;
    Drag(b, {-5, 3});
    EXPECT_EQ(b->Sprite()->SortingLayerName(), "DragItem");
    runner.RunFor(1.0f, 0.05f);
    Vector3 mid = b->GetTransform().Position();
    EXPECT_GT(Vector2::Distance(mid.XY(), start), 0.5f);  // on its way
    // Caught during the flight: it stays held, the flight ends without its end event.
    Input::PointerDown(0, Screen(mid));
    runner.Frame();
    runner.Frame();
    EXPECT_EQ(b->Sprite()->SortingLayerName(), "DragItem");
    Vector3 held = b->GetTransform().Position();
    runner.RunFor(1.5f, 0.05f);
    EXPECT_EQ(b->GetTransform().Position(), held);
    EXPECT_EQ(flightsEnded, 0);
    Input::PointerUp(0, Screen(held));
    runner.RunFor(2.2f, 0.05f);
    EXPECT_EQ(flightsEnded, 1);
    EXPECT_EQ(b->GetTransform().Position().XY(), start);
    EXPECT_EQ(b->Sprite()->SortingLayerName(), "Default");
    EXPECT_NEAR(b->GetTransform().LocalScale().x, startScale.x, 1e-5);
}

TEST_F(Puzzle, TappingAPartThenItsOutlineSendsItThereAndFinishingRaisesTheEventOnce) {
    MakeItem();
    int ends = 0;
    item->OnEndGame += Event<>::Handler::Lambda([&] { ++ends; });
    ItemPart* a = Part("a");
    Tap(a->GetTransform().Position());
    EXPECT_TRUE(a->FocusObject()->IsFocused());
    runner.RunFor(2.2f, 0.05f);  // it flew back (nowhere) and now pulses
    Tap(Outline(0)->GetTransform().Position());
    EXPECT_TRUE(Outline(0)->IsLocked());  // locked when the flight begins
    EXPECT_FALSE(a->FocusObject()->Enable());
    EXPECT_FALSE(a->IsFinish());
    runner.RunFor(2.2f, 0.05f);
    EXPECT_TRUE(a->IsFinish());
    EXPECT_EQ(a->GetTransform().Position().XY(), Outline(0)->GetTransform().Position().XY());
    // Two interchangeable parts, each onto the other's outline (one jump each, so that the
    // way there passes no other outline).
    Drag(Part("c"), Outline(1)->GetTransform().Position().XY(), true, 1);
    Drag(Part("b"), Outline(2)->GetTransform().Position().XY(), true, 1);
    EXPECT_EQ(ends, 1);
    runner.Frames(3);
    EXPECT_EQ(ends, 1);
}

TEST_F(Puzzle, ATapOnATakenOutlineSendsTheFocusedPartToTheFreeOneOfItsKind) {
    MakeItem();
    Drag(Part("b"), Outline(1)->GetTransform().Position().XY());
    ASSERT_TRUE(Part("b")->IsFinish());
    // The way there may have passed the other outline of the kind first: look where b went.
    FinishPartZone* taken = Outline(1)->IsLocked() ? Outline(1) : Outline(2);
    FinishPartZone* free = taken == Outline(1) ? Outline(2) : Outline(1);
    ASSERT_FALSE(free->IsLocked());
    ItemPart* c = Part("c");
    Tap(c->GetTransform().Position());
    runner.RunFor(2.2f, 0.05f);
    // The placed part lying on the taken outline takes a real tap there, so ask the outline's
    // handler directly.
    item->OnClickFinishZone(taken);
    runner.RunFor(2.2f, 0.05f);
    EXPECT_TRUE(c->IsFinish());
    EXPECT_EQ(c->GetTransform().Position().XY(), free->GetTransform().Position().XY());
}

TEST_F(Puzzle, OutlinesOfAnotherKindOrWithoutFocusDoNothing) {
    MakeItem();
    Tap(Outline(0)->GetTransform().Position());  // nothing focused
    EXPECT_FALSE(Outline(0)->IsLocked());
    ItemPart* b = Part("b");
    Tap(b->GetTransform().Position());
    runner.RunFor(2.2f, 0.05f);
    Tap(Outline(0)->GetTransform().Position());  // kind 1, but b is kind 2
    EXPECT_FALSE(Outline(0)->IsLocked());
    EXPECT_TRUE(b->FocusObject()->IsFocused());
}

TEST_F(Puzzle, EqualDistancesTakeTheEarlierOutline) {
    MakeItem();
    DragParts* d = Part("b")->DragPart();
    Vector2 mid = (Outline(1)->GetTransform().Position().XY() + Outline(2)->GetTransform().Position().XY()) * 0.5f;
    EXPECT_EQ(d->NearFinish(mid), Outline(1));
    Outline(1)->SetIsLocked(true);
    EXPECT_EQ(d->NearFinish(mid), Outline(2));
    Outline(2)->SetIsLocked(true);
    EXPECT_EQ(d->NearFinish(mid), nullptr);
}

TEST_F(Puzzle, FocusMovesFromPartToPartLossFirst) {
    MakeItem();
    std::vector<std::string> seen;
    item->FocusController()->OnChangeFocus += Event<Focused::FocusObject*, bool>::Handler::Lambda(
        [&](Focused::FocusObject* f, bool on) { seen.push_back(f->Name() + (on ? "+" : "-")); });
    Tap(Part("a")->GetTransform().Position());
    runner.RunFor(2.2f, 0.05f);
    EXPECT_TRUE(Part("a")->GetComponent<ColorAnim>()->_colorAnim.IsRunning());  // it pulses
    Tap(Part("b")->GetTransform().Position());
    EXPECT_FALSE(Part("a")->GetComponent<ColorAnim>()->_colorAnim.IsRunning());
    Tap(Part("b")->GetTransform().Position());  // again: no change
    EXPECT_EQ(seen, (std::vector<std::string>{"a+", "a-", "b+"}));
}

TEST_F(Puzzle, ColorAnimStartsOnceAndStopsToItsEndColour) {
    MakeItem();
    auto* c = Part("a")->GetComponent<ColorAnim>();
    Color before = Part("a")->Sprite()->color;
    c->StopAnim();  // not flashing: colour unchanged
    EXPECT_EQ(Part("a")->Sprite()->color, before);
    c->PlayAnim();
    RoutineHandle first = c->_colorAnim;
    c->PlayAnim();
    EXPECT_TRUE(first.IsRunning());
    EXPECT_EQ(RoutineScheduler::RunningCount() > 0, true);
    c->StopAnim();
    EXPECT_EQ(Part("a")->Sprite()->color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

// --- scatter areas ---------------------------------------------------------------------------

TEST_F(Puzzle, AZoneReachingTheScreenEdgeAdaptsToTheScreen) {
    NullBackend::Install(1280, 640);  // half-width 5 at half-height 2.5
    camera->orthographicSize = 2.5f;
    auto* z = SceneObject::Create("z")->AddComponent<PartZone>();
    z->GetTransform().SetPosition({-3, 0, 0});
    z->_size = {0, 2};
    z->_direction = {-1, 1};
    Rect r = z->GetZone();
    EXPECT_NEAR(r.xMin(), -5 + 0.1f, 1e-5);
    EXPECT_NEAR(r.xMax(), -3 - 0.1f, 1e-5);
    EXPECT_NEAR(r.yMin(), 0.1f, 1e-5);
    EXPECT_NEAR(r.height, 1.8f, 1e-5);
}

TEST_F(Puzzle, ZonesAreCutBackAroundTheBanner) {
    struct Case {
        const char* name;
        Vector2 pos, size, direction;
        Rect banner;
        Rect expected;  // the zone afterwards
    };
    Rect banner{-12, 5.4f, 24, 1};  // across the whole screen, 1 unit high under the top edge
    std::vector<Case> cases = {
        // Height up to the top edge, width authored: the top comes down to the banner, then
        // one more margin inside.
        {"edge-height", {-9, 3}, {3, 0}, {1, 1}, banner, Rect::MinMax(-8.8f, 3.2f, -6.2f, 5.3f)},
        // Both sizes authored: the banner covers both sides, no cut, one further margin inside.
        {"both-sizes", {-9, 4}, {3, 2}, {1, 1}, banner, Rect::MinMax(-8.8f, 4.2f, -6.2f, 5.8f)},
        // Not overlapping: untouched, direction kept.
        {"apart", {-9, -5}, {3, 2}, {1, -1}, banner, Rect::MinMax(-8.9f, -6.9f, -6.1f, -5.1f)},
    };
    for (const Case& c : cases) {
        auto* z = SceneObject::Create(c.name)->AddComponent<PartZone>();
        z->GetTransform().SetPosition({c.pos.x, c.pos.y, 0});
        z->_size = c.size;
        z->_direction = c.direction;
        z->IntersectionSolution({c.banner});
        Rect r = z->GetZone();
        EXPECT_NEAR(r.xMin(), c.expected.xMin(), 1e-4) << c.name;
        EXPECT_NEAR(r.yMin(), c.expected.yMin(), 1e-4) << c.name;
        EXPECT_NEAR(r.xMax(), c.expected.xMax(), 1e-4) << c.name;
        EXPECT_NEAR(r.yMax(), c.expected.yMax(), 1e-4) << c.name;
    }
}

TEST_F(Puzzle, LockingAnOutlineShowsItsStarsEachTime) {
    MakeItem();
    FinishPartZone* o = Outline(0);
    EXPECT_FALSE(o->_stars->GetSceneObject().ActiveSelf());
    o->SetIsLocked(true);
    EXPECT_TRUE(o->_stars->GetSceneObject().ActiveSelf());
    EXPECT_GT(o->_stars->ParticleCount(), 0u);
    o->_stars->Clear();
    o->SetIsLocked(true);
    EXPECT_GT(o->_stars->ParticleCount(), 0u);
}

// --- scattering ----------------------------------------------------------------------------

class Scatter : public Puzzle {
protected:
    // Sizes the parts (world units at scale 1) and the four areas, then scatters.
    void Run(std::vector<Vector2> partSizes, std::vector<Vector2> zoneSizes, uint64_t seed) {
        Random::Seed(seed);
        std::string extra;
        MakeItem();
        (void)extra;
        // Re-author: the same item, new sizes, parts back at their places, scale 1.
        std::vector<ItemPart*> parts = {Part("a"), Part("b"), Part("c")};
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i]->GetTransform().SetLocalScale({partSizes[i].x, partSizes[i].y, 1});
            parts[i]->GetTransform().SetPosition({-2.0f + 2.0f * i, 0, 0});
        }
        for (size_t z = 0; z < item->_zones.size(); ++z) {
            PartZone* zone = item->_zones[z].Get();
            // The margins are 0.1 on each side: authored size = wanted size + 0.2.
            zone->_size = zoneSizes[z] + Vector2{0.2f, 0.2f};
        }
        item->_parts = {parts[0], parts[1], parts[2]};
        item->Mix();
    }
    int ZoneOf(const char* name) {
        Vector3 p = Part(name)->GetTransform().Position();
        for (size_t z = 0; z < item->_zones.size(); ++z) {
            Rect r = item->_zones[z]->GetZone();
            if (p.x >= r.xMin() - 1e-4f && p.x <= r.xMax() + 1e-4f && std::abs(p.y - r.center().y) < 1e-3f) return int(z);
        }
        return -1;
    }
};

TEST_F(Scatter, TheWorstFitIsServedFirstAndTakesItsBestArea) {
    // Part a needs 1.5 even in the big area 0; b and c fit anywhere.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Run({{3, 3}, {1, 1}, {1, 1}}, {{2, 2}, {1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 1.5f}}, seed);
        EXPECT_EQ(ZoneOf("a"), 0) << seed;
        EXPECT_NEAR(Part("a")->GetTransform().LocalScale().x, 2.0f, 1e-4);  // 3 / 1.5
        EXPECT_NE(ZoneOf("b"), 0);
        EXPECT_NE(ZoneOf("c"), 0);
    }
}

TEST_F(Scatter, OfTwoPartsThatFitOnlyOneAreaTheWorseFitGoesFirst) {
    // a fits area 0 at 1.2, b at 1.25; nothing else fits either well; c fits all.
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        Run({{2.4f, 1}, {2.5f, 1}, {0.5f, 0.5f}}, {{2, 2}, {1, 1}, {1, 1}, {1, 1}}, seed);
        EXPECT_EQ(ZoneOf("b"), 0) << seed;
        EXPECT_NE(ZoneOf("a"), 0) << seed;
    }
}

TEST_F(Scatter, AFactorOfExactlyOnePointThreeIsAGoodFitOnePointThreeOneIsNot) {
    auto areasSeen = [&](float width) {
        std::set<int> seen;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            // Part a: factor `width` in area 0 (1 wide), 1 in the roomy area 1; b and c are
            // too big for area 1 and 0 so they never compete... they go to areas 2 and 3.
            Run({{width, 0.5f}, {3, 0.5f}, {3, 0.5f}}, {{1, 1}, {2, 1}, {3, 1}, {3, 1}}, seed);
            seen.insert(ZoneOf("a"));
        }
        return seen;
    };
    EXPECT_EQ(areasSeen(1.3f), (std::set<int>{0, 1}));  // two good areas: either
    EXPECT_EQ(areasSeen(1.31f), (std::set<int>{1}));     // one good area: always the roomy one
}

TEST_F(Scatter, APartAsWideAsItsAreaStandsInItsMiddle) {
    Run({{1, 1}, {3, 3}, {3, 3}}, {{1, 1}, {3, 3}, {3, 3}, {3, 3}}, 3);
    ASSERT_EQ(ZoneOf("a"), 0);
    EXPECT_NEAR(Part("a")->GetTransform().Position().x, item->_zones[0]->GetZone().center().x, 1e-4);
}

// Packing parts around the picture: nothing overlaps, nothing leaves the area, and what does
// not fit is reported rather than piled.
TEST(SceneFitPack, BoxesStayApartInsideTheAreaAndClearOfTheBlocks) {
    const Rect area = Rect::MinMax(-8, -4, 8, 4);
    const std::vector<Rect> blocks = {Rect::MinMax(-3, -3, 3, 3), Rect::MinMax(-8, 3, -6, 4)};
    const std::vector<Vector2> sizes = {{2, 3}, {2, 2}, {1, 1}, {4, 0.5f}, {0.3f, 2.5f}, {2, 1}};
    const std::vector<size_t> order = {0, 1, 2, 3, 4, 5};
    SceneFit::Packing p = SceneFit::Pack(sizes, order, area, blocks, 0.1f, {0, 0});
    ASSERT_TRUE(p.ok);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Rect& a = p.slots[i];
        EXPECT_NEAR(a.width, sizes[i].x + 0.2f, 1e-4);
        EXPECT_TRUE(a.xMin() >= area.xMin() - 1e-4f && a.xMax() <= area.xMax() + 1e-4f && a.yMin() >= area.yMin() - 1e-4f &&
                    a.yMax() <= area.yMax() + 1e-4f);
        for (const Rect& b : blocks) EXPECT_FALSE(a.Overlaps(Rect{b.x + 1e-3f, b.y + 1e-3f, b.width - 2e-3f, b.height - 2e-3f}));
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(a.Overlaps(Rect{p.slots[j].x + 1e-3f, p.slots[j].y + 1e-3f, p.slots[j].width - 2e-3f, p.slots[j].height - 2e-3f})) << i << " on " << j;
    }
    // A box larger than any free space does not pack.
    EXPECT_FALSE(SceneFit::Pack({{9, 9}}, {0}, area, blocks, 0.1f, {0, 0}).ok);
}

// The camera grows on narrow windows only, as far as the parts need, and they lie at no less
// than 70 % of their size whatever the shape.
TEST(SceneFitCamera, GrowsOnNarrowWindowsAndKeepsPartsLarge) {
    SceneFit::Scene scene;
    scene.picture = Rect::MinMax(-4.5f, -3, 4.5f, 4);
    scene.parts = {{8, 1.6f}, {3.5f, 3}, {3, 3}, {0.5f, 4}, {1.4f, 0.8f}, {1.2f, 0.6f}};
    scene.screenBlocks = {Rect{0.35f, 0.92f, 0.3f, 0.08f}, Rect{0.01f, 0.85f, 0.1f, 0.14f}};
    std::vector<size_t> order = {0, 1, 2, 3, 4, 5};
    float previous = 0;
    for (float aspect : {32.0f / 9, 16.0f / 9, 4.0f / 3, 1.0f, 9.0f / 16, 9.0f / 21}) {
        SCOPED_TRACE(aspect);
        scene.aspect = aspect;
        SceneFit::Fit fit = SceneFit::FitScene(scene, order);
        ASSERT_TRUE(fit.ok);
        EXPECT_GE(fit.scale, SceneFit::kMinScale);
        EXPECT_GE(fit.orthographicSize, previous);  // narrower never shows less
        if (aspect >= 16.0f / 9) {
            EXPECT_FLOAT_EQ(fit.orthographicSize, 6.4f);
        }
        // The whole picture across, on the narrowest.
        EXPECT_GE(2 * fit.orthographicSize * aspect, scene.picture.width);
        const Rect view{-fit.orthographicSize * aspect, -fit.orthographicSize, 2 * fit.orthographicSize * aspect,
                        2 * fit.orthographicSize};
        ASSERT_EQ(fit.zones.size(), scene.parts.size());
        for (size_t i = 0; i < fit.zones.size(); ++i) {
            const Rect& z = fit.zones[i];
            EXPECT_GE(z.width, scene.parts[i].x * fit.scale - 1e-3f);
            EXPECT_GE(z.height, scene.parts[i].y * fit.scale - 1e-3f);
            EXPECT_TRUE(z.xMin() >= view.xMin() && z.xMax() <= view.xMax() && z.yMin() >= view.yMin() && z.yMax() <= view.yMax());
            EXPECT_FALSE(z.Overlaps(scene.picture));
        }
        previous = fit.orthographicSize;
    }
}

TEST(HitAreaShape, AThinOutlineGrowsToTheWidthAskedForAndAWideOneKeepsItsHull) {
    const std::vector<std::vector<Vector2>> stick = {{{-2, -0.05f}, {2, -0.05f}, {2, 0.05f}, {-2, 0.05f}}};
    std::vector<Vector2> hull = HitArea::Hull(stick);
    EXPECT_NEAR(HitArea::MinWidth(hull), 0.1f, 1e-4);
    std::vector<Vector2> grown = HitArea::Grown(hull, 0.45f);
    EXPECT_GE(HitArea::MinWidth(grown), 1.0f - 1e-3f);
    EXPECT_LT(HitArea::MinWidth(grown), 1.1f);
    EXPECT_TRUE(PointInPaths({grown}, {0, 0.49f}));
    EXPECT_FALSE(PointInPaths({grown}, {0, 0.6f}));
    // A ring: its hole is part of the hull.
    std::vector<Vector2> outer, inner;
    for (int i = 0; i < 12; ++i) {
        float a = i * 6.2831853f / 12;
        outer.push_back({2 * std::cos(a), 2 * std::sin(a)});
        inner.push_back({1.6f * std::cos(a), 1.6f * std::sin(a)});
    }
    EXPECT_FALSE(PointInPaths({outer, inner}, {0, 0}));
    EXPECT_TRUE(PointInPaths({HitArea::Hull({outer, inner})}, {0, 0}));
}

}  // namespace
