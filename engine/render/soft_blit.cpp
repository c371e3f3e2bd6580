#include "engine/render/soft_blit.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::softblit {
namespace {

// x / 255 rounded down, exact for every product of two bytes.
inline uint32_t Div255(uint32_t x) {
    // 32897 / 2^23 is just above 1 / 255: 254 gives 0, 255 gives 1 and 65025 gives 255. The
    // largest product stays below 2^32, so the multiplication cannot wrap.
    return (x * 32897u) >> 23;
}

// One source pixel over one screen pixel, as the renderer blends: tint, fade, then the source
// colour weighted by its alpha over (or added to) the screen's.
template <bool kTint, bool kFade, bool kAdd>
inline void Put(uint32_t* d, uint32_t s, const Paint& p) {
    // Alpha is settled first because a pixel that has faded to 0 changes nothing in either mode
    // and can be left at once. Alpha 128 under a fade of 128 gives 16384 / 255, so 64.
    uint32_t sa = s >> 24;
    if constexpr (kFade) sa = Div255(sa * p.a);
    if (sa == 0) return;
    uint32_t sr = (s >> 16) & 0xff, sg = (s >> 8) & 0xff, sb = s & 0xff;
    if constexpr (kTint) {
        sr = Div255(sr * p.r);
        sg = Div255(sg * p.g);
        sb = Div255(sb * p.b);
    }
    if constexpr (!kAdd) {
        // A solid pixel hides the screen, so the screen need not be read. Adding still needs the
        // screen's value and skips this.
        if (sa == 0xff) {
            *d = 0xff000000u | (sr << 16) | (sg << 8) | sb;
            return;
        }
    }
    sr = Div255(sr * sa);
    sg = Div255(sg * sa);
    sb = Div255(sb * sa);
    const uint32_t v = *d;
    uint32_t dr = (v >> 16) & 0xff, dg = (v >> 8) & 0xff, db = v & 0xff, da = v >> 24;
    // Adding caps each colour at 255 so that it cannot spill into the next channel, and leaves the
    // screen's alpha as it was.
    if constexpr (kAdd) {
        dr = std::min(255u, dr + sr);
        dg = std::min(255u, dg + sg);
        db = std::min(255u, db + sb);
    } else {
        // Source 200 at alpha 128 over screen 100 gives 100 + 100 * 127 / 255, so 100 + 49 = 149.
        // The two weights add up to 255 and both parts round down, so the sum fits a byte without
        // a cap.
        const uint32_t keep = 255 - sa;
        dr = sr + Div255(dr * keep);
        dg = sg + Div255(dg * keep);
        db = sb + Div255(db * keep);
        da = sa + Div255(da * keep);
    }
    *d = (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// x / 255 rounded down in each 16-bit lane, exact for products of two bytes.
inline __m128i Div255x8(__m128i x) {
    // The largest input, 65025, sums to 65025 + 1 + 254 = 65280, which still fits an unsigned
    // 16-bit lane and shifts down to 255.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Two pixels (eight 16-bit lanes) of source over two of the screen: the same sums as Put.
template <bool kTint, bool kFade, bool kAdd>
inline __m128i Over2(__m128i s, __m128i d, __m128i paint) {
    // One multiplication serves tint and fade together: a paint channel that is not in use holds
    // 255 and leaves its lane unchanged.
    if constexpr (kTint || kFade) s = Div255x8(_mm_mullo_epi16(s, paint));
    // Copies each pixel's alpha, the top lane of its four, over all four lanes so that it can
    // weigh the colours.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // The colour weighted by alpha; the alpha lane itself stays (times 255, over 255).
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i weight = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
    const __m128i premul = Div255x8(_mm_mullo_epi16(s, weight));
    if constexpr (kAdd) {
        return _mm_andnot_si128(alphaLane, premul);  // added to the screen by the caller
    } else {
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
        return _mm_add_epi16(premul, Div255x8(_mm_mullo_epi16(d, keep)));
    }
}
#endif

// `n` source pixels over as many screen pixels.
template <bool kTint, bool kFade, bool kAdd>
void Span(uint32_t* d, const uint32_t* s, int n, const Paint& p) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Lane order must match the unpacked pixels, which lie blue, green, red, alpha from the lowest
    // lane up.
    const __m128i paint = _mm_set_epi16(p.a, p.r, p.g, p.b, p.a, p.r, p.g, p.b);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Takes whole groups of four and leaves up to three: for n = 10, eight pixels go here and two
    // go through Put. Loads and stores are the unaligned kind because a span may start at any
    // pixel.
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Only the plain variant can take these shortcuts: tint and fade alter a solid pixel, and
        // adding does not replace what is below.
        if constexpr (!kTint && !kFade && !kAdd) {
            // Runs of clear or solid pixels, most of a sprite, need no arithmetic.
            const __m128i alpha = _mm_and_si128(sv, alphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
                continue;
            }
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = Over2<kTint, kFade, kAdd>(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), paint);
        const __m128i hi = Over2<kTint, kFade, kAdd>(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), paint);
        __m128i out = _mm_packus_epi16(lo, hi);
        // Saturating addition gives the same cap at 255 as Put. Over2 has zeroed the alpha lane,
        // so the screen's alpha survives.
        if constexpr (kAdd) out = _mm_adds_epu8(out, dv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) Put<kTint, kFade, kAdd>(d + i, s[i], p);
}

// Expects a rectangle already cut to both pictures, as nothing is checked here. Pitches are in
// bytes, so the row offset is added before the cast to pixels, and it is widened first so that the
// product does not overflow int.
template <bool kTint, bool kFade, bool kAdd>
void BlitRows(const Source& src, Rect from, const Target& dst, int x, int y, const Paint& p) {
    for (int row = 0; row < from.h; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(from.y + row) * src.pitch) +
                        from.x;
        auto* d = reinterpret_cast<uint32_t*>(dst.pixels + static_cast<size_t>(y + row) * dst.pitch) + x;
        Span<kTint, kFade, kAdd>(d, s, from.w, p);
    }
}

// Narrows [lo, hi) to the pixels k for which 0 <= a + k * d < 1.
void Within(double a, double d, int& lo, int& hi) {
    constexpr double kFar = 1 << 24;
    double from, to;  // k in [from, to)
    // The value hardly moves along the row, so one test decides for all of it. The negated form
    // also empties the range when a is not a number.
    if (std::abs(d) < 1e-12) {
        if (!(a >= 0 && a < 1)) hi = lo;
        return;
    }
    if (d > 0) {
        // For a = -0.5 and d = 0.25 this gives from = 2 and to = 6: pixel 2 lands on 0, which
        // counts, and pixel 6 on 1, which does not.
        from = std::ceil(-a / d);
        to = std::ceil((1 - a) / d);
    } else {
        // With a falling value the ends swap roles, and floor + 1 keeps 0 in and 1 out. For a =
        // 0.75 and d = -0.25 the range is 0 to 4, pixel 3 landing on 0.
        from = std::floor((1 - a) / d) + 1;
        to = std::floor(-a / d) + 1;
    }
    // A very small step makes these quotients huge, and converting a double beyond int's range is
    // undefined, so they are limited first.
    from = std::clamp(from, -kFar, kFar);
    to = std::clamp(to, -kFar, kFar);
    lo = std::max(lo, static_cast<int>(from));
    hi = std::min(hi, static_cast<int>(to));
}

// What every row of a turned quad needs, worked out once per quad. A value at screen point (X, Y)
// is s0 + X * sx + Y * sy, and likewise for the others. s and t decide whether a pixel is covered;
// u and v decide which texel it takes.
struct Setup {
    // Texel coordinates (and the quad's own s, t in 0..1) as linear functions of the screen.
    double s0, sx, sy, t0, tx, ty;
    double u0, ux, uy, v0, vx, vy;
    int tx0, tx1, ty0, ty1;  // texel rectangle, exclusive ends
    int rowFrom, rowTo;
};

template <bool kTint, bool kFade, bool kAdd>
void TurnedRows(const Source& src, const Setup& q, const Target& dst, const Paint& p) {
    constexpr double kOne = 65536.0;
    // A row's texels are gathered first, then blended as a run.
    thread_local std::vector<uint32_t> texels;
    texels.resize(static_cast<size_t>(dst.clip.w));
    for (int y = q.rowFrom; y < q.rowTo; ++y) {
        const double py = y + 0.5;
        // Values at the centre of pixel 0 of this row; each pixel to the right adds the x step.
        const double s = q.s0 + q.sx * 0.5 + q.sy * py, t = q.t0 + q.tx * 0.5 + q.ty * py;
        // The row's own span, then its part inside the clip: the texels are stepped from the
        // span's first pixel whatever the clip, so a pixel samples the same texel however much
        // of the picture is drawn (a frame drawn in part looks as the whole one).
        int first = std::numeric_limits<int>::min(), last = std::numeric_limits<int>::max();
        Within(s, q.sx, first, last);
        Within(t, q.tx, first, last);
        const int lo = std::max(first, dst.clip.x), hi = std::min(last, dst.clip.x + dst.clip.w);
        if (lo >= hi) continue;
        const double u = q.u0 + q.ux * (first + 0.5) + q.uy * py, v = q.v0 + q.vx * (first + 0.5) + q.vy * py;
        const auto du = static_cast<int32_t>(std::lround(q.ux * kOne)), dv = static_cast<int32_t>(std::lround(q.vx * kOne));
        const int64_t skip = static_cast<int64_t>(lo) - first;
        auto fu = static_cast<int32_t>(static_cast<int64_t>(std::floor(u * kOne)) + skip * du);
        auto fv = static_cast<int32_t>(static_cast<int64_t>(std::floor(v * kOne)) + skip * dv);
        auto* d = reinterpret_cast<uint32_t*>(dst.pixels + static_cast<size_t>(y) * dst.pitch);
        uint32_t* out = texels.data();
        for (int k = lo; k < hi; ++k, fu += du, fv += dv) {
            const int ix = std::clamp(fu >> 16, q.tx0, q.tx1 - 1);
            const int iy = std::clamp(fv >> 16, q.ty0, q.ty1 - 1);
            *out++ = reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(iy) * src.pitch)[ix];
        }
        Span<kTint, kFade, kAdd>(d + lo, texels.data(), hi - lo, p);
    }
}

