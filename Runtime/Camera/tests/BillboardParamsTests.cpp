/*
 * Checks how a view matrix becomes the billboard tangent, normal and camera vectors, an angle
 * within one turn, and the face-camera keyword. The vector, keyword and scope tests hand their own
 * keyword set and parameter block to SetBillboardCameraParams and read the results back, so they
 * share no values. The last test goes through SetupBillboardCameraParams, which writes to the
 * current device and the global keyword set, so it saves and restores that set. The wind test
 * works on the shared wind manager and takes its source out again.
 */
#include "Runtime/Camera/BillboardParams.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// A view matrix with the given first and third rows (the rest identity).
Matrix4x4f ViewWithRows(const Vector3f& first, const Vector3f& third)
{
    Matrix4x4f view;
    view.SetIdentity();
    // Get takes the row first, then the column. The third row's x and z are the zx and zz that the
    // cases below vary; the translation stays zero.
    view.Get(0, 0) = first.x;
    view.Get(0, 1) = first.y;
    view.Get(0, 2) = first.z;
    view.Get(2, 0) = third.x;
    view.Get(2, 1) = third.y;
    view.Get(2, 2) = third.z;
    return view;
}

// The tolerance absorbs the rounding left by normalising, and a negative zero passes where 0 is
// expected. A failing component does not stop the others from being compared.
void ExpectVector(const Vector4f& expected, const Vector4f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
    EXPECT_NEAR(expected.w, actual.w, 1e-6f);
}
} // namespace

TEST(BillboardParamsTest, VectorsSitAtTheirBuiltinNames)
{
    // The same constants index params.vectors in the other tests, so a shifted entry would send a
    // vector out under another shader name.
    EXPECT_STREQ("orvex_BillboardNormal", GetBuiltinVectorParamName(kShaderVecBillboardNormal));
    EXPECT_STREQ("orvex_BillboardTangent", GetBuiltinVectorParamName(kShaderVecBillboardTangent));
    EXPECT_STREQ("orvex_BillboardCameraParams", GetBuiltinVectorParamName(kShaderVecBillboardCameraParams));
}

TEST(BillboardParamsTest, ViewAlongZGivesTheQuarterTurn)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    // With zx 0 and zz 1 the tangent (-zz, 0, zx) is (-1, 0, 0), the normal (zx, 0, zz) is (0, 0,
    // 1) and the angle is atan2(1, 0). The angle is returned and also travels as w of the camera
    // vector.
    const float angle = SetBillboardCameraParams(
        keywords, params, true, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(static_cast<float>(M_PI / 2), angle);
    ExpectVector(Vector4f(-1, 0, 0, 0), params.vectors[kShaderVecBillboardTangent]);
    ExpectVector(Vector4f(0, 0, 1, 0), params.vectors[kShaderVecBillboardNormal]);
    ExpectVector(Vector4f(1, 2, 3, angle), params.vectors[kShaderVecBillboardCameraParams]);
    EXPECT_TRUE(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
}

TEST(BillboardParamsTest, AnglesStayInOneTurnAndTangentsAreNormalised)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    // zx 2, zz 0: tangent (0, 0, 1) after normalising, angle 0.
    EXPECT_FLOAT_EQ(0.0f,
                    SetBillboardCameraParams(keywords, params, false,
                                             ViewWithRows(Vector3f(1, 0, 0), Vector3f(2, 0, 0)), Vector3f()));
    ExpectVector(Vector4f(0, 0, 1, 0), params.vectors[kShaderVecBillboardTangent]);
    // The normal is brought to unit length as well: zx 2 comes out as 1.
    ExpectVector(Vector4f(1, 0, 0, 0), params.vectors[kShaderVecBillboardNormal]);
    // zx -1, zz 0: tangent (0, 0, -1), atan2(0, -1) = pi.
    EXPECT_FLOAT_EQ(static_cast<float>(M_PI),
                    SetBillboardCameraParams(keywords, params, false,
                                             ViewWithRows(Vector3f(1, 0, 0), Vector3f(-1, 0, 0)),
                                             Vector3f()));
    // zx 0, zz -1: tangent (1, 0, 0), atan2(-1, 0) + 2 pi = 3 pi / 2.
    EXPECT_FLOAT_EQ(static_cast<float>(3 * M_PI / 2),
                    SetBillboardCameraParams(keywords, params, false,
                                             ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, -1)),
                                             Vector3f()));
}

TEST(BillboardParamsTest, StraightDownTakesTheFirstRowAsItIs)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    // Here zx and zz are both 0, so there is no horizontal direction to normalise. The first row
    // stands in with its length of about 2.06 untouched.
    SetBillboardCameraParams(keywords, params, false, ViewWithRows(Vector3f(2, 0, 0.5f), Vector3f(0, -1, 0)),
                             Vector3f());
    ExpectVector(Vector4f(2, 0, 0.5f, 0), params.vectors[kShaderVecBillboardTangent]);
}

