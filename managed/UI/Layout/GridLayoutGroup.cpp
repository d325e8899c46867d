#include "managed/UI/Layout/GridLayoutGroup.h"

#include "managed/OrvexEngine/Serialization.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
constexpr int32_t kUnlimited = std::numeric_limits<int32_t>::max();

// A float count as an int32, saturating instead of overflowing.
int32_t ToCount(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : std::numeric_limits<int32_t>::min();
    if (value >= 2147483648.0f)
        return kUnlimited;
    return static_cast<int32_t>(value);
}

// The lines that n children need at perLine a line. When the count is so
// much larger than the children that the lines come out as 0, children
// still take one line.
int32_t LinesFor(int32_t n, int32_t perLine)
{
    const int32_t lines = ToCount(std::ceil(static_cast<float>(n) / static_cast<float>(perLine) - 0.001f));
    return n > 0 ? std::max(1, lines) : lines;
}

// How many cells fit across the space; unlimited when a cell takes no room.
int32_t CellsFitting(float space, float padding, float cell, float spacing)
{
    if (cell + spacing <= 0.0f)
        return kUnlimited;
    return std::max(1, ToCount(std::floor((space - padding + spacing + 0.001f) / (cell + spacing))));
}

// Mathf.Clamp: the lower bound is tested first.
int32_t ClampCount(int32_t value, int32_t minimum, int32_t maximum)
{
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}
} // namespace

void GridLayoutGroup::Ctor()
{
    m_CellSize = Vector2(100.0f, 100.0f);
    m_Spacing = Vector2(0.0f, 0.0f);
    m_ConstraintCount = 2;
    LayoutGroup::Ctor();
}

