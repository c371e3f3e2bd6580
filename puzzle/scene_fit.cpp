/*
 * Finds a camera size, a shared part scale and a zone for each part, so that picture and parts fit
 * one window. FitScene tries growing cameras: FrameFor turns each into a usable area plus
 * rectangles to avoid, and Pack places the scaled boxes in what FreeSpace has left. Once the
 * camera is settled, Pack runs again with wider padding to spread the parts, and the winning slots
 * are shrunk into zones. Margins are shares of the view height, so a frame is valid for one camera
 * size only.
 */
#include "puzzle/scene_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace SceneFit {

namespace {

// Slack in world units for float rounding: boxes that merely touch do not overlap, and an edge
// that is off by less than this still counts as inside.
constexpr float kEps = 1e-4f;

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() - kEps && b.xMin() < a.xMax() - kEps && a.yMin() < b.yMax() - kEps &&
           b.yMin() < a.yMax() - kEps;
}

bool Contains(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.xMin() >= outer.xMin() - kEps && inner.xMax() <= outer.xMax() + kEps &&
           inner.yMin() >= outer.yMin() - kEps && inner.yMax() <= outer.yMax() + kEps;
}

engine::Rect Grow(const engine::Rect& r, float d) { return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d}; }

// Free space as the maximal empty rectangles (they may overlap one another).
class FreeSpace {
public:
    explicit FreeSpace(const engine::Rect& area) {
        if (area.width > kEps && area.height > kEps) _free.push_back(area);
    }

    // Cuts r out of each free rectangle it overlaps, leaving up to four full-length strips. Taking
    // x 4..6, y 4..6 out of a 10 by 10 area leaves x 0..4 and x 6..10 at full height, y 0..4 and y
    // 6..10 at full width. They share the corners, so a box can use the whole of a strip.
    void Occupy(const engine::Rect& r) {
        std::vector<engine::Rect> out;
        for (const engine::Rect& f : _free) {
            if (!Overlap(f, r)) {
                out.push_back(f);
                continue;
            }
            if (r.xMin() > f.xMin() + kEps) out.push_back(engine::Rect::MinMax(f.xMin(), f.yMin(), r.xMin(), f.yMax()));
            if (r.xMax() < f.xMax() - kEps) out.push_back(engine::Rect::MinMax(r.xMax(), f.yMin(), f.xMax(), f.yMax()));
            if (r.yMin() > f.yMin() + kEps) out.push_back(engine::Rect::MinMax(f.xMin(), f.yMin(), f.xMax(), r.yMin()));
            if (r.yMax() < f.yMax() - kEps) out.push_back(engine::Rect::MinMax(f.xMin(), r.yMax(), f.xMax(), f.yMax()));
        }
        // Keep only the maximal ones.
        _free.clear();
        for (size_t i = 0; i < out.size(); ++i) {
            bool inside = false;
            // Equal rectangles contain each other, so the index breaks the tie and the earlier one
            // survives; without it both would go and their space would be lost.
            for (size_t j = 0; j < out.size() && !inside; ++j)
                if (i != j && Contains(out[j], out[i]) && (!Contains(out[i], out[j]) || j < i)) inside = true;
            if (!inside) _free.push_back(out[i]);
        }
    }

    // Tight: the best short-side fit, the box at the corner of its free rectangle nearest
    // `toward`. Near: the place nearest `toward` that any free rectangle offers.
    bool Place(engine::Vector2 size, engine::Vector2 toward, Placement how, engine::Rect& placed) const {
        float bestShort = INFINITY, bestLong = INFINITY;
        bool found = false;
        if (how == Placement::Near) {
            float best = INFINITY;
            for (const engine::Rect& f : _free) {
                if (f.width < size.x - kEps || f.height < size.y - kEps) continue;
                float x = std::clamp(toward.x - size.x * 0.5f, f.xMin(), f.xMax() - size.x);
                float y = std::clamp(toward.y - size.y * 0.5f, f.yMin(), f.yMax() - size.y);
                float dx = x + size.x * 0.5f - toward.x, dy = y + size.y * 0.5f - toward.y;
                float d = dx * dx + dy * dy;
                if (d < best - kEps) {
                    best = d;
                    placed = {x, y, size.x, size.y};
                    found = true;
                }
            }
            return found;
        }
        for (const engine::Rect& f : _free) {
            if (f.width < size.x - kEps || f.height < size.y - kEps) continue;
            // The smaller leftover decides and the larger breaks ties. A 2 by 2 box leaves 3 and 1
            // in a 5 by 3 space, 1 and 7 in a 3 by 9 one: equal at 1, so the first wins with 3
            // against 7.
            float dw = f.width - size.x, dh = f.height - size.y;
            float s = std::min(dw, dh), l = std::max(dw, dh);
            if (s < bestShort - kEps || (s < bestShort + kEps && l < bestLong)) {
                bestShort = s;
                bestLong = l;
                float x = std::abs(f.xMin() - toward.x) <= std::abs(f.xMax() - toward.x) ? f.xMin() : f.xMax() - size.x;
                float y = std::abs(f.yMin() - toward.y) <= std::abs(f.yMax() - toward.y) ? f.yMin() : f.yMax() - size.y;
                placed = {x, y, size.x, size.y};
                found = true;
            }
        }
        return found;
    }

private:
    std::vector<engine::Rect> _free;
};

