#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"

class Polygon2D;

// An open chain of line segments through m_Points: one chain fixture.
class EdgeCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 68;

    EdgeCollider2D(MemoryLabel label, CreationMode mode);
    ~EdgeCollider2D() override;

    void Reset() override;
    // A horizontal segment across the renderer's bounds at their centre height.
    void SmartReset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // False, changing nothing, for fewer than 2 points.
    bool SetPoints(const Vector2f* points, size_t count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }

    void OnUpdateCollider2D(const Polygon2D& polygon);

    static void RegisterClass();
    static void InitializeClass();

protected:
    void CreateShapes(Body2D* ignoredBody) override;

private:
    void SetDefaultPoints();

    dynamic_array<Vector2f> m_Points;
};
