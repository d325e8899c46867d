// The portable build of the kernels: plain floats, std::fma per lane.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Foundation/Simd/SimdKernelSet.h"

namespace
{
// The four-lane operations that KernelBodies is built on; names and signatures must stay in step
// with FmaOps.
struct PortableOps
{
    struct V
    {
        float lane[4];
    };

    static V Load(const float* p)
    {
        V v;
        // Copying bytes means p needs no 16-byte alignment.
        memcpy(v.lane, p, sizeof(v.lane));
        return v;
    }
    static V Splat(float value) { return V{{value, value, value, value}}; }
    static V Mul(V a, V b)
    {
        return V{
            {a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3]}};
    }
    static V Add(V a, V b)
    {
        return V{
            {a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
    }
    static V Fma(V a, V b, V c)
    {
        V r;
        // std::fma rounds once, as the FMA instruction does; a * b + c could round twice and break
        // the identical results.
        for (int i = 0; i < 4; ++i)
            r.lane[i] = std::fma(a.lane[i], b.lane[i], c.lane[i]);
        return r;
    }
    static void Store4(float* p, V v) { memcpy(p, v.lane, sizeof(v.lane)); }
    // Just three lanes are written, so the bytes after them stay untouched.
    static void Store3(uint8_t* p, V v) { memcpy(p, v.lane, 12); }
};

#include "Runtime/Foundation/Simd/SimdKernelTemplates.inl"
} // namespace

const SimdKernelSet& GetPortableSimdKernels()
{
    static const SimdKernelSet set = KernelBodies<PortableOps>::MakeSet();
    return set;
}