// Sorts by the longer side and keeps equal boxes in input order: (3,1), (2,2), (1,4) gives 2, 0,
// 1.
std::vector<size_t> LargestFirst(const std::vector<engine::Vector2>& sizes) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::max(sizes[a].x, sizes[a].y) > std::max(sizes[b].x, sizes[b].y);
    });
    return order;
}

struct Frame {
    engine::Rect area;                 // where parts may lie
    std::vector<engine::Rect> blocks;  // what they must stay clear of, the picture included
    bool pictureClear = false;         // the picture is in view and clear of the banner and buttons
};

Frame FrameFor(const Scene& s, float ortho) {
    const float h = 2 * ortho, halfW = ortho * s.aspect;
    const engine::Rect view{s.camera.x - halfW, s.camera.y - ortho, 2 * halfW, h};
    Frame f;
    const float edge = kEdgeMargin * h;
    // At a height of 12.8 parts stay 0.32 from the left, right and top edges and 0.768 from the
    // bottom. The picture needs just 0.32 there too, so it may reach lower than the parts.
    f.area = engine::Rect::MinMax(view.xMin() + edge, view.yMin() + kBottomMargin * h, view.xMax() - edge,
                                  view.yMax() - edge);
    const engine::Rect inView = Grow(view, -edge);
    f.pictureClear = Contains(inView, s.picture);
    for (const engine::Rect& b : s.screenBlocks) {
        engine::Rect w = Grow(ToWorld(b, s.camera, ortho, s.aspect), kPartGap * h);
        f.pictureClear = f.pictureClear && !Overlap(w, s.picture);
        f.blocks.push_back(w);
    }
    f.blocks.push_back(Grow(s.picture, kPictureGap * h));
    return f;
}

std::vector<engine::Vector2> Scaled(const std::vector<engine::Vector2>& sizes, float k) {
    std::vector<engine::Vector2> out;
    for (engine::Vector2 v : sizes) out.push_back(v * k);
    return out;
}

}  // namespace

// With the camera at the origin, ortho 5 and aspect 1.6 the view is 16 by 10, so the strip {0, 0,
// 1, 0.1} becomes {-8, -5, 16, 1}.
engine::Rect ToWorld(const engine::Rect& v, engine::Vector2 camera, float ortho, float aspect) {
    const float w = 2 * ortho * aspect, h = 2 * ortho;
    return {camera.x - w * 0.5f + v.x * w, camera.y - ortho + v.y * h, v.width * w, v.height * h};
}

// Greedy, without backtracking: each slot is cut from the free space before the next box is tried,
// so the order decides what fits. The first failure returns with ok false and the slots found so
// far. `order` should name each size once; only index range and length are checked.
Packing Pack(const std::vector<engine::Vector2>& sizes, const std::vector<size_t>& order, const engine::Rect& area,
             const std::vector<engine::Rect>& blocks, float pad, engine::Vector2 toward, Placement placement) {
    Packing out;
    out.slots.assign(sizes.size(), {});
    FreeSpace space(area);
    for (const engine::Rect& b : blocks) space.Occupy(b);
    for (size_t i : order) {
        if (i >= sizes.size()) return out;
        engine::Rect slot;
        if (!space.Place({sizes[i].x + 2 * pad, sizes[i].y + 2 * pad}, toward, placement, slot)) return out;
        out.slots[i] = slot;
        space.Occupy(slot);
    }
    out.ok = order.size() == sizes.size();
    return out;
}