// Turns three run-time choices into template arguments so that the pixel loops carry no tests for
// them. White paint at alpha 128 without adding gives 2, the fade-only variant.
template <template <bool, bool, bool> class Run, class... Args>
void Dispatch(const Paint& p, Args&&... args) {
    // The three channels ANDed together equal 0xff only when each of them is 0xff.
    const bool tint = (p.r & p.g & p.b) != 0xff, fade = p.a != 0xff;
    const int which = (tint ? 1 : 0) | (fade ? 2 : 0) | (p.additive ? 4 : 0);
    switch (which) {
        case 0: Run<false, false, false>::Go(args..., p); break;
        case 1: Run<true, false, false>::Go(args..., p); break;
        case 2: Run<false, true, false>::Go(args..., p); break;
        case 3: Run<true, true, false>::Go(args..., p); break;
        case 4: Run<false, false, true>::Go(args..., p); break;
        case 5: Run<true, false, true>::Go(args..., p); break;
        case 6: Run<false, true, true>::Go(args..., p); break;
        default: Run<true, true, true>::Go(args..., p); break;
    }
}

// A struct wraps the function because a template template parameter accepts class templates but
// not function templates.
template <bool kTint, bool kFade, bool kAdd>
struct RunBlit {
    static void Go(const Source& src, Rect from, const Target& dst, int x, int y, const Paint& p) {
        BlitRows<kTint, kFade, kAdd>(src, from, dst, x, y, p);
    }
};

