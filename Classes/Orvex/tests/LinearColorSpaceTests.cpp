// The project's stored colour space against the device's capabilities: linear
// only where the device reads and writes sRGB (Metal), gamma on OpenGL ES;
// the stored value is kept either way.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Metal/Metal.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
enum class Backend
{
    kMetal,
    kGLES,
};

// The capabilities as each back end fills them at device creation.
bool FillCaps(Backend backend)
{
    GetGraphicsCaps().SetDefaults();
    ConsoleCapture console;
    if (backend == Backend::kMetal)
    {
        mtl::Device device;
        FillGraphicsCapsMetal(device);
        return true;
    }
    if (GetGLESTestContext() == nullptr)
        return false;
    CallLayerGLES layer;
    int level = GLESLevelForRequest(kGfxLevelES31AEP, GetGLESTestContextMajorVersion() < 3 ? 2 : 3);
    layer.Init(level);
    return true;
}

int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}
} // namespace

TEST(LinearColorSpace, LinearOnlyOnADeviceWithSRGBReadsAndWrites)
{
    const struct
    {
        Backend backend;
        int stored;
        int active;
        const char* name;
    } cases[] = {
        {Backend::kMetal, 1, 1, "linear on Metal"},
        {Backend::kGLES, 1, 0, "linear on OpenGL ES"},
        {Backend::kMetal, 0, 0, "gamma on Metal"},
        {Backend::kGLES, 0, 0, "gamma on OpenGL ES"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FillCaps(c.backend)) << "no OpenGL ES context";
        PlayerSettings* settings = static_cast<PlayerSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
        settings->m_ActiveColorSpace = c.stored;
        SetGameManagerInSlot(kPlayerSettingsSlot, settings);

        EXPECT_EQ(c.active, GetActiveColorSpace());
        EXPECT_EQ(c.stored, settings->m_ActiveColorSpace);
        // The main surface the game view asks for is sRGB when linear.
        EXPECT_EQ(c.active == 1, IsLinearColorSpace());
        // Colour-flagged properties are kept in linear space when rendering
        // linear; others as given.
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetVector(IDOf("_LinearTestColor"), 0.5f, 0.5f, 0.5f, 0.5f, true);
        sheet.SetVector(IDOf("_LinearTestVector"), 0.5f, 0.5f, 0.5f, 0.5f, false);
        float color[4], vector[4];
        std::memcpy(color, sheet.GetValue(sheet.FindOffset(kShaderPropVector, IDOf("_LinearTestColor"))), 16);
        std::memcpy(vector, sheet.GetValue(sheet.FindOffset(kShaderPropVector, IDOf("_LinearTestVector"))),
                    16);
        EXPECT_NEAR(c.active == 1 ? GammaToLinearSpace(0.5f) : 0.5f, color[0], 1e-6f);
        EXPECT_FLOAT_EQ(0.5f, color[3]);
        EXPECT_FLOAT_EQ(0.5f, vector[0]);

        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyAndFreeObject(settings);
    }
    GetGraphicsCaps().SetDefaults();
}