Fit FitScene(const Scene& s, const std::vector<size_t>& order) {
    const std::vector<size_t> largest = LargestFirst(s.parts);
    const engine::Vector2 toward = s.picture.center();
    static constexpr float kScales[] = {1.0f, 0.9f, 0.8f, kMinScale};
    // The largest listed scale that packs at this camera; 0 if none does or the picture is not
    // clear.
    auto bestScale = [&](float ortho) {
        Frame f = FrameFor(s, ortho);
        if (!f.pictureClear) return 0.0f;
        for (float k : kScales)
            if (Pack(Scaled(s.parts, k), largest, f.area, f.blocks, kPartGap * 2 * ortho, toward).ok) return k;
        return 0.0f;
    };

    // The first camera that fits, then the best of those a little larger.
    constexpr float kStep = 1.03f;
    constexpr int kSteps = 90;  // up to about fourteen times the drawn height
    float ortho = s.minOrthographicSize, first = 0, scale = 0;
    for (int i = 0; i < kSteps && first == 0; ++i, ortho *= kStep)
        if (float k = bestScale(ortho); k > 0) {
            first = ortho;
            scale = k;
        }
    Fit fit;
    if (first == 0) {
        // The loop has already stepped past the last camera tried, so one step is taken back.
        fit.orthographicSize = ortho / kStep;
        fit.scale = kMinScale;
    } else {
        fit.ok = true;
        fit.orthographicSize = first;
        // Three more cameras at most (1.03, 1.061 and 1.093 times the first); one replaces the
        // choice only by reaching a higher scale.
        for (float o = first * kStep; o <= first * 1.12f && scale < 1.0f; o *= kStep)
            if (float k = bestScale(o); k > scale + 1e-3f) {
                scale = k;
                fit.orthographicSize = o;
            }
        // As large as they go between the steps tried.
        Frame f = FrameFor(s, fit.orthographicSize);
        const float pad0 = kPartGap * 2 * fit.orthographicSize;
        // Refines the coarse kScales at a fixed camera, for example from 0.8 through 0.825, 0.85
        // and 0.875.
        while (scale < 1.0f &&
               Pack(Scaled(s.parts, scale + 0.025f), largest, f.area, f.blocks, pad0, toward).ok)
            scale = std::min(1.0f, scale + 0.025f);
        fit.scale = scale;
    }

    // Spread the parts out as far as the room allows: the widest gap that still packs.
    Frame f = FrameFor(s, fit.orthographicSize);
    const std::vector<engine::Vector2> sizes = Scaled(s.parts, fit.scale);
    const float pad0 = kPartGap * 2 * fit.orthographicSize;
    // Bisects the extra padding between 0 and a tenth of the view height in eight halvings. `best`
    // holds the packing made with `lo`, so slots and returned gap belong together; -1 means that
    // even the base padding does not pack.
    auto widest = [&](const std::vector<size_t>& o, Placement how, Packing& best) {
        float lo = 0, hi = 0.1f * 2 * fit.orthographicSize;
        best = Pack(sizes, o, f.area, f.blocks, pad0, toward, how);
        if (!best.ok) return -1.0f;
        for (int i = 0; i < 8; ++i) {
            float mid = (lo + hi) * 0.5f;
            Packing p = Pack(sizes, o, f.area, f.blocks, pad0 + mid, toward, how);
            if (p.ok) {
                lo = mid;
                best = p;
            } else {
                hi = mid;
            }
        }
        return lo;
    };
    // Ringed round the picture in the given order if that leaves them roomy enough, else the
    // tightest packing, which always fits when the search above found a fit.
    struct Candidate {
        Packing packing;
        float gap = -1;
    };
    Candidate near, nearLargest, tight;
    if (order.size() == s.parts.size()) near.gap = widest(order, Placement::Near, near.packing);
    nearLargest.gap = widest(largest, Placement::Near, nearLargest.packing);
    tight.gap = widest(largest, Placement::Tight, tight.packing);
    // Half the widest gap counts as roomy enough. With gaps 0.2, 0.4 and 0.6 the limit is 0.3, so
    // the given order is passed over and the largest-first ring is taken.
    const float best = std::max({near.gap, nearLargest.gap, tight.gap});
    const Candidate* pick = &tight;
    if (near.gap >= 0 && near.gap >= 0.5f * best) {
        pick = &near;
    } else if (nearLargest.gap >= 0 && nearLargest.gap >= 0.5f * best) {
        pick = &nearLargest;
    }
    const Packing& chosen = pick->packing;
    const float gap = pick->gap;
    fit.ok = fit.ok && chosen.ok;
    fit.zones.clear();
    for (size_t i = 0; i < s.parts.size(); ++i) {
        // The part may lie anywhere its slot holds it with the least gap to its neighbours.
        engine::Rect slot = i < chosen.slots.size() ? chosen.slots[i] : engine::Rect{};
        // A slot is the part plus pad0 + gap on each side; taking off pad0 + gap / 2 leaves a zone
        // one gap wider than the part. With pad0 0.192 and gap 0.4 the slot is 1.184 wider, the
        // zone 0.4. Slots of a failed packing are passed on unshrunk.
        fit.zones.push_back(chosen.ok ? Grow(slot, -pad0 - std::max(gap, 0.0f) * 0.5f) : slot);
    }
    return fit;
}

}  // namespace SceneFit
