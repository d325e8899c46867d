// The SSE build of the kernels with fused multiply-adds, used only when the
// processor reports FMA. Everything this file includes comes before the
// target options, so no shared inline code is compiled with them.
#include <cstddef>
#include <cstring>

#include "Runtime/Foundation/Simd/SimdKernelSet.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("fma")
#endif

namespace
{
struct FmaOps
{
    typedef __m128 V;

    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static V Splat(float value) { return _mm_set1_ps(value); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Fma(V a, V b, V c) { return _mm_fmadd_ps(a, b, c); }
    static void Store4(float* p, V v) { _mm_storeu_ps(p, v); }
    static void Store3(uint8_t* p, V v)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(v, v));
    }
};

#include "Runtime/Foundation/Simd/SimdKernelTemplates.inl"

SimdKernelSet MakeFmaSet()
{
    return KernelBodies<FmaOps>::MakeSet();
}
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const SimdKernelSet* GetFmaSimdKernels()
{
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    if (!supported)
        return nullptr;
    static const SimdKernelSet set = MakeFmaSet();
    return &set;
}

#else

const SimdKernelSet* GetFmaSimdKernels()
{
    return nullptr;
}

#endif
