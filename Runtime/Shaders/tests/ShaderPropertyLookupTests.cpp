/*
 * Checks which source answers when a shader property is looked up: the first sheet, the second
 * sheet, the builtin values of the current device or a default. The lookups report their choice
 * through a ShaderPropertySource, which packs a kind together with an offset, so the tests check
 * both the value and its origin. The fixture installs a recording device around each test because
 * the builtin values belong to the device. The time tests run the other way, filling those builtin
 * values from a given time or from the time manager and reading them back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Gives the index that sheets and lookups use as the key for a name. Setting and finding a
// property meet only if both go through the same name.
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Lookups read the builtin values of the current device.
class ShaderPropertyLookupTests : public testing::Test
{
protected:
    void SetUp() override
    {
        // GetGfxDevice returns a reference, so it is called only when a device exists. Otherwise
        // null is remembered, and TearDown puts that null back.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override { SetGfxDevice(m_Previous); }

    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GfxDevice* m_Previous = nullptr;
};

// Finds the slot of a builtin name in the device's vectors array; a name that is not builtin fails
// the test with that name in the message.
int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorParamIndex(name, &index)) << name;
    return index;
}

TEST_F(ShaderPropertyLookupTests, SheetsInOrderThenDefaults)
{
    ShaderPropertySheet local, global;
    // _A is in both sheets and _B in the second alone, so the lookups give 1 from the first sheet
    // and 3 from the second.
    local.SetFloat(ID("_A"), false, 1);
    global.SetFloat(ID("_A"), false, 2);
    global.SetFloat(ID("_B"), false, 3);
    global.SetComputeBuffer(ID("_Buf"), 0);
    ShaderPropertySource source = 0;
    EXPECT_EQ(1, FindFloatValue(&local, &global, ID("_A"), &source));
    EXPECT_EQ(kPropertySourceFirstSheet, GetPropertySourceKind(source));
    EXPECT_EQ(3, FindFloatValue(&local, &global, ID("_B"), &source));
    EXPECT_EQ(MakePropertySource(kPropertySourceSecondSheet, global.FindOffset(kShaderPropFloat, ID("_B"))),
              source);
    // A missing float reads as 0, and its source carries an offset with all bits set.
    EXPECT_EQ(0, FindFloatValue(&local, &global, ID("_Missing"), &source));
    EXPECT_EQ(MakePropertySource(kPropertySourceNotFound, 0xFFFFFFFFu), source);
    // A property index of -1 also reads as 0 but has its own kind, which tells "no property" apart
    // from "not found".
    EXPECT_EQ(0, FindFloatValue(&local, &global, -1, &source));
    EXPECT_EQ(kPropertySourceNoProperty, GetPropertySourceKind(source));
    // Element 5 is the second diagonal entry of a 4x4 matrix, so 1 fits an identity default. The
    // second sheet may be null.
    EXPECT_EQ(1, FindMatrixValue(&local, nullptr, ID("_M"), &source)[5]);
    // A buffer handle of 0 does not count as set.
    EXPECT_EQ(0, *FindBufferValue(&local, &global, ID("_Buf"), &source));
    EXPECT_EQ(kPropertySourceNotFound, GetPropertySourceKind(source));
}

TEST_F(ShaderPropertyLookupTests, BuiltinVectorsServeFloatLookups)
{
    int index = BuiltinVectorIndex("_Time");
    // Four different components show which one is read: the float lookup gives the first, 7, and
    // element 3 of the vector lookup gives 10. Both sheets are null, so only the builtin can
    // answer.
    GetGfxDevice().GetBuiltinParamValues().vectors[index] = Vector4f(7, 8, 9, 10);
    int32_t id = ID("_Time");
    ASSERT_TRUE(IsBuiltinPropertyID(id));
    ShaderPropertySource source = 0;
    EXPECT_EQ(7, FindFloatValue(nullptr, nullptr, id, &source));
    EXPECT_EQ(MakePropertySource(kPropertySourceBuiltin, static_cast<uint32_t>(index)), source);
    EXPECT_EQ(10, FindVectorValue(nullptr, nullptr, id, &source)[3]);
}

TEST_F(ShaderPropertyLookupTests, TexturesFallBackToTheirDefaultTexture)
{
    int32_t white = ID("white");
    ASSERT_TRUE(IsBuiltinPropertyID(white));
    // Clearing the builtin mask bits from the id leaves the index into the device's texture
    // records. The record is changed in place through this reference, hence the saved copy that is
    // written back at the end.
    BuiltinTextureRecord& record =
        GetGfxDevice().GetBuiltinParamValues().textures[static_cast<uint32_t>(white) & ~kBuiltinPropertyMask];
    BuiltinTextureRecord saved = record;
    record.textureID = 900;
    record.dimension = 2;

    ShaderPropertySheet sheet;
    TexEnv declared = MakeTextureDefault("white", 2);
    EXPECT_EQ(white, declared.defaultTexture);
    EXPECT_EQ(2, declared.requiredDimension);
    // Declares the property with a default but no texture of its own, so the lookup goes on to the
    // builtin white record and finds 900.
    sheet.AddTextureProperty(ID("_MainTex"), &declared);

    ShaderPropertySource source = 0;
    const TexEnv* found = FindTextureValue(&sheet, nullptr, ID("_MainTex"), 2, &source);
    EXPECT_EQ(kPropertySourceBuiltin, GetPropertySourceKind(source));
    EXPECT_EQ(900, found->textureID);

    // A name that no sheet declares has no default texture to follow, so it ends at the shared
    // entry for the dimension, compared here by address.
    found = FindTextureValue(&sheet, nullptr, ID("_Other"), 2, &source);
    EXPECT_EQ(kPropertySourceNotFound, GetPropertySourceKind(source));
    EXPECT_EQ(&GetDefaultTexEnvForDimension(2), found);

    // A 2D texture does not answer for a 3D parameter (nor does white).
    sheet.SetTextureInfo(ID("_MainTex"), 55, 2);
    // Dimension 5 accepts the 2D texture, whereas the request for 3 below does not.
    EXPECT_EQ(55, FindTextureValue(&sheet, nullptr, ID("_MainTex"), 5, &source)->textureID);
    EXPECT_EQ(kPropertySourceFirstSheet, GetPropertySourceKind(source));
    FindTextureValue(&sheet, nullptr, ID("_MainTex"), 3, &source);
    EXPECT_EQ(kPropertySourceNotFound, GetPropertySourceKind(source));

    TextureBinding binding =
        MakeTextureBinding(*FindTextureValue(&sheet, nullptr, ID("_MainTex"), 2, &source), 1, 4);
    EXPECT_EQ(1, binding.textureIndex);
    EXPECT_EQ(4, binding.samplerIndex);
    EXPECT_EQ(55, binding.textureID);
    record = saved;
}

TEST_F(ShaderPropertyLookupTests, TimeValuesWithoutATimeManagerClampTheStep)
{
    // For a time of 2, x is 2 / 20 = 0.1 and w is 2 * 3 = 6. The step comes out at its lower bound
    // of 0.005, which keeps its reciprocal in y finite: 1 / 0.005 = 200.
    SetBuiltinTimeAndColorSpaceValues(2.0f);
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    const Vector4f& delta = builtins.vectors[BuiltinVectorIndex("orvex_DeltaTime")];
    EXPECT_FLOAT_EQ(0.005f, delta.x);
    EXPECT_FLOAT_EQ(200.0f, delta.y);
    const Vector4f& time = builtins.vectors[BuiltinVectorIndex("_Time")];
    EXPECT_FLOAT_EQ(0.1f, time.x);
    EXPECT_FLOAT_EQ(6.0f, time.w);
    EXPECT_FLOAT_EQ(0.5f, builtins.vectors[BuiltinVectorIndex("orvex_ColorSpaceGrey")].x);
}

// The clock that FakeNow reports. It moves only when the test changes it, so the time steps do not
// depend on how fast the test runs.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

TEST_F(ShaderPropertyLookupTests, ANegativeTimeTakesTheTimeManagersTime)
{
    s_Now = 100.0;
    // The fake clock goes in before the manager is created, reset and updated, so that its times
    // follow s_Now.
    TimeManager::SetRealtimeSource(&FakeNow);
    // The class may already be registered by other code in the same process, so it is registered
    // only if needed.
    if (!IsClassRegistered(TimeManager::kClassID))
        TimeManager::RegisterClass();
    auto* time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(nullptr, time);
    time->Reset();
    time->ResetTime();
    SetGameManagerInSlot(kTimeManagerSlot, time);
    // Uneven steps let the last step and the smoothed one differ, so a mix-up of delta.x and
    // delta.z can show.
    for (double step : {0.1, 0.25, 0.05})
    {
        s_Now += step;
        time->Update();
    }
    const float t = static_cast<float>(time->GetCurTime());
    // At a time of 0 the checks on y and x would also pass for values that were never filled in.
    ASSERT_GT(t, 0.0f);
    // A negative argument asks for the manager's current time. The expected steps are read from
    // the manager and limited to 0.005 to 0.2, so a step of 0.25 would come out as 0.2.
    SetBuiltinTimeAndColorSpaceValues(-1.0f);
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    const Vector4f& values = builtins.vectors[BuiltinVectorIndex("_Time")];
    EXPECT_FLOAT_EQ(t, values.y);
    EXPECT_FLOAT_EQ(t / 20.0f, values.x);
    const Vector4f& delta = builtins.vectors[BuiltinVectorIndex("orvex_DeltaTime")];
    EXPECT_FLOAT_EQ(std::clamp(time->GetDeltaTime(), 0.005f, 0.2f), delta.x);
    EXPECT_FLOAT_EQ(std::clamp(time->GetSmoothDeltaTime(), 0.005f, 0.2f), delta.z);

    SetBuiltinTimeAndColorSpaceValues(3.0f); // a given time wins
    EXPECT_FLOAT_EQ(3.0f, builtins.vectors[BuiltinVectorIndex("_Time")].y);
    // The slot is cleared before the object is destroyed, so that it does not keep pointing at a
    // dead manager.
    SetGameManagerInSlot(kTimeManagerSlot, nullptr);
    DestroyObjectImmediate(time, 0);
    TimeManager::SetRealtimeSource(nullptr);
}

TEST_F(ShaderPropertyLookupTests, ShaderGlobalsSetTheLODOnce)
{
    // Resetting first makes the result independent of earlier initialisation. The expected limit
    // is the largest signed 32-bit value.
    ResetShaderGlobals();
    InitShaderGlobals();
    EXPECT_EQ(0x7FFFFFFF, GetGlobalMaximumShaderLOD());
}
} // namespace
