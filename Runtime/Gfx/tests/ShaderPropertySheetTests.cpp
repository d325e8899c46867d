#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

ShaderVector4 VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    int offset = sheet.FindOffset(kShaderPropVector, ID(name));
    EXPECT_GE(offset, 0) << name;
    ShaderVector4 v{};
    if (offset >= 0)
        std::memcpy(&v, sheet.GetValue(offset), 16);
    return v;
}

float FloatOf(const ShaderPropertySheet& sheet, const char* name)
{
    float value;
    std::memcpy(&value, sheet.GetValue(sheet.FindOffset(kShaderPropFloat, ID(name))), 4);
    return value;
}

void ExpectVector(const ShaderVector4& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(x, v.x);
    EXPECT_FLOAT_EQ(y, v.y);
    EXPECT_FLOAT_EQ(z, v.z);
    EXPECT_FLOAT_EQ(w, v.w);
}

bool LinearSpace(int* out)
{
    *out = kLinearColorSpace;
    return true;
}
bool GammaSpace(int* out)
{
    *out = kGammaColorSpace;
    return true;
}

class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(PlayerColorSpaceQuery query) { SetPlayerColorSpaceQuery(query); }
    ~ColorSpaceScope() { SetPlayerColorSpaceQuery(nullptr); }
};

TEST(ShaderPropertySheetTests, EmptySheetHasOnlyItsHeaderAndHash)
{
    ShaderPropertySheet sheet;
    EXPECT_EQ(28u, sheet.GetMemoryUsage());
    sheet.UpdateHash();
    EXPECT_EQ(0u, sheet.GetHash());
    EXPECT_EQ(1, sheet.GetRefCount());
}

TEST(ShaderPropertySheetTests, AddingAFloatMovesLaterRangesButNoValue)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(ID("_Color"), 1, 2, 3, 4);
    sheet.SetTextureInfo(ID("_MainTex"), 5, 2);
    int vectorOffset = sheet.FindOffset(kShaderPropVector, ID("_Color"));
    int textureOffset = sheet.FindTextureOffset(ID("_MainTex"));
    size_t valuesBefore = sheet.GetValueSize();

    sheet.SetFloat(ID("_Cutoff"), false, 0.25f);
    EXPECT_EQ(0, sheet.GetRangeStart(kShaderPropFloat));
    EXPECT_EQ(1, sheet.GetRangeEnd(kShaderPropFloat));
    EXPECT_EQ(2, sheet.GetRangeEnd(kShaderPropVector));
    EXPECT_EQ(2, sheet.GetRangeEnd(kShaderPropMatrix));
    EXPECT_EQ(3, sheet.GetRangeEnd(kShaderPropTexture));
    EXPECT_EQ(3, sheet.GetPropertyCount());
    EXPECT_EQ(vectorOffset, sheet.FindOffset(kShaderPropVector, ID("_Color")));
    EXPECT_EQ(textureOffset, sheet.FindTextureOffset(ID("_MainTex")));
    EXPECT_EQ(static_cast<int>(valuesBefore), sheet.FindOffset(kShaderPropFloat, ID("_Cutoff")));
    ExpectVector(VectorOf(sheet, "_Color"), 1, 2, 3, 4);
    EXPECT_EQ(5, reinterpret_cast<const TexEnv*>(sheet.GetValue(textureOffset))->textureID);
}

TEST(ShaderPropertySheetTests, OneNameCanBeAFloatAndAVector)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(ID("_Both"), 1, 2, 3, 4);
    sheet.SetFloat(ID("_Both"), false, 9);
    EXPECT_EQ(2, sheet.GetPropertyCount());
    EXPECT_FLOAT_EQ(9, FloatOf(sheet, "_Both"));
    ExpectVector(VectorOf(sheet, "_Both"), 1, 2, 3, 4);
    EXPECT_TRUE(sheet.HasProperty(ID("_Both")));
    EXPECT_FALSE(sheet.HasProperty(ID("_Neither")));
}

