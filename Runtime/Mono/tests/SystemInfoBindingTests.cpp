/*
 * Checks that SystemInfo answers from the current graphics capabilities. Each test writes to the
 * shared capabilities record and then asks the managed side, so an answer must be worked out at
 * the time of the call.
 */
#include <gtest/gtest.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "managed/OrvexEngine/SystemInfo.h"

using OrvexEngine::SystemInfo;

namespace
{
// The message of the managed exception the call raised; "none" without one.
template <class F> std::string RaisedMessage(F&& call)
{
    try
    {
        call();
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        return ScriptingStringToCpp(thrown.GetException()->get_Message().Get()).c_str();
    }
    return "none";
}

// Runs even when a test returns early. It sets the defaults and does not bring back earlier
// values.
struct CapsRestorer
{
    ~CapsRestorer() { GetGraphicsCaps().SetDefaults(); }
};
} // namespace

TEST(SystemInfoBindings, RenderTextureFormatsAnswerFromTheCapabilitiesAndRefuseUnknownNumbers)
{
    mono_test::StartMonoTestRuntime();
    CapsRestorer restore;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.renderTextures = true;
    caps.renderTextureFormatSupport[21] = true;
    caps.renderTextureFormatSupport[3] = false;
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(21));
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(3));
    // Without render textures the format's own entry no longer counts, though it is still true for
    // 21.
    caps.renderTextures = false;
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(21));
    // 21 was accepted above, so 22 and -1 lie just outside the valid range. They raise an
    // exception, where an unsupported format merely gives false.
    for (int32_t format : {22, -1})
        EXPECT_EQ(RaisedMessage([&] { SystemInfo::SupportsRenderTextureFormat(format); }),
                  "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat")
            << format;
}

TEST(SystemInfoBindings, ImageEffectsNeedRenderTexturesOfAnySize)
{
    mono_test::StartMonoTestRuntime();
    CapsRestorer restore;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.renderTextures = true;
    caps.npotRenderTextureLevel = 0;
    EXPECT_FALSE(SystemInfo::get_supportsImageEffects());
    caps.npotRenderTextureLevel = 1;
    EXPECT_TRUE(SystemInfo::get_supportsImageEffects());
    EXPECT_EQ(SystemInfo::get_processorCount(), GetProcessorCount());
}
