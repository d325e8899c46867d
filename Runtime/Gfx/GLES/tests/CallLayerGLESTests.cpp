#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Runtime/Gfx/GLES/tests/FakeGLES.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
// The level the current test context runs at: ES 2.0 is level 1, ES 3.x level 2.
int ContextLevel()
{
    return GetGLESTestContextMajorVersion() >= 3 ? kGfxLevelES3 : kGfxLevelES2;
}

class CallLayerGLESFakeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FakeGLES::Reset();
        m_SavedCaps = GetGraphicsCaps().gles;
        m_Layer.SetResolver(&FakeGLES::Resolve);
    }
    void TearDown() override
    {
        GetGraphicsCaps().gles = m_SavedCaps;
        SetupArgv(0, nullptr);
        FakeGLES::Reset();
    }
    FakeGLES& fake() { return FakeGLES::Get(); }

    CallLayerGLES m_Layer;
    GraphicsCapsGLES m_SavedCaps;
};
} // namespace

TEST(CallLayerGLESLevel, RequestedLevelFollowsTheRenderingAPI)
{
    struct Case
    {
        int requested, api, expected;
    } cases[] = {{4, 2, 1}, {4, 3, 2}, {4, 0, 4}, {4, 4, 3},  {4, 5, 4},
                 {4, 6, 4}, {4, 1, 4}, {2, 3, 2}, {13, 3, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(GLESLevelForRequest(c.requested, c.api), c.expected) << c.requested << " " << c.api;
}

TEST(CallLayerGLESDriver, LoadsCoreEntriesAndListsExtensionsOnTheSoftwareRasteriser)
{
    ASSERT_NE(GetGLESTestContext(), nullptr);
    CallLayerGLES layer;
    EXPECT_EQ(layer.context(), ios::EAGLContext::CurrentContext());
    const int level = ContextLevel();
    layer.LoadEntryPoints(level);
    for (int entry : {kGL_GetString, kGL_Clear, kGL_BindTexture, kGL_DrawArrays, kGL_UseProgram})
        EXPECT_NE(layer.entry(entry), nullptr) << GetGLEntryName(entry);
    EXPECT_STREQ(layer.GetDriverString(2), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_EQ(layer.GetDriverString(4), nullptr);

    EngineString all = layer.GetExtensionString();
    ASSERT_FALSE(all.empty());
    if (level == kGfxLevelES2)
        EXPECT_EQ(all, EngineString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))));
    else
        EXPECT_EQ(all[0], ' ');
    // The first listed extension is found, a made-up one is not.
    std::string text(all.c_str());
    size_t start = text.find_first_not_of(' ');
    std::string first = text.substr(start, text.find(' ', start) - start);
    EXPECT_TRUE(layer.HasExtension(first.c_str())) << first;
    EXPECT_FALSE(layer.HasExtension("GL_ORVEX_not_an_extension"));
    // Real drivers answer; the submit modes do not fail.
    layer.Submit(0);
    layer.Submit(1);
    layer.Submit(7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(CallLayerGLESDriver, InitPublishesTheLayerAndStoresTheLevel)
{
    ASSERT_NE(GetGLESTestContext(), nullptr);
    GraphicsCapsGLES saved = GetGraphicsCaps().gles;
    CallLayerGLES layer;
    int level = ContextLevel();
    layer.Init(level);
    EXPECT_EQ(GetCallLayerGLES(), &layer);
    EXPECT_EQ(GetGraphicsCaps().gles.glLevel, level);
    EXPECT_EQ(layer.level(), level);
    SetCallLayerGLES(nullptr);
    GetGraphicsCaps().gles = saved;
}

TEST_F(CallLayerGLESFakeTest, AtLevel1AnExtensionFoundOnlyAsAPrefixIsAbsent)
{
    fake().extensionString = "GL_OES_texture_3D_more GL_EXT_a GL_OES_texture_3D";
    m_Layer.LoadEntryPoints(kGfxLevelES2);
    EXPECT_FALSE(m_Layer.HasExtension("GL_OES_texture_3D"));
    EXPECT_TRUE(m_Layer.HasExtension("GL_EXT_a"));
    EXPECT_TRUE(m_Layer.HasExtension("GL_OES_texture_3D_more"));
    EXPECT_FALSE(m_Layer.HasExtension("GL_EXT_"));
    fake().hasExtensionString = false;
    EXPECT_FALSE(m_Layer.HasExtension("GL_EXT_a"));
}

TEST_F(CallLayerGLESFakeTest, IndexedExtensionsMatchWholeNames)
{
    fake().extensions = {"GL_EXT_texture_storage", "GL_OES_vertex_array_object"};
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    EXPECT_TRUE(m_Layer.HasExtension("GL_OES_vertex_array_object"));
    EXPECT_FALSE(m_Layer.HasExtension("GL_EXT_texture"));
    EXPECT_EQ(m_Layer.GetExtensionString(),
              EngineString(" GL_EXT_texture_storage GL_OES_vertex_array_object"));
    fake().extensions.clear();
    EXPECT_FALSE(m_Layer.HasExtension("GL_EXT_texture_storage"));
    EXPECT_TRUE(m_Layer.GetExtensionString().empty());
}

TEST_F(CallLayerGLESFakeTest, NoExtensionsOptionSkipsGatedFallbacksButKeepsUnconditionalLookups)
{
    fake().exportCoreNames = false;
    fake().extensions = {"GL_OES_vertex_array_object"};
    fake().exported = {"glBindVertexArrayOES", "glPatchParameteriEXT",
                       "glBufferStorageEXT",   "glFramebufferTexture2DMultisampleIMG",
                       "glObjectLabelKHR",     "glPushGroupMarkerEXT",
                       "glQueryCounterEXT"};
    static const char* argv[] = {"player", "-no-extensions"};
    SetupArgv(2, argv);
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    EXPECT_FALSE(m_Layer.HasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(m_Layer.entry(kGL_BindVertexArray), nullptr);
    EXPECT_EQ(m_Layer.entry(kGL_PatchParameteri), FakeGLES::Resolve("glPatchParameteriEXT"));
    EXPECT_EQ(m_Layer.entry(kGL_BufferStorage), FakeGLES::Resolve("glBufferStorageEXT"));
    EXPECT_EQ(m_Layer.entry(kGL_FramebufferTexture2DMultisample),
              FakeGLES::Resolve("glFramebufferTexture2DMultisampleIMG"));
    EXPECT_EQ(m_Layer.entry(kGL_ObjectLabel), FakeGLES::Resolve("glObjectLabelKHR"));
    EXPECT_EQ(m_Layer.entry(kGL_PushGroupMarker), FakeGLES::Resolve("glPushGroupMarkerEXT"));
    EXPECT_EQ(m_Layer.entry(kGL_QueryCounter), FakeGLES::Resolve("glQueryCounterEXT"));

    SetupArgv(0, nullptr);
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    EXPECT_EQ(m_Layer.entry(kGL_BindVertexArray), FakeGLES::Resolve("glBindVertexArrayOES"));
}

TEST_F(CallLayerGLESFakeTest, SuffixedMultisampleRenderbufferEntryReplacesTheCoreOne)
{
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    void* core = FakeGLES::Resolve("glRenderbufferStorageMultisample");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(m_Layer.entry(kGL_RenderbufferStorageMultisample), core);
    fake().exported.insert("glRenderbufferStorageMultisampleEXT");
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    EXPECT_EQ(m_Layer.entry(kGL_RenderbufferStorageMultisample),
              FakeGLES::Resolve("glRenderbufferStorageMultisampleEXT"));
}

TEST_F(CallLayerGLESFakeTest, DebugEntriesTakeTheSuffixOfTheLevel)
{
    fake().exported = {"glDebugMessageCallbackKHR", "glDebugMessageCallback", "glDebugMessageInsertARB"};
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    EXPECT_EQ(m_Layer.entry(kGL_DebugMessageCallback), FakeGLES::Resolve("glDebugMessageCallbackKHR"));
    EXPECT_EQ(m_Layer.entry(kGL_DebugMessageInsert), FakeGLES::Resolve("glDebugMessageInsertARB"));
    m_Layer.LoadEntryPoints(kGfxLevelCoreFirst);
    EXPECT_EQ(m_Layer.entry(kGL_DebugMessageCallback), FakeGLES::Resolve("glDebugMessageCallback"));
}

TEST_F(CallLayerGLESFakeTest, CapabilitiesWhoseEntriesAreMissingAreCleared)
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    gles.hasDebugLabel = true;
    gles.hasDebugMarkers = true;
    gles.hasMapBufferRange = true;
    m_Layer.ClearCapabilitiesWithoutEntries();
    EXPECT_FALSE(gles.hasDebugLabel);
    EXPECT_FALSE(gles.hasDebugMarkers);
    EXPECT_TRUE(gles.hasMapBufferRange);
    // With the EXT label entries found, labels stay on.
    fake().exported = {"glLabelObjectEXT", "glGetObjectLabelEXT"};
    m_Layer.LoadEntryPoints(kGfxLevelES3);
    gles.hasDebugLabel = true;
    m_Layer.ClearCapabilitiesWithoutEntries();
    EXPECT_TRUE(gles.hasDebugLabel);
    // A label with the flag cleared calls nothing (the fake entries would crash).
    gles.hasDebugLabel = false;
    m_Layer.SetObjectLabel(0, 1, "buffer");
}

TEST(CallLayerGLESDebug, MessagesPrintNamedFieldsAndDropTheTegraClearMessage)
{
    ConsoleCapture console;
    DebugCallSiteGLES site;
    site.function = "glDrawArrays";
    site.file = "Draw.cpp";
    site.line = 42;
    EXPECT_TRUE(PrintDebugMessageGLES(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 7, GL_DEBUG_SEVERITY_HIGH,
                                      "bad", &site, false));
    EXPECT_TRUE(PrintDebugMessageGLES(0x1234, 0x1234, 8, 0x1234, "odd", nullptr, false));
    site.function = "glClear";
    EXPECT_FALSE(PrintDebugMessageGLES(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131222,
                                       GL_DEBUG_SEVERITY_LOW, "x", &site, true));
    EXPECT_TRUE(PrintDebugMessageGLES(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131222, GL_DEBUG_SEVERITY_LOW,
                                      "y", &site, false));
    EXPECT_EQ(console.text(), "OPENGL DEBUG: OpenGL: error(high) 7: bad (Draw.cpp:42, glDrawArrays)\n"
                              "OPENGL DEBUG: : () 8: odd (:0, )\n"
                              "OPENGL DEBUG: OpenGL: message(low) 131222: y (Draw.cpp:42, glClear)\n");
}

namespace
{
// A driver entry that takes a known time.
constexpr auto kSlowEntryTime = std::chrono::milliseconds(2);
void GL_APIENTRY SlowEntry(GLbitfield)
{
    std::this_thread::sleep_for(kSlowEntryTime);
}
void GL_APIENTRY SlowFinish()
{
    std::this_thread::sleep_for(kSlowEntryTime);
}
} // namespace

// The driver time counts the time spent inside the driver's entries, the
// table's calls and the submit's finish alike, only while timing is on.
TEST_F(CallLayerGLESFakeTest, DriverTimingAddsTheTimeSpentInsideTheDriversEntries)
{
    m_Layer.setEntry(kGL_Clear, reinterpret_cast<void*>(&SlowEntry));
    m_Layer.setEntry(kGL_Finish, reinterpret_cast<void*>(&SlowFinish));
    const uint64_t slow = std::chrono::duration_cast<std::chrono::nanoseconds>(kSlowEntryTime).count();

    m_Layer.Call<void(GLbitfield)>(kGL_Clear, GLbitfield(GL_COLOR_BUFFER_BIT));
    m_Layer.Submit(1);
    EXPECT_EQ(m_Layer.driverNanoseconds(), 0u);

    m_Layer.SetDriverTiming(true);
    m_Layer.Call<void(GLbitfield)>(kGL_Clear, GLbitfield(GL_COLOR_BUFFER_BIT));
    EXPECT_GE(m_Layer.driverNanoseconds(), slow);
    EXPECT_LT(m_Layer.driverNanoseconds(), 2 * slow + 50000000u);
    m_Layer.Submit(1);
    EXPECT_GE(m_Layer.driverNanoseconds(), 2 * slow);
    // An entry that is not the driver's slow one adds little.
    m_Layer.ClearDriverTime();
    EXPECT_EQ(m_Layer.driverNanoseconds(), 0u);
    m_Layer.Submit(7);
    EXPECT_LT(m_Layer.driverNanoseconds(), slow);

    m_Layer.SetDriverTiming(false);
    m_Layer.ClearDriverTime();
    m_Layer.Call<void(GLbitfield)>(kGL_Clear, GLbitfield(GL_COLOR_BUFFER_BIT));
    EXPECT_EQ(m_Layer.driverNanoseconds(), 0u);
}
