/*
 * Feeds small shader texts to the parser and checks the tree of properties, sub-shaders, passes,
 * programs and texture stages that comes back, together with the messages collected on the way.
 * Parse hands over the text and a ShaderErrors object; a null result means the text was refused,
 * while a non-null one can still carry messages. Numbers in the expectations are the parser's own
 * codes for keywords, so a renumbering there shows up here. The later tests turn to refused input:
 * syntax errors, nesting beyond the parser stack, truncated text and random bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

using namespace Tintforge;

namespace
{
// Turns a property name into the index the parser stores for a reference such as [_Units], so
// expectations can compare indices instead of names.
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Passes the size along with the pointer, so zero bytes inside the text, as the random test
// produces, do not end it early. The default renderer kind 4 keeps sub-programs of every platform;
// a test of platform filtering has to pass another kind.
ParserShaderPtr Parse(const std::string& text, ShaderErrors& errors, int rendererKind = 4)
{
    return ParseShaderText(text.data(), text.size(), rendererKind, errors);
}

// Both indices go through at(), so a missing sub-shader or pass throws instead of reading past the
// end. The type check is a non-fatal expectation and the cast follows it regardless, so call this
// only for positions where a normal pass is expected.
const ParserPass& NormalPass(const ParserShader& shader, size_t subShader, size_t pass)
{
    const ParserBasePass& base = *shader.subShaders.at(subShader)->passes.at(pass);
    EXPECT_EQ(kParserPassNormal, base.GetType());
    return static_cast<const ParserPass&>(base);
}

// Expects exactly one message and returns it as a std::string, which makes EXPECT_EQ compare text
// and not pointers. With no messages it returns an empty string, so the caller's comparison fails
// without indexing an empty list.
std::string OnlyMessage(const ShaderErrors& errors)
{
    EXPECT_EQ(1u, errors.GetErrors().size());
    return errors.GetErrors().empty() ? "" : errors.GetErrors()[0].message.c_str();
}

TEST(ShaderParserTests, AnEmptyShaderAndAByteOrderMark)
{
    ShaderErrors errors;
    // The three leading bytes are the UTF-8 byte order mark, which the parser has to skip. The
    // last hex escape ends at 'S' because that is not a hex digit; a letter from A to F there
    // would be swallowed into the escape.
    ParserShaderPtr shader = Parse("\xEF\xBB\xBFShader \"A\" { }", errors);
    ASSERT_NE(nullptr, shader);
    EXPECT_STREQ("A", shader->name.c_str());
    EXPECT_TRUE(shader->properties.empty());
    EXPECT_TRUE(shader->subShaders.empty());
    EXPECT_TRUE(shader->fallbackName.empty());
    EXPECT_FALSE(shader->fallbackOff);
    EXPECT_TRUE(errors.IsEmpty());
    // The name remains readable through the global accessor after the parse has returned.
    EXPECT_STREQ("A", GetCurrentShaderName().c_str());
}

// One property of each form, followed by the shader-level commands. The kind is taken from the
// shape of the default value as well as from the declared type, and obsolete texture options are
// reported without failing the parse.
TEST(ShaderParserTests, PropertiesOfEveryKind)
{
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "P" {
        Properties {
            [HDR] [Toggle] _Color ("Main", Color) = (1, 0.5, 0, 0.25)
            _C ("c", Float) = (1,2,3)
            _V ("v", Vector) = (4,5,6,7)
            _F ("f", Float) = 2.5
            [Gamma] _R ("r", Range (0, 10)) = 3
            _MainTex ("Base", 2D) = "white" { TexGen SphereMap Matrix [_M] LightmapMode Cube }
            _Cube ("Env", Cube) = "" {}
        }
        Fallback "Other", 1
        Dependency "Helper" = "Hidden/Helper"
        CustomEditor "Inspector"
    })",
                                   errors);
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(7u, shader->properties.size());
    const ParserProperty& color = shader->properties[0];
    EXPECT_EQ(kParserPropertyColor, color.kind);
    // [HDR] is absorbed into the flags as 16, whereas [Toggle] is kept as an attribute string,
    // which leaves one attribute out of the two written.
    EXPECT_EQ(16u, color.flags);
    ASSERT_EQ(1u, color.attributes.size());
    EXPECT_STREQ("Toggle", color.attributes[0].c_str());
    EXPECT_STREQ("Main", color.description.c_str());
    EXPECT_FLOAT_EQ(0.25f, color.defaultValue[3]);
    const ParserProperty& c = shader->properties[1];
    // _C is declared Float, but its tuple default makes it a vector. Three components are given,
    // so the fourth is filled with 1: (1,2,3) is stored as 1, 2, 3, 1.
    EXPECT_EQ(kParserPropertyVector, c.kind);
    EXPECT_EQ(1, c.defaultValue[0]);
    EXPECT_EQ(3, c.defaultValue[2]);
    EXPECT_EQ(1, c.defaultValue[3]);
    EXPECT_EQ(kParserPropertyVector, shader->properties[2].kind);
    EXPECT_EQ(7, shader->properties[2].defaultValue[3]);
    EXPECT_EQ(kParserPropertyFloat, shader->properties[3].kind);
    EXPECT_FLOAT_EQ(2.5f, shader->properties[3].defaultValue[0]);
    const ParserProperty& range = shader->properties[4];
    EXPECT_EQ(kParserPropertyRange, range.kind);
    EXPECT_EQ(32u, range.flags);
    // A range packs three numbers into the default value: the default itself, then the lower and
    // the upper limit. Range (0, 10) = 3 is stored as 3, 0, 10.
    EXPECT_EQ(3, range.defaultValue[0]);
    EXPECT_EQ(0, range.defaultValue[1]);
    EXPECT_EQ(10, range.defaultValue[2]);
    const ParserProperty& texture = shader->properties[5];
    EXPECT_EQ(kParserPropertyTexture, texture.kind);
    EXPECT_STREQ("white", texture.defaultTextureName.c_str());
    EXPECT_EQ(2, texture.textureDimension); // the dimension inside the braces is overwritten
    EXPECT_EQ(4, shader->properties[6].textureDimension);
    EXPECT_STREQ("Other", shader->fallbackName.c_str());
    ASSERT_EQ(1u, shader->dependencies.size());
    EXPECT_STREQ("Hidden/Helper", shader->dependencies[0].second.c_str());
    EXPECT_STREQ("Inspector", shader->customEditorName.c_str());
    // Both messages come from the braces of _MainTex. They are warnings, so the list is not empty
    // while HasErrors stays false and the shader is still returned.
    ASSERT_EQ(2u, errors.GetErrors().size());
    EXPECT_STREQ("Fixed function TexGen used; it doesn't do anything now",
                 errors.GetErrors()[0].message.c_str());
    EXPECT_STREQ("Fixed function texture matrix '_M' used; they don't do anything now",
                 errors.GetErrors()[1].message.c_str());
    EXPECT_FALSE(errors.HasErrors());
}

// State written in a Category or SubShader is inherited by the passes that come after it, and a
// pass can override it locally. Cull Off and Blend stand between the two passes here, so the first
// pass must not see them and the second must.
TEST(ShaderParserTests, StateCommandsApplyToTheBlocksThatFollow)
{
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "S" {
        Category {
            ZWrite Off
            SubShader {
                Tags { "Queue"="Geometry" "RenderType"="Opaque" "Queue"="Overlay" }
                LOD 200
                Pass { Tags {"Queue"="Transparent" "LightMode"="ForwardBase"} Name "base" }
                Cull Off
                Blend SrcAlpha OneMinusSrcAlpha
                Pass { Blend Off ZTest Greater Offset -1, [_Units] ColorMask RGB AlphaTest Greater 0.5 }
                GrabPass { Name "grab" "_Grabbed" Tags { "LightMode"="Always" } }
                UsePass "Other/BASE"
            }
        }
        Fallback Off
    })",
                                   errors);
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_TRUE(shader->fallbackOff);
    ASSERT_EQ(1u, shader->subShaders.size());
    const ParserSubShader& subShader = *shader->subShaders[0];
    EXPECT_EQ(200, subShader.lod);
    // Queue is given twice in the same Tags block, as Geometry and then Overlay; the later entry
    // wins.
    EXPECT_EQ(GetShaderTagID("Overlay"), subShader.tags.at(kShaderTagQueue));
    ASSERT_EQ(4u, subShader.passes.size());

    const ParserPass& first = NormalPass(*shader, 0, 0);
    // Pass names are stored in upper case, so "base" reads back as "BASE". The grab pass below
    // shows the same, while its texture name keeps its case.
    EXPECT_STREQ("BASE", first.state.name.c_str());
    // For a tag set on both levels the sub-shader's value wins: the pass asks for Transparent and
    // ends up with Overlay. LightMode is set only on the pass and survives the merge.
    EXPECT_EQ(GetShaderTagID("Overlay"), first.state.tags.at(kShaderTagQueue));
    EXPECT_EQ(GetShaderTagID("ForwardBase"), first.state.tags.at(kShaderTagLightMode));
    // Culling 2 and source blend 1 are the defaults, since the Cull and Blend commands come after
    // this pass. ZWrite Off from the enclosing Category already applies.
    EXPECT_EQ(ValueRef(2), first.state.state.culling);
    EXPECT_EQ(ValueRef(0), first.state.state.zWrite);
    EXPECT_EQ(ValueRef(1), first.state.state.srcBlend);

    const ParserPass& second = NormalPass(*shader, 0, 1);
    const ParserRenderState& state = second.state.state;
    EXPECT_EQ(ValueRef(0), state.culling);
    // Blend Off inside the pass replaces the inherited SrcAlpha OneMinusSrcAlpha with source 1 and
    // destination 0, for colour and alpha alike.
    EXPECT_EQ(ValueRef(1), state.srcBlend);
    EXPECT_EQ(ValueRef(0), state.destBlend);
    EXPECT_EQ(ValueRef(1), state.srcBlendAlpha);
    EXPECT_EQ(ValueRef(0), state.destBlendAlpha);
    EXPECT_EQ(ValueRef(5), state.zTest);
    // The two halves of Offset are independent: a literal is stored as a value and a bracketed
    // name as a property reference.
    EXPECT_EQ(ValueRef(-1), state.offsetFactor);
    EXPECT_EQ(ValueRef::Property(ID("_Units")), state.offsetUnits);
    // The mask has one bit per channel, and RGB gives 14 out of a full 15, so the missing bit of
    // value 1 is alpha.
    EXPECT_EQ(ValueRef(14), state.colorMask);
    EXPECT_EQ(5, state.alphaTestFunction);
    EXPECT_FLOAT_EQ(0.5f, state.alphaTestReference.val);

    // Grab and use passes share the pass list with normal ones and keep their place in it, which
    // is why the type is checked before the cast.
    ASSERT_EQ(kParserPassGrab, subShader.passes[2]->GetType());
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*subShader.passes[2]);
    EXPECT_STREQ("GRAB", grab.name.c_str());
    EXPECT_STREQ("_Grabbed", grab.textureName.c_str());
    EXPECT_EQ(GetShaderTagID("Always"), grab.tags.at(kShaderTagLightMode));
    ASSERT_EQ(kParserPassUse, subShader.passes[3]->GetType());
    EXPECT_STREQ("Other/BASE", static_cast<const ParserUsePass&>(*subShader.passes[3]).name.c_str());
}

// Material, Fog, Stencil and BindChannels blocks each fill their own group of fields in one render
// state. A block that wrote more than its own part would disturb values set by its neighbours, so
// the expectations cover all of them after a single parse.
TEST(ShaderParserTests, BlendBlocksCopyOnlyTheirOwnFields)
{
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass {
        Material { Diffuse (1, 0, 0) Shininess [_Shininess] }
        Fog { Mode Linear Range 1, 2 Color (0.5, 0.5, 0.5, 1) }
        Stencil { Ref 3 Comp Equal Pass Replace ZFailBack IncrWrap ReadMask [_RM] }
        Color [_Tint]
        Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse
        BlendOp RevSub, Max
        BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord0 Bind "normal", color Bind "bogus", Attr0 }
    } } })",
                                   errors);
    ASSERT_NE(nullptr, shader);
    const ParserRenderState& state = NormalPass(*shader, 0, 0).state.state;
    EXPECT_EQ(ValueRef(1), state.diffuse.r);
    // Diffuse (1, 0, 0) names three components; the missing alpha becomes 1.
    EXPECT_EQ(ValueRef(1), state.diffuse.a);
    EXPECT_EQ(ValueRef::Property(ID("_Shininess")), state.shininess);
    EXPECT_EQ(1, state.fogMode);
    EXPECT_EQ(ValueRef(2), state.fogEnd);
    EXPECT_FLOAT_EQ(0.5f, state.fogColor.g.val);
    EXPECT_EQ(ValueRef(3), state.stencilRef);
    EXPECT_EQ(ValueRef(3), state.stencilOp[kStencilOpComp]);
    EXPECT_EQ(ValueRef(2), state.stencilOp[kStencilOpPass]);
    // ZFailBack writes to the back-face table, while the unsuffixed Comp and Pass are read from
    // the shared one.
    EXPECT_EQ(ValueRef(6), state.stencilOpBack[kStencilOpZFail]);
    EXPECT_EQ(ValueRef::Property(ID("_RM")), state.stencilReadMask);
    EXPECT_EQ(ID("_Tint"), state.constantColor.colorID);
    EXPECT_STREQ("_Tint", state.constantColor.name.c_str());
    EXPECT_TRUE(state.lighting);
    EXPECT_TRUE(state.separateSpecular);
    EXPECT_EQ(2, state.colorMaterialMode);
    // The comma separates the colour operation from the alpha operation: RevSub gives 2 and Max
    // gives 4.
    EXPECT_EQ(ValueRef(2), state.blendOp);
    EXPECT_EQ(ValueRef(4), state.blendOpAlpha);
    // The table is indexed by target and holds the source, with -1 for a target that nothing
    // feeds. "texcoord" to texcoord0 therefore reads as source 3 at target 4.
    EXPECT_EQ(0, state.channels.sourceForTarget[0]);
    EXPECT_EQ(3, state.channels.sourceForTarget[4]);
    // Normal (1) to colour (1) is not a valid binding.
    EXPECT_EQ(-1, state.channels.sourceForTarget[1]);
    EXPECT_EQ(-1, state.channels.sourceForTarget[12]);
    // Both bad bindings stand on the same line of the text, so the order of the messages comes
    // from their wording: '-' sorts before '1', which puts (-1 to 12) first although it was
    // written last.
    ASSERT_EQ(2u, errors.GetErrors().size());
    // Messages of one line are ordered by their text.
    EXPECT_STREQ("Invalid channel binding (1 to 1)", errors.GetErrors()[1].message.c_str());
    // An unknown channel name is refused rather than bound as channel -1.
    EXPECT_STREQ("Invalid channel binding (-1 to 12)", errors.GetErrors()[0].message.c_str());
}

// Covers the commands a sub-program can hold and what happens when a stage gets two programs.
// Parameter commands depend on their position: after ConstBuffer, the value parameters go to that
// buffer and no longer to the sub-program.
TEST(ShaderParserTests, ProgramsAndSubProgramCommands)
{
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "vp" { SubProgram "first" { "old" } }
        Program "vp" {
            SubProgram "gles " {
                Keywords { "SPOT" "FOG_EXP2" }
                Bind "vertex" Vertex
                GpuProgramIndex 7
                Vector 0 [_A]
                Vector 1 [_B] 3
                Matrix 2 [_M]
                ConstBuffer "CB" 64
                VectorInt 16 [_I] 2
                MatrixHalf 32 [_H] 3
                BindCB "CB" 1
                SetBuffer 2 [_Buf]
                SetTexture 0 [_T] 2D 1
                SetTexture [_U] Cube
                "source text"
            }
            SubProgram { Float 5 [_F] ScalarBool 6 [_SB] }
        }
        Program "xx" { SubProgram { } }
    } } })",
                                   errors);
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2u, errors.GetErrors().size());
    EXPECT_STREQ("Shader program of type 'vp' already exists", errors.GetErrors()[0].message.c_str());
    EXPECT_STREQ("Shader program had errors", errors.GetErrors()[1].message.c_str());
    const ParserPass& pass = NormalPass(*shader, 0, 0);
    ASSERT_NE(nullptr, pass.programs[kParserProgramVertex]);
    EXPECT_EQ(nullptr, pass.programs[kParserProgramFragment]);
    // The second "vp" block replaces the first and reports the clash. The list therefore holds the
    // two sub-programs of the second block, and "old" is gone.
    const auto& subPrograms = pass.programs[kParserProgramVertex]->subPrograms;
    ASSERT_EQ(2u, subPrograms.size()); // renderer kind 4 keeps every platform
    const ParsedSubProgram& sub = *subPrograms[0];
    EXPECT_STREQ("source text", sub.source.c_str());
    EXPECT_EQ(7, sub.blobIndex);
    // Two keywords set two bits in the first word of the mask, bits 0 and 22.
    EXPECT_EQ((uint64_t(1) << 0) | (uint64_t(1) << 22), sub.keywords.bits[0]);
    EXPECT_EQ(0, sub.channels.sourceForTarget[0]);
    ASSERT_EQ(2u, sub.vectorParams.size());
    // The trailing number is the column count and 4 is used when it is absent: Vector 0 [_A] has 4
    // columns and Vector 1 [_B] 3 has 3. Matrices treat their row count the same way.
    EXPECT_EQ(4, sub.vectorParams[0].columnCount);
    EXPECT_EQ(3, sub.vectorParams[1].columnCount);
    ASSERT_EQ(1u, sub.matrixParams.size());
    EXPECT_EQ(4, sub.matrixParams[0].rowCount);
    ASSERT_EQ(1u, sub.constantBuffers.size());
    // VectorInt and MatrixHalf follow ConstBuffer "CB", so they are found here. The sub-program's
    // own lists stay at two vectors and one matrix.
    ASSERT_EQ(1u, sub.constantBuffers[0].vectorParams.size());
    EXPECT_EQ(1, sub.constantBuffers[0].vectorParams[0].dataType);
    EXPECT_EQ(2, sub.constantBuffers[0].vectorParams[0].columnCount);
    ASSERT_EQ(1u, sub.constantBuffers[0].matrixParams.size());
    EXPECT_EQ(3, sub.constantBuffers[0].matrixParams[0].dataType);
    EXPECT_EQ(3, sub.constantBuffers[0].matrixParams[0].rowCount);
    EXPECT_EQ(1, sub.constantBufferBindings[0].bindIndex);
    ASSERT_EQ(1u, sub.bufferParams.size());
    ASSERT_EQ(2u, sub.textureParams.size());
    EXPECT_EQ(1, sub.textureParams[0].samplerIndex);
    EXPECT_EQ(2, sub.textureParams[0].dimension);
    // SetTexture [_U] gives no numbers. It gets index 1, following the texture at index 0, and a
    // sampler of the same number.
    EXPECT_EQ(1, sub.textureParams[1].index);
    EXPECT_EQ(1, sub.textureParams[1].samplerIndex);
    EXPECT_EQ(4, sub.textureParams[1].dimension);
    const ParsedSubProgram& second = *subPrograms[1];
    // Scalars share the vector list: Float is a vector of one column, and ScalarBool differs by
    // its data type 2.
    ASSERT_EQ(2u, second.vectorParams.size());
    EXPECT_EQ(1, second.vectorParams[0].columnCount);
    EXPECT_EQ(2, second.vectorParams[1].dataType);
}

// Under renderer kind 8 the parser keeps only sub-programs whose platform name is listed in the
// GLES capabilities, plus those without a name. The names carry a trailing space both in the
// capabilities and in the text.
TEST(ShaderParserTests, SubProgramsOfOtherPlatformsAreSkipped)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process, so they are copied here. They are put back
    // right after the parse and before the first ASSERT, which would otherwise leave the test with
    // the changed list still in place.
    GraphicsCapsGLES saved = caps.gles;
    caps.gles.programPlatformNames[0] = "gles3 ";
    caps.gles.programPlatformNameCount = 1;
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "fp" {
            SubProgram "gles " { "two" }
            SubProgram "gles3 " { "three" }
            SubProgram "d3d9 " { "nine" }
            SubProgram { "any" }
        }
    } } })",
                                   errors, 8);
    caps.gles = saved;
    ASSERT_NE(nullptr, shader);
    const auto& subPrograms = NormalPass(*shader, 0, 0).programs[kParserProgramFragment]->subPrograms;
    ASSERT_EQ(2u, subPrograms.size());
    EXPECT_STREQ("three", subPrograms[0]->source.c_str());
    EXPECT_STREQ("any", subPrograms[1]->source.c_str());
}

// Each SetTexture block becomes one stage with packed combiner codes for colour and alpha. The top
// byte follows the scale word: Double gives 02, Quad gives 04, and no word gives 01.
TEST(ShaderParserTests, TextureStagesAndCombiners)
{
    ShaderErrors errors;
    ParserShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass {
        SetTexture [_MainTex] { Combine Texture * Primary Double }
        SetTexture [_Second] { ConstantColor (1, 0, 0, 1) Combine Previous Lerp(Texture) One - Constant Quad, Texture + Previous Matrix [orvex_LightmapMatrix] }
        SetTexture [_Third] { Combine Texture * Primary + Previous, Texture Dot3 Primary Matrix [_Other] }
        SetTexture [_Fourth]
    } } })",
                                   errors);
    ASSERT_NE(nullptr, shader);
    const ParserPass& pass = NormalPass(*shader, 0, 0);
    ASSERT_EQ(4u, pass.stages.size());
    EXPECT_EQ(0x02010103u, pass.stages[0].colorCombiner);
    // Without a comma the one Combine expression serves both colour and alpha, including its
    // scale.
    EXPECT_EQ(0x02010103u, pass.stages[0].alphaCombiner);
    EXPECT_EQ(ID("_MainTex"), pass.stages[0].textureID);
    const ParserTextureStage& second = pass.stages[1];
    EXPECT_EQ(0x0400810Au, second.colorCombiner);
    EXPECT_EQ(0x01050204u, second.alphaCombiner);
    EXPECT_TRUE(second.constantColorSet);
    // The built-in lightmap matrix sets a flag on the stage and raises no message; the matrix
    // _Other in the next stage is answered with a warning.
    EXPECT_TRUE(second.usesLightmapMatrix);
    EXPECT_EQ(ValueRef(1), second.constantColor[0]);
    const ParserTextureStage& third = pass.stages[2];
    EXPECT_EQ(0x0101A300u, third.colorCombiner);
    EXPECT_EQ(0x01050207u, third.alphaCombiner);
    // A SetTexture without a block still makes a stage, with a default combiner.
    EXPECT_EQ(0x01010000u, pass.stages[3].colorCombiner);
    // The two warnings belong to one line of the text and are sorted by wording, so "Fixed"
    // precedes "Support" although Dot3 is written before Matrix. The Dot3 combiner still receives
    // a code.
    ASSERT_EQ(2u, errors.GetErrors().size());
    EXPECT_STREQ("Support for SetTexture combiner dot3 has been removed",
                 errors.GetErrors()[1].message.c_str());
    EXPECT_STREQ("Fixed function texture matrix '_Other' used; they don't do anything now",
                 errors.GetErrors()[0].message.c_str());
    EXPECT_FALSE(errors.HasErrors());
}

TEST(ShaderParserTests, SyntaxErrorsGiveNullAndOneMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Most of these differ from valid text in one spot: an unclosed brace, text after the shader,
    // a stray ':'. Two follow from the grammar: a SubShader needs at least one pass, and a state
    // command such as Cull Off has to be followed by another block.
    const Case cases[] = {
        {"Shader \"A\" { SubShader { Pass { } }", "Parse error: syntax error"},
        // Without braces the texture property leaves the scanner in the
        // texture-stage state, where "Color" is a word.
        {"Shader \"A\" { Properties { _T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } }",
         "Parse error: syntax error"},
        {"Shader \"A\" { SubShader { Pass { } Cull Off } }", "Parse error: syntax error"},
        {"Shader \"A\" { SubShader { } }", "Parse error: syntax error"},
        {"Shader \"A\" { } extra", "Parse error: syntax error"},
        {"Shader \"A\" { SubShader { Pass { ZTest : } } }", "Parse error: syntax error"},
    };
    for (const Case& c : cases)
    {
        // The cases share one message, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text);
        ShaderErrors errors;
        EXPECT_EQ(nullptr, Parse(c.text, errors));
        EXPECT_EQ(c.message, OnlyMessage(errors));
    }
    // A scanner error ends the input; the incomplete text then fails too.
    ShaderErrors comment;
    EXPECT_EQ(nullptr, Parse("Shader \"A\" { /* open", comment));
    // The comment error and the syntax error fall on the same line; 'B' sorts before 's', so the
    // scanner's message comes first.
    ASSERT_EQ(2u, comment.GetErrors().size());
    EXPECT_STREQ("Parse error: Block comment not closed (EOF in comment)",
                 comment.GetErrors()[0].message.c_str());
    EXPECT_STREQ("Parse error: syntax error", comment.GetErrors()[1].message.c_str());

    // Counterpart to the second case above: adding {} after "white" is the only change, and the
    // text parses.
    ShaderErrors errors;
    EXPECT_NE(
        nullptr,
        Parse("Shader \"A\" { Properties { _T (\"t\", 2D) = \"white\" {} _C (\"c\", Color) = (1,1,1,1) } }",
              errors));
}

// The parser stack grows on demand up to a limit. Reaching it must end in an ordinary error and a
// null result, while reasonable nesting has to pass.
TEST(ShaderParserTests, DeepNestingExhaustsTheParserStack)
{
    std::string text = "Shader \"A\" { ";
    // None of these blocks is closed, yet the one message is about memory: the parser gives up
    // before it reaches the end of the text, where the missing braces would be a syntax error.
    for (int i = 0; i < 10000; ++i)
        text += "Category { ";
    ShaderErrors errors;
    EXPECT_EQ(nullptr, Parse(text, errors));
    EXPECT_EQ("Parse error: memory exhausted", OnlyMessage(errors));

    // 400 levels fit once the stack has grown.
    text = "Shader \"A\" { ";
    for (int i = 0; i < 400; ++i)
        text += "Category { ";
    text += "SubShader { Pass { } }";
    // 400 braces close the categories and one more closes the shader; the SubShader text closes
    // its own.
    for (int i = 0; i < 401; ++i)
        text += " }";
    ShaderErrors fits;
    ParserShaderPtr shader = Parse(text, fits);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1u, shader->subShaders.size());
}

// A valid shader that touches most of the grammar, so that cutting it at every length stops the
// parser in many different states. The string must end with the shader's closing brace: with a
// newline after it, the longest prefix would be complete and would parse.
const char* const kFullShader = R"(Shader "Full" {
Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Tint", Color) = (1,1,1,1) }
SubShader {
    Tags { "Queue"="Transparent" }
    Pass {
        Name "Base" Blend SrcAlpha OneMinusSrcAlpha ZWrite Off
        Stencil { Ref 1 Comp Always Pass Replace }
        Program "vp" { SubProgram "gles " { Keywords { "SPOT" } Bind "vertex" Vertex Vector 0 [_Color] "text" } }
        Program "fp" { SubProgram "gles " { SetTexture 0 [_MainTex] 2D 0 "text" } }
        SetTexture [_MainTex] { Combine Texture * Primary }
    }
}
Fallback "Diffuse"
})";

TEST(ShaderParserTests, TruncatedAndRandomTextsFailCleanly)
{
    const std::string full = kFullShader;
    {
        // Parsing the whole text first shows that the failures below are due to the cut and not to
        // the text itself.
        ShaderErrors errors;
        ASSERT_NE(nullptr, Parse(full, errors));
    }
    // Runs over every proper prefix, from the empty text to the one that lacks only the last
    // brace. Each must return null and record at least one error.
    for (size_t length = 0; length < full.size(); ++length)
    {
        ShaderErrors errors;
        ParserShaderPtr shader = Parse(full.substr(0, length), errors);
        EXPECT_EQ(nullptr, shader) << length;
        EXPECT_TRUE(errors.HasErrors()) << length;
    }
    // The fixed seed produces the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(44);
    for (int round = 0; round < 4; ++round)
    {
        std::string bytes(65536, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        // One round starts with a valid opening, which brings the random bytes to the parser
        // inside a pass; the other rounds meet them at the very start.
        if (round == 1)
            bytes = "Shader \"R\" { SubShader { Pass { " + bytes;
        ShaderErrors errors;
        EXPECT_EQ(nullptr, Parse(bytes, errors));
        EXPECT_TRUE(errors.HasErrors());
    }
}
} // namespace