TEST(BillboardParamsTest, TheSettingOffClearsTheKeyword)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    keywords.Enable(keyword);
    // An unrelated bit, to show that clearing touches just the one keyword. The test relies on the
    // billboard keyword having an index other than 3.
    keywords.Enable(3);
    SetBillboardCameraParams(keywords, params, false, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)),
                             Vector3f());
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    EXPECT_TRUE(keywords.IsEnabled(3));
}

TEST(BillboardParamsTest, ScopeRestoresOnlyWhenSet)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    SetBillboardCameraParams(keywords, params, false, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)),
                             Vector3f(7, 8, 9));
    // Taken by value, because the scope overwrites the vector in place. It holds (7, 8, 9, pi /
    // 2).
    const Vector4f camera = params.vectors[kShaderVecBillboardCameraParams];
    {
        BillboardParamsScope scope(keywords, params);
        // zx 1 and zz 0 turn the tangent to (0, 0, 1), so finding (-1, 0, 0) after the block shows
        // that the tangent was put back too.
        scope.Set(true, ViewWithRows(Vector3f(1, 0, 0), Vector3f(1, 0, 0)), Vector3f(1, 1, 1));
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_EQ(1.0f, params.vectors[kShaderVecBillboardCameraParams].x);
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    ExpectVector(camera, params.vectors[kShaderVecBillboardCameraParams]);
    ExpectVector(Vector4f(-1, 0, 0, 0), params.vectors[kShaderVecBillboardTangent]);

    // A scope that sets nothing leaves later changes alone.
    {
        BillboardParamsScope scope(keywords, params);
        // The change bypasses scope.Set, so the destructor has nothing to undo and the values must
        // outlive the block.
        SetBillboardCameraParams(keywords, params, true, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)),
                                 Vector3f(4, 4, 4));
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(4.0f, params.vectors[kShaderVecBillboardCameraParams].x);
}

TEST(BillboardParamsTest, StartUpRegistersNamesAndTheWindUpdate)
{
    // The camera tests' start-up ran the class initialisations.
    ASSERT_NE(nullptr, GetWindManagerPtr());
    ASSERT_NE(nullptr, GetPlayerLoopHooks().WindUpdate);
    for (const char* name : kTreeWindPropertyNames)
        EXPECT_GE(FastPropertyName::LookupOrRegister(name), 0) << name;
    EXPECT_STREQ("_WindEnabled", kTreeWindPropertyNames[16]);
    EXPECT_STREQ("orvex_BillboardImageTexCoords15", kBillboardPropertyNames[20]);

    WindManager& wind = *GetWindManagerPtr();
    // Direction times strength gives the global wind: x is 1 * 0.5 = 0.5 and z is 2 * 0.5 = 1.
    WindManager::WindSource source{Vector3f(1, 0, 2), 0.5f};
    wind.AddWindSource(&source);
    wind.Update(3.0);
    EXPECT_EQ(3.0, wind.GetLastTime());
    EXPECT_EQ(0.5f, wind.GetGlobalWind().x);
    EXPECT_EQ(1.0f, wind.GetGlobalWind().z);
    // The same time again keeps the wind as it was.
    source.strength = 2.0f;
    // A recalculation with strength 2 would give x = 2, so 0.5 shows that an unchanged time skips
    // the work.
    wind.Update(3.0);
    EXPECT_EQ(0.5f, wind.GetGlobalWind().x);
    wind.RemoveWindSource(&source);
    // The time has to move on for the removal to show. The source is a local while the manager
    // outlives the test, so it must be taken out before returning.
    wind.Update(4.0);
    EXPECT_EQ(0.0f, wind.GetGlobalWind().x);
    // The hook runs without a time manager.
    GetPlayerLoopHooks().WindUpdate();
    // The time falls back to 0, which also shows that a step backwards from 4 is accepted.
    EXPECT_EQ(0.0, wind.GetLastTime());

    void* state = wind.AllocateLocalWindState();
    EXPECT_NE(nullptr, state);
    wind.FreeLocalWindState(state);
}

TEST(BillboardParamsTest, CameraSetUpWritesTheDeviceAndGlobalKeywords)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    ShaderKeywordSet& keywords = GlobalPassContext().keywords;
    // A copy, whereas keywords is a reference to the global set; the assignment at the end writes
    // the old bits back for later tests. The checks in between are EXPECTs, which do not return
    // early and skip it.
    const ShaderKeywordSet saved = keywords;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    // Set beforehand, so that a false afterwards means the call cleared it.
    keywords.Enable(keyword);
    // No quality settings here: the option counts as off and the bit is cleared.
    SetupBillboardCameraParams(ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), Vector3f(5, 6, 7));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    ExpectVector(Vector4f(5, 6, 7, static_cast<float>(M_PI / 2)),
                 device.GetBuiltinParamValues().vectors[kShaderVecBillboardCameraParams]);
    keywords = saved;
}
