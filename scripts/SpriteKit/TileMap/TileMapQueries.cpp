#include "scripts/SpriteKit/TileMap/TileMap.h"

#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <cmath>

// The tile map's position and colour queries. They work in the map
// transform's own space: a world position is taken into it with the full
// point transform (perspective divide included), and a tile's position comes
// back out of it the same way.

namespace sprite_kit
{
using OrvexEngine::Color;
using OrvexEngine::Mathf;
using zembla::Ref;

namespace
{
float Truncated(float value)
{
    return std::trunc(value);
}

// The slope of a staggered tile's diamond edge, rise sy over run hx, and how
// a direction (run b, rise a) compares with it: the sign of atan2(a, b) minus
// the edge's angle. With the edge and the direction in the first quadrant the
// angles compare as the cross product does, which spares the arc tangents of
// the common case; elsewhere the arc tangents decide.
class EdgeSlope
{
public:
    EdgeSlope(float sy, float hx) : m_Rise(sy), m_Run(hx), m_FirstQuadrant(sy > 0.0f && hx > 0.0f) {}

    int32_t Compare(float a, float b)
    {
        if (m_FirstQuadrant && a >= 0.0f && b >= 0.0f)
        {
            if (a == 0.0f && b == 0.0f)
                return -1; // atan2(0, 0) is 0, below any first-quadrant edge
            const float cross = a * m_Run - m_Rise * b;
            return cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
        }
        if (!m_HasAngle)
        {
            m_Angle = Mathf::Atan2(m_Rise, m_Run);
            m_HasAngle = true;
        }
        const float direction = Mathf::Atan2(a, b);
        return direction > m_Angle ? 1 : (direction < m_Angle ? -1 : 0);
    }

private:
    float m_Rise;
    float m_Run;
    bool m_FirstQuadrant;
    bool m_HasAngle = false;
    float m_Angle = 0.0f;
};
} // namespace

bool TileMap::GetTileFracAtPosition(Vector3 position, float& fx, float& fy)
{
    fx = 0.0f;
    fy = 0.0f;
    const Vector3 local = get_transform()->get_worldToLocalMatrix().MultiplyPoint(position);
    const Vector3 size = mapAsset->tileSize;
    const Vector3 origin = mapAsset->tileOrigin;
    switch (mapAsset->layout)
    {
    case TileLayout::Rectangular:
        fx = (local.x - origin.x) / size.x;
        fy = (local.y - origin.y) / size.y;
        break;
    case TileLayout::Staggered:
    {
        if (size.x == 0.0f)
            return false;
        EdgeSlope edge(size.y, size.x * 0.5f);
        const float x = (local.x - origin.x) / size.x;
        const float r = (local.y - origin.y) / size.y;
        // The cell of tile (fx, fy) spans a tile width and two rows: its
        // even-row diamond touches the middles of the cell's sides, and the
        // four corners belong to the odd rows' tiles.
        const float g = Truncated(r * 0.5f);
        const float fracY = r * 0.5f - g;
        // The remainder of x by 1 with x's sign (exact in floats, as fmod is).
        const float fracX = x - Truncated(x);
        fx = Truncated(x);
        fy = 2.0f * g;
        if (fracX > 0.5f)
        {
            const float u = (fracX - 0.5f) * 2.0f;
            if (fracY > 0.5f && edge.Compare(1.0f - fracY, u) < 0)
                fy += 1.0f;
            else if (fracY < 0.5f && edge.Compare(fracY, u) < 0)
                fy -= 1.0f;
        }
        else if (fracX < 0.5f)
        {
            if (fracY > 0.5f && edge.Compare(fracY - 0.5f, fracX * 2.0f) > 0)
            {
                fy += 1.0f;
                fx -= 1.0f;
            }
            else if (fracY < 0.5f && edge.Compare(fracY, (0.5f - fracX) * 2.0f) < 0)
            {
                fy -= 1.0f;
                fx -= 1.0f;
            }
        }
        break;
    }
    default:
        return false;
    }
    return fx >= 0.0f && fx < static_cast<float>(width) && fy >= 0.0f && fy < static_cast<float>(height);
}

bool TileMap::GetTileAtPosition(Vector3 position, int32_t& x, int32_t& y)
{
    float fx = 0.0f;
    float fy = 0.0f;
    const bool inside = GetTileFracAtPosition(position, fx, fy);
    // Far outside the int range the coordinates saturate instead of overflowing.
    auto toInt = [](float value)
    {
        constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
        if (!(value > -kLimit))
            return value != value ? 0 : -2147483647 - 1;
        return value < kLimit ? static_cast<int32_t>(value) : 2147483647;
    };
    x = toInt(fx);
    y = toInt(fy);
    return inside;
}

Vector3 TileMap::GetTilePosition(int32_t x, int32_t y)
{
    const Vector3 size = mapAsset->tileSize;
    const Vector3 origin = mapAsset->tileOrigin;
    float column = static_cast<float>(x);
    if (mapAsset->layout == TileLayout::Staggered && (y & 1) != 0)
        column += 0.5f;
    const Vector3 local(origin.x + size.x * column, origin.y + size.y * static_cast<float>(y), 0.0f);
    return get_transform()->get_localToWorldMatrix().MultiplyPoint(local);
}

int32_t TileMap::GetTileIdAtPosition(Vector3 position, int32_t layer)
{
    if (layers == nullptr || layer < 0 || layer >= layers->Length())
        return kEmptyTile;
    int32_t x = 0;
    int32_t y = 0;
    if (!GetTileAtPosition(position, x, y))
        return kEmptyTile;
    return (*layers)[layer]->GetTile(x, y);
}

Color TileMap::GetInterpolatedColorAtPosition(Vector3 position)
{
    Ref<VertexColorGrid> grid = vertexColors;
    if (grid == nullptr)
        return Color::get_white();
    if (!grid->IsEmpty())
    {
        const Vector3 local = get_transform()->get_worldToLocalMatrix().MultiplyPoint(position);
        const Vector3 size = mapAsset->tileSize;
        const Vector3 origin = mapAsset->tileOrigin;
        const float txf = Truncated((local.x - origin.x) / size.x);
        const float tyf = Truncated((local.y - origin.y) / size.y);
        if (txf >= 0.0f && tyf >= 0.0f && txf < static_cast<float>(width) && tyf < static_cast<float>(height))
        {
            const int32_t tx = static_cast<int32_t>(txf);
            const int32_t ty = static_cast<int32_t>(tyf);
            int32_t o = 0;
            Ref<VertexColorChunk> chunk = grid->GetChunkAndOffset(tx, ty, o);
            const int32_t w = grid->chunkWidth;
            // A tile's four corners: its own, the next, and the two of the row above.
            if (chunk != nullptr && chunk->HasColors() && o + w + 2 < chunk->colors->Length())
            {
                const OrvexEngine::Color32* colors = chunk->colors->Data();
                const Color c00 = OrvexEngine::Color32::op_Implicit(colors[o]);
                const Color c10 = OrvexEngine::Color32::op_Implicit(colors[o + 1]);
                const Color c01 = OrvexEngine::Color32::op_Implicit(colors[o + w + 1]);
                const Color c11 = OrvexEngine::Color32::op_Implicit(colors[o + w + 2]);
                const float u = (local.x - (static_cast<float>(tx) * size.x + origin.x)) / size.x;
                const float v = (local.y - (static_cast<float>(ty) * size.y + origin.y)) / size.y;
                return Color::Lerp(Color::Lerp(c00, c10, u), Color::Lerp(c01, c11, u), v);
            }
        }
    }
    return grid->clearColor;
}
} // namespace sprite_kit
