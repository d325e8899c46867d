/*
 * Builds and edits the path list of a polygon. Most writers first bring the list to a single path
 * and then rewrite that path in place, while GenerateFromSprite empties the list and lets the
 * outline generator refill it through the polygon itself. All of them change m_Paths directly, so
 * a path reference held across such a call may no longer be valid.
 */
#include "Runtime/Foundation/Polygon/Polygon2D.h"

#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineSource.h"

namespace
{
void KeepOnlyFirstPath(dynamic_array<Polygon2D::TPath>& paths)
{
    // This also grows an empty list, so callers may index m_Paths[0] straight afterwards.
    paths.resize_initialized(1);
}
} // namespace

Polygon2D::Polygon2D()
{
    Default();
}

void Polygon2D::Default()
{
    KeepOnlyFirstPath(m_Paths);
    TPath& path = m_Paths[0];
    path.clear();
    path.reserve(4);
    path.emplace_back(-1.0f, -1.0f);
    path.emplace_back(-1.0f, 1.0f);
    path.emplace_back(1.0f, 1.0f);
    path.emplace_back(1.0f, -1.0f);
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    if (m_Paths.empty())
        m_Paths.emplace_back(kMemPhysics);
    else
        KeepOnlyFirstPath(m_Paths);
    TPath& path = m_Paths[0];
    // The swap hands the old buffer to a temporary that lives until return, so the path keeps no
    // spare capacity from its former points.
    TPath released(path.label());
    path.swap(released);
    if (count != 0)
        path.assign(points, points + count);
}

void Polygon2D::SetPath(int index, const TPath& path)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize_initialized(1);
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        ReportLogMessage("Failed setting path. Index is out of bounds.", 0, "", 31, kLogModeError, 0);
        return;
    }
    TPath& target = m_Paths[index];
    if (&target == &path)
        return;
    target.assign(path.begin(), path.end());
}

void Polygon2D::MakeRegularPolygon(int n, const Vector2f& radius, const Vector2f& centre)
{
    // A count of 0 passes and leaves one empty path, since the loop never runs.
    if (n < 0)
        return;
    KeepOnlyFirstPath(m_Paths);
    TPath& path = m_Paths[0];
    path.resize_uninitialized(static_cast<size_t>(n));
    const float step = 6.2831855f / static_cast<float>(n);
    float angle = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        // Sine on x and cosine on y put angle 0 at the top: n = 4 with unit radii gives about
        // (0,1), (1,0), (0,-1), (-1,0).
        path[k] = Vector2f(centre.x + radius.x * std::sin(angle), centre.y + radius.y * std::cos(angle));
        angle += step;
    }
}

bool Polygon2D::GenerateFromSprite(const SpriteOutlineSource& sprite, const Vector2f& offset,
                                   uint32_t alphaTolerance, uint32_t holeFlags, float detail)
{
    m_Paths.clear();
    bool result = GenerateSpriteOutline(sprite, alphaTolerance, holeFlags, *this, 0, detail);
    // The status is not consulted here: whatever paths the generator left are moved.
    if (offset.x != 0.0f || offset.y != 0.0f)
    {
        for (TPath& path : m_Paths)
        {
            for (Vector2f& point : path)
                point += offset;
        }
    }
    return result;
}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const TPath& path : m_Paths)
        total += path.size();
    return total;
}
