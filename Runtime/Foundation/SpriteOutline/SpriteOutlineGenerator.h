#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/SpriteOutline/CornerLattice.h"
#include "Runtime/Foundation/SpriteOutline/OutlinePath.h"

// Outline rectangle in pixel-corner units.
struct OutlineRect
{
    float x, y, width, height;
};

// Traces the closed outlines (outer boundaries and holes) of the solid area
// of an RGBA32 image on the lattice of pixel corners, simplifies them, and
// hands them out as point paths or as a triangle mesh.
//
// A caller creates a generator, calls Generate (or loads m_Paths and calls
// OutlinePath::SetImageSize on each), reads the results and drops it. One
// thread per generator; generators share nothing.
class SpriteOutlineGenerator
{
public:
    SpriteOutlineGenerator() = default;

    // pixels: width*height RGBA32 pixels, rows in memory order. A pixel is
    // solid when its alpha byte is above alphaTolerance. Bit 0 of holeFlags
    // keeps holes. extrude dilates the solid area by that many pixels (city
    // block). method 1 removes vertices by area cost, anything else
    // subdivides at farthest points; a detail d in [0, 1] reduces every path
    // to about (1 - d) of its vertices, a negative detail picks d from the
    // outlines' size. offset
    // pushes every vertex outward by that many pixels.
    void Generate(const uint8_t* pixels, int width, int height, uint32_t alphaTolerance, uint32_t holeFlags,
                  int extrude, int method, float detail, float offset);

    // The first step of Generate: thresholds (and dilates) the alpha channel
    // and sets the corners of every solid pixel in the reference and the
    // working lattice.
    void BuildLattices(const uint8_t* pixels, int width, int height, uint32_t alphaTolerance, int extrude);
    // The lattice as built, before any contour was traced out of it.
    const CornerLattice& GetReferenceLattice() const { return m_Reference; }

    // The next contour left in the working lattice whose absolute area is at
    // least 4 (smaller ones are removed and skipped): its lattice points, '+'
    // or '-', and its absolute area. Outer contours come out with positive
    // signed area, holes with negative. False when no set point is left.
    bool TraceNextContour(dynamic_array<Vector2f>& points, int& sign, float& area);

    size_t GetPathCount() const { return m_Paths.size(); }
    // Path i's positions with collinear points removed.
    dynamic_array<Vector2f> GetPath(size_t i) const;
    // False when there is no path; otherwise the rectangle spanning every
    // path's bounds.
    bool GetBounds(OutlineRect& rect) const;
    // Non-zero-winding triangulation of all paths into a 16-bit indexed mesh;
    // snap rounds the vertices to whole pixels. Leaves the arrays untouched
    // when there is no path; otherwise empties them (freeing their storage)
    // first, and they stay empty when the tessellation fails.
    void TessellateToMesh(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                          bool snap) const;

    dynamic_array<OutlinePath> m_Paths;

private:
    void RemoveContour(const dynamic_array<Vector2f>& points);

    CornerLattice m_Reference;
    CornerLattice m_Working;
    // Every bit before this one is clear in the working lattice: removing a
    // contour never sets a point that comes before its start point in scan
    // order, so each search can resume where the last contour started.
    size_t m_ScanFrom = 0;
};
