#include <gtest/gtest.h>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

TEST(GfxDeviceTests, ComputeBufferIDsAreDistinctAndNeverZero)
{
    GfxDevice first;
    GfxDevice second;
    int a = first.CreateComputeBufferID();
    int b = second.CreateComputeBufferID();
    int c = first.CreateComputeBufferID();
    EXPECT_GT(a, 0);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(b + 1, c);
}

TEST(GfxDeviceTests, RealDeviceFallsBackToTheCurrentOne)
{
    GfxDevice current;
    GfxDevice real;
    EXPECT_FALSE(IsGfxDevice());

    SetGfxDevice(&current);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&current, &GetGfxDevice());
    EXPECT_EQ(&current, &GetRealGfxDevice());

    SetRealGfxDevice(&real);
    EXPECT_EQ(&current, &GetGfxDevice());
    EXPECT_EQ(&real, &GetRealGfxDevice());

    SetRealGfxDevice(nullptr);
    EXPECT_EQ(&current, &GetRealGfxDevice());
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevice());
}
