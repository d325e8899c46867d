/*
 * Checks the scripts' geometry and colour value types by calling them directly and comparing the
 * results with values worked out by hand. The tests share no state, only the Box helper, which
 * turns a value into an object so that Equals can be set against the equality operator; the two
 * disagree on NaN. Where ToNative or a bit cast appears, the memory layout is under test too,
 * because the core reads the same bytes.
 */
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OrvexEngine;

namespace
{
zembla::Ref<zembla::Object> Box(const auto& value)
{
    return zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult(value));
}
} // namespace

TEST(Rect, ContainsIsHalfOpenAndOverlapsIsStrict)
{
    const Rect r(0, 0, 10, 5);
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true}, {{9.99f, 4.99f}, true}, {{10, 2}, false}, {{2, 5}, false}, {{-0.01f, 1}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << " " << c.point.y;
    EXPECT_TRUE(r.Contains(Vector3(1, 1, 99)));
    // A negative width puts the x minimum at 10 and the maximum at 0. No x is both at least 10 and
    // below 0, so even a point between the corners is outside.
    const Rect negative(10, 5, -10, -5);
    EXPECT_FALSE(negative.Contains(Vector2(5, 2)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(r.Overlaps(Rect(9.5f, 4.5f, 5, 5)));
    // The corners are not sorted: the width is simply 2 - 5 = -3.
    EXPECT_EQ(Rect::MinMaxRect(5, 0, 2, 1).width, -3.0f);
}

TEST(Rect, OperatorsCompareExactlyButEqualsTreatsNaNAsEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Rect::op_Equality(Rect(nan, 0, 1, 1), Rect(nan, 0, 1, 1)));
    EXPECT_TRUE(Rect(nan, 0, 1, 1).Equals(Box(Rect(nan, 0, 1, 1))));
    EXPECT_FALSE(Rect::op_Equality(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1.000001f)));
    EXPECT_EQ(Rect(1, 2, 3, 4).get_center().x, 2.5f);
}

TEST(Bounds, MinMaxAndEncapsulate)
{
    Bounds b(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(b.get_min().y, -2.0f);
    // The max stays at x = 1, so the size becomes 1 - 5 = -4 and the extent half of that.
    b.set_min(Vector3(5, -2, -3)); // above the current max: negative extents
    EXPECT_EQ(b.get_extents().x, -2.0f);
    Bounds box(Vector3(1, 1, 1), Vector3(2, 2, 2));
    box.Encapsulate(Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(Bounds::op_Equality(box, Bounds(Vector3(1, 1, 1), Vector3(2, 2, 2))));
    box.Encapsulate(Vector3(4, 1, 1));
    EXPECT_EQ(box.get_max().x, 4.0f);
    EXPECT_EQ(box.get_min().x, 0.0f);
    EXPECT_TRUE(box.Equals(Box(box)));
    EXPECT_EQ(box.ToString()->ToUtf8(), "(center (2, 1, 1), extents (2, 1, 1))");
    // The core reads the same bytes as its box.
    EXPECT_EQ(ToNative(box).m_Extent.x, 2.0f);
    EXPECT_EQ(ToNative(box).m_Center.x, 2.0f);
}

TEST(Ray, DirectionIsNormalisedOrZero)
{
    // A zero direction stays zero instead of becoming NaN through a division by its length, so
    // each point along the ray is the origin.
    const Ray zero(Vector3(1, 2, 3), Vector3(0, 0, 0));
    EXPECT_EQ(zero.GetPoint(100).z, 3.0f);
    const Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 5));
    EXPECT_EQ(ray.get_direction().z, 1.0f);
    EXPECT_EQ(ray.GetPoint(2).z, 2.0f);
}

