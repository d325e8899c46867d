#pragma once

#include <cstddef>
#include <cstdint>

// The published SpookyHash V2, 128-bit form. Inputs shorter than 192 bytes take
// the short path. The two seeds are replaced by the two result words, so a
// chain of calls passes each result on as the next call's seeds.
class SpookyHash
{
public:
    static void Hash128(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2);

private:
    static void Short(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2);
};

void ComputeHash128(const void* bytes, size_t length, uint64_t* seed1, uint64_t* seed2);
