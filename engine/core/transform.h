#pragma once
// Transform: position, rotation about z and 3D scale of a scene object, relative to its
// parent. Every scene object has exactly one (its first component).

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;

// 2D affine map in x and y, plus an independent scale and offset in z.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float sz = 1, tz = 0;

    static Affine2D TRS(Vector3 t, float degrees, Vector3 s);
    Vector3 Apply(Vector3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz};
    }
    Vector3 ApplyVector(Vector3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, sz * v.z}; }
    Affine2D operator*(const Affine2D& o) const;  // this applied after o
    Affine2D Inverse() const;
    float RotationDegrees() const;
};

class Transform : public Component {
public:
    const char* TypeName() const override { return "Transform"; }
    void Fields(FieldVisitor& v) override;

    Transform* Parent() const { return _parent; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept,
    // otherwise the local values are. A null parent makes it a root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
    // A descendant by name, or by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    virtual Vector3 LocalPosition() const { return _localPosition; }
    virtual void SetLocalPosition(Vector3 p) { _localPosition = p; }
    Vector3 Position() const;
    void SetPosition(Vector3 world);

    float LocalRotation() const { return _localRotation; }  // degrees about z
    void SetLocalRotation(float degrees) { _localRotation = degrees; }
    float Rotation() const;
    void SetRotation(float worldDegrees);

    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }
    Vector3 LossyScale() const;

    Affine2D LocalMatrix() const;
    Affine2D LocalToWorld() const;
    Affine2D WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Apply(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().Apply(world); }
    Vector3 TransformVector(Vector3 local) const { return LocalToWorld().ApplyVector(local); }
    Vector3 InverseTransformVector(Vector3 world) const {
        return WorldToLocal().ApplyVector(world);
    }

    RectTransform* AsRect();
    const RectTransform* AsRect() const;

protected:
    virtual void OnParentChanged() {}
    friend class SceneObject;
    friend class World;
    Vector3 _localPosition{};
    float _localRotation = 0;
    Vector3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    bool _isRect = false;
};

}  // namespace engine
