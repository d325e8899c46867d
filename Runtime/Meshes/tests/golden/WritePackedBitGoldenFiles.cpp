// Writes the golden packed bit vectors that Testing/check_packed_bits_golden.py
// decodes on its own: each file is one vector as its serialized form writes
// it (range, integer or rotation form), from the inputs the checker knows.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Meshes/Compression/PackedBitVector.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

namespace
{
// Stores the transfer output of one vector as the entire file, with nothing added, and returns
// whether the file could be written.
template <class Vector> bool WriteVector(const std::string& folder, const char* name, Vector& vector)
{
    MemoryStream stream;
    stream.Write(vector);
    return WriteBytesToPath(folder + "/" + name, stream.Bytes());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    OrvexTestRuntimeInitialize();
    const std::string folder = argv[1];
    // Gathered with &=, which does not short-circuit: after a failed write the remaining files are
    // still attempted, and the exit code reports the failure.
    bool ok = true;
    {
        const float values[] = {0.0f, 0.5f, 1.0f};
        PackedBitVector v;
        v.StoreFloats(values, 3, 0, 1, 2, false);
        ok &= WriteVector(folder, "floats-2bit", v);
    }
    {
        // Seven items of 13 bits are 91 bits, or 12 bytes, so codes straddle byte boundaries. The
        // start is negative here, at -1.
        std::vector<float> values;
        for (int i = 0; i < 7; ++i)
            values.push_back(i * 0.37f - 1.0f);
        PackedBitVector v;
        v.StoreFloats(values.data(), 7, 0, 1, 13, false);
        ok &= WriteVector(folder, "floats-13bit", v);
    }
    {
        // Two of every three floats of 4-float records, range-adjusted.
        const float records[] = {0.0f, 0.25f, 9.0f, 9.0f, 0.125f, 0.0625f,
                                 9.0f, 9.0f,  0.2f, 0.1f, 9.0f,   9.0f};
        PackedBitVector v;
        // Takes the first two floats from each of three 16-byte records, six items in all. The
        // 9.0f entries are filler: packing one would stretch the range from 0.25 to 9. With the
        // true range the adjustment lowers 8 bits to 6.
        v.StoreFloats(records, 2, 16, 3, 8, true);
        ok &= WriteVector(folder, "floats-chunked", v);
    }
    {
        const uint32_t values[] = {5, 1, 7};
        PackedIntVector v;
        v.StoreInts(values, 3);
        ok &= WriteVector(folder, "ints-3bit", v);
    }
    {
        // The largest value is 13 * 3000 + 3 = 39003, which needs 16 bits.
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < 14; ++i)
            values.push_back(i * 3000 + (i % 5));
        PackedIntVector v;
        v.StoreInts(values.data(), static_cast<int32_t>(values.size()));
        ok &= WriteVector(folder, "ints-wide", v);
    }
    {
        // Covers a dropped w, a tie between components that drops a negative x, and a dropped
        // negative y, in four bytes per rotation.
        const float quaternions[] = {0.0f, 0.0f, 0.0f, 1.0f,  -0.5f, 0.5f,
                                     0.5f, 0.5f, 0.1f, -0.9f, 0.3f,  0.3f};
        PackedQuatVector v;
        v.StoreRotations(quaternions, 3);
        ok &= WriteVector(folder, "rotations", v);
    }
    OrvexTestRuntimeCleanup();
    return ok ? 0 : 1;
}
