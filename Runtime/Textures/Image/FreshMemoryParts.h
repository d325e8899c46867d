#pragma once

// Filling memory the cache does not hold (a new array of a megabyte, say) is
// bounded by what one core can write to memory: a large fill is cut into
// parts that the calling thread and job workers take in turn. Workers join
// only while parts are left, so a fill never waits long for a worker that
// wakes late: the calling thread takes what no worker has taken.

#include <cstddef>

// The size of a part, and the most parts and threads one fill has.
constexpr size_t kFreshMemoryPartBytes = 64u << 10;
constexpr int kFreshMemoryMaxParts = 64;
constexpr int kFreshMemoryMaxThreads = 4;

// How many parts a fill of size bytes is cut into: size /
// kFreshMemoryPartBytes, at most kFreshMemoryMaxParts; 1 without a job
// system, without workers or below two parts.
int CountFreshMemoryParts(size_t size);

// fill(userData, part, parts) writes part `part` of `parts`; parts of one
// fill write disjoint bytes.
typedef void (*FreshMemoryPartFunc)(void* userData, int part, int parts);

// Fills size bytes through fill, in CountFreshMemoryParts(size) parts taken
// in turn by the calling thread and by up to kFreshMemoryMaxThreads - 1 job
// workers. Returns when every part is done, its writes visible to the
// calling thread. May be called from a job.
void FillFreshMemoryInParts(size_t size, FreshMemoryPartFunc fill, void* userData);

// The first unit of part `part` of `parts` over `count` units (part == parts
// gives count): the parts differ by one unit at most.
inline size_t FreshMemoryPartStart(size_t count, int part, int parts)
{
    return count * static_cast<size_t>(part) / static_cast<size_t>(parts);
}
