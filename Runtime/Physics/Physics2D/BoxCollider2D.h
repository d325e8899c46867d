#pragma once

#include "Runtime/Physics/Physics2D/Collider2D.h"

// A box of m_Size about the collider's offset: one convex polygon fixture.
class BoxCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = 61;

    BoxCollider2D(MemoryLabel label, CreationMode mode);
    ~BoxCollider2D() override;

    void CheckConsistency() override;
    void Reset() override;
    // Size and offset from the bounds of the game object's renderer.
    void SmartReset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // Each axis at least 1e-4 (a NaN axis becomes 1e-4).
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }

    static void RegisterClass();

protected:
    void CreateShapes(Body2D* ignoredBody) override;

private:
    Vector2f m_Size;
};
