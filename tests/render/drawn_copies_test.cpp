// What the software device keeps of a picture: copies at drawn size made once a size repeats,
// dropped when idle, over budget or outdated, and the full-size source let go when only copies
// are drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/drawn_copies.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Handles are numbers; destroying one writes it down.
class DrawnCopiesTest : public ::testing::Test {
protected:
    static void* H(uintptr_t n) { return reinterpret_cast<void*>(n); }
    bool Destroyed(uintptr_t n) const {
        return std::count(destroyed.begin(), destroyed.end(), H(n)) == 1;
    }
    DrawnCopies::Key Size(int w, int h) const { return {0, 0, 100, 100, w, h, false, false, 0, 0, w, h}; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) copies.EndFrame();
    }

    std::vector<void*> destroyed;
    DrawnCopies copies{[this](void* h) { destroyed.push_back(h); }, 10000, 5};
    Texture a{Bitmap{}, "a"}, b{Bitmap{}, "b"};
};

TEST_F(DrawnCopiesTest, ACopyIsMadeOnceASizeRepeatsAndIsFoundAfterwards) {
    EXPECT_TRUE(copies.Wanted(&a, 0, Size(30, 30)));  // a picture's first size: copied at once
    copies.Add(&a, 0, Size(30, 30), {H(9), 900, true});
    auto k = Size(40, 40);
    EXPECT_EQ(copies.Find(&a, 0, k), nullptr);
    EXPECT_FALSE(copies.Wanted(&a, 0, k));  // another size's first sight: drawn as it comes
    copies.EndFrame();
    EXPECT_TRUE(copies.Wanted(&a, 0, k));  // the next frame asks again
    copies.Add(&a, 0, k, {H(1), 1600, true});
    const DrawnCopies::Copy* c = copies.Find(&a, 0, k);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->handle, H(1));
    EXPECT_TRUE(c->opaque);
    // Another size, mirroring, cut or texture is another copy.
    auto mirrored = k;
    mirrored.flipX = true;
    auto cut = k;
    cut.vw = 20;
    EXPECT_EQ(copies.Find(&a, 0, Size(41, 40)), nullptr);
    EXPECT_EQ(copies.Find(&a, 0, mirrored), nullptr);
    EXPECT_EQ(copies.Find(&a, 0, cut), nullptr);
    EXPECT_EQ(copies.Find(&b, 0, k), nullptr);
    EXPECT_EQ(copies.CopyBytes(), 2500u);
}

TEST_F(DrawnCopiesTest, ASizeThatChangesEveryFrameIsNeverCopied) {
    EXPECT_TRUE(copies.Wanted(&a, 0, Size(9, 9)));  // only its very first size
    copies.Add(&a, 0, Size(9, 9), {H(9), 81, false});
    for (int w = 10; w < 30; ++w) {
        EXPECT_FALSE(copies.Wanted(&a, 0, Size(w, w)));
        ASSERT_NE(copies.Find(&a, 0, Size(9, 9)), nullptr);  // a sprite of the picture that keeps its size
        copies.EndFrame();
    }
    // Seen again only after a pause: still a first sight.
    Frames(3);
    EXPECT_FALSE(copies.Wanted(&a, 0, Size(12, 12)));
    // Twice in one frame (two sprites of one size) is worth a copy.
    EXPECT_TRUE(copies.Wanted(&a, 0, Size(12, 12)));
}

TEST_F(DrawnCopiesTest, ANewVersionOfTheTextureDropsItsSourceAndCopies) {
    copies.SetSource(&a, 0, H(1), 40000);
    copies.Add(&a, 0, Size(40, 40), {H(2), 1600, false});
    copies.Add(&b, 0, Size(40, 40), {H(3), 1600, false});
    EXPECT_EQ(copies.Source(&a, 0), H(1));
    // The picture was replaced: nothing made from the old pixels may be drawn.
    EXPECT_EQ(copies.Find(&a, 1, Size(40, 40)), nullptr);
    EXPECT_EQ(copies.Source(&a, 1), nullptr);
    EXPECT_TRUE(Destroyed(1));
    EXPECT_TRUE(Destroyed(2));
    EXPECT_FALSE(Destroyed(3));  // the other texture keeps its own
    EXPECT_NE(copies.Find(&b, 0, Size(40, 40)), nullptr);
    EXPECT_EQ(copies.SourceBytes(), 0u);
    EXPECT_EQ(copies.CopyBytes(), 1600u);
}

