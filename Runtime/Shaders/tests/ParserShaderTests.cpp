/*
 * Checks the data structures that hold a parsed shader by filling them directly, without parsing
 * any text. The tests go from the small pieces (tag ids, channel bindings, property attributes) to
 * the larger ones: sub-program parameters, default render state, the state stack and the tree of
 * passes. Tag ids and property names come from registries that outlive a single test, so a name
 * registered here stays known to later tests. The other objects are local to their test.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Errors/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

using namespace Tintforge;

namespace
{
// Built-in tags have fixed ids below kBuiltinShaderTagCount, and an unknown name gets a new id at
// or above it on first lookup. Matching ignores case, yet the stored text is the first spelling
// seen, so the later all-capitals lookup neither creates a second id nor changes the name.
TEST(ShaderTagTests, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling)
{
    EXPECT_EQ(kShaderTagLightMode, GetShaderTagID("lightmode"));
    EXPECT_EQ(kShaderTagLightMode, GetShaderTagID("LightMode"));
    EXPECT_EQ(kShaderTagForceNoShadowCasting, GetShaderTagID("ForceNoShadowCasting"));
    EXPECT_EQ(kShaderTagTrue, GetShaderTagID("TRUE"));
    EXPECT_STREQ("LIGHTMODE", GetShaderTagName(0));
    EXPECT_STREQ("VertexLMRGBM", GetShaderTagName(5));
    int32_t id = GetShaderTagID("SomeTagValueOfThisTest");
    EXPECT_GE(id, kBuiltinShaderTagCount);
    EXPECT_EQ(id, GetShaderTagID("SOMETAGVALUEOFTHISTEST"));
    EXPECT_STREQ("SomeTagValueOfThisTest", GetShaderTagName(id));
    // An id outside the table on either side yields a placeholder string instead of an
    // out-of-range read. The check with 1000 holds as long as fewer than 1001 tags are registered
    // in the test process.
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(1000));
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(-1));
}

TEST(ShaderTagTests, MergingKeepsTheKeysAlreadyPresent)
{
    ShaderTagMap into{{kShaderTagQueue, 100}};
    // Queue exists on both sides, so the 100 in the destination survives the incoming 200.
    // LightMode is missing from the destination and is therefore added.
    MergeShaderTags(into, {{kShaderTagQueue, 200}, {kShaderTagLightMode, kShaderTagVertex}});
    EXPECT_EQ(100, into[kShaderTagQueue]);
    EXPECT_EQ(kShaderTagVertex, into[kShaderTagLightMode]);
}

TEST(ChannelBindingTests, ValidationAcceptsTheKnownPairsAndReportsTheOthers)
{
    struct Case
    {
        int source, target;
        bool valid;
    };
    // Validity belongs to the pair, not to either number alone: target 2 is accepted from source 1
    // but not from source 0, and target 12 is accepted from source 3 but not from -1 or 32. The
    // last three rows cover numbers beyond the ends of the ranges.
    const Case cases[] = {{0, 0, true},  {3, 12, true},  {9, 27, true},   {1, 2, true},   {2, 1, true},
                          {3, 3, true},  {7, 11, true},  {0, 2, false},   {1, 1, false},  {8, 3, false},
                          {3, 1, false}, {0, 28, false}, {-1, 12, false}, {32, 12, false}};
    for (const Case& c : cases)
    {
        // A fresh error list for each pair lets HasErrors speak for that pair alone; a shared list
        // would still hold the errors of earlier rows.
        ShaderErrors errors;
        EXPECT_EQ(c.valid, ValidateChannelBinding(c.source, c.target, &errors))
            << c.source << " " << c.target;
        EXPECT_EQ(!c.valid, errors.HasErrors());
    }
    ShaderErrors errors;
    EXPECT_FALSE(ValidateChannelBinding(0, 2, &errors));
    ASSERT_EQ(1u, errors.GetErrors().size());
    EXPECT_STREQ("Invalid channel binding (0 to 2)", errors.GetErrors()[0].message.c_str());
    EXPECT_EQ(0, errors.GetErrors()[0].line);
    EXPECT_FALSE(errors.GetErrors()[0].warning);
}

TEST(ChannelBindingTests, BindValidatesWhenAskedAndMergeCopiesBoundTargets)
{
    ShaderErrors errors;
    ChannelBindings bindings;
    // The same pair, 0 to 2, is tried twice. With validation on it is refused and the mask stays
    // 0, so a failed Bind leaves nothing half done; with validation off it goes in.
    EXPECT_FALSE(bindings.Bind(0, 2, true, &errors));
    EXPECT_EQ(0u, bindings.targetMask);
    EXPECT_TRUE(bindings.Bind(0, 2, false, &errors));
    EXPECT_TRUE(bindings.Bind(3, 4, true, &errors));
    // Each mask has one bit per channel number. Targets 2 and 4 give 4 + 16 = 20, and sources 0
    // and 3 give 1 + 8 = 9.
    EXPECT_EQ((1u << 2) | (1u << 4), bindings.targetMask);
    EXPECT_EQ((1u << 0) | (1u << 3), bindings.sourceMask);

    ChannelBindings into;
    into.Bind(5, 4);
    into.Bind(0, 0);
    // Merge lets the incoming bindings win: target 4 changes from source 5 to source 3. Target 0
    // is not bound in the incoming set and keeps its own source. Since 0 is also a real source
    // number, the zero read for target 2 proves little by itself; the mask 1 + 4 + 16 = 21 shows
    // that it was bound.
    into.Merge(bindings);
    EXPECT_EQ(3, into.sourceForTarget[4]);
    EXPECT_EQ(0, into.sourceForTarget[0]);
    EXPECT_EQ(0, into.sourceForTarget[2]);
    EXPECT_EQ((1u << 0) | (1u << 2) | (1u << 4), into.targetMask);
}

TEST(ParserPropertyTests, KnownAttributesBecomeFlagsAndOthersAreKept)
{
    ParserProperty property;
    for (const char* attribute : {"hdr", "Toggle", "gamma"})
        property.AddAttribute(attribute);
    // 48 is 16 + 32, the bits set by hdr and gamma. Toggle sets no flag, so its text is kept in
    // the attribute list for later use.
    EXPECT_EQ(48u, property.flags);
    ASSERT_EQ(1u, property.attributes.size());
    EXPECT_STREQ("Toggle", property.attributes[0].c_str());

    ParserProperty all;
    for (const char* attribute : {"HIDEININSPECTOR", "PerRendererData", "noscaleoffset", "Normal", "SRGB"})
        all.AddAttribute(attribute);
    EXPECT_EQ(1u | 2u | 4u | 8u | 32u, all.flags);
    EXPECT_TRUE(all.attributes.empty());
    EXPECT_EQ(5, all.textureDimension);
}

TEST(ParsedSubProgramTests, ParametersAfterAConstantBufferGoToThatBuffer)
{
    ParsedSubProgram program;
    EXPECT_EQ(-1, program.blobIndex);
    // No constant buffer has been added yet, so _Global lands in the program's own list.
    // AddConstantBuffer then redirects later vector and matrix parameters into the new buffer,
    // which makes the order of these calls part of the result.
    program.AddVectorParam(0, 0, 4, "_Global", 7);
    program.AddConstantBuffer("CB", 2, 64);
    program.AddVectorParam(0, 16, 4, "_InBuffer", 9);
    program.AddMatrixParam(3, 0, "_M", 2, 3);
    // Binding a buffer is recorded in a list of its own and does not touch the buffer's
    // description.
    program.BindConstantBuffer("CB", 2, 1);
    ASSERT_EQ(1u, program.vectorParams.size());
    EXPECT_STREQ("_Global", program.vectorParams[0].name.c_str());
    EXPECT_TRUE(program.matrixParams.empty());
    ASSERT_EQ(1u, program.constantBuffers.size());
    const ParserConstantBuffer& buffer = program.constantBuffers[0];
    EXPECT_EQ(64, buffer.size);
    ASSERT_EQ(1u, buffer.vectorParams.size());
    EXPECT_STREQ("_InBuffer", buffer.vectorParams[0].name.c_str());
    EXPECT_EQ(16, buffer.vectorParams[0].index);
    ASSERT_EQ(1u, buffer.matrixParams.size());
    EXPECT_EQ(3, buffer.matrixParams[0].rowCount);
    ASSERT_EQ(1u, program.constantBufferBindings.size());
    EXPECT_EQ(1, program.constantBufferBindings[0].bindIndex);

    const char* names[] = {"SPOT", "FOG_EXP2"};
    program.EnableKeyword("SHADOWS_OFF");
    program.SetKeywords(names, 2);
    // The expected word has just bits 0 and 22, for the two names passed to SetKeywords. Nothing
    // of the earlier EnableKeyword call shows in it.
    EXPECT_EQ((uint64_t(1) << 0) | (uint64_t(1) << 22), program.keywords.bits[0]);
}

TEST(ParserStateTests, DefaultsOfTheBottomBlock)
{
    ParserState state;
    const ParserRenderState& rs = state.state;
    EXPECT_EQ(ValueRef(4), rs.zTest);
    EXPECT_EQ(ValueRef(1), rs.zWrite);
    EXPECT_EQ(ValueRef(2), rs.culling);
    EXPECT_EQ(ValueRef(15), rs.colorMask);
    EXPECT_EQ(ValueRef(1), rs.srcBlend);
    EXPECT_EQ(ValueRef(0), rs.destBlend);
    // The alpha of the constant colour really starts at 1.1, outside the usual 0 to 1 range and
    // unlike the 1.0 of diffuse. Rounding the default to 1 would fail here.
    EXPECT_FLOAT_EQ(1.1f, rs.constantColor.a.val);
    EXPECT_FLOAT_EQ(1.0f, rs.diffuse.a.val);
    EXPECT_EQ(ValueRef(8), rs.stencilOpBack[kStencilOpComp]);
    EXPECT_EQ(ValueRef(255), rs.stencilReadMask);
    EXPECT_EQ(-1, rs.fogMode);
    EXPECT_EQ(-1, rs.gpuProgramID);
    // The fog start refers to a named property by default. Initialising a FastPropertyName with
    // the same text gives the same index, so the ids can be compared without a fixed number.
    FastPropertyName fogStart;
    fogStart.Init("orvex_FogStart");
    EXPECT_EQ(fogStart.index, rs.fogStart.id);
    EXPECT_EQ(0u, rs.channels.targetMask);

    ParserTextureStage stage;
    EXPECT_EQ(0x01010000u, stage.colorCombiner);
    EXPECT_EQ(0x01050004u, stage.alphaCombiner);
}

TEST(ParserStateTests, PushedCopiesAreIndependentOfTheBlockBeneath)
{
    ParserStateStack stack;
    stack.Push(std::make_unique<ParserState>());
    stack.Top().tags[kShaderTagQueue] = 12;
    stack.Top().lod = 300;
    // The new top block starts with the tags and level of detail of the old one. Culling and name
    // are then changed on the copy, and the block beneath must still show culling 2 and, after
    // Pop, an empty name.
    stack.PushStateCopy();
    EXPECT_EQ(2u, stack.Size());
    stack.Top().state.culling = ValueRef(0);
    stack.Top().name = "BASE";
    EXPECT_EQ(300, stack.Top().lod);
    EXPECT_EQ(12, stack.Top().tags[kShaderTagQueue]);
    EXPECT_EQ(ValueRef(2), stack.Below().state.culling);
    stack.Pop();
    EXPECT_TRUE(stack.Top().name.empty());
    EXPECT_EQ(1u, stack.Size());
}

TEST(ParserShaderTests, PassesAreDestroyedThroughTheirBase)
{
    auto shader = std::make_unique<ParserShader>();
    auto subShader = std::make_unique<ParserSubShader>();
    auto pass = std::make_unique<ParserPass>();
    pass->programs[kParserProgramVertex] = std::make_unique<ParserProgram>();
    pass->programs[kParserProgramVertex]->subPrograms.push_back(std::make_unique<ParsedSubProgram>());
    // The passes list holds three different classes through their common base, so that base needs
    // a virtual destructor. Without one, resetting the shader would not properly destroy the
    // programs and sub-programs hanging from the ordinary pass.
    subShader->passes.push_back(std::move(pass));
    subShader->passes.push_back(std::make_unique<ParserUsePass>(EngineString("Other/BASE")));
    subShader->passes.push_back(std::make_unique<ParserGrabPass>());
    EXPECT_EQ(kParserPassUse, subShader->passes[1]->GetType());
    EXPECT_EQ(kParserPassGrab, subShader->passes[2]->GetType());
    shader->subShaders.push_back(std::move(subShader));
    shader.reset(); // LeakSanitizer checks the rest
}
} // namespace
