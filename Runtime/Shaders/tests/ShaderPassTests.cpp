/*
 * Exercises shader passes from tag lookup to the calls that reach a recording test device.
 * Programs are installed per stage, a ShaderPassContext supplies global properties and keywords,
 * and ApplyPass picks variants, resolves render state and binds the result. Several tests replace
 * entries of the process-wide PassApplyServices or the graphics capabilities, and must restore
 * them because later tests share them. The last part covers grab passes, whose textures outlive
 * the pass until ReleaseGrabTextures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

using namespace Tintforge;

namespace
{
int32_t ID(const char* name)
{
    return FastPropertyName::LookupOrRegister(name);
}

// Owns the one reference a new Pass starts with and releases it on scope exit. Copying is disabled
// because two holders would release the same reference twice.
struct PassHolder
{
    explicit PassHolder(int type = kPassNormal) : pass(new Pass(type)) {}
    ~PassHolder() { pass->Release(); }
    PassHolder(const PassHolder&) = delete;
    PassHolder& operator=(const PassHolder&) = delete;
    Pass* operator->() { return pass; }
    Pass* pass;
};

// Installs a program of `texts` (each with its keyword list) in a stage.
void Install(Pass* pass, int stage,
             const std::vector<std::pair<const char*, std::vector<const char*>>>& texts)
{
    Program* program = new Program(static_cast<int>(texts.size()), stage);
    for (const auto& [text, names] : texts)
        program->AddSubProgram(MakeVariant(text, names, &pass->propertyIDs));
    pass->state.InstallProgram(stage, program);
    // The pass state keeps the program in use, so the creating reference can be dropped.
    program->Release();
}

TEST(ShaderPassTests, LightModeAndSoftVegetationComeFromTheTags)
{
    struct Case
    {
        const char* lightMode;
        int expected;
    };
    // The lookup ignores case, as "forwardadd" and "SHADOWCASTER" show, and a pass without the tag
    // gets 0.
    const Case cases[] = {
        {"ForwardBase", 4}, {"forwardadd", 5}, {"SHADOWCASTER", 8}, {"meta", 11}, {nullptr, 0}};
    for (const Case& c : cases)
    {
        PassHolder pass;
        if (c.lightMode != nullptr)
            pass->tags[kShaderTagLightMode] = GetShaderTagID(c.lightMode);
        pass->ResolveLightMode();
        EXPECT_EQ(c.expected, pass->GetLightMode()) << (c.lightMode ? c.lightMode : "none");
    }
    PassHolder unknown;
    unknown->tags[kShaderTagLightMode] = GetShaderTagID("Sideways");
    {
        LogCapture capture;
        // An unknown mode is logged and then treated like a missing tag, with mode 0.
        capture.Expect("Invalid lightMode: Sideways");
        unknown->ResolveLightMode();
    }
    EXPECT_EQ(0, unknown->GetLightMode());

    // The option is found in any letter case and anywhere in the list. "Vegetation" alone, checked
    // below, does not count as a match.
    for (const char* options : {"SoftVegetation", "other softvegetation"})
    {
        PassHolder pass;
        pass->tags[kShaderTagRequireOptions] = GetShaderTagID(options);
        pass->ResolveLightMode();
        EXPECT_TRUE(pass->RequiresSoftVegetation()) << options;
    }
    PassHolder plain;
    plain->tags[kShaderTagRequireOptions] = GetShaderTagID("Vegetation");
    plain->ResolveLightMode();
    EXPECT_FALSE(plain->RequiresSoftVegetation());
}

// A vertex program alone is not enough. The second check shows that the refusal is not remembered:
// once a fragment program is installed, the same pass is supported.
TEST(ShaderPassTests, PassWithoutFragmentProgramIsUnsupported)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PassHolder pass;
    pass->name = "Base";
    Install(pass.pass, 1, {{"v", {}}});
    ConsoleCapture console;
    EXPECT_FALSE(pass->IsSupported());
    // Searched in two pieces, which leaves the shader's name between the quotes out of the
    // expectation.
    EXPECT_NE(std::string::npos, console.text().find("WARNING: Shader Unsupported: '"));
    EXPECT_NE(std::string::npos, console.text().find("' - Pass 'Base' has no fragment shader\n"));
    Install(pass.pass, 2, {{"f", {}}});
    EXPECT_TRUE(pass->IsSupported());
}

// Each blend feature is refused exactly when its capability is off. The flags are saved first and
// restored at the end; only non-fatal checks stand between, so the restoring lines are reached
// even if one fails.
TEST(ShaderPassTests, BlendStateNeedsTheCapabilities)
{
    ScopedTestDevice<ProgramTestDevice> device;
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool minMax = caps.hasBlendMinMax;
    const bool separate = caps.hasSeparateAlphaBlend;
    PassHolder pass;
    Install(pass.pass, 1, {{"v", {}}});
    Install(pass.pass, 2, {{"f", {}}});
    // Colour and alpha both use operation 3, so only the min/max capability matters at this point.
    pass->state.blendOp.val = 3;
    pass->state.blendOpAlpha.val = 3;
    caps.hasBlendMinMax = false;
    EXPECT_FALSE(pass->IsSupported());
    caps.hasBlendMinMax = true;
    EXPECT_TRUE(pass->IsSupported());
    // Alpha 0 now differs from colour 3, which calls for separate alpha blending.
    pass->state.blendOpAlpha.val = 0;
    caps.hasSeparateAlphaBlend = false;
    EXPECT_FALSE(pass->IsSupported());
    caps.hasBlendMinMax = minMax;
    caps.hasSeparateAlphaBlend = separate;
}

// A state without property references has a fixed key and needs its device states built only once.
// The context's stencil flag is left at its default, and the pass then sends only reference bits
// and no stencil state.
TEST(ShaderPassTests, LiteralStateNeverHashesAndUsesTheCallersKey)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PassHolder pass;
    Install(pass.pass, 1, {{"v", {}}});
    Install(pass.pass, 2, {{"f", {}}});
    ShaderPropertySheet defaults(kMemShader);
    std::vector<int32_t> shaderWide;
    pass->state.PrepareStateProperties(&defaults, shaderWide);
    EXPECT_FALSE(pass->state.propertyDependent);
    EXPECT_TRUE(shaderWide.empty());
    EXPECT_EQ(0u, ComputeShaderStateKey({}, nullptr, nullptr));
    // Builds the states up front and then clears the log, so any creation during ApplyPass would
    // be counted. Applying with key 77 must reuse what was built under key 0.
    pass->state.EnsureRenderStates(0, &defaults, nullptr);
    device.device.ClearCalls();

    ShaderPassContext context;
    pass->ApplyPass(77, nullptr, context, nullptr, 0);
    EXPECT_EQ(0, device.device.Count("CreateBlendState"));
    EXPECT_EQ(1, device.device.Count("SetBlendState"));
    EXPECT_EQ(1, device.device.Count("SetStencilRefBits"));
    EXPECT_EQ(0, device.device.Count("SetStencilState"));
}

// When state values come from properties, the key is computed from their current values, and each
// distinct key gets one cache entry with its own device states.
TEST(ShaderPassTests, PropertyStateHashesItsValuesAndCachesDeviceStates)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PassHolder pass;
    Install(pass.pass, 1, {{"v", {}}});
    Install(pass.pass, 2, {{"f", {}}});
    const int32_t cull = ID("_PassTestCull");
    const int32_t zTest = ID("_PassTestZTest");
    pass->state.culling.id = cull;
    pass->state.zTest.id = zTest;
    pass->state.stencilRef.id = ID("_PassTestRef");
    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(zTest, false, 4.0f);
    std::vector<int32_t> shaderWide{zTest};
    pass->state.PrepareStateProperties(&defaults, shaderWide);
    EXPECT_TRUE(pass->state.propertyDependent);
    // _PassTestRef is absent from the list: the stencil reference is not part of the key, so
    // changing it needs no new cache entry.
    EXPECT_EQ((std::vector<int32_t>{zTest, cull}), pass->state.statePropertyIDs);
    EXPECT_EQ((std::vector<int32_t>{zTest, cull}), shaderWide);

    ShaderPropertySheet material(kMemShader);
    // Cull 7 is out of range and resolves to 2. For the depth test the material's 3 takes
    // precedence over the default of 4.
    material.SetFloat(cull, false, 7.0f);
    material.SetFloat(zTest, false, 3.0f);
    material.SetFloat(ID("_PassTestRef"), false, 5.0f);
    ShaderPassContext context;
    context.stencil = true;
    pass->ApplyPass(0, &material, context, nullptr, 0);
    // The second call finds the entry of the first, so one raster state is created while the
    // stencil state is set twice.
    pass->ApplyPass(0, &material, context, nullptr, 0);
    EXPECT_EQ(1, device.device.Count("CreateRasterState"));
    ASSERT_EQ(1u, pass->state.stateCache.size());
    const ShaderStateCacheEntry& entry = pass->state.stateCache[0];
    EXPECT_EQ(ComputeShaderStateKey(pass->state.statePropertyIDs, &material, nullptr), entry.key);
    EXPECT_EQ(2, entry.rasterDesc.cullMode);
    EXPECT_EQ(3, entry.depthDesc.depthFunc);
    EXPECT_EQ(2, device.device.Count("SetStencilState"));
    // The last recorded call carries the material's reference value, 5.
    EXPECT_EQ(5, device.device.Calls().back().a);

    // A changed value gives a new key and a second entry; the first one stays in the cache.
    material.SetFloat(cull, false, 1.0f);
    pass->ApplyPass(0, &material, context, nullptr, 0);
    EXPECT_EQ(2u, pass->state.stateCache.size());
    EXPECT_EQ(1, pass->state.stateCache[1].rasterDesc.cullMode);
}

// Group 0 is shared by both faces, group 1 is for the front and group 2 for the back. The cull
// mode decides whether a face takes its own group or the shared one.
TEST(ShaderPassTests, StencilGroupsFollowTheCullMode)
{
    auto setGroup = [](ShaderStateValue(&group)[4], float comparison, float pass)
    {
        group[0].val = comparison;
        group[1].val = pass;
    };
    ShaderState state;
    setGroup(state.stencilOp[0], 3, 1);
    setGroup(state.stencilOp[1], 5, 2);
    setGroup(state.stencilOp[2], 6, 3);
    struct Case
    {
        float cull;
        int frontFunc, backFunc;
    };
    // With the shared comparison 3, cull 1 takes the front's 5, cull 2 takes the back's 6, and
    // cull 0 uses 3 for both.
    const Case cases[] = {{1, 5, 3}, {0, 3, 3}, {2, 3, 6}};
    for (const Case& c : cases)
    {
        state.culling.val = c.cull;
        ShaderStateCacheEntry entry;
        state.ResolveStates(nullptr, nullptr, entry);
        EXPECT_EQ(1, entry.stencilDesc.stencilEnable);
        EXPECT_EQ(c.frontFunc, entry.stencilDesc.stencilFuncFront) << c.cull;
        EXPECT_EQ(c.backFunc, entry.stencilDesc.stencilFuncBack) << c.cull;
    }
    // With the shared group unset, the front group is used and the back falls back to comparison
    // 8.
    ShaderState unsetShared;
    setGroup(unsetShared.stencilOp[1], 5, 9);
    unsetShared.stencilReadMask.val = 0x1F0;
    ShaderStateCacheEntry entry;
    unsetShared.ResolveStates(nullptr, nullptr, entry);
    EXPECT_EQ(5, entry.stencilDesc.stencilFuncFront);
    // The pass operation 9 is limited to 7, whereas the read mask keeps its low eight bits: 0x1F0
    // becomes 0xF0, not 0xFF.
    EXPECT_EQ(7, entry.stencilDesc.stencilPassOpFront);
    EXPECT_EQ(8, entry.stencilDesc.stencilFuncBack);
    EXPECT_EQ(0xF0, entry.stencilDesc.readMask);
}

// Values can come from material floats, so they are forced into range before they reach a device
// description. With no stencil values set, stencil stays disabled.
TEST(ShaderPassTests, RenderStateValuesAreClamped)
{
    ShaderState state;
    state.srcBlend.val = 40;
    state.blendOp.val = -3;
    state.colorMask.val = 99;
    state.zTest.val = 12;
    state.culling.val = 5;
    state.offsetUnits.val = 2.7f;
    state.offsetFactor.val = 1.5f;
    state.zWrite.val = 0;
    ShaderStateCacheEntry entry;
    state.ResolveStates(nullptr, nullptr, entry);
    EXPECT_EQ(10, entry.blendDesc.srcBlend);
    EXPECT_EQ(0, entry.blendDesc.blendOp);
    // Limited and not masked: 99 gives 15, while its low four bits would give 3.
    EXPECT_EQ(15u, entry.blendDesc.renderTargetWriteMask);
    EXPECT_EQ(8, entry.depthDesc.depthFunc);
    EXPECT_EQ(0, entry.depthDesc.depthWrite);
    EXPECT_EQ(2, entry.rasterDesc.cullMode);
    // The units are cut to an integer, 2.7 to 2, but the slope factor keeps its fraction.
    EXPECT_EQ(2, entry.rasterDesc.depthBias);
    EXPECT_FLOAT_EQ(1.5f, entry.rasterDesc.slopeScaledDepthBias);
    EXPECT_EQ(0, entry.stencilDesc.stencilEnable);
}

// The error shader's pass and the repair queue, as the shader objects give them.
struct ErrorShader
{
    // The service hooks below capture nothing, so they reach the pass and the queue through static
    // accessors.
    static Pass*& ErrorPass()
    {
        static Pass* s_Pass = nullptr;
        return s_Pass;
    }
    static std::vector<std::pair<void*, bool>>& Queued()
    {
        static std::vector<std::pair<void*, bool>> s_Queued;
        return s_Queued;
    }
    ErrorShader()
    {
        ErrorPass() = new Pass(kPassNormal);
        Install(ErrorPass(), 1, {{"error vertex", {}}});
        Install(ErrorPass(), 2, {{"error fragment", {}}});
        // The list is static and survives the object, so entries of an earlier use are dropped.
        Queued().clear();
        PassApplyServices& services = GetPassApplyServices();
        m_Previous = services;
        services.errorShaderPass = [] { return ErrorPass(); };
        services.queueShaderForRepair = [](void* shader, bool unsupported)
        { Queued().emplace_back(shader, unsupported); };
    }
    ~ErrorShader()
    {
        // The hooks are put back before the pass is released, so none of them can hand out a pass
        // that is gone.
        GetPassApplyServices().errorShaderPass = m_Previous.errorShaderPass;
        GetPassApplyServices().queueShaderForRepair = m_Previous.queueShaderForRepair;
        ErrorPass()->Release();
    }
    PassApplyServices m_Previous;
};

// A variant that fails to build is discarded and the lookup repeated, up to ten times in one
// ApplyPass. Ten bad variants therefore still lead to the good one, and an eleventh brings in the
// error shader.
TEST(ShaderPassTests, UnsupportedVariantsAreRetriedTenTimesThenTheErrorShaderIsUsed)
{
    ScopedTestDevice<ProgramTestDevice> device;
    ErrorShader errorShader;
    const char* names[] = {"RT_0", "RT_1", "RT_2", "RT_3", "RT_4", "RT_5",
                           "RT_6", "RT_7", "RT_8", "RT_9", "RT_10"};
    int shaderTag = 0;
    for (int badCount : {10, 11})
    {
        PassHolder pass;
        std::vector<std::pair<const char*, std::vector<const char*>>> variants;
        Program* vertex = new Program(12, 1);
        for (int i = 0; i < badCount; ++i)
            vertex->AddSubProgram(MakeVariant("bad vertex", {names[i]}, &pass->propertyIDs));
        // None of the variants has the requested keyword. The good one carries two unrequested
        // keywords against one for each bad variant, so it is the last choice.
        vertex->AddSubProgram(MakeVariant("good vertex", {"RT_GOOD_A", "RT_GOOD_B"}, &pass->propertyIDs));
        pass->state.InstallProgram(1, vertex);
        vertex->Release();
        Install(pass.pass, 2, {{"fragment", {}}});

        ShaderPassContext context;
        context.keywords = Keywords({"RT_REQUESTED"});
        pass->ApplyPass(0, nullptr, context, &shaderTag, 0);
        if (badCount == 10)
        {
            EXPECT_EQ("good vertex", device.device.bound[1]);
            EXPECT_EQ("fragment", device.device.bound[2]);
            EXPECT_TRUE(ErrorShader::Queued().empty());
            // The ten failed variants have been removed from the program, so they are not tried
            // again.
            EXPECT_EQ(1u, pass->state.programs[1]->GetSubPrograms().size());
        }
        else
        {
            // The error shader replaces both stages, even though the pass's own fragment program
            // was fine. The shader pointer given to ApplyPass is queued for repair and marked
            // unsupported.
            EXPECT_EQ("error vertex", device.device.bound[1]);
            EXPECT_EQ("error fragment", device.device.bound[2]);
            ASSERT_EQ(1u, ErrorShader::Queued().size());
            EXPECT_EQ(&shaderTag, ErrorShader::Queued()[0].first);
            EXPECT_TRUE(ErrorShader::Queued()[0].second);
        }
    }
}

// The keywords are matched separately in each stage, and the same pass switches variants when the
// context changes. Both stages are bound by one SetShadersThreadable call per ApplyPass, and a
// stage without a program is bound empty.
TEST(ShaderPassTests, KeywordsOfTheContextPickTheVariantAndItsValuesAreBound)
{
    ScopedTestDevice<ProgramTestDevice> device;
    PassHolder pass;
    Install(pass.pass, 1, {{"plain vertex", {}}, {"red vertex", {"E2E_RED"}}});
    Install(pass.pass, 2, {{"plain fragment", {}}, {"red fragment", {"E2E_RED"}}});
    ShaderPassContext context;
    context.keywords = Keywords({"E2E_RED"});
    pass->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ("red vertex", device.device.bound[1]);
    EXPECT_EQ("red fragment", device.device.bound[2]);
    EXPECT_TRUE(device.device.boundValues[1]);
    EXPECT_EQ("", device.device.bound[0]);
    context.keywords = Keywords({});
    pass->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ("plain vertex", device.device.bound[1]);
    EXPECT_EQ("plain fragment", device.device.bound[2]);
    EXPECT_EQ(2, device.device.Count("SetShadersThreadable"));
}

// Temporary textures as the render-buffer manager would hand them out.
struct GrabWorld
{
    struct Texture
    {
        int width, height, format, grabs = 0, filter = -1;
    };
    // The current world, through which hooks without captures find their state; only one may exist
    // at a time.
    static GrabWorld*& Current()
    {
        static GrabWorld* s_World = nullptr;
        return s_World;
    }
    // The copy is made in the initializer list, before the body starts to overwrite the hooks.
    GrabWorld() : previous(GetPassApplyServices())
    {
        Current() = this;
        PassApplyServices& s = GetPassApplyServices();
        s.grabTarget = [](float& w, float& h, bool& hdr)
        {
            // Fractional sizes that tell rounding from cutting: 99.6 must become 100 and 50.2 must
            // become 50.
            w = 99.6f;
            h = 50.2f;
            hdr = Current()->hdr;
            return Current()->camera;
        };
        s.getTempBuffer = [](int w, int h, int, int format, int) -> void*
        {
            if (!Current()->textures)
                return nullptr;
            // Held by pointer so that the addresses handed out stay valid while the vector grows.
            Current()->made.push_back(std::make_unique<Texture>(Texture{w, h, format}));
            return Current()->made.back().get();
        };
        // A release is only counted. The texture stays in the list, so tests can still inspect it.
        s.releaseTempBuffer = [](void*) { ++Current()->released; };
        s.grabPixels = [](void* t) { ++static_cast<Texture*>(t)->grabs; };
        s.setFilterMode = [](void* t, int mode) { static_cast<Texture*>(t)->filter = mode; };
        s.publishTexture = [](ShaderPropertySheet&, int32_t id, void* t, const float scale[2], const float[2])
        {
            Current()->published.push_back({id, t});
            Current()->scale[0] = scale[0];
            Current()->scale[1] = scale[1];
        };
    }
    ~GrabWorld()
    {
        // Has to run while the hooks and the current world are still in place, since it gives the
        // remaining textures back through releaseTempBuffer.
        ReleaseGrabTextures();
        // The services the process had (the error shader's, for one) come back.
        GetPassApplyServices() = previous;
        Current() = nullptr;
    }
    const PassApplyServices previous;
    bool camera = true;
    bool hdr = false;
    bool textures = true;
    int released = 0;
    float scale[2] = {};
    std::vector<std::unique_ptr<Texture>> made;
    std::vector<std::pair<int32_t, void*>> published;
};

// Passes with the same texture name share one grab until ReleaseGrabTextures, while an unnamed
// pass grabs anew on each call and publishes under _GrabTexture.
TEST(ShaderPassTests, NamedGrabsGrabOncePerFrameUnnamedOnesEveryTime)
{
    GrabWorld world;
    PassHolder named(kPassGrab);
    named->grabTextureID = ID("_PassTestBackground");
    PassHolder sameName(kPassGrab);
    sameName->grabTextureID = named->grabTextureID;
    PassHolder unnamed(kPassGrab);
    ShaderPassContext context;
    EXPECT_EQ(nullptr, named->ApplyPass(0, nullptr, context, nullptr, 0));
    sameName->ApplyPass(0, nullptr, context, nullptr, 0);
    // Two passes, one texture and one grab; the texture is nevertheless published for both of
    // them.
    ASSERT_EQ(1u, world.made.size());
    EXPECT_EQ(1, world.made[0]->grabs);
    EXPECT_EQ(100, world.made[0]->width);
    EXPECT_EQ(50, world.made[0]->height);
    EXPECT_EQ(7, world.made[0]->format);
    EXPECT_EQ(1, world.made[0]->filter);
    ASSERT_EQ(2u, world.published.size());
    EXPECT_EQ(named->grabTextureID, world.published[1].first);

    world.hdr = true;
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    ASSERT_EQ(3u, world.made.size());
    EXPECT_EQ(9, world.made[2]->format);
    // The second unnamed grab returns the texture of the first. The named one stays held.
    EXPECT_EQ(1, world.released);
    EXPECT_EQ(GrabTexturePropertyID(), world.published.back().first);
    EXPECT_EQ(ID("_GrabTexture"), GrabTexturePropertyID());
    // The scale stays at 1 even though the 99.6 wide target was rounded up to 100.
    EXPECT_FLOAT_EQ(1.0f, world.scale[0]);
    EXPECT_FLOAT_EQ(1.0f, world.scale[1]);

    ReleaseGrabTextures();
    // The named texture and the last unnamed one were still held, which takes the count from 1 to
    // 3. The name must then be grabbed again, giving a fourth texture.
    EXPECT_EQ(3, world.released);
    sameName->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(4u, world.made.size());
}

// Covers two ways to fail: no temporary texture, and no camera. In the second case textures are
// available again, so the empty list also shows that none was requested.
TEST(ShaderPassTests, GrabWithoutTextureOrCameraPublishesNothing)
{
    GrabWorld world;
    PassHolder unnamed(kPassGrab);
    ShaderPassContext context;
    world.textures = false;
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    world.textures = true;
    world.camera = false;
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_TRUE(world.made.empty());
    EXPECT_TRUE(world.published.empty());
}
} // namespace
