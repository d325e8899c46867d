/*
 * Checks the lookup of built-in shader parameters by name and by index, the per-object matrix
 * slots, the starting parameter values and the vertex channel bindings. Tests on the fixture have
 * the lookup tables built before each of them, while the plain tests further down use only what
 * needs no such step. Expected indexes are written out as numbers, so reordering a name table
 * makes these tests fail.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

namespace
{
// SetUp runs before every test, so the tables are built many times in one process and a repeated
// build has to be harmless.
class BuiltinShaderParamTests : public testing::Test
{
protected:
    void SetUp() override { BuildBuiltinShaderParamTables(); }
};

// An index of 0 or more is the expected result in that table; -1 means the name must not be found
// there.
struct LookupCase
{
    const char* name;
    int vector;
    int matrix;
    int texture;
};
} // namespace

TEST_F(BuiltinShaderParamTests, LookupsFindNamesAndAliasesInTheirOwnTableOnly)
{
    // An alias shares the index of its main name, as both names of light position 2 give 10. The
    // spellings grey and gray are separate textures, 4 and 3. _Object2World misses all three
    // tables because it is a per-object matrix, and orvex_lodfade misses because case counts: the
    // entry is orvex_LODFade.
    const LookupCase cases[] = {
        {"glstate_light2_position", 10, -1, -1},
        {"orvex_LightPosition2", 10, -1, -1},
        {"glstate_light3_spotDirection", 19, -1, -1},
        {"orvex_BillboardCameraParams", 117, -1, -1},
        {"orvex_World2Shadow0", -1, 5, -1},
        {"_World2Shadow", -1, 5, -1},
        {"orvex_World2Shadow3", -1, 8, -1},
        {"grey", -1, -1, 4},
        {"gray", -1, -1, 3},
        {"_PlanarReflectionTex2", -1, -1, 23},
        {"_Object2World", -1, -1, -1},
        {"", -1, -1, -1},
        {"_MainTex", -1, -1, -1},
        {"orvex_lodfade", -1, -1, -1},
    };
    for (const LookupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No row expects -7, so a lookup that reports success without writing the index fails the
        // comparison.
        int index = -7;
        EXPECT_EQ(c.vector >= 0, GetBuiltinVectorParamIndex(c.name, &index));
        if (c.vector >= 0)
        {
            EXPECT_EQ(c.vector, index);
        }
        EXPECT_EQ(c.matrix >= 0, GetBuiltinMatrixParamIndex(c.name, &index));
        if (c.matrix >= 0)
        {
            EXPECT_EQ(c.matrix, index);
        }
        // The texture lookup must also accept a null output pointer and still report whether the
        // name exists.
        EXPECT_EQ(c.texture >= 0, GetBuiltinTexParamIndex(c.name, nullptr));
        if (c.texture >= 0 && GetBuiltinTexParamIndex(c.name, &index))
        {
            EXPECT_EQ(c.texture, index);
        }
    }
}

TEST_F(BuiltinShaderParamTests, NamesByIndexComeFromTheOneTable)
{
    EXPECT_STREQ("orvex_LODFade", GetBuiltinVectorParamName(60));
    EXPECT_STREQ("_ProjectionParams", GetBuiltinVectorParamName(38));
    // Index 10 gives the main name, not the alias glstate_light2_position that also resolves to
    // it.
    EXPECT_STREQ("orvex_LightPosition2", GetBuiltinVectorParamName(10));
    EXPECT_STREQ("_World2Shadow", GetBuiltinMatrixParamName(5));
    EXPECT_STREQ("orvex_CameraInvProjection", GetBuiltinMatrixParamName(16));
    EXPECT_STREQ("white", GetBuiltinTexParamName(0));
    EXPECT_STREQ("_PlanarReflectionTex2", GetBuiltinTexParamName(23));
    EXPECT_STREQ("glstate_matrix_invtrans_modelview0", GetBuiltinPerObjectMatrixParamName(5));
    EXPECT_STREQ("", kBuiltinShaderParamNames[6]);
    EXPECT_STREQ("", kBuiltinShaderParamNames[24]);
    EXPECT_STREQ("", kBuiltinShaderParamNames[143]);
}

TEST_F(BuiltinShaderParamTests, MatrixSlotsTakeOnlyPerObjectMatrices)
{
    BuiltinMatrixSlot slots[kBuiltinPerObjectMatrixCount];
    for (BuiltinMatrixSlot& slot : slots)
        slot = BuiltinMatrixSlot{-1, 0, 0, 0};

    // The name selects slot 2, and the remaining arguments are stored there as they are: index,
    // rows, columns and constant buffer word.
    EXPECT_TRUE(SetBuiltinMatrixSlot(slots, "_Object2World", 12, 4, 4, 0x00400007));
    EXPECT_EQ(12, slots[2].index);
    EXPECT_EQ(4, slots[2].rowCount);
    EXPECT_EQ(4, slots[2].columnCount);
    EXPECT_EQ(0x00400007, slots[2].constantBufferInfo);

    // Taken after the accepted write, so the comparison below also proves that rejected names
    // leave the filled slot 2 alone.
    BuiltinMatrixSlot before[kBuiltinPerObjectMatrixCount];
    std::memcpy(before, slots, sizeof(slots));
    EXPECT_FALSE(SetBuiltinMatrixSlot(slots, "orvex_MatrixV", 3, 4, 4, 0));
    EXPECT_FALSE(SetBuiltinMatrixSlot(slots, "", 3, 4, 4, 0));
    EXPECT_EQ(0, std::memcmp(before, slots, sizeof(slots)));
}

TEST_F(BuiltinShaderParamTests, BuildingTwiceKeepsTheTables)
{
    // SetUp has already built the tables once, so this is the second build.
    BuildBuiltinShaderParamTables();
    int index = 0;
    EXPECT_TRUE(GetBuiltinVectorParamIndex("_Time", &index));
    EXPECT_EQ(70, index);
}

TEST(BuiltinShaderParamSlotTests, AVectorSlotIsFoundByItsOwnNameWithoutTheTables)
{
    // No tables are built here: the slot comes from the name table itself.
    const int slot = FindBuiltinVectorParamSlot("_LightColor0");
    // An assertion, because a negative slot must not reach the name lookup on the next line.
    ASSERT_GE(slot, 0);
    EXPECT_STREQ("_LightColor0", GetBuiltinVectorParamName(slot));
    EXPECT_EQ(-1, FindBuiltinVectorParamSlot("glstate_light0_diffuse")) << "an alias is not an entry";
    EXPECT_EQ(-1, FindBuiltinVectorParamSlot("_NoSuchVector"));
}

TEST(BuiltinShaderParamValuesTests, StartWithLightPositionsAndAnyDimensionTextures)
{
    BuiltinShaderParamValues values;
    // Light position 2 sits at index 10, so lights 0 to 7 take 8 to 15. Both ends of that run
    // start with x = 1, and index 16 just past it starts at 0.
    EXPECT_EQ(1.0f, values.vectors[8].x);
    EXPECT_EQ(1.0f, values.vectors[15].x);
    EXPECT_EQ(0.0f, values.vectors[15].y);
    EXPECT_EQ(0.0f, values.vectors[16].x);
    // The last element of an identity matrix would be 1, so this shows that the matrix starts
    // zeroed.
    EXPECT_EQ(0.0f, values.matrices[16].m_Data[15]);
    EXPECT_EQ(5, values.textures[23].dimension);
    EXPECT_EQ(-1, values.textures[23].fourthWord);
}

TEST(VertexChannelBindingsTests, BindWithoutTargetMarksOnlyTheSource)
{
    VertexChannelBindings bindings;
    // A target of -1 records that the source is needed without giving it a destination. It must
    // not reach the target shift, since shifting by a negative count is undefined.
    bindings.Bind(3, -1);
    EXPECT_EQ(0u, bindings.targetMask);
    EXPECT_EQ(1u << 3, bindings.sourceMask);
    for (int8_t source : bindings.sourceForTarget)
        EXPECT_EQ(-1, source);

    // Binds accumulate: the source mask goes from 0x08 to 0x88, and the per-target array maps 27
    // back to source 7.
    bindings.Bind(7, 27);
    EXPECT_EQ(1u << 27, bindings.targetMask);
    EXPECT_EQ((1u << 3) | (1u << 7), bindings.sourceMask);
    EXPECT_EQ(7, bindings.sourceForTarget[27]);
}

TEST(VertexChannelBindingsTests, ChannelNamesIgnoreCase)
{
    // TEXCOORD alone is channel 3 and a digit adds to it, so TEXCOORD2 is 5 and TEXCOORD3 is 6.
    // The first set has no digit, which is why TEXCOORD0 is refused.
    const std::pair<const char*, int> cases[] = {
        {"VERTEX", 0},     {"normal", 1},    {"Color", 2},     {"TEXCOORD", 3},
        {"texcoord2", 5},  {"TexCoord2", 5}, {"TEXCOORD3", 6}, {"tangent", 7},
        {"TEXCOORD0", -1}, {"", -1},         {"POSITION", -1},
    };
    for (const auto& [name, channel] : cases)
        EXPECT_EQ(channel, GetShaderChannelFromName(EngineString(name))) << name;
}