template <bool kTint, bool kFade, bool kAdd>
struct RunTurned {
    static void Go(const Source& src, const Setup& q, const Target& dst, const Paint& p) {
        TurnedRows<kTint, kFade, kAdd>(src, q, dst, p);
    }
};

}  // namespace

void Blit(const Source& src, Rect from, const Target& dst, int x, int y, Paint paint) {
    // Cut the source rectangle to the source, then the drawn one to the clip, moving both alike.
    auto cut = [&](int& pos, int& len, int& other, int lo, int hi) {
        // Whatever is cut from the low side moves the partner position equally, so the remaining
        // pixels keep their place. A drawn x of -3 with width 10 and clip edge 0 becomes x = 0,
        // width 7 and a source start 3 further right.
        if (pos < lo) {
            len -= lo - pos;
            other += lo - pos;
            pos = lo;
        }
        len = std::min(len, hi - pos);
    };
    // The source cuts come first because they can move x and y, which the clip cuts then test. The
    // clip cuts only move the source start forward while shortening the length, so the rectangle
    // stays inside the source.
    cut(from.x, from.w, x, 0, src.width);
    cut(from.y, from.h, y, 0, src.height);
    cut(x, from.w, from.x, dst.clip.x, dst.clip.x + dst.clip.w);
    cut(y, from.h, from.y, dst.clip.y, dst.clip.y + dst.clip.h);
    // A rectangle that misses the source or the clip ends up with a zero or negative length here.
    if (from.w <= 0 || from.h <= 0) return;
    Dispatch<RunBlit>(paint, src, from, dst, x, y);
}

