#pragma once

#include <cstddef>
#include <cstdint>

// The eight-wide box-against-planes test of the cascade caster culling, built
// for 256-bit lanes and used only when the processor has them. Plain arrays
// cross this boundary so that no shared inline code is compiled for those
// lanes.

// One cascade plane as the lane test reads it: normal, distance and the
// normal's absolute values.
struct CascadePlaneValues
{
    float x, y, z, distance, absX, absY, absZ;
};

constexpr int kCascadeLaneMaxCascades = 4;
constexpr int kCascadeLaneMaxPlanes = 10;

// What the test reads besides the casters: per cascade whether it is used,
// its plane count and planes.
struct CascadeLaneInput
{
    int cascadeCount;
    bool used[kCascadeLaneMaxCascades];
    int planeCounts[kCascadeLaneMaxCascades];
    CascadePlaneValues planes[kCascadeLaneMaxCascades][kCascadeLaneMaxPlanes];
};

// The planes of a CascadeLaneInput spread into lanes, made once and read by
// any number of calls: raw storage that only the wide unit interprets. The
// cascades' planes share few normals (the slices' near and far planes, the
// silhouette planes along the light), so each distinct normal and absolute
// normal is spread, and its products formed, once for all the planes that
// have it.
struct CascadeLanePlanes
{
    static constexpr size_t kBytes = 11264;
    alignas(32) unsigned char storage[kBytes];
};

// True when the wide test can run here.
bool HasWideCascadeCasterTest();

// Spreads the used cascades' planes of `input` into `out`. Only call when
// HasWideCascadeCasterTest().
void SpreadCascadeLanePlanes(const CascadeLaneInput& input, CascadeLanePlanes& out);

// For the first groupCount * 8 casters: a caster's record starts at
// records + i * stride (bytes) with its box centre and extent (six floats)
// followed by its 32-bit cascade mask, which holds the bits still to test.
// Clears each caster's bit of every used cascade whose planes it lies outside,
// with the answers of the one-caster test, so the masks are the same.
// `planes` is a CascadeLaneInput spread by SpreadCascadeLanePlanes. Only call
// when HasWideCascadeCasterTest().
void CullCascadeCasterGroupsWide(uint8_t* records, size_t stride, size_t groupCount,
                                 const CascadeLanePlanes& planes);

// Up to kCascadeLaneBatch casters by lanes: their boxes' centres and extents
// axis by axis, and their cascade masks.
constexpr int kCascadeLaneBatch = 64;
struct CascadeCasterLanes
{
    alignas(32) float centreX[kCascadeLaneBatch];
    alignas(32) float centreY[kCascadeLaneBatch];
    alignas(32) float centreZ[kCascadeLaneBatch];
    alignas(32) float extentX[kCascadeLaneBatch];
    alignas(32) float extentY[kCascadeLaneBatch];
    alignas(32) float extentZ[kCascadeLaneBatch];
    alignas(32) uint32_t masks[kCascadeLaneBatch];
};

// The same test for the first groupCount * 8 casters of `lanes`, their masks
// holding the bits still to test. Only call when HasWideCascadeCasterTest().
void CullCascadeCasterLaneGroupsWide(CascadeCasterLanes& lanes, size_t groupCount,
                                     const CascadeLanePlanes& planes);