void GridLayoutGroup::CalculateHorizontalInput()
{
    LayoutGroup::CalculateHorizontalInput();
    const int32_t n = m_RectChildren->get_Count();
    int32_t minColumns = 1;
    int32_t preferredColumns = 1;
    switch (m_Constraint)
    {
    case GridConstraint::FixedColumnCount:
        minColumns = preferredColumns = m_ConstraintCount;
        break;
    case GridConstraint::FixedRowCount:
        minColumns = preferredColumns = LinesFor(n, m_ConstraintCount);
        break;
    default:
        minColumns = 1;
        preferredColumns = ToCount(std::ceil(std::sqrt(static_cast<float>(n))));
        break;
    }
    const float padding = PaddingSum(0);
    const float step = m_CellSize.x + m_Spacing.x;
    // The grid reports no flexible width.
    SetLayoutInput(padding + step * static_cast<float>(minColumns) - m_Spacing.x,
                   padding + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateVerticalInput()
{
    const int32_t n = m_RectChildren->get_Count();
    int32_t minRows = 0;
    switch (m_Constraint)
    {
    case GridConstraint::FixedColumnCount:
        minRows = LinesFor(n, m_ConstraintCount);
        break;
    case GridConstraint::FixedRowCount:
        minRows = m_ConstraintCount;
        break;
    default:
    {
        // Cells without width all fit in one row, as PlaceCells puts them.
        const int32_t cellCountX = m_CellSize.x + m_Spacing.x <= 0.0f
                                       ? std::max(1, n)
                                       : CellsFitting(RectSize(0), PaddingSum(0), m_CellSize.x, m_Spacing.x);
        minRows = ToCount(std::ceil(static_cast<float>(n) / static_cast<float>(cellCountX)));
        break;
    }
    }
    const float minSpace =
        PaddingSum(1) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    SetLayoutInput(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::PlaceCells(int32_t axis)
{
    const int32_t n = m_RectChildren->get_Count();
    if (axis == 0)
    {
        // Positions are set in the vertical pass.
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<RectTransform> child = m_RectChildren->get_Item(i);
            if (!OrvexEngine::Object::op_Implicit(child.Get()))
                continue;
            m_Tracker.Add(Ref<OrvexEngine::Object>(this), child, kDrivenTransformPropertiesAll);
            child->set_anchorMin(Vector2(0.0f, 1.0f));
            child->set_anchorMax(Vector2(0.0f, 1.0f));
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }

    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    switch (m_Constraint)
    {
    case GridConstraint::FixedColumnCount:
        cellCountX = m_ConstraintCount;
        cellCountY = LinesFor(n, cellCountX);
        break;
    case GridConstraint::FixedRowCount:
        cellCountY = m_ConstraintCount;
        cellCountX = LinesFor(n, cellCountY);
        break;
    default:
        cellCountX = CellsFitting(RectSize(0), PaddingSum(0), m_CellSize.x, m_Spacing.x);
        cellCountY = CellsFitting(RectSize(1), PaddingSum(1), m_CellSize.y, m_Spacing.y);
        break;
    }
    const int32_t corner = static_cast<int32_t>(m_StartCorner);
    const int32_t cornerX = corner % 2;
    const int32_t cornerY = corner / 2;

    int32_t cellsPerMainAxis;
    int32_t actualCellCountX;
    int32_t actualCellCountY;
    if (m_StartAxis == GridAxis::Horizontal)
    {
        cellsPerMainAxis = std::max(1, cellCountX);
        actualCellCountX = ClampCount(cellCountX, 1, n);
        actualCellCountY = ClampCount(
            cellCountY, 1, ToCount(std::ceil(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis))));
    }
    else
    {
        cellsPerMainAxis = std::max(1, cellCountY);
        actualCellCountY = ClampCount(cellCountY, 1, n);
        actualCellCountX = ClampCount(
            cellCountX, 1, ToCount(std::ceil(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis))));
    }

    const float requiredX = static_cast<float>(actualCellCountX) * m_CellSize.x +
                            static_cast<float>(actualCellCountX - 1) * m_Spacing.x;
    const float requiredY = static_cast<float>(actualCellCountY) * m_CellSize.y +
                            static_cast<float>(actualCellCountY - 1) * m_Spacing.y;
    const float startX = GetStartOffset(0, requiredX);
    const float startY = GetStartOffset(1, requiredY);
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t column;
        int32_t row;
        if (m_StartAxis == GridAxis::Horizontal)
        {
            column = i % cellsPerMainAxis;
            row = i / cellsPerMainAxis;
        }
        else
        {
            column = i / cellsPerMainAxis;
            row = i % cellsPerMainAxis;
        }
        if (cornerX == 1)
            column = actualCellCountX - 1 - column;
        if (cornerY == 1)
            row = actualCellCountY - 1 - row;
        Ref<RectTransform> child = m_RectChildren->get_Item(i);
        PlaceChild(child, 0, startX + (m_CellSize.x + m_Spacing.x) * static_cast<float>(column),
                   m_CellSize.x);
        PlaceChild(child, 1, startY + (m_CellSize.y + m_Spacing.y) * static_cast<float>(row), m_CellSize.y);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<GridCorner>& c)
{
    c.Name("OrvexEngine.UI", "GridCorner").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(GridCorner);

void ZemblaDescribe(zembla::ClassBuilder<GridAxis>& c)
{
    c.Name("OrvexEngine.UI", "GridAxis").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(GridAxis);

void ZemblaDescribe(zembla::ClassBuilder<GridConstraint>& c)
{
    c.Name("OrvexEngine.UI", "GridConstraint").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(GridConstraint);

void ZemblaDescribe(zembla::ClassBuilder<GridLayoutGroup>& c)
{
    using G = GridLayoutGroup;
    c.Name("OrvexEngine.UI", "GridLayoutGroup").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, G, m_StartCorner, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_StartAxis, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_CellSize, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_Spacing, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_Constraint, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_ConstraintCount, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_startCorner>("get_startCorner", kAccessor);
    c.Method<&G::set_startCorner>("set_startCorner", kAccessor);
    c.Method<&G::get_startAxis>("get_startAxis", kAccessor);
    c.Method<&G::set_startAxis>("set_startAxis", kAccessor);
    c.Method<&G::get_cellSize>("get_cellSize", kAccessor);
    c.Method<&G::set_cellSize>("set_cellSize", kAccessor);
    c.Method<&G::get_spacing>("get_spacing", kAccessor);
    c.Method<&G::set_spacing>("set_spacing", kAccessor);
    c.Method<&G::get_constraint>("get_constraint", kAccessor);
    c.Method<&G::set_constraint>("set_constraint", kAccessor);
    c.Method<&G::get_constraintCount>("get_constraintCount", kAccessor);
    c.Method<&G::set_constraintCount>("set_constraintCount", kAccessor);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&G::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&G::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    c.Method<&G::ApplyHorizontalLayout>("ApplyHorizontalLayout", kVirtual);
    c.Method<&G::ApplyVerticalLayout>("ApplyVerticalLayout", kVirtual);
}
ZEMBLA_REGISTER(GridLayoutGroup);
} // namespace OrvexEngine
