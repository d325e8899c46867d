#pragma once

// Filling memory the cache does not hold (a new array of a megabyte, say) is
// bounded by what one core can write to memory: a large fill is split into
// parts that the job workers write at the same time as the calling thread.

#include <cstddef>

// Each part writes at least this many bytes, and a fill has at most
// kFreshMemoryMaxParts parts.
constexpr size_t kFreshMemoryPartMinBytes = 256u << 10;
constexpr int kFreshMemoryMaxParts = 4;

// How many parts a fill of size bytes gets: min(kFreshMemoryMaxParts,
// 1 + job workers, size / kFreshMemoryPartMinBytes); 1 without a job system
// or without workers.
int CountFreshMemoryParts(size_t size);

// fill(userData, part, parts) writes part `part` of `parts`; parts of one
// fill write disjoint bytes.
typedef void (*FreshMemoryPartFunc)(void* userData, int part, int parts);

// Fills size bytes through fill, in CountFreshMemoryParts(size) parts: part
// 0 on the calling thread, the others as jobs (the calling thread runs those
// no worker has taken when it is done with its own). Returns when every part
// is done, its writes visible to the calling thread. May be called from a job.
void FillFreshMemoryInParts(size_t size, FreshMemoryPartFunc fill, void* userData);

// The first unit of part `part` of `parts` over `count` units (part == parts
// gives count): the parts differ by one unit at most.
inline size_t FreshMemoryPartStart(size_t count, int part, int parts)
{
    return count * static_cast<size_t>(part) / static_cast<size_t>(parts);
}
