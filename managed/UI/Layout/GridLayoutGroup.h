#pragma once

// A layout group that places its children in equal cells, filling rows or
// columns first from a chosen corner, with a flexible column count or a
// fixed number of columns or rows.
//
// Main thread only.

#include "managed/UI/Layout/LayoutGroup.h"

namespace OrvexEngine
{
enum class GridCorner : int32_t
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
ZEMBLA_ENUM(GridCorner);

enum class GridAxis : int32_t
{
    Horizontal = 0, // rows first
    Vertical = 1,   // columns first
};
ZEMBLA_ENUM(GridAxis);

enum class GridConstraint : int32_t
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};
ZEMBLA_ENUM(GridConstraint);

class GridLayoutGroup : public LayoutGroup
{
    ZEMBLA_CLASS(GridLayoutGroup, LayoutGroup)
public:
    // Cells of 100 x 100, a constraint count of 2, then the base's construction.
    void Ctor();

    GridCorner get_startCorner() { return m_StartCorner; }
    void set_startCorner(GridCorner value) { SetLayoutPropertyIfChanged(m_StartCorner, value); }
    GridAxis get_startAxis() { return m_StartAxis; }
    void set_startAxis(GridAxis value) { SetLayoutPropertyIfChanged(m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetLayoutPropertyIfChanged(m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetLayoutPropertyIfChanged(m_Spacing, value); }
    GridConstraint get_constraint() { return m_Constraint; }
    void set_constraint(GridConstraint value) { SetLayoutPropertyIfChanged(m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // Stores at least 1.
    void set_constraintCount(int32_t value)
    {
        SetLayoutPropertyIfChanged(m_ConstraintCount, value < 1 ? 1 : value);
    }

    // The child list, then the minimum and preferred widths of the columns.
    void CalculateHorizontalInput() override;
    // The height of the rows.
    void CalculateVerticalInput() override;
    void ApplyHorizontalLayout() override { PlaceCells(0); }
    void ApplyVerticalLayout() override { PlaceCells(1); }

    // Axis 0 gives every child the cell size at the top left; axis 1 places
    // them all in their cells.
    void PlaceCells(int32_t axis);

    GridCorner m_StartCorner;
    GridAxis m_StartAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    GridConstraint m_Constraint;
    int32_t m_ConstraintCount;
};
} // namespace OrvexEngine