TEST(ShaderPropertySheetTests, ColoursAreStoredLinearWhenRenderingLinear)
{
    const float half = std::pow(0.555f / 1.055f, 2.4f);
    {
        ColorSpaceScope linear(&LinearSpace);
        ShaderPropertySheet sheet;
        sheet.SetVector(ID("_Color"), 0.5f, 0.5f, 0.5f, 0.5f, true);
        ExpectVector(VectorOf(sheet, "_Color"), half, half, half, 0.5f);
        sheet.SetVector(ID("_Bright"), 1, 2, 0.01f, 2, true);
        ExpectVector(VectorOf(sheet, "_Bright"), 1, std::pow(2.0f, 2.2f), 0.01f / 12.92f, 2);
        // Reading back gives the gamma value.
        ShaderVector4 back = sheet.GetVectorAt(sheet.FindIndex(kShaderPropVector, ID("_Color")));
        EXPECT_NEAR(0.5f, back.x, 1e-5f);

        // A float flagged once stays a colour.
        sheet.SetFloat(ID("_Level"), true, 0.5f);
        sheet.SetFloat(ID("_Level"), false, 0.5f);
        EXPECT_FLOAT_EQ(half, FloatOf(sheet, "_Level"));

        ShaderVector4 zero{0, 0, 0, 0};
        sheet.SetVectorComponent(ID("_Tint"), 3, zero, true, 0.5f);
        sheet.SetVectorComponent(ID("_Tint"), 1, zero, false, 0.5f);
        ExpectVector(VectorOf(sheet, "_Tint"), 0, half, 0, 0.5f);
    }
    ColorSpaceScope gamma(&GammaSpace);
    ShaderPropertySheet sheet;
    sheet.SetVector(ID("_Color"), 0.5f, 0.5f, 0.5f, 0.5f, true);
    ExpectVector(VectorOf(sheet, "_Color"), 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST(ShaderPropertySheetTests, ScaleAndOffsetSnapOnlyInPairs)
{
    struct Case
    {
        float scale[2];
        float offset[2];
        float stored[4];
    };
    const Case cases[] = {
        {{1.0000005f, 1.0f}, {0, 0}, {1, 1, 0, 0}},
        {{1.0000005f, 2.0f}, {0, 0}, {1.0000005f, 2, 0, 0}},
        {{1, 1}, {0.0000005f, 0.3f}, {1, 1, 0.0000005f, 0.3f}},
        {{1, 1}, {0.0000005f, -0.0000005f}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet;
        sheet.SetTextureScaleAndOffset(ID("_MainTex"), c.scale, c.offset);
        ShaderVector4 v = VectorOf(sheet, "_MainTex_ST");
        EXPECT_EQ(c.stored[0], v.x);
        EXPECT_EQ(c.stored[1], v.y);
        EXPECT_EQ(c.stored[2], v.z);
        EXPECT_EQ(c.stored[3], v.w);
    }
}

TEST(ShaderPropertySheetTests, NewTexturePropertyGetsItsDerivedVectors)
{
    ShaderPropertySheet sheet;
    sheet.SetTextureNoScaleOffset(ID("_BumpMap"), nullptr);
    ExpectVector(VectorOf(sheet, "_BumpMap_ST"), 1, 1, 0, 0);
    ExpectVector(VectorOf(sheet, "_BumpMap_TexelSize"), 1, 1, 1, 1);
    ExpectVector(VectorOf(sheet, "_BumpMap_HDR"), 1, 0.01f, 0, 0);
    int texture = sheet.FindTextureOffset(ID("_BumpMap"));
    const TexEnv* entry = reinterpret_cast<const TexEnv*>(sheet.GetValue(texture));
    EXPECT_EQ(sheet.FindOffset(kShaderPropVector, ID("_BumpMap_ST")), entry->scaleOffsetVector);
    EXPECT_EQ(5, entry->requiredDimension);
    // The derived values lie before the entry, and carry the derived flag.
    EXPECT_LT(entry->decodeVector, texture);
    EXPECT_EQ(kShaderPropDerived, sheet.GetFlagsAt(sheet.FindIndex(kShaderPropVector, ID("_BumpMap_HDR"))));

    sheet.SetTextureFromID(ID("_BumpMap"), 42, 256, 128, 1.0f / 256, 1.0f / 128);
    entry = reinterpret_cast<const TexEnv*>(sheet.GetValue(texture));
    EXPECT_EQ(42, entry->textureID);
    EXPECT_EQ(2, entry->dimension);
    ExpectVector(VectorOf(sheet, "_BumpMap_TexelSize"), 1.0f / 256, 1.0f / 128, 256, 128);
}

TEST(ShaderPropertySheetTests, TextureInfoAloneCreatesNoDerivedVector)
{
    ShaderPropertySheet sheet;
    sheet.SetTextureInfo(ID("_Detail"), 3, 2);
    EXPECT_EQ(1, sheet.GetPropertyCount());
    EXPECT_EQ(-1, sheet.FindOffset(kShaderPropVector, ID("_Detail_ST")));
    const float scale[2] = {2, 2}, offset[2] = {0.5f, 0};
    sheet.SetTextureScaleAndOffset(ID("_Detail"), scale, offset);
    ExpectVector(VectorOf(sheet, "_Detail_ST"), 2, 2, 0.5f, 0);
    EXPECT_EQ(-1, sheet.FindOffset(kShaderPropVector, ID("_Detail_TexelSize")));
}

TEST(ShaderPropertySheetTests, FlatFormReadsBackWithoutCopying)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(ID("_Cutoff"), false, 0.5f);
    sheet.SetVector(ID("_Color"), 1, 2, 3, 4);
    float matrix[16] = {};
    matrix[5] = 7;
    sheet.SetMatrix(ID("_Matrix"), matrix);
    sheet.SetTextureNoScaleOffset(ID("_MainTex"), nullptr);
    sheet.SetComputeBuffer(ID("_Buffer"), 11);
    sheet.UpdateHash();
    EXPECT_NE(0u, sheet.GetHash());
    size_t size = sheet.GetMemoryUsage();
    int count = sheet.GetPropertyCount();
    EXPECT_EQ(28 + 8 * size_t(count) + (size_t(count) + 3) / 4 * 4 + sheet.GetValueSize(), size);

    std::vector<uint8_t> bytes(size, 0xEE);
    sheet.WriteFlat(bytes.data());
    ShaderPropertySheet borrowed;
    borrowed.ReadFlatBorrowed(bytes.data(), bytes.size());
    EXPECT_EQ(sheet.GetHash(), borrowed.GetHash());
    EXPECT_EQ(count, borrowed.GetPropertyCount());
    for (const char* name : {"_Cutoff", "_Color", "_MainTex_ST", "_Matrix", "_MainTex", "_Buffer"})
        for (int kind = 0; kind < kShaderPropKindCount; ++kind)
            EXPECT_EQ(sheet.FindOffset(ShaderPropertyKind(kind), ID(name)),
                      borrowed.FindOffset(ShaderPropertyKind(kind), ID(name)))
                << name;
    int matrixOffset = borrowed.FindMatrixOffset(ID("_Matrix"));
    EXPECT_EQ(bytes.data() + 24 + 8 * count + (count + 3) / 4 * 4 + matrixOffset,
              borrowed.GetValue(matrixOffset));
    borrowed.UpdateHash();
    EXPECT_EQ(sheet.GetHash(), borrowed.GetHash());

    // The stated size must hold the ranges' properties.
    {
        LogCapture capture;
        capture.Expect("Flat property sheet does not fit its size");
        ShaderPropertySheet cut;
        cut.ReadFlatBorrowed(bytes.data(), 28 + 8 * size_t(count));
        EXPECT_EQ(0, cut.GetPropertyCount());
    }
    // Shorter than the ranges and the hash: refused before anything is read
    // (each piece lies alone in memory, so ASan sees a read past it).
    for (size_t shortSize : {size_t(1), size_t(4), size_t(24), size_t(27)})
    {
        SCOPED_TRACE(shortSize);
        const std::vector<uint8_t> piece(bytes.begin(), bytes.begin() + shortSize);
        LogCapture capture;
        capture.Expect("Flat property sheet does not fit its size", 1);
        ShaderPropertySheet cut;
        cut.ReadFlatBorrowed(piece.data(), piece.size());
        EXPECT_EQ(0, cut.GetPropertyCount());
    }

    // Clearing the borrowed sheet leaves the lent bytes alone (ASan would
    // report a free of memory the sheet does not own).
    borrowed.Clear(false);
    EXPECT_EQ(0, borrowed.GetPropertyCount());
    EXPECT_EQ(28u, borrowed.GetMemoryUsage());
    borrowed.SetFloat(ID("_Cutoff"), false, 1);
    EXPECT_FLOAT_EQ(0.5f, FloatOf(sheet, "_Cutoff"));
}

TEST(ShaderPropertySheetTests, CopiesAreDeepAndPassContextsCopyEverything)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(ID("_Color"), 1, 2, 3, 4);
    sheet.UpdateHash();
    ShaderPropertySheet copy(kMemShader, sheet);
    EXPECT_EQ(1, copy.GetRefCount());
    EXPECT_EQ(sheet.GetHash(), copy.GetHash());
    copy.SetVector(ID("_Color"), 5, 6, 7, 8);
    ExpectVector(VectorOf(sheet, "_Color"), 1, 2, 3, 4);

    ShaderPassContext& global = GlobalPassContext();
    EXPECT_TRUE(global.stencil) << "passes apply their own stencil state from the start";
    ShaderPassContext pass;
    pass.word = 3;
    pass.keywords.Enable(7);
    pass.properties.CopyFrom(sheet);
    ShaderPassContext saved;
    saved.CopyFrom(global);
    global.CopyFrom(pass);
    EXPECT_EQ(3u, global.word);
    EXPECT_TRUE(global.keywords.IsEnabled(7));
    ExpectVector(VectorOf(global.properties, "_Color"), 1, 2, 3, 4);
    global.CopyFrom(saved);
}
} // namespace