void Fill(const Target& dst, Rect where, uint32_t argb, Paint paint) {
    // The far edges are exclusive, so rectangles that merely touch the clip give an empty range
    // and draw nothing.
    const int x0 = std::max(where.x, dst.clip.x), y0 = std::max(where.y, dst.clip.y);
    const int x1 = std::min(where.x + where.w, dst.clip.x + dst.clip.w);
    const int y1 = std::min(where.y + where.h, dst.clip.y + dst.clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    // The source pixel as Put would tint, fade and weigh it.
    const uint32_t sa = Div255((argb >> 24) * paint.a);
    if (sa == 0) return;
    const uint32_t sr = Div255(((argb >> 16) & 0xff) * paint.r), sg = Div255(((argb >> 8) & 0xff) * paint.g),
                   sb = Div255((argb & 0xff) * paint.b);
    const int n = x1 - x0;
    // A solid colour replaces the screen, so rows can be filled without reading them.
    if (sa == 0xff && !paint.additive) {
        const uint32_t solid = 0xff000000u | (sr << 16) | (sg << 8) | sb;
        for (int y = y0; y < y1; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(dst.pixels + static_cast<size_t>(y) * dst.pitch) + x0, n, solid);
        return;
    }
    // The source is the same for every pixel, so its weighted colour is worked out once and only
    // the screen's share changes.
    const uint32_t pr = Div255(sr * sa), pg = Div255(sg * sa), pb = Div255(sb * sa);
    const uint32_t keep = 255 - sa;
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(dst.pixels + static_cast<size_t>(y) * dst.pitch) + x0;
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        // A zero alpha lane makes the additive sum leave the screen's alpha alone.
        const auto a16 = static_cast<int16_t>(paint.additive ? 0 : sa);
        const __m128i premul = _mm_set_epi16(a16, static_cast<int16_t>(pr), static_cast<int16_t>(pg),
                                             static_cast<int16_t>(pb), a16, static_cast<int16_t>(pr),
                                             static_cast<int16_t>(pg), static_cast<int16_t>(pb));
        const __m128i keep16 = _mm_set1_epi16(static_cast<int16_t>(keep));
        for (; i + 4 <= n; i += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i out;
            if (paint.additive) {
                // Packing the two-pixel pattern with itself gives four equal pixels to add with a
                // cap at 255.
                out = _mm_adds_epu8(dv, _mm_packus_epi16(premul, premul));
            } else {
                const __m128i lo = _mm_add_epi16(premul, Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), keep16)));
                const __m128i hi = _mm_add_epi16(premul, Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), keep16)));
                out = _mm_packus_epi16(lo, hi);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
#endif
        for (; i < n; ++i) {
            const uint32_t v = d[i];
            uint32_t dr = (v >> 16) & 0xff, dg = (v >> 8) & 0xff, db = v & 0xff, da = v >> 24;
            if (paint.additive) {
                dr = std::min(255u, dr + pr);
                dg = std::min(255u, dg + pg);
                db = std::min(255u, db + pb);
            } else {
                dr = pr + Div255(dr * keep);
                dg = pg + Div255(dg * keep);
                db = pb + Div255(db * keep);
                da = sa + Div255(da * keep);
            }
            d[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
    }
}

