/*
 * Works out where objects stand in a tree of transforms from their local values and parent links.
 * No world value is stored: world queries walk up to the root, so a change to a parent shows at
 * once in its descendants. World setters convert into the parent's space and store local values. A
 * RectTransform joins in through the virtual LocalPosition and SetLocalPosition, which derive x
 * and y from its anchors and the parent's rectangle.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/data/field_visitor.h"

namespace engine {

// Scales first, then rotates, then translates. With 90 degrees and scale (2, 1), a and d come to
// about 0, b to 2 and c to -1, so the point (1, 0) lands on (0, 2) before t is added.
Affine2D Affine2D::TRS(Vector3 t, float degrees, Vector3 s) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    Affine2D m;
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    m.sz = s.z;
    m.tz = t.z;
    return m;
}

Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D m;
    m.a = a * o.a + c * o.b;
    m.b = b * o.a + d * o.b;
    m.c = a * o.c + c * o.d;
    m.d = b * o.c + d * o.d;
    m.tx = a * o.tx + c * o.ty + tx;
    m.ty = b * o.tx + d * o.ty + ty;
    m.sz = sz * o.sz;
    m.tz = sz * o.tz + tz;
    return m;
}

// Inverts the 2x2 part, then runs the negated offset through it. With a zero z scale the inverse
// maps every z to 0.
Affine2D Affine2D::Inverse() const {
    Affine2D m;
    float det = a * d - b * c;
    if (det == 0) det = 1e-20f;  // a zero scale collapses the plane; keep the numbers finite
    float inv = 1.0f / det;
    m.a = d * inv;
    m.b = -b * inv;
    m.c = -c * inv;
    m.d = a * inv;
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    m.sz = sz != 0 ? 1.0f / sz : 0;
    m.tz = -tz * m.sz;
    return m;
}

float Affine2D::RotationDegrees() const { return std::atan2(b, a) * Mathf::Rad2Deg; }

void Transform::Fields(FieldVisitor& v) {
    Vector3 p = LocalPosition();
    Field(v, "position", p);
    if (v.Reading()) SetLocalPosition(p);
    Field(v, "rotation", _localRotation);
    Field(v, "scale", _localScale);
}

Affine2D Transform::LocalMatrix() const {
    return Affine2D::TRS(LocalPosition(), _localRotation, _localScale);
}

Affine2D Transform::LocalToWorld() const {
    Affine2D m = LocalMatrix();
    for (const Transform* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
    return m;
}

Vector3 Transform::Position() const {
    if (!_parent) return LocalPosition();
    return _parent->LocalToWorld().Apply(LocalPosition());
}

void Transform::SetPosition(Vector3 world) {
    if (!_parent) {
        SetLocalPosition(world);
        return;
    }
    SetLocalPosition(_parent->WorldToLocal().Apply(world));
}

// A plain sum of angles, not wrapped to a single turn: 270 under 180 gives 450.
float Transform::Rotation() const {
    float r = _localRotation;
    for (const Transform* p = _parent; p; p = p->_parent) r += p->_localRotation;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    float parent = _parent ? _parent->Rotation() : 0.0f;
    _localRotation = worldDegrees - parent;
}

// Multiplies the scales axis by axis and ignores rotation, so skew from a turned, unevenly scaled
// parent is not in the result.
Vector3 Transform::LossyScale() const {
    Vector3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent)
        s = Vector3::Scale(s, p->_localScale);
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
    Vector3 wp{};
    float wr = 0;
    Vector3 ws{};
    // World values must be read before the links change, since they are worked out through the old
    // parent.
    if (worldPositionStays) {
        wp = Position();
        wr = Rotation();
        ws = LossyScale();
    }
    if (_parent) std::erase(_parent->_children, this);
    _parent = parent;
    if (_parent) _parent->_children.push_back(this);
    if (worldPositionStays) {
        Vector3 ps = _parent ? _parent->LossyScale() : Vector3::One();
        // A world scale of 2 under a parent scale of 4 becomes 0.5; a zero parent scale leaves the
        // world value undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        SetRotation(wr);
        SetPosition(wp);
    }
    OnParentChanged();
    // An object that moves under an inactive parent (or out of one) changes its state.
    World::RefreshActivation(&GetSceneObject());
}

// Takes one name per pass and goes down to the first child that has it, without trying later
// siblings of the same name. Empty names and '.' are skipped, so "a//b" equals "a/b" and an empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->_children)
            if (c->GetSceneObject().Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (!_parent) return World::RootIndex(&GetSceneObject());
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts in the list after removal: in A, B, C, moving A to 1 gives B, A, C. Values out
// of range are clamped, which SetAsLastSibling relies on. Roots are left as they are.
void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    std::erase(s, this);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

RectTransform* Transform::AsRect() { return _isRect ? static_cast<RectTransform*>(this) : nullptr; }
const RectTransform* Transform::AsRect() const {
    return _isRect ? static_cast<const RectTransform*>(this) : nullptr;
}

// --- RectTransform --------------------------------------------------------------------

void RectTransform::Fields(FieldVisitor& v) {
    Field(v, "anchorMin", _anchorMin);
    Field(v, "anchorMax", _anchorMax);
    Field(v, "pivot", _pivot);
    Field(v, "anchoredPosition", _anchoredPosition);
    Field(v, "sizeDelta", _sizeDelta);
    float z = _localPosition.z;
    Field(v, "z", z);
    _localPosition.z = z;
    Field(v, "rotation", _localRotation);
    Field(v, "scale", _localScale);
}

Vector2 RectTransform::ParentSize() const {
    if (const RectTransform* p = _parent ? _parent->AsRect() : nullptr) return p->Size();
    return {0, 0};
}

// The point that anchoredPosition is measured from, in the parent's space: the pivot's share of
// the way between the anchors. A parent 100 wide with pivot 0.5 has its rectangle start at -50, so
// anchors 0 and 1 with pivot 0.5 give 0.
Vector2 RectTransform::AnchorReference() const {
    Rect pr = _parent && _parent->AsRect() ? _parent->AsRect()->GetRect() : Rect{};
    Vector2 amin{pr.x + pr.width * _anchorMin.x, pr.y + pr.height * _anchorMin.y};
    Vector2 amax{pr.x + pr.width * _anchorMax.x, pr.y + pr.height * _anchorMax.y};
    return {amin.x + (amax.x - amin.x) * _pivot.x, amin.y + (amax.y - amin.y) * _pivot.y};
}

// A parent 100 wide, anchors 0.25 and 0.75 and a size delta of 10 give a width of 60; with pivot
// 0.5, x runs from -30 to 30, as the local origin is the pivot.
Rect RectTransform::GetRect() const {
    Vector2 ps = ParentSize();
    Vector2 size{ps.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                 ps.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

// Solves GetRect for the size delta, so the size holds only while the parent's size and the
// anchors stay the same.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal)
        _sizeDelta.x = size - ps.x * (_anchorMax.x - _anchorMin.x);
    else
        _sizeDelta.y = size - ps.y * (_anchorMax.y - _anchorMin.y);
}

void RectTransform::SetSize(Vector2 size) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    Affine2D m = LocalToWorld();
    return {m.Apply({r.xMin(), r.yMin(), 0}), m.Apply({r.xMin(), r.yMax(), 0}),
            m.Apply({r.xMax(), r.yMax(), 0}), m.Apply({r.xMax(), r.yMin(), 0})};
}

// Only z of _localPosition is used here; x and y follow the parent's rectangle on each call.
Vector3 RectTransform::LocalPosition() const {
    Vector2 ref = AnchorReference();
    return {ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, _localPosition.z};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference();
    _anchoredPosition = {p.x - ref.x, p.y - ref.y};
    _localPosition.z = p.z;
}

}  // namespace engine