TEST(Plane, RaycastCases)
{
    // The normal is scaled to (0, 1, 0) first. The distance is minus the dot product of that
    // normal and the point: -(1 * 3) = -3.
    const Plane plane(Vector3(0, 2, 0), Vector3(0, 3, 0));
    EXPECT_EQ(plane.get_normal().y, 1.0f);
    EXPECT_EQ(plane.get_distance(), -3.0f);
    struct Case
    {
        Ray ray;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {Ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), false, 0.0f},   // parallel
        {Ray(Vector3(0, 3, 0), Vector3(0, 1, 0)), false, 0.0f},   // starts on the plane
        {Ray(Vector3(0, 0, 0), Vector3(0, -1, 0)), false, -3.0f}, // points away
        {Ray(Vector3(0, 0, 0), Vector3(0, 1, 0)), true, 3.0f},
    };
    for (const Case& c : cases)
    {
        // A value no case expects, which shows that Raycast writes the distance on a miss too. The
        // ray pointing away gets 3 / -1 = -3.
        float enter = 99.0f;
        EXPECT_EQ(plane.Raycast(c.ray, enter), c.hit);
        EXPECT_EQ(enter, c.enter);
    }
}

TEST(LayerMask, ConvertsToAndFromItsInteger)
{
    EXPECT_EQ(LayerMask::op_Implicit(LayerMask::op_Implicit(-5)), -5);
    EXPECT_EQ(LayerMask::op_Implicit(-1).get_value(), -1);
}

TEST(Color32, ConversionTruncatesAndClamps)
{
    // 0.5 * 255 = 127.5 loses its fraction and gives 127, not 128. 1.5 is clamped to 255 and -0.2
    // to 0.
    const Color32 c = Color32::op_Implicit(Color(0.5f, 1.0f, 1.5f, -0.2f));
    EXPECT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(Color32(127, 255, 255, 0)));
    const Color32 n = Color32::op_Implicit(Color(std::numeric_limits<float>::quiet_NaN(), 1, 1, 1));
    EXPECT_EQ(n.r, 0);
    // Since the conversion truncates, k / 255 * 255 must not land just below k, or the byte would
    // come back one smaller. The counter is an int because a byte would wrap before reaching 256.
    for (int k = 0; k < 256; ++k)
    {
        const uint8_t byte = static_cast<uint8_t>(k);
        const Color32 back = Color32::op_Implicit(Color32::op_Implicit(Color32(byte, byte, byte, byte)));
        ASSERT_EQ(back.r, byte);
        ASSERT_EQ(back.a, byte);
    }
    // The word reads r in its low byte, as the core's packed colour does.
    EXPECT_EQ(ToNative(Color32(1, 2, 3, 4)).GetUInt32(), 0x04030201u);
}

TEST(Color, EqualityLerpAndScaling)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The operator allows a small difference between colours, whereas the one for Rect compares
    // exactly.
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1) == Color(0.5f, 0.500001f, 0.5f, 1));
    EXPECT_FALSE(Color(nan, 0, 0, 1) == Color(nan, 0, 0, 1));
    EXPECT_TRUE(Color(nan, 0, 0, 1).Equals(Box(Color(nan, 0, 0, 1))));
    EXPECT_TRUE(Color::get_gray() == Color::get_grey());
    EXPECT_EQ(Color::get_clear().a, 0.0f);
    // The factor is clamped to 0..1. Without that, a factor of 2 would take alpha from 1 to -1,
    // and a factor of -1 below would make red -1.
    EXPECT_EQ(Color::Lerp(Color::get_black(), Color(1, 1, 1, 0), 2.0f).a, 0.0f);
    EXPECT_EQ(Color::Lerp(Color::get_black(), Color(1, 1, 1, 0), -1.0f).r, 0.0f);
    EXPECT_EQ((Color(1, 1, 1, 1) * 0.5f).a, 0.5f);
    EXPECT_EQ(Color(1, 2, 3).a, 1.0f);
    EXPECT_EQ(Color::get_yellow().g, 235.0f / 255.0f);
    EXPECT_EQ(Color::get_white().GetHashCode(), Vector4(1, 1, 1, 1).GetHashCode());
    EXPECT_EQ(Color32(1, 2, 3, 255).ToString()->ToUtf8(), "rgba32(1, 2, 3, 255)");
}
