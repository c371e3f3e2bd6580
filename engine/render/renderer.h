#pragma once
// World renderers: drawn by sorting layer, then order in layer, then creation order.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/render_device.h"

namespace engine {

class Camera;

// Collects triangles in world (or canvas) space and hands them to the device in pixels.
class Batch {
public:
    Batch(RenderDevice* device, const Affine2D& toDevice) : _device(device), _toDevice(toDevice) {}
    ~Batch() { Flush(); }
    // A quad: corners in space, in the order bottom-left, top-left, top-right, bottom-right;
    // uv rectangle (u0, v0 at the top-left of the picture).
    void Quad(const Texture* tex, const Affine2D& local, const Vector2 corners[4], float u0,
              float v0, float u1, float v1, Color color);
    void Triangles(const Texture* tex, const std::vector<Vertex>& localVerts,
                   const std::vector<int>& indices, const Affine2D& local);
    void Flush();
    // A fade across the device's x axis (pixels): nothing is drawn left of x0 or right of x3,
    // alpha rises from 0 at x0 to 1 at x1 and falls from 1 at x2 to 0 at x3. Applies to what is
    // handed in from now on; none draws everything as it is.
    struct Fade {
        float x0, x1, x2, x3;
        bool operator==(const Fade&) const = default;
    };
    void SetFade(std::optional<Fade> fade) { _fade = fade; }
    // Local units per device pixel under this local transform (for seam overlaps).
    float LocalPerPixel(const Affine2D& local) const;
    const Affine2D& ToDevice() const { return _toDevice; }
    RenderDevice* Device() const { return _device; }

private:
    bool Visible(const Vector3 p[4]) const;
    // Hands a convex polygon (device space) in, cut and faded by the fade.
    void AddFaded(const std::vector<Vertex>& polygon);
    void AddPolygon(const std::vector<Vertex>& polygon);
    std::optional<Fade> _fade;
    RenderDevice* _device;
    Affine2D _toDevice;
    const Texture* _texture = nullptr;
    std::vector<Vertex> _verts;
    std::vector<int> _indices;
};

class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() final;
    void OnDisable() final;

    const std::string& SortingLayerName() const { return sortingLayerName; }
    void SetSortingLayerName(std::string name) { sortingLayerName = std::move(name); }
    int SortingLayerIndex() const;

    virtual void Draw(Batch& batch) = 0;
    // Renderers that belong to a group drawn elsewhere (a canvas) return false.
    virtual bool DrawnInWorldPass() const { return true; }

    uint64_t Sequence() const { return _sequence; }
    static const std::vector<Renderer*>& Enabled();

private:
    uint64_t _sequence = 0;
};

}  // namespace engine