// The quad is an origin and two edge vectors. Inverting them turns a screen point into s and t
// along the edges, so the picture is walked by screen pixel and turning leaves no holes.
void BlitTurned(const Source& src, const Turned& q, const Target& dst, Paint paint) {
    const double ex = q.alongUX, ey = q.alongUY, fx = q.alongVX, fy = q.alongVY;
    const double det = ex * fy - ey * fx;
    // det is the signed area of the quad. One that has collapsed to a line has no inverse and is
    // dropped, as is one with a det that is not a number; a mirrored quad has a negative det and
    // passes.
    if (!(std::abs(det) > 1e-6) || dst.clip.w <= 0 || dst.clip.h <= 0) return;
    Setup s{};
    // s = ((X - ox) * fy - (Y - oy) * fx) / det, t = ((Y - oy) * ex - (X - ox) * ey) / det
    const double ox = q.originX, oy = q.originY;
    // For a 10 by 10 upright quad at (100, 50), det is 100, sx is 0.1 and s0 is -10, so X = 105
    // gives s = 0.5.
    s.sx = fy / det;
    s.sy = -fx / det;
    s.s0 = -(ox * s.sx + oy * s.sy);
    s.tx = -ey / det;
    s.ty = ex / det;
    s.t0 = -(ox * s.tx + oy * s.ty);
    const double du = q.u1 - q.u0, dv = q.v1 - q.v0;
    // Folding u = u0 + du * s into the same linear form saves going through s for each pixel.
    s.u0 = q.u0 + du * s.s0;
    s.ux = du * s.sx;
    s.uy = du * s.sy;
    s.v0 = q.v0 + dv * s.t0;
    s.vx = dv * s.tx;
    s.vy = dv * s.ty;
    auto texels = [](float a, float b, int size, int& from, int& to) {
        // A flipped picture has its ends in reverse, hence the min and max. Ends are rounded to
        // whole texels and held within the source.
        from = std::clamp(static_cast<int>(std::lround(std::min(a, b))), 0, size);
        to = std::clamp(static_cast<int>(std::lround(std::max(a, b))), 0, size);
    };
    texels(q.u0, q.u1, src.width, s.tx0, s.tx1);
    texels(q.v0, q.v1, src.height, s.ty0, s.ty1);
    // This also guarantees the row loop at least one texel to clamp to, since std::clamp needs its
    // low bound not to exceed its high one.
    if (s.tx1 <= s.tx0 || s.ty1 <= s.ty0) return;
    const double ys[4] = {oy, oy + ey, oy + fy, oy + ey + fy};
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    // Rows whose centres lie within the quad's height.
    s.rowFrom = std::max(dst.clip.y, static_cast<int>(std::max(-1e9, std::ceil(top - 0.5))));
    // rowTo is exclusive. A height from 2.2 to 5.5 gives rows 2 to 5, with centres 2.5 to 5.5;
    // Within then makes the exact decision per pixel. The limits of 1e9 keep the conversion to int
    // in range.
    s.rowTo = std::min(dst.clip.y + dst.clip.h, static_cast<int>(std::min(1e9, std::floor(bottom - 0.5))) + 1);
    if (s.rowFrom >= s.rowTo) return;
    Dispatch<RunTurned>(paint, src, s, dst);
}

// Compares whole pixels, alpha included. An empty rectangle or one reaching outside the source
// gives false, and colour is written only on success.
bool Uniform(const Source& src, Rect r, uint32_t& colour) {
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > src.width || r.y + r.h > src.height) return false;
    const uint32_t first = *(reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(r.y) * src.pitch) + r.x);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(y) * src.pitch) + r.x;
        for (int x = 0; x < r.w; ++x)
            if (s[x] != first) return false;
    }
    colour = first;
    return true;
}

// Unlike Uniform, this trims the rectangle to the source, and one with nothing left counts as
// opaque.
bool Opaque(const Source& src, Rect r) {
    // The size is taken before the corner moves, because it depends on the old corner: x = -2 with
    // width 5 leaves 3 pixels starting at 0.
    r.w = std::min(r.x + r.w, src.width) - std::max(r.x, 0);
    r.h = std::min(r.y + r.h, src.height) - std::max(r.y, 0);
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(y) * src.pitch) + r.x;
        // ANDing a row's pixels together keeps the alpha byte at 0xff only if each pixel has it,
        // so one test per row is enough.
        uint32_t all = 0xffffffffu;
        int x = 0;
