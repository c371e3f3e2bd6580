// Every shipped item, on the screens children have: it loads, its parts lie scattered on the
// screen and clear of the banner, and dragging each part onto its outline finishes the picture
// exactly once.

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "ads/banner_controller.h"
#include "audio/audio_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/cover_screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/screen_anchor.h"
#include "menus/unlimited_scroll.h"
#include "puzzle/drag_parts.h"
#include "puzzle/hit_area.h"
#include "puzzle/game_scene_controller.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "real_game.h"

namespace {

using namespace e2e;

struct ScreenSize {
    int width, height;
    const char* name;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class Content : public ::testing::TestWithParam<ScreenSize> {
protected:
    Content() : game(GetParam().width, GetParam().height) {}
    RealGame game;
};

bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b, float slack) {
    return a.xMin() < b.xMax() - slack && b.xMin() < a.xMax() - slack && a.yMin() < b.yMax() - slack &&
           b.yMin() < a.yMax() - slack;
}

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0 && h > 0 ? w * h : 0;
}

// The finished picture and every scattered part lie wholly on the screen, clear of the banner
// and of the button that leaves the game (a part under it could not be picked up); no two
// scattered parts lie on each other, and none is shrunk below 70 % of its outline.
void ExpectScatteredInReach(ItemObj* item) {
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    engine::Vector3 c = cam->GetTransform().Position();
    engine::Rect view{c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
    BannerController* banner = BannerController::instance.Get();
    ASSERT_NE(banner, nullptr);
    engine::Rect bannerRect = banner->AdmobBannerWorldSize();
    auto* ctl = FindFirst<GameSceneController>();
    ASSERT_TRUE(ctl && ctl->_closeBtn);
    auto corners = ctl->_closeBtn->GetSceneObject().GetRectTransform()->GetWorldCorners();
    engine::Rect closeRect = engine::Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    std::vector<ItemPart*> parts = item->Parts();
    ASSERT_GE(parts.size(), 3u);
    for (auto& z : item->_finishZones) {
        ASSERT_TRUE(z);
        // The outline stands where its part belongs; the part's bounds there are the outline's.
        SCOPED_TRACE("outline " + std::to_string(z->ID()));
        engine::Vector3 at = z->GetTransform().Position();
        EXPECT_TRUE(Inside(engine::Rect{at.x, at.y, 0, 0}, view, 0)) << "outline off screen";
    }
    std::vector<engine::Rect> scattered;
    for (ItemPart* p : parts) {
        auto* sr = p->GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        engine::Rect b = sr->WorldBounds();
        SCOPED_TRACE(p->GetSceneObject().Name());
        EXPECT_TRUE(Inside(b, view, 0.05f)) << "part at " << b.x << "," << b.y << " size " << b.width << "x"
                                             << b.height;
        EXPECT_FALSE(Overlap(b, bannerRect, 0.05f)) << "part under the banner";
        EXPECT_FALSE(Overlap(b, closeRect, 0.05f)) << "part under the close button";
        if (p->IsFinish()) continue;
        EXPECT_GE(p->GetTransform().LocalScale().x, 0.69f) << "shrunk too far";
        for (const engine::Rect& o : scattered)
            EXPECT_LT(OverlapArea(b, o), 0.05f * std::min(b.width * b.height, o.width * o.height)) << "parts piled";
        scattered.push_back(b);
    }
}

// The picture as a whole (the parts where they belong) is on screen and clear of the banner and
// the button: checked on a fresh item, before the parts are scattered.
void ExpectPictureInReach(ItemObj* item) {
    engine::Camera* cam = engine::Camera::Main();
    float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    engine::Rect view{-halfW, -halfH, 2 * halfW, 2 * halfH};
    auto* ctl = FindFirst<GameSceneController>();
    auto corners = ctl->_closeBtn->GetSceneObject().GetRectTransform()->GetWorldCorners();
    engine::Rect closeRect = engine::Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    engine::Rect bannerRect = BannerController::instance->AdmobBannerWorldSize();
    for (ItemPart* p : item->Parts()) {
        ASSERT_TRUE(p->IsFinish());
        engine::Rect b = p->GetComponent<engine::SpriteRenderer>()->WorldBounds();
        SCOPED_TRACE(p->GetSceneObject().Name());
        EXPECT_TRUE(Inside(b, view, 0.02f)) << "picture cut";
        EXPECT_FALSE(Overlap(b, bannerRect, 0.02f)) << "picture under the banner";
        EXPECT_FALSE(Overlap(b, closeRect, 0.02f)) << "picture under the close button";
    }
}

// Drags each part from a point on it to its nearest free outline, a few rounds at most, as a
// child would.
void Solve(RealGame& game, ItemObj* item) {
    for (int round = 0; round < 3; ++round)
        for (ItemPart* p : item->Parts()) {
            if (p->IsFinish()) continue;
            DragParts* drag = p->DragPart();
            ASSERT_NE(drag, nullptr);
            FinishPartZone* target = drag->NearFinish(p->GetTransform().Position().XY());
            ASSERT_NE(target, nullptr);
            engine::Vector3 grab = GrabPoint(p);
            engine::Vector3 offset = grab - p->GetTransform().Position();
            game.Drag(ScreenOf(grab), ScreenOf(target->GetTransform().Position() + offset));
            game.runner.RunFor(0.2f);
        }
}

TEST_P(Content, EveryItemScattersOnScreenClearOfTheBannerAndIsSolvedByDragging) {
    engine::LogCapture log;
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    const auto& packs = GameController::Data().PackDatas();
    ASSERT_GE(packs.size(), 6u);
    int items = 0;
    for (const auto& pack : packs) {
        for (const auto& it : pack.Items()) {
            SCOPED_TRACE(pack.nameID + "/" + it.name);
            player.SetCurrPackKey(pack.nameID);
            player.SetCurrItemKey(it.name);
            player.SetCountPrize(0);
            game.Load("GameScene", 0.3f);
            ASSERT_EQ(engine::Scenes::ActiveName(), "GameScene");
            ItemObj* item = FindFirst<ItemObj>();
            ASSERT_NE(item, nullptr);
            ++items;
            ExpectScatteredInReach(item);
            for (ItemPart* p : item->Parts()) EXPECT_FALSE(p->IsFinish()) << p->GetSceneObject().Name();

            // Every picture has a sound of its own for its finish, and that is the one heard.
            ASSERT_TRUE(item->_finishSound) << "no finish sound of its own";
            Solve(game, item);
            for (ItemPart* p : item->Parts()) EXPECT_TRUE(p->IsFinish()) << p->GetSceneObject().Name();
            ExpectPictureInReach(item);
            bool heard = false;
            if (engine::SceneObject* sound = AudioController::_gameObject.Get())
                for (engine::AudioSource* a : sound->GetComponents<engine::AudioSource>()) heard |= a->Clip() == item->_finishSound;
            EXPECT_TRUE(heard) << "the item's finish sound was not played";
            game.runner.RunFor(1.0f);
            // The finish counts once toward the prize.
            EXPECT_EQ(player.CountPrize(), 1);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GE(items, 36);
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// A desktop window that changes shape mid-puzzle (resized, or full screen on a squarer
// display): the parts are laid out again for the new shape, apart and in reach, each flying back
// to its new place, and a placed part stays on its outline; back at the first shape likewise.
TEST(Reshape, PartsAreLaidOutAgainApartWhenTheWindowNarrowsAndWidens) {
    RealGame game(2340, 1080);
    engine::LogCapture log;
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    for (const auto& pack : GameController::Data().PackDatas()) {
        for (const auto& it : pack.Items()) {
            SCOPED_TRACE(pack.nameID + "/" + it.name);
            engine::Screen::Set(2340, 1080);
            player.SetCurrPackKey(pack.nameID);
            player.SetCurrItemKey(it.name);
            game.Load("GameScene", 0.3f);
            ItemObj* item = FindFirst<ItemObj>();
            ASSERT_NE(item, nullptr);
            // One part placed first.
            ItemPart* placed = item->Parts().front();
            FinishPartZone* target = placed->DragPart()->NearFinish(placed->GetTransform().Position().XY());
            ASSERT_NE(target, nullptr);
            engine::Vector3 grab = GrabPoint(placed);
            game.Drag(ScreenOf(grab), ScreenOf(target->GetTransform().Position() + (grab - placed->GetTransform().Position())));
            ASSERT_TRUE(placed->IsFinish());
            const engine::Vector3 onOutline = placed->GetTransform().Position();
            for (auto [w, h] : {std::pair{1024, 768}, std::pair{720, 1280}, std::pair{2340, 1080}}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
                engine::Screen::Set(w, h);
                game.runner.Frames(2);
                ExpectScatteredInReach(item);
                EXPECT_EQ(placed->GetTransform().Position(), onOutline);
                for (ItemPart* p : item->Parts()) {
                    if (p->IsFinish()) continue;
                    EXPECT_EQ(p->DragPart()->_startPart, p->GetTransform().Position().XY()) << p->GetSceneObject().Name();
                }
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// The shape the scene started with keeps every part where the scattering put it.
TEST(Reshape, AScreenThatKeepsItsShapeMovesNothing) {
    RealGame game(1024, 768);
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    player.SetCurrPackKey("Sights");
    player.SetCurrItemKey("2");
    game.Load("GameScene", 0.3f);
    ItemObj* item = FindFirst<ItemObj>();
    ASSERT_NE(item, nullptr);
    std::vector<engine::Vector3> before;
    for (ItemPart* p : item->Parts()) before.push_back(p->GetTransform().Position());
    game.runner.RunFor(2.0f);
    std::vector<engine::Vector3> after;
    for (ItemPart* p : item->Parts()) after.push_back(p->GetTransform().Position());
    EXPECT_EQ(before, after);
}

// Small hands: a part dropped a pixel inside its snap distance snaps, a pixel outside flies
// back; and a thin part is picked up by a tap a pixel inside its padded hit area, where its
// drawn pixels are not.
class Hands : public ::testing::Test, public RealGame {
protected:
    ItemObj* Open(const char* pack, const char* it) {
        Start("PacksScene");
        GameController::PlayerData().SetCurrPackKey(pack);
        GameController::PlayerData().SetCurrItemKey(it);
        Load("GameScene", 0.3f);
        return FindFirst<ItemObj>();
    }
    // Drags the part so that its pivot comes from far off on the `side` of `end` to it, along x.
    void DragPivotTo(ItemPart* part, engine::Vector3 end, float side, bool release) {
        const engine::Vector3 grab = GrabPoint(part);
        const engine::Vector3 offset = grab - part->GetTransform().Position();
        const engine::Vector2 from = ScreenOf(grab), to = ScreenOf(end + offset);
        const engine::Vector2 mid = ScreenOf(end + offset + engine::Vector3{3 * side, 0, 0});
        engine::Input::PointerDown(0, from);
        runner.Frame();
        for (int i = 1; i <= 8; ++i) {
            engine::Input::PointerMove(0, from + (mid - from) * (float(i) / 8));
            runner.Frame();
        }
        for (int i = 1; i <= 8; ++i) {
            engine::Input::PointerMove(0, mid + (to - mid) * (float(i) / 8));
            runner.Frame();
        }
        if (release) engine::Input::PointerUp(0, to);
        runner.Frame();
    }
};

TEST_F(Hands, APartSnapsAPixelInsideItsDistanceAndFliesBackAPixelOutside) {
    ItemObj* item = Open("ships", "0");
    ASSERT_NE(item, nullptr);
    engine::Camera* cam = engine::Camera::Main();
    const float px = cam->UnitsPerPixel();
    for (ItemPart* part : item->Parts()) {
        DragParts* drag = part->DragPart();
        EXPECT_FLOAT_EQ(drag->_minDist, item->SnapDistance(*part));
        EXPECT_GE(drag->_minDist, 0.05f * 2 * cam->orthographicSize - 1e-4f);
    }
    // A part whose way in, from the side away from where it lies, keeps clear of every outline
    // of its kind until the last stretch along x.
    auto distToSegment = [](engine::Vector2 p, engine::Vector2 a, engine::Vector2 b) {
        engine::Vector2 ab = b - a, ap = p - a;
        float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / std::max(1e-6f, ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
        engine::Vector2 q = a + ab * t - p;
        return std::sqrt(q.x * q.x + q.y * q.y);
    };
    ItemPart* part = nullptr;
    float side = 1;
    for (ItemPart* p : item->Parts()) {
        DragParts* d = p->DragPart();
        const engine::Vector2 h = p->GetTransform().Position().XY();
        FinishPartZone* t = d->NearFinish(h);
        if (!t) continue;
        const engine::Vector2 a = t->GetTransform().Position().XY();
        const float s = h.x < a.x ? -1.0f : 1.0f;
        const engine::Vector2 mid{a.x + s * (d->_minDist + 3), a.y};
        bool clear = true;
        for (auto& z : d->_endPart) clear = clear && distToSegment(z->GetTransform().Position().XY(), h, mid) > d->_minDist + 0.1f;
        if (clear) {
            part = p;
            side = s;
            break;
        }
    }
    ASSERT_NE(part, nullptr);
    DragParts* drag = part->DragPart();
    const engine::Vector3 home = part->GetTransform().Position();
    FinishPartZone* target = drag->NearFinish(home.XY());
    ASSERT_NE(target, nullptr);
    const engine::Vector3 at = target->GetTransform().Position();
    DragPivotTo(part, at + engine::Vector3{side * (drag->_minDist + px), 0, 0}, side, true);
    EXPECT_FALSE(part->IsFinish());
    runner.RunFor(drag->SecMove() + 0.5f);
    EXPECT_NEAR(part->GetTransform().Position().x, home.x, 1e-3);
    EXPECT_NEAR(part->GetTransform().Position().y, home.y, 1e-3);
    DragPivotTo(part, at + engine::Vector3{side * (drag->_minDist - px), 0, 0}, side, false);
    EXPECT_TRUE(part->IsFinish());
    EXPECT_EQ(part->GetTransform().Position().XY(), at.XY());
    engine::Input::PointerUp(0, {0, 0});
    runner.Frame();
}

TEST_F(Hands, AThinPartIsPickedUpAPixelInsideItsPaddedHitArea) {
    ItemObj* item = Open("ships", "0");
    ASSERT_NE(item, nullptr);
    engine::Camera* cam = engine::Camera::Main();
    const float across = 0.07f * 2 * cam->orthographicSize;
    // The thinnest part, by the width of its drawn outline.
    ItemPart* thin = nullptr;
    FinishPartZone* outline = nullptr;
    float least = INFINITY;
    for (ItemPart* p : item->Parts()) {
        FinishPartZone* z = p->DragPart()->NearFinish(p->GetTransform().Position().XY());
        ASSERT_TRUE(z && z->_collider);
        float w = HitArea::MinWidth(HitArea::Hull(z->_collider->Paths()));
        if (w < least) least = w, thin = p, outline = z;
        // Every padded hit area is wide enough across, at the size the part lies at.
        auto* col = p->GetComponent<engine::PolygonCollider2D>();
        EXPECT_GE(HitArea::MinWidth(col->GetPath(0)) * p->GetTransform().LocalScale().x, across - 1e-3f)
            << p->GetSceneObject().Name();
    }
    ASSERT_NE(thin, nullptr);
    ASSERT_LT(least * thin->GetTransform().LocalScale().x, across) << "ships/0 has no thin part to try";
    // A pixel inside the padded hull, off the drawn part, beside its middle.
    const auto& hull = thin->GetComponent<engine::PolygonCollider2D>()->GetPath(0);
    engine::Vector2 centre{};
    for (auto v : hull) centre = centre + v;
    centre = centre * (1.0f / static_cast<float>(hull.size()));
    engine::Transform& t = thin->GetTransform();
    const float pxLocal = cam->UnitsPerPixel() / t.LocalScale().x;
    bool tried = false;
    for (auto v : hull) {
        engine::Vector2 d = centre - v;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        engine::Vector2 in = v + d * (pxLocal * 1.5f / len);
        if (engine::PointInPaths(outline->_collider->Paths(), in)) continue;
        engine::Vector3 world = t.TransformPoint({in.x, in.y, 0});
        engine::Input::PointerDown(0, ScreenOf(world));
        runner.Frame();
        EXPECT_TRUE(thin->DragPart()->IsDrag()) << "a tap at the edge of the hit area missed";
        engine::Input::PointerUp(0, ScreenOf(world));
        runner.RunFor(thin->DragPart()->SecMove() + 0.5f);
        tried = true;
        break;
    }
    EXPECT_TRUE(tried);
    // Placed, the part has its exact outline back.
    Solve(*this, item);
    for (ItemPart* p : item->Parts()) {
        ASSERT_TRUE(p->IsFinish());
        int matched = 0;
        for (auto& z : item->_finishZones)
            matched += z->ID() == p->Id() && p->GetComponent<engine::PolygonCollider2D>()->Paths() == z->_collider->Paths();
        EXPECT_GE(matched, 1) << p->GetSceneObject().Name();
    }
}

// --- the menus ---------------------------------------------------------------------------------

// A user-interface rectangle in the root canvas's units, 0 at the screen's centre.
engine::Rect OnCanvas(const engine::RectTransform& r, const engine::Transform& root) {
    auto c = r.GetWorldCorners();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : c) {
        engine::Vector3 l = root.InverseTransformPoint(p);
        x0 = std::min(x0, l.x), x1 = std::max(x1, l.x), y0 = std::min(y0, l.y), y1 = std::max(y1, l.y);
    }
    return engine::Rect::MinMax(x0, y0, x1, y1);
}

// The carousel of the menu on screen, at rest or moving: its strip ends at the screen's edges or
// in a fade of 6 % of the screen's width (never a straight cut inside the screen) and reaches
// as high and low as the pictures; the centred card stands in the middle and it and both its
// neighbours are whole in the strip's solid part; what shows of any card lies off the arrows
// and off the pack's props.
void ExpectCarouselComposed(bool atRest, const std::vector<engine::Rect>& props) {
    UnlimitedScroll* scroll = FindFirst<UnlimitedScroll>();
    ASSERT_NE(scroll, nullptr);
    engine::RectTransform* strip = scroll->RectTransform();
    engine::Canvas* canvas = engine::FindCanvas(strip->GetTransform());
    ASSERT_TRUE(canvas && canvas->RootCanvas());
    const engine::Transform& root = canvas->RootCanvas()->GetTransform();
    const engine::Vector2 screen = canvas->RootCanvas()->GetSceneObject().GetRectTransform()->Size();
    const engine::Rect view{-screen.x / 2, -screen.y / 2, screen.x, screen.y};
    auto* mask = scroll->GetComponent<engine::RectMask2D>();
    ASSERT_NE(mask, nullptr);
    const engine::Rect band = OnCanvas(*strip, root);
    const float unit = band.width / std::max(1.0f, strip->GetRect().width);  // canvas units per strip unit
    const float fade = mask->softness * unit;
    EXPECT_NEAR(band.center().x, 0, 1) << "strip off centre";
    const bool toEdges = band.xMin() <= view.xMin() + 1 && band.xMax() >= view.xMax() - 1;
    if (!toEdges) {
        EXPECT_NEAR(fade, 0.06f * screen.x, 1) << "cut straight inside the screen";
    }
    const float solid = band.width / 2 - (toEdges ? 0 : fade);

    std::vector<engine::Rect> arrows;
    for (const char* name : {"Left", "Right"})
        if (engine::Transform* a = root.Find(name); a && a->GetSceneObject().ActiveInHierarchy()) arrows.push_back(OnCanvas(*a->AsRect(), root));
    auto picture = [&](engine::RectTransform* card) {
        engine::Rect r = OnCanvas(*card, root);
        for (engine::Transform* t : card->Children())
            if (t->AsRect()) {
                engine::Rect p = OnCanvas(*t->AsRect(), root);
                r = engine::Rect::MinMax(std::min(r.xMin(), p.xMin()), std::min(r.yMin(), p.yMin()), std::max(r.xMax(), p.xMax()),
                                         std::max(r.yMax(), p.yMax()));
            }
        return r;
    };
    const auto childs = scroll->Childs();
    const int n = static_cast<int>(childs.size());
    ASSERT_GE(n, 3);
    for (engine::RectTransform* card : childs) {
        SCOPED_TRACE(card->GetSceneObject().Name());
        const engine::Rect p = picture(card);
        EXPECT_GE(p.yMin(), band.yMin() - 1) << "cut at the strip's bottom";
        EXPECT_LE(p.yMax(), band.yMax() + 1) << "cut at the strip's top";
        // What of it shows.
        const float x0 = std::max(p.xMin(), band.xMin()), x1 = std::min(p.xMax(), band.xMax());
        if (x1 <= x0) continue;
        // Half a unit in from each end: meeting an edge is not lying over it.
        const engine::Rect shown = engine::Rect::MinMax(x0 + 0.5f, p.yMin(), std::max(x0 + 0.5f, x1 - 0.5f), p.yMax());
        for (const engine::Rect& a : arrows) EXPECT_FALSE(shown.Overlaps(a)) << "under an arrow";
        for (const engine::Rect& o : props)
            EXPECT_FALSE(shown.Overlaps(o)) << "over a prop of the backdrop: " << shown.xMin() << ".." << shown.xMax() << ", "
                                            << shown.yMin() << ".." << shown.yMax() << " against " << o.xMin() << ".." << o.xMax() << ", "
                                            << o.yMin() << ".." << o.yMax();
    }
    if (!atRest) return;
    const int sel = scroll->MoveToIndex;
    ASSERT_TRUE(sel >= 0 && sel < n);
    EXPECT_LE(std::fabs(OnCanvas(*childs[static_cast<size_t>(sel)], root).center().x), 0.02f * screen.x) << "centred card off centre";
    for (int d : {-1, 0, 1}) {
        engine::RectTransform* card = childs[static_cast<size_t>((sel + d + n) % n)];
        SCOPED_TRACE(card->GetSceneObject().Name());
        const engine::Rect p = picture(card);
        EXPECT_GE(p.xMin(), -solid - 0.5f) << "not whole";
        EXPECT_LE(p.xMax(), solid + 0.5f) << "not whole";
        EXPECT_GE(p.yMin(), view.yMin()) << "below the screen";
        EXPECT_LE(p.yMax(), view.yMax()) << "above the screen";
    }
}

// The props of the current pack, from the catalogue, laid over the backdrop as it is drawn.
std::vector<engine::Rect> PropsOnScreen() {
    const auto* pack = GameController::Data().FindPack(*GameController::PlayerData().CurrPackKey());
    auto* bg = FindFirst<engine::CoverScreen>();
    std::vector<engine::Rect> out;
    if (!pack || !bg) return out;
    auto* image = bg->GetComponent<engine::Image>();
    engine::RectTransform* r = bg->GetSceneObject().GetRectTransform();
    const engine::Transform& root = engine::FindCanvas(*r)->RootCanvas()->GetTransform();
    const engine::Rect drawn = OnCanvas(*r, root);
    const float ppu = image->sprite->PixelsPerUnit();
    const float sx = drawn.width / (image->sprite->GetRect().width / ppu), sy = drawn.height / (image->sprite->GetRect().height / ppu);
    for (const engine::Rect& p : pack->_props)
        out.push_back(engine::Rect{drawn.center().x + p.x * sx, drawn.center().y + p.y * sy, p.width * sx, p.height * sy});
    return out;
}

// Every decoration of the pack menu's backdrop lies wholly on the screen (the rows of hills run
// across it), the sun and the balloons among them.
void ExpectDecorationsOnScreen() {
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const float halfH = cam->orthographicSize, halfW = halfH * cam->Aspect();
    const engine::Rect view{-halfW, -halfH, 2 * halfW, 2 * halfH};
    int seen = 0;
    for (const char* name : {"Sun", "Balloons"}) {
        engine::SceneObject* o = engine::SceneObject::Find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->GetComponent<engine::ScreenAnchor>(), nullptr) << name;
    }
    for (engine::SceneObject* o : engine::SceneObject::ActiveObjects()) {
        auto* a = o->GetComponent<engine::ScreenAnchor>();
        auto* sr = o->GetComponent<engine::SpriteRenderer>();
        if (!a || !sr) continue;
        const engine::Rect b = sr->WorldBounds();
        SCOPED_TRACE(a->GetSceneObject().Name());
        if (a->tileAcross) {
            EXPECT_TRUE(b.xMin() <= view.xMin() && b.xMax() >= view.xMax()) << "a row short of the screen's edges";
            EXPECT_NEAR(b.yMin(), view.yMin(), 0.01f) << "a row off the bottom";
        } else {
            EXPECT_TRUE(Inside(b, view, 0.01f)) << "off screen: " << b.xMin() << ".." << b.xMax() << ", " << b.yMin() << ".." << b.yMax();
        }
        ++seen;
    }
    EXPECT_GE(seen, 10);
}

TEST_P(Content, TheMenusShowTheirCardsWholeAndCentredAndTheirDecorationsOnScreen) {
    engine::LogCapture log;
    game.Start("PacksScene");
    game.runner.RunFor(3.0f);
    {
        SCOPED_TRACE("pack menu");
        ExpectDecorationsOnScreen();
        ExpectCarouselComposed(true, {});
        // Moving, nothing shows under an arrow either.
        FindFirst<UnlimitedScroll>()->MoveToNext();
        game.runner.RunFor(0.3f);
        ExpectCarouselComposed(false, {});
    }
    auto& player = GameController::PlayerData();
    for (const auto& pack : GameController::Data().PackDatas()) {
        SCOPED_TRACE(pack.nameID);
        player.SetCurrPackKey(pack.nameID);
        player.SetCurrItemKey(std::string{});
        game.Load("ItemsScene", 3.0f);
        if (pack.Items().empty()) {
            // The parents' own pictures, none ready: back to the packs.
            EXPECT_EQ(engine::Scenes::ActiveName(), "PacksScene");
            continue;
        }
        ASSERT_EQ(engine::Scenes::ActiveName(), "ItemsScene");
        ExpectCarouselComposed(true, PropsOnScreen());
        FindFirst<UnlimitedScroll>()->MoveToPrev();
        game.runner.RunFor(0.3f);
        ExpectCarouselComposed(false, PropsOnScreen());
        if (::testing::Test::HasFailure()) return;
    }
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Error) << line.text;
}

// The shapes of the screens children play on, and those desktop windows take.
INSTANTIATE_TEST_SUITE_P(Screens, Content,
                         ::testing::Values(ScreenSize{540, 1260, "Portrait9x21"}, ScreenSize{720, 1280, "Portrait9x16"},
                                           ScreenSize{1080, 2520, "Portrait9x21Large"}, ScreenSize{1000, 1000, "Square"},
                                           ScreenSize{1024, 768, "Tablet4x3"}, ScreenSize{1280, 720, "Wide16x9"},
                                           ScreenSize{2400, 1080, "Phone20x9"}, ScreenSize{2520, 1080, "Ultra21x9"},
                                           ScreenSize{3440, 1440, "Monitor21x9"}, ScreenSize{2560, 720, "Super32x9"},
                                           ScreenSize{3840, 1080, "Monitor32x9"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The round after a finished item: balloons rise, and when the last is gone the child is back
// in the item menu on the next item, or, after the fifth finish, in the prize scene.
class Flow : public ::testing::Test, public RealGame {};

TEST_F(Flow, TheLastBalloonLeadsOnToTheNextItemOrThePrize) {
    Start("PacksScene");
    auto& player = GameController::PlayerData();
    const auto& pack = GameController::Data().PackDatas().front();
    for (int finished = 4; finished <= 5; ++finished) {
        SCOPED_TRACE(finished);
        player.SetCurrPackKey(pack.nameID);
        player.SetCurrItemKey(pack.Items()[0].name);
        player.SetCountPrize(finished - 1);
        Load("GameScene", 0.3f);
        ItemObj* item = FindFirst<ItemObj>();
        ASSERT_NE(item, nullptr);
        Solve(*this, item);
        runner.Frames(2);
        // The close button goes while the picture celebrates; the next item is chosen at once.
        auto* ctl = FindFirst<GameSceneController>();
        ASSERT_NE(ctl, nullptr);
        EXPECT_FALSE(ctl->_closeBtn->GetSceneObject().ActiveSelf());
        EXPECT_EQ(player.CurrItemKey(), std::optional<std::string>(pack.Items()[1].name));
        EXPECT_EQ(player.CountPrize(), finished == 5 ? 0 : finished);
        for (int i = 0; i < 60 * 40 && engine::Scenes::ActiveName() == "GameScene"; ++i) runner.Frame();
        EXPECT_EQ(engine::Scenes::ActiveName(), finished == 5 ? "PrizeScene" : "ItemsScene");
    }
}

}  // namespace
