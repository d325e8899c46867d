#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Polygon/Polygon2D.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"

// A polygon of one or more paths, concave or holed (odd winding), split into
// convex pieces of at most 8 vertices: one polygon fixture per piece.
class PolygonCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 60;

    PolygonCollider2D(MemoryLabel label, CreationMode mode);
    ~PolygonCollider2D() override;

    void Reset() override;
    // The sprite's outline, else a pentagon over the renderer's bounds.
    void SmartReset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    virtual const Polygon2D& GetPolygon() const { return m_Points; }
    // The polygon becomes one path of these points.
    void SetPoints(const Vector2f* points, size_t count);
    void SetPath(int index, const Polygon2D::TPath& path);

    void OnUpdateCollider2D(const Polygon2D& polygon);

    // The convex pieces of the polygon in body space, from one temporary
    // block (FreePieces releases it); an empty array when none is usable.
    // Dropped pieces set the shape state 2.
    void DecomposePolygon(const Matrix4x4f& matrix, dynamic_array<b2Shape*>& pieces, void*& block);
    static void FreePieces(dynamic_array<b2Shape*>& pieces, void* block);

    static void RegisterClass();
    static void InitializeClass();

protected:
    void CreateShapes(Body2D* ignoredBody) override;

private:
    // The path mapped into body space without points within 0.0025 of the
    // previous one; nothing when a point is not finite or lies beyond 1e6.
    size_t TransformPath(const Matrix4x4f& matrix, const Polygon2D::TPath& path, Vector2f* out) const;
    void SetDefaultShape(float radius, const Vector2f& centre);

    Polygon2D m_Points;
};