#if defined(__SSE2__)
        __m128i acc = _mm_set1_epi32(-1);
        for (; x + 4 <= r.w; x += 4) acc = _mm_and_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
        all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
        for (; x < r.w; ++x) all &= s[x];
        if ((all >> 24) != 0xff) return false;
    }
    return true;
}

namespace {

// Where SDL's linear scaler samples for each drawn pixel along one axis: the source pixel and
// the weight (0..128) of the next one. Sample points are the drawn pixels' centres in 16.16
// fixed point; those before the first source centre take the first pixel, those past the
// last but one take the last.
struct Taps {
    std::vector<int> index;
    std::vector<int> frac;
};
// Covers drawn pixels first to first + count - 1 of an axis scaled from srcCount to dstCount. For
// 4 to 8 the step is 0.5 and the start -0.25: pixel 0 takes source 0, pixel 1 lies at 0.25 (index
// 0, weight 32), and pixel 7 falls past the last pair and gets index 2 with weight 128, which is
// source 3.
Taps SampleTaps(int srcCount, int dstCount, int first, int count) {
    constexpr int kPrecision = 7;
    const int64_t step = (static_cast<int64_t>(srcCount) << 16) / dstCount;
    // Half a step, rounded as SDL rounds it, less half a source pixel.
    const int64_t start = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
    int leftPad = 0, rightPad = 0;
    // Counted over the whole axis and not just the asked-for part, so a window gets the same
    // samples as the full picture.
    for (int i = 0; i < dstCount; ++i) {
        const int64_t fp = start + i * step;
        if (fp < 0)
            ++leftPad;
        else if (static_cast<int>(fp >> 16) > srcCount - 2)
            ++rightPad;
    }
    Taps t;
    t.index.resize(count);
    t.frac.resize(count);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        if (i < leftPad) {
            t.index[k] = 0;
            t.frac[k] = 0;
        } else if (i > dstCount - 1 - rightPad) {
            // Full weight on the next pixel means the last source pixel. With a single source
            // pixel the index is -1, so callers must not read the side whose weight is 0.
            t.index[k] = srcCount - 2;
            t.frac[k] = 1 << kPrecision;
        } else {
            const int64_t fp = start + i * step;
            t.index[k] = static_cast<int>(fp >> 16);
            t.frac[k] = static_cast<int>((fp >> (16 - kPrecision)) & ((1 << kPrecision) - 1));
        }
    }
    return t;
}

// One scaled row from source rows r0 (weight 128 - fh0) and r1 (weight fh0).
void ScaleRow(const uint32_t* r0, const uint32_t* r1, int fh0, const Taps& across, uint32_t* o, int width) {
    const int fh1 = 128 - fh0;
    for (int x = 0; x < width; ++x) {
        const int idx = across.index[x], fw = across.frac[x];
        // A side of weight 0 is replaced by 0 and not read, since its index may be -1 or one past
        // the end.
        const uint32_t a0 = fw < 128 ? r0[idx] : 0, b0 = fw < 128 ? r1[idx] : 0;
        const uint32_t a1 = fw > 0 ? r0[idx + 1] : 0, b1 = fw > 0 ? r1[idx + 1] : 0;
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Down first, kept at full precision, then across: SDL's SSE2 and NEON loops.
            const uint32_t left = ((a0 >> shift) & 0xffu) * fh1 + ((b0 >> shift) & 0xffu) * fh0;
            const uint32_t right = ((a1 >> shift) & 0xffu) * fh1 + ((b1 >> shift) & 0xffu) * fh0;
            // The down and across weights each add up to 128, so the total is 2^14 and the shift
            // brings it back to a byte. Between 100 and 200 with fw = 32 the result is 125.
            const uint32_t c = (left * (128 - fw) + right * fw) >> 14;
            v |= std::min(c, 255u) << shift;
        }
        o[x] = v;
    }
}
}  // namespace

