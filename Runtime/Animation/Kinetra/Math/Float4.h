#pragma once

// float4 values are initialised with their four lanes unbraced: under SSE the
// lanes sit in an anonymous struct of a union, without SSE they are plain
// members, and only the elided form compiles for both. Clang asks for braces
// at every such initialisation; this header's are exempt.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(KINETRA_PORTABLE_MATH)
#include <emmintrin.h>
#define KINETRA_HAS_SSE 1
#else
#define KINETRA_HAS_SSE 0
#endif

namespace kinetra
{
// Four lanes of one SIMD register. With SSE the lanes share their storage
// with the register form, so that a float4 passes between the operations in
// one register instead of being taken apart into scalars and put together
// again through memory.
struct alignas(16) float4
{
#if KINETRA_HAS_SSE
    union
    {
        struct
        {
            float x, y, z, w;
        };
        __m128 v;
    };
#else
    float x, y, z, w;
#endif

    static const char* GetTypeString()
    {
        return "float4";
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16, "float4 is one SIMD register");

inline float4 MakeFloat4(float x, float y, float z, float w)
{
    return float4{x, y, z, w};
}

// A rigid transform with non-uniform scale: translation (w unused), rotation
// quaternion (x, y, z, w) and scale (w 1).
struct alignas(16) xform
{
    float4 t{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};

    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(xform) == 48 && alignof(xform) == 16, "xform is three float4");

// The matrix form of an xform: rotation-and-scale columns 0 to 2, translation column 3.
struct alignas(16) affine
{
    float4 c[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
};
static_assert(sizeof(affine) == 64 && alignof(affine) == 16, "affine is four float4");

namespace math
{
// The lane primitives, once per instruction set. Every operation above them
// is written once (templated on the primitives), so the two paths compute
// the same formula; only the hardware estimates differ.
struct PortableOps
{
    static float4 Add(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    static float4 Sub(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static float4 Mul(float4 a, float4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static float4 Splat(float v) { return {v, v, v, v}; }
    // The sum of the four lane products in every lane, as (xx + zz) + (yy + ww).
    static float4 Dot(float4 a, float4 b)
    {
        float4 m = Mul(a, b);
        float d = (m.x + m.z) + (m.y + m.w);
        return Splat(d);
    }
    // 12 significant bits, the precision the hardware estimates guarantee.
    static float Truncate12(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        if ((bits & 0x7F800000u) != 0x7F800000u)
            bits &= 0xFFFFF000u;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    static float4 RcpEstimate(float4 v)
    {
        return {Truncate12(1.0f / v.x), Truncate12(1.0f / v.y), Truncate12(1.0f / v.z),
                Truncate12(1.0f / v.w)};
    }
    static float4 RsqrtEstimate(float4 v)
    {
        return {Truncate12(1.0f / std::sqrt(v.x)), Truncate12(1.0f / std::sqrt(v.y)),
                Truncate12(1.0f / std::sqrt(v.z)), Truncate12(1.0f / std::sqrt(v.w))};
    }
    // value, except raw in the lanes where input is 0.
    static float4 SelectZero(float4 value, float4 raw, float4 input)
    {
        return {input.x == 0 ? raw.x : value.x, input.y == 0 ? raw.y : value.y,
                input.z == 0 ? raw.z : value.z, input.w == 0 ? raw.w : value.w};
    }
    // (y, z, x, w) and (z, x, y, w).
    static float4 YZX(float4 a) { return {a.y, a.z, a.x, a.w}; }
    static float4 ZXY(float4 a) { return {a.z, a.x, a.y, a.w}; }
    static float4 XXXX(float4 a) { return Splat(a.x); }
    static float4 YYYY(float4 a) { return Splat(a.y); }
    static float4 ZZZZ(float4 a) { return Splat(a.z); }
    static float4 WWWW(float4 a) { return Splat(a.w); }
    template <int X, int Y, int Z, int W> static float4 Swizzle(float4 a)
    {
        const float lanes[4] = {a.x, a.y, a.z, a.w};
        return {lanes[X], lanes[Y], lanes[Z], lanes[W]};
    }
    static float4 Abs(float4 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}; }
    // q, negated when its dot product with reference is negative.
    static float4 AlignHemisphere(float4 q, float4 reference)
    {
        return Dot(q, reference).x < 0.0f ? Mul(q, Splat(-1.0f)) : q;
    }
    // Round to nearest by adding and subtracting 2^23 with the argument's sign.
    static float Round1(float v)
    {
        const float magic = std::copysign(8388608.0f, v);
        float r = v + magic;
        return r - magic;
    }
    static float4 Round(float4 a) { return {Round1(a.x), Round1(a.y), Round1(a.z), Round1(a.w)}; }
    static float4 Div(float4 a, float4 b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }
    // a where a < b (a > b), else b, as the instructions choose.
    static float4 Min(float4 a, float4 b)
    {
        return {Min1(a.x, b.x), Min1(a.y, b.y), Min1(a.z, b.z), Min1(a.w, b.w)};
    }
    static float4 Max(float4 a, float4 b)
    {
        return {Max1(a.x, b.x), Max1(a.y, b.y), Max1(a.z, b.z), Max1(a.w, b.w)};
    }
    // Lane masks (all bits set where a < b) and the choice between two
    // values by them.
    static float4 Less(float4 a, float4 b)
    {
        return {MaskBits(a.x < b.x), MaskBits(a.y < b.y), MaskBits(a.z < b.z), MaskBits(a.w < b.w)};
    }
    static float4 Select(float4 mask, float4 whereSet, float4 whereClear)
    {
        return {Select1(mask.x, whereSet.x, whereClear.x), Select1(mask.y, whereSet.y, whereClear.y),
                Select1(mask.z, whereSet.z, whereClear.z), Select1(mask.w, whereSet.w, whereClear.w)};
    }
    // Whether any lane of the mask is set.
    static bool Any(float4 mask)
    {
        return Bits(mask.x) != 0 || Bits(mask.y) != 0 || Bits(mask.z) != 0 || Bits(mask.w) != 0;
    }
    static float Min1(float a, float b) { return a < b ? a : b; }
    static float Max1(float a, float b) { return a > b ? a : b; }
    static uint32_t Bits(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    }
    static float MaskBits(bool set)
    {
        const uint32_t bits = set ? 0xFFFFFFFFu : 0u;
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    static float Select1(float mask, float whereSet, float whereClear)
    {
        const uint32_t m = Bits(mask);
        const uint32_t bits = (Bits(whereSet) & m) | (Bits(whereClear) & ~m);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
};

#if KINETRA_HAS_SSE
struct SseOps
{
    static __m128 L(float4 a) { return a.v; }
    static float4 S(__m128 v)
    {
        float4 r;
        r.v = v;
        return r;
    }
    static float4 Add(float4 a, float4 b) { return S(_mm_add_ps(L(a), L(b))); }
    static float4 Sub(float4 a, float4 b) { return S(_mm_sub_ps(L(a), L(b))); }
    static float4 Mul(float4 a, float4 b) { return S(_mm_mul_ps(L(a), L(b))); }
    static float4 Splat(float v) { return S(_mm_set1_ps(v)); }
    static float4 Dot(float4 a, float4 b)
    {
        __m128 m = _mm_mul_ps(L(a), L(b));
        __m128 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        return S(_mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float4 RcpEstimate(float4 v) { return S(_mm_rcp_ps(L(v))); }
    static float4 RsqrtEstimate(float4 v) { return S(_mm_rsqrt_ps(L(v))); }
    static float4 SelectZero(float4 value, float4 raw, float4 input)
    {
        __m128 zero = _mm_cmpeq_ps(L(input), _mm_setzero_ps());
        return S(_mm_or_ps(_mm_and_ps(zero, L(raw)), _mm_andnot_ps(zero, L(value))));
    }
    static float4 YZX(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1)));
    }
    static float4 ZXY(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2)));
    }
    static float4 XXXX(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
    }
    static float4 YYYY(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    static float4 ZZZZ(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    }
    static float4 WWWW(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    template <int X, int Y, int Z, int W> static float4 Swizzle(float4 a)
    {
        __m128 v = L(a);
        return S(_mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X)));
    }
    static float4 Abs(float4 a) { return S(_mm_andnot_ps(_mm_set1_ps(-0.0f), L(a))); }
    // Without a branch: the sign of a random dot product is not predictable.
    static float4 AlignHemisphere(float4 q, float4 reference)
    {
        const __m128 negative = _mm_cmplt_ps(L(Dot(q, reference)), _mm_setzero_ps());
        return S(_mm_xor_ps(L(q), _mm_and_ps(negative, _mm_set1_ps(-0.0f))));
    }
    static float4 Round(float4 a)
    {
        __m128 v = L(a);
        __m128 sign = _mm_and_ps(v, _mm_set1_ps(-0.0f));
        __m128 magic = _mm_or_ps(sign, _mm_set1_ps(8388608.0f));
        return S(_mm_sub_ps(_mm_add_ps(v, magic), magic));
    }
    static float4 Div(float4 a, float4 b) { return S(_mm_div_ps(L(a), L(b))); }
    static float4 Min(float4 a, float4 b) { return S(_mm_min_ps(L(a), L(b))); }
    static float4 Max(float4 a, float4 b) { return S(_mm_max_ps(L(a), L(b))); }
    static float4 Less(float4 a, float4 b) { return S(_mm_cmplt_ps(L(a), L(b))); }
    static float4 Select(float4 mask, float4 whereSet, float4 whereClear)
    {
        return S(_mm_or_ps(_mm_and_ps(L(mask), L(whereSet)), _mm_andnot_ps(L(mask), L(whereClear))));
    }
    static bool Any(float4 mask) { return _mm_movemask_ps(L(mask)) != 0; }
};
using DefaultOps = SseOps;
#else
using DefaultOps = PortableOps;
#endif

// Reciprocal: the estimate refined by two Newton steps; a lane that is 0
// keeps the raw (infinite) estimate. Each step is written in its residual
// form e + e (1 - v e), which rounds less than e (2 - v e).
template <class Ops> float4 ReciprocalT(float4 v)
{
    const float4 one = Ops::Splat(1.0f);
    float4 e = Ops::RcpEstimate(v);
    float4 r = Ops::Add(e, Ops::Mul(e, Ops::Sub(one, Ops::Mul(v, e))));
    r = Ops::Add(r, Ops::Mul(r, Ops::Sub(one, Ops::Mul(v, r))));
    return Ops::SelectZero(r, e, v);
}

// Reciprocal square root in the same manner, e + (e / 2) (1 - v e e); 0
// keeps the raw estimate.
template <class Ops> float4 RsqrtT(float4 v)
{
    const float4 half = Ops::Splat(0.5f);
    const float4 one = Ops::Splat(1.0f);
    float4 e = Ops::RsqrtEstimate(v);
    float4 r = Ops::Add(e, Ops::Mul(Ops::Mul(half, e), Ops::Sub(one, Ops::Mul(Ops::Mul(v, e), e))));
    r = Ops::Add(r, Ops::Mul(Ops::Mul(half, r), Ops::Sub(one, Ops::Mul(Ops::Mul(v, r), r))));
    return Ops::SelectZero(r, e, v);
}

template <class Ops> float4 NormalizeQuatT(float4 q)
{
    return Ops::Mul(q, RsqrtT<Ops>(Ops::Dot(q, q)));
}

// Hamilton product, w the scalar part, in lanes:
// a.w b + (1, 1, 1, -1) (a.xyzx b.wwwx + a.yzxy b.zxyy) - a.zxyz b.yzxz.
template <class Ops> float4 MultiplyQuatT(float4 a, float4 b)
{
    const float4 sign = {1.0f, 1.0f, 1.0f, -1.0f};
    const float4 t0 = Ops::Mul(Ops::WWWW(a), b);
    const float4 t1 = Ops::Mul(Ops::template Swizzle<0, 1, 2, 0>(a), Ops::template Swizzle<3, 3, 3, 0>(b));
    const float4 t2 = Ops::Mul(Ops::template Swizzle<1, 2, 0, 1>(a), Ops::template Swizzle<2, 0, 1, 1>(b));
    const float4 t3 = Ops::Mul(Ops::template Swizzle<2, 0, 1, 2>(a), Ops::template Swizzle<1, 2, 0, 2>(b));
    return Ops::Sub(Ops::Add(t0, Ops::Mul(sign, Ops::Add(t1, t2))), t3);
}

// Multiplication by the sign vector (-1, -1, -1, 1).
template <class Ops> float4 ConjugateQuatT(float4 q)
{
    return Ops::Mul(q, float4{-1.0f, -1.0f, -1.0f, 1.0f});
}

// The w lane is a.w b.w - a.w b.w: 0 for finite lanes.
template <class Ops> float4 Cross3T(float4 a, float4 b)
{
    return Ops::Sub(Ops::Mul(Ops::YZX(a), Ops::ZXY(b)), Ops::Mul(Ops::ZXY(a), Ops::YZX(b)));
}

// q v q^-1 as v + q.w c + u x c with u = q.xyz, c = 2 (u x v); the cross
// products ignore q's w lane and leave v's w lane as it is.
template <class Ops> float4 RotateVectorT(float4 q, float4 v)
{
    float4 c = Cross3T<Ops>(q, v);
    c = Ops::Add(c, c);
    return Ops::Add(Ops::Add(v, Ops::Mul(Ops::WWWW(q), c)), Cross3T<Ops>(q, c));
}

template <class Ops> xform ComposeXformT(const xform& parent, const xform& child)
{
    xform r;
    r.t = Ops::Add(parent.t, RotateVectorT<Ops>(parent.q, Ops::Mul(parent.s, child.t)));
    r.q = NormalizeQuatT<Ops>(MultiplyQuatT<Ops>(parent.q, child.q));
    r.s = Ops::Mul(parent.s, child.s);
    return r;
}

template <class Ops> xform RelativeXformT(const xform& parent, const xform& global)
{
    const float4 inverseScale = ReciprocalT<Ops>(parent.s);
    const float4 inverseRotation = ConjugateQuatT<Ops>(parent.q);
    xform r;
    r.t = Ops::Mul(inverseScale, RotateVectorT<Ops>(inverseRotation, Ops::Sub(global.t, parent.t)));
    r.q = NormalizeQuatT<Ops>(MultiplyQuatT<Ops>(inverseRotation, global.q));
    r.s = Ops::Mul(inverseScale, global.s);
    return r;
}

inline affine XformToAffineT(const xform& x)
{
    const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
    affine a;
    a.c[0] = {(1 - 2 * (qy * qy + qz * qz)) * x.s.x, 2 * (qx * qy + qw * qz) * x.s.x,
              2 * (qx * qz - qw * qy) * x.s.x, 0};
    a.c[1] = {2 * (qx * qy - qw * qz) * x.s.y, (1 - 2 * (qx * qx + qz * qz)) * x.s.y,
              2 * (qy * qz + qw * qx) * x.s.y, 0};
    a.c[2] = {2 * (qx * qz + qw * qy) * x.s.z, 2 * (qy * qz - qw * qx) * x.s.z,
              (1 - 2 * (qx * qx + qy * qy)) * x.s.z, 0};
    a.c[3] = x.t;
    return a;
}

// Angles in turns. p(r) = r (6.2831855 - 41.283184 r^2 + 76.03546 r^4)
// approximates sin(2 pi r) on [-0.25, 0.25].
template <class Ops> void FastSinCosT(float4 turns, float4& sine, float4& cosine)
{
    const float4 quarter = Ops::Splat(0.25f);
    auto poly = [](float4 r)
    {
        const float4 r2 = Ops::Mul(r, r);
        float4 inner = Ops::Add(Ops::Splat(-41.283184f), Ops::Mul(r2, Ops::Splat(76.03546f)));
        inner = Ops::Add(Ops::Splat(6.2831855f), Ops::Mul(r2, inner));
        return Ops::Mul(r, inner);
    };
    const float4 c = Ops::Sub(quarter, Ops::Abs(Ops::Sub(turns, Ops::Round(turns))));
    const float4 shifted = Ops::Sub(turns, quarter);
    const float4 s = Ops::Sub(quarter, Ops::Abs(Ops::Sub(shifted, Ops::Round(shifted))));
    cosine = poly(c);
    sine = poly(s);
}
} // namespace math

constexpr float kRadiansToTurns = 0.15915494f;
constexpr float kDegreesToRadians = 0.017453292f;

inline float4 operator+(float4 a, float4 b)
{
    return math::DefaultOps::Add(a, b);
}
inline float4 operator-(float4 a, float4 b)
{
    return math::DefaultOps::Sub(a, b);
}
inline float4 operator*(float4 a, float4 b)
{
    return math::DefaultOps::Mul(a, b);
}
inline float4 operator*(float4 a, float s)
{
    return math::DefaultOps::Mul(a, math::DefaultOps::Splat(s));
}
inline float4 operator*(float s, float4 a)
{
    return a * s;
}
inline float4 operator-(float4 a)
{
    return math::DefaultOps::Mul(a, math::DefaultOps::Splat(-1.0f));
}
inline float Dot(float4 a, float4 b)
{
    return math::DefaultOps::Dot(a, b).x;
}
// q or -q, whichever lies in reference's hemisphere (a dot product of 0 keeps q).
inline float4 AlignHemisphere(float4 q, float4 reference)
{
    return math::DefaultOps::AlignHemisphere(q, reference);
}

inline float4 ReciprocalFloat4(float4 v)
{
    return math::ReciprocalT<math::DefaultOps>(v);
}
inline float4 NormalizeQuat(float4 q)
{
    return math::NormalizeQuatT<math::DefaultOps>(q);
}
inline float4 MultiplyQuat(float4 a, float4 b)
{
    return math::MultiplyQuatT<math::DefaultOps>(a, b);
}
inline float4 ConjugateQuat(float4 q)
{
    return math::ConjugateQuatT<math::DefaultOps>(q);
}
inline float4 RotateVector(float4 q, float4 v)
{
    return math::RotateVectorT<math::DefaultOps>(q, v);
}
inline xform ComposeXform(const xform& parent, const xform& child)
{
    return math::ComposeXformT<math::DefaultOps>(parent, child);
}
inline xform RelativeXform(const xform& parent, const xform& global)
{
    return math::RelativeXformT<math::DefaultOps>(parent, global);
}
inline affine XformToAffine(const xform& x)
{
    return math::XformToAffineT(x);
}
inline void FastSinCos(float4 turns, float4& sine, float4& cosine)
{
    math::FastSinCosT<math::DefaultOps>(turns, sine, cosine);
}
// One angle in turns.
inline void FastSinCos(float turns, float& sine, float& cosine)
{
    float4 s, c;
    FastSinCos(math::DefaultOps::Splat(turns), s, c);
    sine = s.x;
    cosine = c.x;
}
} // namespace kinetra

#pragma GCC diagnostic pop
