/*
 * Holds SkyAngleMath to its exact float arithmetic, including small residues and an azimuth that
 * changes sign between its two directions. The first tests compare hand-picked angles, directions
 * and texts with fixed values. The last one writes the bits of 10000 random inputs and results to
 * a temporary file and lets a Python script recompute them. No world is needed: a new component is
 * created in each test and called directly.
 */
#include "scripts/sky/SkyAngleMath.h"

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

using app_scripts::SkyAngleMath;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::testing::RaisedException;

namespace
{
zembla::Ref<SkyAngleMath> NewMath()
{
    return zembla::New<SkyAngleMath>();
}

// Copies the bits as they are, so the text file carries each float exactly, with no decimal
// rounding.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST(SkyAngleMath, AnglesToDirectionKeepsTheResiduesOfItsQuarterTurnOffset)
{
    // An exact y would be 4.2 * sin(30) = 2.1, and x and z would have the same size. The expected
    // values differ in the last digits because of the offset's rounding.
    zembla::Ref<SkyAngleMath> math = NewMath();
    const Vector3 point = math->AnglesToDirection(30.0f, 45.0f, 4.2f);
    EXPECT_NEAR(point.x, -2.571965f, 1e-5f);
    EXPECT_NEAR(point.y, 2.100002f, 1e-5f);
    EXPECT_NEAR(point.z, 2.571962f, 1e-5f);

    // Exact arithmetic would give (0, 0, 1). The tolerance of 0.05e-7 is far smaller than the
    // residue of 5.52e-7, so a formula that returned plain zeros would fail here.
    const Vector3 north = math->AnglesToDirection(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(north.x, -5.52e-7f, 0.05e-7f);
    EXPECT_NEAR(north.y, 5.52e-7f, 0.05e-7f);
    EXPECT_NEAR(north.z, 1.0f, 1e-6f);
}

TEST(SkyAngleMath, AnglesToDirectionPlacesTheCompassPointsAndThePoles)
{
    struct Case
    {
        float elevation, azimuth, distance;
        Vector3 expected;
    };
    // Azimuth 90 points along negative x and 270 along positive x. At the poles the azimuth makes
    // no difference, and a distance of 0 gives the origin whatever the angles are.
    const Case cases[] = {
        {0.0f, 90.0f, 1.0f, Vector3(-1.0f, 0.0f, 0.0f)},   {0.0f, 180.0f, 1.0f, Vector3(0.0f, 0.0f, -1.0f)},
        {0.0f, 270.0f, 1.0f, Vector3(1.0f, 0.0f, 0.0f)},   {90.0f, 123.0f, 4.0f, Vector3(0.0f, 4.0f, 0.0f)},
        {-90.0f, 17.0f, 4.0f, Vector3(0.0f, -4.0f, 0.0f)}, {33.0f, 211.0f, 0.0f, Vector3(0.0f, 0.0f, 0.0f)},
    };
    zembla::Ref<SkyAngleMath> math = NewMath();
    for (const Case& c : cases)
    {
        const Vector3 point = math->AnglesToDirection(c.elevation, c.azimuth, c.distance);
        // The error grows with the distance: 4e-6 is allowed at distance 4, and never less than
        // 1e-6, so distance 0 still has some room.
        const float tolerance = 1e-6f * std::fmax(1.0f, c.distance);
        EXPECT_NEAR(point.x, c.expected.x, tolerance) << c.elevation << " " << c.azimuth;
        EXPECT_NEAR(point.y, c.expected.y, tolerance) << c.elevation << " " << c.azimuth;
        EXPECT_NEAR(point.z, c.expected.z, tolerance) << c.elevation << " " << c.azimuth;
    }
}

TEST(SkyAngleMath, DirectionToAnglesGivesElevationAndTheMirroredAzimuthInRadians)
{
    struct Case
    {
        Vector3 direction;
        Vector2 expected;
    };
    zembla::Ref<SkyAngleMath> math = NewMath();
    // An azimuth of 45 degrees comes back as -0.7854, so the two methods are not inverses of each
    // other. A zero vector gives zero angles, and straight up or down gives an azimuth of 0.
    const Case cases[] = {
        {math->AnglesToDirection(30.0f, 45.0f, 4.2f), Vector2(0.5236f, -0.7854f)},
        {Vector3(0.0f, 0.0f, 0.0f), Vector2(0.0f, 0.0f)},
        {Vector3(0.0f, 1.0f, 0.0f), Vector2(1.5707964f, 0.0f)},
        {Vector3(0.0f, -1.0f, 0.0f), Vector2(-1.5707964f, 0.0f)},
        {Vector3(0.0f, 0.0f, -1.0f), Vector2(0.0f, 3.1415927f)},
    };
    for (const Case& c : cases)
    {
        const Vector2 angles = math->DirectionToAngles(c.direction);
        EXPECT_NEAR(angles.x, c.expected.x, 1e-4f)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_NEAR(angles.y, c.expected.y, 1e-4f)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

TEST(SkyAngleMath, RadiansToDegreesParsesTheTextAndRaisesTheFormatErrorOtherwise)
{
    zembla::Ref<SkyAngleMath> math = NewMath();
    EXPECT_EQ(math->RadiansToDegrees(zembla::String::FromUtf8("3.1415927")), 180.0f);
    EXPECT_EQ(math->RadiansToDegrees(zembla::String::FromUtf8("1")), 57.295776f);
    // Outer spaces, a thousands separator and an exponent are all accepted: the text stands for
    // -1000.5 * 0.001 = -1.0005.
    EXPECT_EQ(math->RadiansToDegrees(zembla::String::FromUtf8("  -1,000.5e-3 ")), -1.0005f * 57.295776f);
    // Null raises the same format error as bad text, and so does 1e39, which lies above the
    // largest float of about 3.4e38.
    for (const char* text : {static_cast<const char*>(nullptr), "abc", "", "1e39"})
    {
        zembla::Ref<zembla::String> value = text != nullptr ? zembla::String::FromUtf8(text) : nullptr;
        const auto raised = RaisedException([&] { math->RadiansToDegrees(value); });
        EXPECT_EQ(raised.first, "System.FormatException") << (text != nullptr ? text : "null");
    }
}

TEST(SkyAngleMath, SetsTheInstanceWhenItAwakes)
{
    zembla::Ref<SkyAngleMath> math = NewMath();
    math->Awake();
    EXPECT_EQ(SkyAngleMath::instance.Get(), math.Get());
    // The instance is static and would otherwise keep this component for the tests that follow.
    SkyAngleMath::instance = nullptr;
}

// Random angles and distances through the component, compared bit for bit
// with a float32 re-implementation of the same arithmetic in NumPy.
TEST(SkyAngleMath, MatchesAnIndependentFloat32ImplementationBitForBit)
{
    // The first Python on the path may be one without NumPy; the system's has it.
    std::string python;
    for (const char* candidate : {"python3", "/usr/bin/python3"})
    {
        // The exit status is 0 only if this Python starts and can import NumPy.
        if (std::system((std::string(candidate) + " -c 'import numpy' > /dev/null 2>&1").c_str()) == 0)
        {
            python = candidate;
            break;
        }
    }
    if (python.empty())
        GTEST_SKIP() << "no python3 with numpy";
    // The process id in the name keeps test runs at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("sky-angles-" + std::to_string(::getpid()) + ".txt");
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // The fixed seed repeats the same sequence, so a mismatch can be reproduced. The azimuths
    // reach beyond a full turn on both sides.
    std::mt19937 random(20261219);
    std::uniform_real_distribution<float> elevation(-90.0f, 90.0f), azimuth(-360.0f, 720.0f),
        distance(0.0f, 10.0f);
    zembla::Ref<SkyAngleMath> math = NewMath();
    for (int i = 0; i < 10000; ++i)
    {
        const float e = elevation(random), a = azimuth(random), d = distance(random);
        const Vector3 point = math->AnglesToDirection(e, a, d);
        const Vector2 angles = math->DirectionToAngles(point);
        // One line holds three inputs, the point and the two angles, as eight hexadecimal words.
        // The script depends on this order.
        std::fprintf(out, "%08x %08x %08x %08x %08x %08x %08x %08x\n", Bits(e), Bits(a), Bits(d),
                     Bits(point.x), Bits(point.y), Bits(point.z), Bits(angles.x), Bits(angles.y));
    }
    // Closing writes out what is still buffered, so it has to come before the script reads the
    // file.
    std::fclose(out);
    const std::string command =
        python + " " + ORVEX_SCRIPT_SOURCE_DIR + "/tests/sky_angles_check.py " + file.string();
    const int status = std::system(command.c_str());
    // The file is removed before the status is checked, so it does not stay behind after a
    // mismatch.
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << command;
}