// Scales the from rectangle to dw by dh but writes only the window part, whose top-left pixel goes
// to the start of out. The from rectangle is not cut to the source, so it must lie inside it.
void ScaleLinear(const Source& src, Rect from, int dw, int dh, Rect window, uint8_t* out, int outPitch) {
    if (dw <= 0 || dh <= 0 || window.w <= 0 || window.h <= 0 || from.w <= 0 || from.h <= 0) return;
    const Taps across = SampleTaps(from.w, dw, window.x, window.w);
    const Taps down = SampleTaps(from.h, dh, window.y, window.h);
    auto row = [&](int y) {
        return reinterpret_cast<const uint32_t*>(src.pixels + static_cast<size_t>(from.y + y) * src.pitch) + from.x;
    };
    for (int k = 0; k < window.h; ++k) {
        const int fh0 = down.frac[k];
        // A row of weight 0 is never read: it may lie outside the rectangle.
        const uint32_t* r0 = row(fh0 < 128 ? down.index[k] : down.index[k] + 1);
        const uint32_t* r1 = fh0 > 0 ? row(down.index[k] + 1) : r0;
        ScaleRow(r0, r1, fh0, across, reinterpret_cast<uint32_t*>(out + static_cast<size_t>(k) * outPitch), window.w);
    }
}

// Sample tables for the whole drawn picture, built once in the constructor and read by each Add.
struct RowScaler::Plan {
    Taps across, down;
};

// Does ScaleLinear's work for a source that arrives one row at a time, holding only two rows of
// it. Output goes straight to out, which has to stay valid until the last Add.
RowScaler::RowScaler(int sw, int sh, int dw, int dh, uint8_t* out, int outPitch)
    : _sw(sw), _sh(sh), _dh(dh), _out(out), _outPitch(outPitch) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
        // A height of 0 makes Add return before it touches the plan, which is not built for empty
        // sizes.
        _dh = 0;
        return;
    }
    _plan = std::make_unique<Plan>(Plan{SampleTaps(sw, dw, 0, dw), SampleTaps(sh, dh, 0, dh)});
    _dw = dw;
    _rows[0].resize(static_cast<size_t>(sw));
    _rows[1].resize(static_cast<size_t>(sw));
}

// Defined here because deleting the plan needs Plan to be a complete type.
RowScaler::~RowScaler() = default;

// Rows must come in order from the top, each sw * 4 bytes. Calls after the last source row, or
// once the output is full, do nothing.
void RowScaler::Add(const uint8_t* row) {
    if (_next >= _dh || _y + 1 >= _sh) return;
    ++_y;
    // Swapping exchanges the buffers without copying, and the older row is then overwritten.
    std::swap(_rows[0], _rows[1]);  // [0] is the row before, [1] this one
    std::memcpy(_rows[1].data(), row, static_cast<size_t>(_sw) * 4);
    auto held = [&](int i) { return i == _y ? _rows[1].data() : _rows[0].data(); };
    const Taps& down = _plan->down;
    // One source row may finish several output rows or none. Going from 4 rows to 8, the first
    // finishes output row 0 and the second finishes rows 1 and 2. Two held rows are enough because
    // an output row is made as soon as the lower one it reads arrives.
    while (_next < _dh) {
        const int fh0 = down.frac[_next], index = down.index[_next];
        // The rows this one reads (as ScaleLinear reads them): all in by now?
        if ((fh0 > 0 ? index + 1 : index) > _y) break;
        const uint32_t* r0 = held(fh0 < 128 ? index : index + 1);
        const uint32_t* r1 = fh0 > 0 ? held(index + 1) : r0;
        ScaleRow(r0, r1, fh0, _plan->across, reinterpret_cast<uint32_t*>(_out + static_cast<size_t>(_next) * _outPitch),
                 _dw);
        ++_next;
    }
}

// Pixels are read as little-endian words, so bytes R, G, B, A appear as 0xAABBGGRR: 0x80332211
// becomes 0x80112233. Pitches are in bytes and may differ.
void FromRgba(const uint8_t* rgba, int rgbaPitch, uint8_t* argb, int argbPitch, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(rgba + static_cast<size_t>(y) * rgbaPitch);
        auto* d = reinterpret_cast<uint32_t*>(argb + static_cast<size_t>(y) * argbPitch);
        int x = 0;
#if defined(__SSE2__)
        // Red and blue change places; green and alpha stay.
        const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i out = _mm_or_si128(_mm_and_si128(v, keep),
                                             _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                          _mm_slli_epi32(_mm_and_si128(v, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
        }
#endif
        for (; x < width; ++x) {
            const uint32_t v = s[x];
            d[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xff) | ((v & 0xff) << 16);
        }
    }
}

}  // namespace engine::softblit
