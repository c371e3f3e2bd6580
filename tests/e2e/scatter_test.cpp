// Where the scattering puts the parts of the shipped items, over many games: no part lies on
// another (beyond a sliver of the smaller one) or on the picture they make.

#include <algorithm>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/random.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/drag_parts.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "real_game.h"

namespace {

using namespace e2e;

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0 && h > 0 ? w * h : 0;
}

// A part the child is not holding and that is not on its way anywhere.
bool Lying(ItemPart* p) {
    const DragParts* d = p->DragPart();
    const engine::SpriteRenderer* sr = p->Sprite();
    return !p->IsFinish() && d && !d->IsDrag() && !d->moveCorout && sr && sr->SortingLayerName() == p->startLayer;
}

// Every lying part clear of the picture and of every other lying part; the failures as text.
std::vector<std::string> Piled(ItemObj* item) {
    std::vector<std::string> out;
    const engine::Rect picture = item->Picture();
    std::vector<ItemPart*> lying;
    for (ItemPart* p : item->Parts())
        if (Lying(p)) lying.push_back(p);
    for (size_t i = 0; i < lying.size(); ++i) {
        const engine::Rect a = lying[i]->Sprite()->WorldBounds();
        const std::string name = lying[i]->GetSceneObject().Name();
        if (OverlapArea(a, picture) > 0) out.push_back(name + " on the picture");
        for (size_t j = i + 1; j < lying.size(); ++j) {
            const engine::Rect b = lying[j]->Sprite()->WorldBounds();
            if (OverlapArea(a, b) > 0.05f * std::min(a.width * a.height, b.width * b.height))
                out.push_back(name + " on " + lying[j]->GetSceneObject().Name());
        }
    }
    return out;
}

// Every shipped item, on three shapes, over several seeds of the random layout.
TEST(ScatteredParts, NoPartLiesOnAnotherOrOnThePictureWhateverTheDraw) {
    RealGame game(1280, 720);
    game.Start("PacksScene");
    auto& player = GameController::PlayerData();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1000, 1000}}) {
        engine::Screen::Set(w, h);
        for (const auto& pack : GameController::Data().PackDatas())
            for (const auto& it : pack.Items())
                for (uint64_t seed = 1; seed <= 8; ++seed) {
                    player.SetCurrPackKey(pack.nameID);
                    player.SetCurrItemKey(it.name);
                    engine::Random::Seed(seed);
                    game.Load("GameScene", 0.1f);
                    ItemObj* item = FindFirst<ItemObj>();
                    ASSERT_TRUE(item);
                    ASSERT_GT(item->Picture().width, 0);
                    for (const std::string& f : Piled(item))
                        ADD_FAILURE() << w << "x" << h << " " << pack.nameID << "/" << it.name << " seed " << seed << ": " << f;
                }
    }
}

// The two sightings of piled parts at 1280x720 with the scripted child of seed 7 (the flag on
// the sailboat's outline, the funnel on the liner's hull) were parts in the child's hand, on
// their way: while a part lies still, nothing lies on it, all through the child's play.
TEST(ScatteredParts, WhileTheScriptedChildPlaysNoLyingPartIsPiled) {
    struct Case {
        int w, h;
        uint64_t seed;
    };
    for (const Case c : {Case{1280, 720, 7}, Case{720, 1280, 11}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " seed " + std::to_string(c.seed));
        RealGame game(c.w, c.h);
        game.Start("PacksScene");
        engine::Ref<app::Autoplay> bot = app::Autoplay::Begin(c.seed);
        std::vector<uint64_t> played;  // the loads of the game scene the checks saw
        for (int frame = 0; frame < 60 * 240 && bot && bot->itemsFinished < 3; ++frame) {
            game.runner.Frame();
            ItemObj* item = engine::Scenes::ActiveName() == "GameScene" ? FindFirst<ItemObj>() : nullptr;
            if (!item || item->Picture().width <= 0) continue;
            if (played.empty() || played.back() != engine::Scenes::LoadCount()) played.push_back(engine::Scenes::LoadCount());
            const std::string which = GameController::PlayerData().CurrPackKey().value_or("?") + " game " +
                                      std::to_string(played.size());
            for (const std::string& f : Piled(item)) ADD_FAILURE() << "frame " << frame << " " << which << ": " << f;
            if (::testing::Test::HasFailure()) return;
        }
        ASSERT_TRUE(bot);
        EXPECT_GE(bot->itemsFinished, 3);
        EXPECT_GE(played.size(), 3u);
    }
}

}  // namespace
