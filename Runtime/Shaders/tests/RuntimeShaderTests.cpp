/*
 * Checks what a runtime shader works out from its sub-shaders and passes. Many tests assemble a
 * shader by hand, call PostLoad and then read the derived fields: active sub-shader, render paths,
 * queue and batching mode. Others cover queue text, messages for missing shaders and the ordering
 * of shader errors, and the last two need a test graphics device. The maximum level of detail and
 * the shader finder are global, so a test that sets them can affect those that run later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

using namespace Tintforge;

namespace
{
// Builds a sub-shader with one normal pass per light mode name. Callers put the returned pointer
// into a RuntimeShader's list and never free it themselves.
SubShader* MakeSubShader(std::initializer_list<const char*> lightModes, int lod = 0)
{
    SubShader* subShader = ORVEX_NEW(SubShader, kMemShader)();
    for (const char* lightMode : lightModes)
    {
        Pass* pass = new Pass(kPassNormal);
        pass->tags[kShaderTagLightMode] = GetShaderTagID(lightMode);
        // The tag must already be stored, because ResolveLightMode takes no argument and works
        // from what the pass holds.
        pass->ResolveLightMode();
        subShader->AddPass(pass);
    }
    subShader->lod = lod;
    return subShader;
}

TEST(RuntimeShaderTests, ActiveSubShaderFollowsTheLevelOfDetail)
{
    struct Case
    {
        int shaderLOD;
        int globalLOD;
        int expected;
    };
    // The sub-shaders have levels 600, 300 and 100, and the first one not above the limit is
    // chosen. A limit of 200 skips two and gives index 2. A limit of 50 fits none, so index 0 is
    // used. A shader level of -1 defers to the global limit, where 350 gives index 1 and the
    // largest int gives index 0.
    const Case cases[] = {{200, 2147483647, 2}, {50, 2147483647, 0}, {-1, 350, 1}, {-1, 2147483647, 0}};
    for (const Case& c : cases)
    {
        RuntimeShader shader;
        for (int lod : {600, 300, 100})
            shader.subShaders.push_back(MakeSubShader({"Always"}, lod));
        shader.lod = c.shaderLOD;
        // The global limit has to be set before PostLoad, which is where the active sub-shader is
        // picked.
        SetGlobalMaximumShaderLOD(c.globalLOD);
        shader.PostLoad();
        EXPECT_EQ(c.expected, shader.activeSubShader) << c.shaderLOD << " " << c.globalLOD;
    }
    // Lifts the limit again, since the value is global and the last row is not guaranteed to stay
    // the unlimited one.
    SetGlobalMaximumShaderLOD(2147483647);
}

TEST(RuntimeShaderTests, RenderPathIndicesPreferTheEarlierSubShader)
{
    RuntimeShader two;
    two.subShaders.push_back(MakeSubShader({"VertexLM"}));
    two.subShaders.push_back(MakeSubShader({"Vertex", "ForwardBase"}));
    two.PostLoad();
    // Each slot holds the index of the sub-shader that serves a render path, or -1 for none.
    // Vertex fills slot 0 from sub-shader 1 and VertexLM fills slot 1 from sub-shader 0. The
    // ForwardBase pass sits in the later sub-shader and gets no slot here, although the same two
    // passes in a shader of their own fill slot 2 as well.
    EXPECT_EQ((std::vector<int32_t>{1, 0, -1, -1, -1}),
              std::vector<int32_t>(two.renderPathSubShader, two.renderPathSubShader + 5));
    EXPECT_TRUE(two.lit);

    RuntimeShader one;
    one.subShaders.push_back(MakeSubShader({"Vertex", "ForwardBase"}));
    one.PostLoad();
    EXPECT_EQ((std::vector<int32_t>{0, -1, 0, -1, -1}),
              std::vector<int32_t>(one.renderPathSubShader, one.renderPathSubShader + 5));
}

TEST(RuntimeShaderTests, ParseRenderQueueReadsNamesAndOffsets)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // A queue is a name in any letter case, optionally followed by a space and a signed offset:
    // BACKGROUND -5 is 1000 - 5 = 995. A bare number, an unknown name or extra letters after a
    // name are refused. An oversized offset is limited instead of overflowing: Geometry gives
    // 2000, and 1000000 is the most that is added.
    const Case cases[] = {
        {"AlphaTest", true, 2450},  {"OVERLAY+10", true, 4010},      {"BACKGROUND -5", true, 995},
        {"geometry+1", true, 2001}, {"Transparent-100", true, 2900}, {"2000", false, 7},
        {"Foreground", false, 7},   {"Overlayx", false, 7},          {"Geometry+99999999999", true, 1002000},
    };
    for (const Case& c : cases)
    {
        // 7 is not the result of any accepted row, so finding it afterwards shows that a refused
        // text leaves the output untouched.
        int queue = 7;
        EXPECT_EQ(c.parsed, ParseRenderQueue(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;
    }
}

TEST(RuntimeShaderTests, ActiveTagsGiveQueueProjectorAndBatching)
{
    struct Case
    {
        const char* queue;
        const char* batching;
        int expectedQueue;
        int expectedBatching;
    };
    // A missing queue tag gives 2000, the same as Geometry, and a missing batching tag gives the
    // same mode as an explicit false.
    const Case cases[] = {
        {"Transparent", "false", 3000, kBatchingNormal},
        {nullptr, "True", 2000, kBatchingDisabled},
        {"Overlay+10", "LodFading", 4010, kBatchingDisabledLodFading},
        {nullptr, nullptr, 2000, kBatchingNormal},
    };
    for (const Case& c : cases)
    {
        RuntimeShader shader;
        SubShader* subShader = MakeSubShader({"Always"});
        // A null entry leaves the tag out of the map altogether, which is a different case from
        // storing an unknown value.
        if (c.queue != nullptr)
            subShader->tags[kShaderTagQueue] = GetShaderTagID(c.queue);
        if (c.batching != nullptr)
            subShader->tags[GetShaderTagID("DisableBatching")] = GetShaderTagID(c.batching);
        subShader->tags[kShaderTagIgnoreProjector] = kShaderTagTrue;
        shader.subShaders.push_back(subShader);
        shader.PostLoad();
        EXPECT_EQ(c.expectedQueue, shader.renderQueue) << (c.queue ? c.queue : "none");
        EXPECT_EQ(c.expectedBatching, shader.batchingMode) << (c.batching ? c.batching : "none");
        EXPECT_TRUE(shader.ignoreProjector);
        EXPECT_EQ(c.expectedQueue, shader.GetRenderQueue(0));
    }
}

TEST(RuntimeShaderTests, UndefinedQueueIsLoggedAndKeeps2000)
{
    RuntimeShader shader;
    SubShader* subShader = MakeSubShader({"Always"});
    subShader->tags[kShaderTagQueue] = GetShaderTagID("Midground");
    shader.subShaders.push_back(subShader);
    shader.subShaders.push_back(MakeSubShader({"Always"}));
    shader.subShaders[1]->tags[kShaderTagQueue] = GetShaderTagID("Overlay");
    // The capture must be in place before PostLoad, which works out the queue and so meets the
    // undefined name.
    LogCapture capture;
    capture.Expect("Undefined Queue: 'Midground'", 2);
    shader.PostLoad();
    EXPECT_EQ(2000, shader.renderQueue);
    // FindTag returns the stored tag value even though it names no queue, and -1 for a tag that is
    // absent. GetRenderQueue(1) reads the second sub-shader's own tag, so the bad name in the
    // first does not affect it.
    EXPECT_EQ(GetShaderTagID("Midground"), shader.FindTag(kShaderTagQueue, false));
    EXPECT_EQ(-1, shader.FindTag(kShaderTagIgnoreProjector, true));
    EXPECT_EQ(4000, shader.GetRenderQueue(1));
}

TEST(RuntimeShaderTests, MissingFallbackAndDependencyPrintTheirMessages)
{
    // With no finder installed, no shader can be looked up by name, so both the fallback and the
    // dependency are sure to be missing.
    SetShaderFinder(nullptr);
    RuntimeShader shader;
    shader.subShaders.push_back(MakeSubShader({"Always"}));
    shader.fallbackName = "Gone/Fallback";
    shader.dependencies.emplace_back("BaseMapShader", "Gone/Base");
    ShaderDependencies recorded;
    ShaderErrors errors;
    ConsoleCapture console;
    shader.ResolveFallback(ParserShader(), recorded, false);
    ResolveDependencies(shader, recorded, false, errors);
    const std::string& text = console.text();
    EXPECT_EQ(1u,
              [&]
              {
                  size_t count = 0;
                  // Counts occurrences by restarting the search one character after each hit, so a
                  // message printed twice would fail the test.
                  for (size_t at = text.find("fallback shader 'Gone/Fallback' not found\n");
                       at != std::string::npos;
                       at = text.find("fallback shader 'Gone/Fallback' not found\n", at + 1))
                      ++count;
                  return count;
              }());
    // The searched text starts at a closing quote in the middle of the line, which leaves whatever
    // is printed before it unchecked.
    EXPECT_NE(std::string::npos, text.find("': dependency 'BaseMapShader' shader 'Gone/Base' not found\n"));
}

TEST(RuntimeShaderTests, ShaderErrorsAreAnOrderedSetWithoutDuplicates)
{
    ShaderErrors errors;
    errors.AddShaderError(EngineString("late"), 9, false);
    errors.AddShaderError(EngineString("same"), 3, false);
    errors.AddShaderError(EngineString("same"), 3, false, true);
    errors.AddShaderError(EngineString("same"), 3, true);
    errors.AddShaderError(EngineString("sam"), 3, false);
    ASSERT_EQ(4u, errors.GetErrors().size());
    EXPECT_STREQ("sam", errors.GetErrors()[0].message.c_str());
    EXPECT_STREQ("same", errors.GetErrors()[1].message.c_str());
    EXPECT_STREQ("late", errors.GetErrors()[2].message.c_str());
    EXPECT_TRUE(errors.GetErrors()[3].warning);
    EXPECT_TRUE(errors.HasErrors());
    errors.AddShaderError(EngineString("kept"), 1, true, true);
    // One entry is left and it is not an error, so the error same was cleared. The dropped
    // duplicate, added with the last argument true, did not make the existing entry persistent.
    // HasErrors ignores warnings.
    errors.ClearNonPersistent();
    ASSERT_EQ(1u, errors.GetErrors().size());
    EXPECT_FALSE(errors.HasErrors());
}
} // namespace

namespace
{
TEST(RuntimeShaderTests, BuiltShaderPreparesStatePropertiesAndFirstDeviceStates)
{
    ScopedTestDevice<ProgramTestDevice> device(kGfxRendererUnsupported);
    const std::string programs =
        " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";
    // Both passes take their culling from _CullMode, which the Properties block declares with the
    // default 1. The second pass also names _DepthTest, which is not declared there.
    const std::string text = R"(Shader "States" {
        Properties { _CullMode ("Cull", Float) = 1 }
        SubShader {
            Pass { Cull [_CullMode] )" +
                             programs + R"( }
            Pass { ZTest [_DepthTest] Cull [_CullMode] )" +
                             programs + R"( }
        }
    })";
    ShaderDependencies dependencies;
    ParserShaderPtr parsed;
    ShaderErrors errors;
    RuntimeShaderPtr shader =
        BuildRuntimeShaderFromText(text.data(), text.size(), dependencies, 0, parsed, errors, 4, nullptr);
    ASSERT_NE(nullptr, shader);
    const int32_t cull = FastPropertyName::LookupOrRegister("_CullMode");
    const int32_t depth = FastPropertyName::LookupOrRegister("_DepthTest");
    // A property used by both passes is listed once, and the undeclared one is listed too.
    EXPECT_EQ((std::vector<int32_t>{cull, depth}), shader->stateProperties);
    const Pass& first = *shader->subShaders[0]->GetPass(0);
    const Pass& second = *shader->subShaders[0]->GetPass(1);
    EXPECT_FALSE(first.state.propertyDependent);
    EXPECT_TRUE(second.state.propertyDependent);
    // Building has already prepared one device state for the first pass, under key 0, with the
    // cull mode 1 taken from the default of _CullMode.
    ASSERT_EQ(1u, first.state.stateCache.size());
    EXPECT_EQ(0u, first.state.stateCache[0].key);
    EXPECT_EQ(1, first.state.stateCache[0].rasterDesc.cullMode);
    EXPECT_NE(nullptr, first.state.stateCache[0].blend);

    // The number 5 differs from the key 0 of the prepared state, so the property-dependent pass
    // ends up with a second cached state. The reference taken earlier points at the live pass and
    // sees the addition.
    shader->EnsureRenderStates(5, nullptr, nullptr);
    EXPECT_EQ(2u, second.state.stateCache.size());
}

TEST(RuntimeShaderTests, ValuesHashFollowsPassAndKeywords)
{
    ScopedTestDevice<ProgramTestDevice> device;
    Pass* pass = new Pass(kPassNormal);
    // Both stages get a plain variant and one for HASH_RED, so changing the keyword changes the
    // variant chosen in each of them.
    for (int stage : {1, 2})
    {
        Program* program = new Program(2, stage);
        program->AddSubProgram(MakeVariant("plain", {}, &pass->propertyIDs));
        program->AddSubProgram(MakeVariant("red", {"HASH_RED"}, &pass->propertyIDs));
        pass->state.InstallProgram(stage, program);
        // Drops the reference held by the creator. The pass must hold its own from InstallProgram,
        // since the programs are still used for hashing below.
        program->Release();
    }
    const uint32_t plain = pass->ValuesHash(Keywords({}), nullptr, nullptr, nullptr);
    EXPECT_EQ(plain, pass->ValuesHash(Keywords({}), nullptr, nullptr, nullptr));
    EXPECT_NE(plain, pass->ValuesHash(Keywords({"HASH_RED"}), nullptr, nullptr, nullptr));
    // No sub-shader owns this pass, so the test releases it itself, while the device declared at
    // the top still exists.
    pass->Release();
}
} // namespace
