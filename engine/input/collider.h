#pragma once
// 2D colliders for pointer hit tests. A polygon collider holds one or more closed paths in
// local space; a point is inside by the even-odd rule over all paths, so concave outlines and
// holes work.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Collider2D : public Component {
public:
    Vector2 offset{};
    void Fields(FieldVisitor& v) override;
    void OnEnable() final;
    void OnDisable() final;
    // The world point lies inside the collider.
    bool OverlapPoint(Vector2 world) const;
    static const std::vector<Collider2D*>& Enabled();

protected:
    virtual bool ContainsLocal(Vector2 local) const = 0;
};

class PolygonCollider2D final : public Collider2D {
public:
    const char* TypeName() const override { return "PolygonCollider2D"; }
    void Fields(FieldVisitor& v) override;

    int PathCount() const { return static_cast<int>(_paths.size()); }
    void SetPathCount(int n);
    const std::vector<Vector2>& GetPath(int i) const;
    void SetPath(int i, std::vector<Vector2> points);
    const std::vector<std::vector<Vector2>>& Paths() const { return _paths; }

protected:
    bool ContainsLocal(Vector2 local) const override;

private:
    std::vector<std::vector<Vector2>> _paths;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1, 1};
    const char* TypeName() const override { return "BoxCollider2D"; }
    void Fields(FieldVisitor& v) override;

protected:
    bool ContainsLocal(Vector2 local) const override;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;
    const char* TypeName() const override { return "CircleCollider2D"; }
    void Fields(FieldVisitor& v) override;

protected:
    bool ContainsLocal(Vector2 local) const override;
};

// Even-odd point-in-polygon test over several closed paths.
bool PointInPaths(const std::vector<std::vector<Vector2>>& paths, Vector2 p);

}  // namespace engine