TEST_F(DrawnCopiesTest, CopiesUnusedForAWhileGoAndUsedOnesStay) {
    copies.Add(&a, 0, Size(10, 10), {H(1), 400, false});
    copies.Add(&a, 0, Size(20, 20), {H(2), 1600, false});
    for (int i = 0; i < 8; ++i) {
        copies.Find(&a, 0, Size(20, 20));
        copies.EndFrame();
    }
    EXPECT_TRUE(Destroyed(1));
    EXPECT_FALSE(Destroyed(2));
    EXPECT_EQ(copies.CopyCount(), 1u);
    EXPECT_EQ(copies.CopyBytes(), 1600u);
}

TEST_F(DrawnCopiesTest, BeyondTheBudgetTheCopiesUsedLongestAgoGoFirst) {
    copies.SetBudget(5000);
    copies.Add(&a, 0, Size(1, 1), {H(1), 2000, false});
    copies.EndFrame();
    copies.Add(&b, 0, Size(1, 1), {H(2), 2000, false});
    copies.EndFrame();
    copies.Find(&a, 0, Size(1, 1));  // a is now the more recent
    copies.Add(&a, 0, Size(2, 2), {H(3), 2000, false});
    copies.EndFrame();
    EXPECT_TRUE(Destroyed(2));
    EXPECT_FALSE(Destroyed(1));
    EXPECT_FALSE(Destroyed(3));
    EXPECT_LE(copies.CopyBytes(), 5000u);
}

TEST_F(DrawnCopiesTest, TheSourceGoesOnlyWhileCopiesAloneAreDrawn) {
    copies.SetSource(&a, 0, H(1), 40000);
    copies.SetSource(&b, 0, H(2), 40000);
    copies.Add(&a, 0, Size(40, 40), {H(3), 1600, false});
    for (int i = 0; i < 8; ++i) {
        copies.Find(&a, 0, Size(40, 40));  // a: only its copy is drawn
        copies.Source(&b, 0);              // b: drawn at its own size
        copies.EndFrame();
    }
    EXPECT_TRUE(Destroyed(1));
    EXPECT_FALSE(Destroyed(2));
    EXPECT_FALSE(Destroyed(3));
    EXPECT_EQ(copies.Source(&a, 0), nullptr);  // made again on demand
    EXPECT_EQ(copies.SourceBytes(), 40000u);
    EXPECT_EQ(copies.TakeFreedBytes(), 40000u);
    EXPECT_EQ(copies.TakeFreedBytes(), 0u);

    // A texture no one draws keeps its source: no copy stands in for it.
    DrawnCopies other{[this](void* h) { destroyed.push_back(h); }, 10000, 5};
    other.SetSource(&a, 0, H(9), 100);
    for (int i = 0; i < 8; ++i) other.EndFrame();
    EXPECT_FALSE(Destroyed(9));
}

TEST_F(DrawnCopiesTest, AForgottenTextureLeavesNothingBehind) {
    copies.SetSource(&a, 0, H(1), 100);
    copies.Add(&a, 0, Size(4, 4), {H(2), 64, false});
    copies.Forget(&a);
    EXPECT_TRUE(Destroyed(1));
    EXPECT_TRUE(Destroyed(2));
    EXPECT_EQ(copies.Source(&a, 0), nullptr);
    EXPECT_EQ(copies.Find(&a, 0, Size(4, 4)), nullptr);
    EXPECT_EQ(copies.CopyBytes() + copies.SourceBytes(), 0u);
    // Whatever is left goes with the keeper.
    {
        DrawnCopies scoped{[this](void* h) { destroyed.push_back(h); }, 10000, 5};
        scoped.SetSource(&b, 0, H(7), 100);
        scoped.Add(&b, 0, Size(4, 4), {H(8), 64, false});
    }
    EXPECT_TRUE(Destroyed(7));
    EXPECT_TRUE(Destroyed(8));
}

}  // namespace
