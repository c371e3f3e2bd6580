/*
 * Checks the arithmetic of plain and rectangular transforms: how local values combine with the
 * parent's into world values, and what changing the parent, anchors or size does to them. Expected
 * numbers are worked out by hand and compared within a small tolerance. The tests share no
 * fixture, so each builds its own runner before creating objects.
 */
#include <gtest/gtest.h>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transforms, WorldPositionComposesRotationAndScale) {
    TestRunner runner;
    Transform& p = SceneObject::Create("p")->GetTransform();
    p.SetLocalPosition({10, 0, 1});
    p.SetLocalRotation(90);
    p.SetLocalScale({2, 2, 1});
    Transform& c = SceneObject::Create("c", &p)->GetTransform();
    c.SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then offset: (1, 0) becomes (2, 0), turned by 90 degrees (0, 2), moved
    // by (10, 0) gives (10, 2).
    ExpectNear(c.Position(), {10, 2, 1});
    EXPECT_NEAR(c.Rotation(), 90, 1e-4);
    c.SetPosition({10, 4, 1});
    // The way back: the world offset (0, 4) turned by -90 degrees is (4, 0), and divided by the
    // scale of 2 gives (2, 0).
    ExpectNear(c.LocalPosition(), {2, 0, 0});
    ExpectNear(p.InverseTransformPoint(p.TransformPoint({3, -1, 0})), {3, -1, 0});
}

TEST(Transforms, SetParentKeepsWorldOrLocalValues) {
    TestRunner runner;
    Transform& a = SceneObject::Create("a")->GetTransform();
    a.SetLocalPosition({5, 5, 0});
    a.SetLocalScale({2, 2, 1});
    Transform& b = SceneObject::Create("b")->GetTransform();
    b.SetLocalPosition({7, 5, 0});
    // Keeping the world place changes the local values: (7 - 5) / 2 = 1, and a scale of 0.5
    // cancels the parent's 2.
    b.SetParent(&a, true);
    ExpectNear(b.Position(), {7, 5, 0});
    ExpectNear(b.LocalPosition(), {1, 0, 0});
    ExpectNear(b.LocalScale(), {0.5f, 0.5f, 1});
    Transform& c = SceneObject::Create("c")->GetTransform();
    c.SetLocalPosition({1, 1, 0});
    // With false the local values stay and the world place moves: 5 + 1 x 2 = 7.
    c.SetParent(&a, false);
    ExpectNear(c.LocalPosition(), {1, 1, 0});
    ExpectNear(c.Position(), {7, 7, 0});
    EXPECT_EQ(a.Find("c"), &c);
    SceneObject::Create("d", &c);
    EXPECT_NE(a.Find("c/d"), nullptr);
    EXPECT_EQ(a.Find("c/x"), nullptr);
    // c is already a child of a, so a would become its own ancestor. The call leaves a without a
    // parent.
    a.SetParent(&c);  // a cycle is refused
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Transforms, RectAnchorsPivotAndSizePlaceTheRectangle) {
    TestRunner runner;
    SceneObject* canvas = SceneObject::Create("canvas", nullptr, SceneObject::Kind::Rect);
    RectTransform* root = canvas->GetRectTransform();
    root->SetSizeDelta({800, 600});
    SceneObject* e = SceneObject::Create("e", &canvas->GetTransform(), SceneObject::Kind::Rect);
    RectTransform* r = e->GetRectTransform();
    // Anchored to the top-right corner, pivot at its own top-right, 100 x 50, 10 in.
    r->SetAnchorMin({1, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({1, 1});
    r->SetSizeDelta({100, 50});
    r->SetAnchoredPosition({-10, -10});
    // The parent's top-right corner lies at (400, 300) from its centre; 10 in on both axes gives
    // (390, 290).
    ExpectNear(r->LocalPosition(), {390, 290, 0});
    auto corners = r->GetWorldCorners();
    // Corner 0 is bottom-left and corner 2 top-right. With the pivot at the top-right, the size is
    // taken off: 390 - 100 and 290 - 50.
    ExpectNear(corners[0], {290, 240, 0});
    ExpectNear(corners[2], {390, 290, 0});
    // Stretched horizontally: the width follows the parent.
    r->SetAnchorMin({0, 0.5f});
    r->SetAnchorMax({1, 0.5f});
    r->SetSizeDelta({-20, 50});
    // Between spread anchors the size delta is added to the parent's width: 800 - 20 = 780.
    EXPECT_NEAR(r->Size().x, 780, 1e-3);
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 400);
    EXPECT_NEAR(r->Size().x, 400, 1e-3);
    root->SetSizeDelta({1000, 600});
    // Asking for 400 in a parent of 800 stored a delta of -400, so at 1000 the width is 600 and
    // not a fixed 400.
    EXPECT_NEAR(r->Size().x, 600, 1e-3);
}

TEST(Transforms, APlainObjectBecomesARectKeepingItsPlace) {
    TestRunner runner;
    SceneObject* p = SceneObject::Create("p");
    SceneObject* c = SceneObject::Create("c", &p->GetTransform());
    c->GetTransform().SetLocalPosition({3, 4, 5});
    RectTransform* r = c->AddComponent<RectTransform>();
    // The new component takes the place of the object's transform, so fetch it again after this
    // call and do not keep an older reference.
    EXPECT_EQ(&c->GetTransform(), r);
    EXPECT_EQ(r->Parent(), &p->GetTransform());
    ExpectNear(r->LocalPosition(), {3, 4, 5});
    runner.Frame();
}

}  // namespace
