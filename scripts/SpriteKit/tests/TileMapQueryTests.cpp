// The tile map's queries: fractional and whole tile coordinates of a position
// (rectangular and staggered), a tile's position, the sprite id at a position
// and the lerped corner colour, all in the map transform's space.

#include "scripts/SpriteKit/tests/TileMapFixture.h"

#include <cmath>

namespace
{
using OrvexEngine::Color;
using sprite_kit::TileLayout;
using sprite_kit::TileMap;
using sprite_kit_test::TileMapTest;
using sprite_kit_test::Vector3;

// Adds to the shared tile map fixture a map whose layout and tile size each test picks, since
// those two values decide how a position turns into a cell.
class TileMapQueryTest : public TileMapTest
{
protected:
    // The map is square with chunks of 4 by 4, so the default size of 8 gives two chunks each way
    // and valid columns and rows 0 to 7. Layout and tile size are written to the asset after the
    // map is made, so the queries have to read them from the asset at call time.
    TileMap* QueryMap(TileLayout layout, Vector3 tileSize, int32_t size = 8)
    {
        TileMap* map = NewMap(size, size, 4, 4);
        map->mapAsset->layout = layout;
        map->mapAsset->tileSize = tileSize;
        return map;
    }
};

TEST_F(TileMapQueryTest, PositionsGiveTheirTileAndWhetherItLiesInTheMap)
{
    struct Case
    {
        TileLayout layout;
        Vector3 tileSize;
        Vector3 position;
        int32_t x;
        int32_t y;
        bool inside;
    };
    // Whole coordinates are truncated toward zero, so x = -0.5 reports column 0 and only the
    // returned flag tells that it lies left of the map. The upper edge is exclusive: 7.9 is in
    // column 7, 8.0 is outside. The last case has a tile width of zero, which must answer cell (0,
    // 0) and false.
    const Case cases[] = {
        {TileLayout::Rectangular, Vector3(1, 1, 0), Vector3(3.7f, 2.2f, 0), 3, 2, true},
        {TileLayout::Rectangular, Vector3(1, 1, 0), Vector3(-0.5f, 0.5f, 0), 0, 0, false},
        {TileLayout::Rectangular, Vector3(1, 1, 0), Vector3(7.9f, 0.5f, 0), 7, 0, true},
        {TileLayout::Rectangular, Vector3(1, 1, 0), Vector3(8.0f, 0.5f, 0), 8, 0, false},
        // A 2:1 diamond, rows half a diamond apart: the cell's middle, then its corners.
        {TileLayout::Staggered, Vector3(2, 0.5f, 0), Vector3(1.0f, 0.5f, 0), 0, 0, true},
        {TileLayout::Staggered, Vector3(2, 0.5f, 0), Vector3(1.9f, 0.05f, 0), 0, -1, false},
        {TileLayout::Staggered, Vector3(2, 0.5f, 0), Vector3(3.9f, 0.95f, 0), 1, 1, true},
        {TileLayout::Staggered, Vector3(2, 0.5f, 0), Vector3(2.1f, 0.95f, 0), 0, 1, true},
        {TileLayout::Staggered, Vector3(2, 0.5f, 0), Vector3(2.1f, 0.05f, 0), 0, -1, false},
        {TileLayout::Staggered, Vector3(0, 0.5f, 0), Vector3(1, 1, 0), 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        TileMap* map = QueryMap(c.layout, c.tileSize);
        // Neither start value is an expected result, so the checks below also prove that both
        // outputs are written when the query returns false.
        int32_t x = -99;
        int32_t y = -99;
        EXPECT_EQ(map->GetTileAtPosition(c.position, x, y), c.inside);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    TileMap* map = QueryMap(TileLayout::Rectangular, Vector3(1, 1, 0));
    float fx = 0;
    float fy = 0;
    EXPECT_TRUE(map->GetTileFracAtPosition(Vector3(3.7f, 2.2f, 0), fx, fy));
    EXPECT_FLOAT_EQ(fx, 3.7f);
    EXPECT_FLOAT_EQ(fy, 2.2f);
}

// The diamond rule by its arc tangents, for positions all around the map and
// tile sizes of either sign.
TEST_F(TileMapQueryTest, StaggeredPicksFollowTheDiamondEdgesAngles)
{
    // Finds the cell in steps of two rows, then corrects near the corners. For size (2, 0.5) and
    // position (3.9, 0.95), x is 1.95 and the row pair is 0 with fracY 0.95. That is right of the
    // middle with u = 0.9, and atan2(0.05, 0.9) is below the edge angle atan2(0.5, 1), so the row
    // becomes 1 and the column stays 1.
    auto reference = [](Vector3 size, float px, float py, int32_t& fx, int32_t& fy)
    {
        const float angle = std::atan2(size.y, size.x * 0.5f);
        const float x = px / size.x;
        const float r = py / size.y;
        // Truncation matches std::fmod, which keeps the sign of its first argument. Below zero
        // both fractions are therefore negative and take the branches for values under 0.5.
        const float g = std::trunc(r * 0.5f);
        const float fracY = r * 0.5f - g;
        const float fracX = std::fmod(x, 1.0f);
        fx = static_cast<int32_t>(std::trunc(x));
        fy = static_cast<int32_t>(2.0f * g);
        if (fracX > 0.5f)
        {
            const float u = (fracX - 0.5f) * 2.0f;
            if (fracY > 0.5f && angle > std::atan2(1.0f - fracY, u))
                fy += 1;
            else if (fracY < 0.5f && angle > std::atan2(fracY, u))
                fy -= 1;
        }
        else if (fracX < 0.5f)
        {
            if (fracY > 0.5f && angle < std::atan2(fracY - 0.5f, fracX * 2.0f))
                fy += 1, fx -= 1;
            else if (fracY < 0.5f && angle > std::atan2(fracY, (0.5f - fracX) * 2.0f))
                fy -= 1, fx -= 1;
        }
    };
    // A negative width makes the edge angle obtuse and a negative height makes it negative, so
    // these sizes exercise the comparisons beyond the usual acute angle.
    for (const Vector3 size :
         {Vector3(2, 0.5f, 0), Vector3(1, 1, 0), Vector3(-2, 0.5f, 0), Vector3(2, -1, 0)})
    {
        TileMap* map = QueryMap(TileLayout::Staggered, size);
        for (float py = -3.013f; py < 3.0f; py += 0.137f)
            for (float px = -5.007f; px < 5.0f; px += 0.191f)
            {
                int32_t x = 0, y = 0, ex = 0, ey = 0;
                // The returned flag is ignored because many samples lie outside the map, where the
                // coordinates must still follow the rule.
                map->GetTileAtPosition(Vector3(px, py, 0), x, y);
                reference(size, px, py, ex, ey);
                ASSERT_EQ(x, ex) << size.x << " " << size.y << " at " << px << ", " << py;
                ASSERT_EQ(y, ey) << size.x << " " << size.y << " at " << px << ", " << py;
            }
    }
}

TEST_F(TileMapQueryTest, QueriesWorkInTheMapTransformsSpace)
{
    TileMap* map = QueryMap(TileLayout::Staggered, Vector3(2, 0.5f, 0));
    // Row 3 is odd and so shifted right by half a tile: x = 2 * 2 + 1 = 5 and y = 3 * 0.5 = 1.5.
    // With the transform set below, that becomes (10 + 5 * 2, 20 + 1.5 * 2) = (20, 23).
    const Vector3 local = map->GetTilePosition(2, 3);
    EXPECT_FLOAT_EQ(local.x, 5.0f);
    EXPECT_FLOAT_EQ(local.y, 1.5f);
    EXPECT_FLOAT_EQ(local.z, 0.0f);
    map->get_transform()->set_position(Vector3(10, 20, 0));
    map->get_transform()->set_localScale(Vector3(2, 2, 1));
    const Vector3 world = map->GetTilePosition(2, 3);
    EXPECT_FLOAT_EQ(world.x, 20.0f);
    EXPECT_FLOAT_EQ(world.y, 23.0f);
    int32_t x = 0;
    int32_t y = 0;
    // Near the middle of the tile's diamond, half a tile right and 0.4 rows up, scaled by 2.
    EXPECT_TRUE(map->GetTileAtPosition(Vector3(world.x + 2.0f, world.y + 0.8f, 0), x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

TEST_F(TileMapQueryTest, TheSpriteIdAtAPositionComesFromTheLayer)
{
    TileMap* map = QueryMap(TileLayout::Rectangular, Vector3(1, 1, 0));
    map->SetTile(3, 2, 0, 5);
    // An empty cell, a layer index of -1 or 1 and a position off the map all answer -1, so a
    // caller cannot tell these cases apart by the result.
    EXPECT_EQ(map->GetTileIdAtPosition(Vector3(3.5f, 2.5f, 0), 0), 5);
    EXPECT_EQ(map->GetTileIdAtPosition(Vector3(2.5f, 2.5f, 0), 0), -1);
    EXPECT_EQ(map->GetTileIdAtPosition(Vector3(3.5f, 2.5f, 0), -1), -1);
    EXPECT_EQ(map->GetTileIdAtPosition(Vector3(3.5f, 2.5f, 0), 1), -1);
    EXPECT_EQ(map->GetTileIdAtPosition(Vector3(-3.5f, 2.5f, 0), 0), -1);
}

TEST_F(TileMapQueryTest, TheColourAtAPositionLerpsTheTilesCorners)
{
    TileMap* map = QueryMap(TileLayout::Rectangular, Vector3(1, 1, 0));
    map->vertexColors = nullptr;
    EXPECT_TRUE(
        Color::op_Equality(map->GetInterpolatedColorAtPosition(Vector3(1, 1, 0)), Color::get_white()));
    map->SetColor(7, 7, Color(0, 0, 0, 1)); // makes the grid, in another chunk
    // The written corner lies in chunk (1, 1), so chunk (0, 0) still has no colours of its own and
    // the next query must fall back to this value.
    map->vertexColors->clearColor = Color(0.5f, 0, 0, 1);
    EXPECT_TRUE(Color::op_Equality(map->GetInterpolatedColorAtPosition(Vector3(1.5f, 1.5f, 0)),
                                   Color(0.5f, 0, 0, 1)));
    map->SetColor(1, 1, Color(0, 0, 0, 1));
    map->SetColor(2, 1, Color(1, 0, 0, 1));
    map->SetColor(1, 2, Color(0, 1, 0, 1));
    map->SetColor(2, 2, Color(1, 1, 0, 1));
    // The position is a quarter across and three quarters up tile (1, 1). Red is 1 only at the two
    // right corners and green only at the two upper ones, so the lerp gives red 0.25 and green
    // 0.75.
    const Color c = map->GetInterpolatedColorAtPosition(Vector3(1.25f, 1.75f, 0));
    EXPECT_NEAR(c.r, 0.25f, 1e-3f);
    EXPECT_NEAR(c.g, 0.75f, 1e-3f);
    // Left of the map within one tile: column 0's colours, u clamped to 0.
    map->SetColor(0, 0, Color(0, 0, 1, 1));
    // Red at the neighbouring corner would show up in the result if the horizontal weight were
    // anything but 0.
    map->SetColor(1, 0, Color(1, 0, 0, 1));
    const Color left = map->GetInterpolatedColorAtPosition(Vector3(-0.5f, 0.0f, 0));
    EXPECT_NEAR(left.b, 1.0f, 1e-3f);
    EXPECT_NEAR(left.r, 0.0f, 1e-3f);
    // Outside the map: the clear colour.
    EXPECT_TRUE(
        Color::op_Equality(map->GetInterpolatedColorAtPosition(Vector3(9, 1, 0)), Color(0.5f, 0, 0, 1)));
}
} // namespace
