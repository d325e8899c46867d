#pragma once

#include <cstdint>

class Transform;

namespace kinetra
{
struct Skeleton;
}

// The transform under `root` (itself included) that matches an avatar best,
// or null when no candidate scores above 0. Matching by skeleton follows the
// skeleton's parent links through the children's path hashes; otherwise a
// candidate scores one per (child, name ID) pair whose name hashes to the ID.
// Main thread only.
Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool matchBySkeleton);
