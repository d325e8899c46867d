/*
 * Tests how shader parameters registered in a GpuProgramParamTable are sorted and written as a
 * flat value buffer, then how program source is split and programs are created per renderer. The
 * buffer tests register parameters, fill property sheets, call PrepareValues and read the bytes
 * back at offsets worked out by hand. Later tests compare a table used repeatedly with one made
 * afresh, first on one thread and then on four. The current graphics device, factory hooks,
 * graphics caps and default texture IDs are shared by the process, so a test that changes one
 * resets it before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Init registers the name if it is new, so the order in which a test first calls this decides how
// its IDs compare, unless an earlier test already registered the same names.
int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

int32_t IntAt(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    // Copied with memcpy because reading an int32_t through a cast byte pointer would break the
    // aliasing rules. There is no bounds check: offset + 4 must not exceed the buffer's size.
    int32_t value;
    std::memcpy(&value, buffer.data() + offset, 4);
    return value;
}

float FloatAt(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    float value;
    std::memcpy(&value, buffer.data() + offset, 4);
    return value;
}
} // namespace

TEST(GpuProgramParamTableTests, KeysAreSortedByNameIDWithPositionsAfterSorting)
{
    // Register the names so that the second added has the smaller ID.
    int32_t small = IDOf("_TestKeySmall");
    int32_t large = IDOf("_TestKeyLarge");
    // The expected key order below rests on this, so the test stops here if the two IDs came out
    // the other way round.
    ASSERT_LT(small, large);

    GpuProgramParamTable table;
    PropertyNameIDSet names;
    table.AddVectorParam(0, 0, 4, "_TestKeyLarge", -1, &names);
    table.AddVectorParam(16, 0, 4, "_TestKeySmall", -1, &names);
    table.AddMatrixParam(32, 0, "orvex_MatrixV", 4, 4, -1, &names);
    table.AddVectorParam(48, 0, 4, "_Time", -1, &names);
    EXPECT_EQ(GpuProgramParamTable::kDirty, table.GetState());
    // The Add calls leave the table dirty; the keys and the positions in them are read only after
    // MakeReady has sorted the parameters.
    table.MakeReady();
    EXPECT_EQ(GpuProgramParamTable::kReady, table.GetState());

    const dynamic_array<uint64_t>& keys = table.GetKeys();
    ASSERT_EQ(4u, keys.size());
    // A builtin matrix ID is negative and sorts first, a builtin vector ID last.
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), GpuProgramParamTable::KeyNameID(keys[0]));
    EXPECT_EQ(small, GpuProgramParamTable::KeyNameID(keys[1]));
    EXPECT_EQ(large, GpuProgramParamTable::KeyNameID(keys[2]));
    // Builtin vectors have IDs from 0x40000000 up, here with index 70 for _Time, which puts them
    // above the ordinary names.
    EXPECT_EQ(0x40000000 + 70, GpuProgramParamTable::KeyNameID(keys[3]));
    // No constant buffer was added, so the parameter belongs to the table's own list and its key
    // says so.
    EXPECT_EQ(GpuProgramParamTable::kOwnListIndex, GpuProgramParamTable::KeyConstantBuffer(keys[1]));
    EXPECT_EQ(1, GpuProgramParamTable::KeyPosition(keys[1]));
    EXPECT_EQ(2, GpuProgramParamTable::KeyPosition(keys[2]));
    // The position in a key indexes the sorted list: _TestKeySmall was added second and
    // _TestKeyLarge first, yet they stand at positions 1 and 2, after the matrix at 0.
    EXPECT_EQ(small, table.GetValueParams()[1].nameID);

    // Only ordinary names enter the name set, sorted and once.
    EXPECT_EQ((PropertyNameIDSet{small, large}), names);
}

TEST(GpuProgramParamTableTests, ConstantBufferSizesRoundUpTo16WithoutOverflow)
{
    GpuProgramParamTable table;
    // 100 becomes 112, the next multiple of 16, while 16 stays as it is. A negative size counts as
    // 0. Rounding 0x7FFFFFFF up would leave the range of int, so it ends at 0x7FFFFFF0, the
    // largest multiple of 16 that fits.
    const std::pair<int, int> cases[] = {{0, 0},     {1, 16}, {16, 16},
                                         {100, 112}, {-5, 0}, {0x7FFFFFFF, 0x7FFFFFF0}};
    for (const auto& [size, rounded] : cases)
    {
        int index = table.AddConstantBuffer("_TestBuffer", size, -1);
        EXPECT_EQ(rounded, table.GetConstantBuffers()[static_cast<size_t>(index)].size) << size;
    }
}

TEST(GpuProgramParamTableTests, PerObjectMatricesGoToTheirSlots)
{
    GpuProgramParamTable table;
    table.AddMatrixParam(64, 0, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    EXPECT_EQ(0u, table.GetValueParams().size());
    // This builtin matrix is recorded as slot 0 with the index it was given, 64, and not as a
    // value parameter. With nothing to sort, the table still counts as empty.
    EXPECT_EQ(64, table.GetBuiltinMatrixSlots()[0].index);
    EXPECT_EQ(GpuProgramParamTable::kEmpty, table.GetState());
}

TEST(GpuProgramParamTableTests, ValueBufferLayout)
{
    int32_t color = IDOf("_TestColor");
    int32_t cutoff = IDOf("_TestCutoff");
    int32_t tex = IDOf("_TestTex");
    ShaderPropertySheet material;
    // The color is only in the material, the cutoff and the texture only in the global sheet, and
    // the matrix in neither, so each source of a value shows up once in the buffer and the
    // patches.
    material.SetVector(color, 1, 2, 3, 4);
    ShaderPropertySheet global;
    global.SetFloat(cutoff, false, 0.5f);
    global.SetTextureInfo(tex, 77, 2);

    GpuProgramParamTable table;
    table.AddVectorParam(0, 0, 4, "_TestColor", -1, nullptr);
    table.AddVectorParam(16, 0, 1, "_TestCutoff", -1, nullptr);
    table.AddVectorParam(32, 0, 4, "glstate_light0_position", -1, nullptr);
    table.AddMatrixParam(48, 0, "_TestMissingMatrix", 4, 4, -1, nullptr);
    table.AddTextureParam(3, -1, "_TestTex", 2, nullptr);

    BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgramParamPatches patches;
    bool missing = false;
    // The 100 is the offset at which this buffer will start in a larger one; it is added to the
    // destination of each patch but does not move anything inside the buffer itself.
    table.PrepareValues(&material, &global, builtins, buffer, 100, &patches, &missing);

    // Sorted: _TestColor, _TestCutoff, _TestMissingMatrix (ordinary, in
    // registration order), then the builtin vector.
    size_t at = 0;
    // Each value begins with the parameter's position in the sorted list, not the index it was
    // registered with: _TestCutoff below is written as 1 although it was added with 16. A vector
    // entry is 4 + 16 = 20 bytes, a 4x4 matrix entry 4 + 64 = 68.
    EXPECT_EQ(0, IntAt(buffer, at));
    EXPECT_EQ(4.0f, FloatAt(buffer, at + 16));
    at += 20;
    EXPECT_EQ(1, IntAt(buffer, at));
    EXPECT_EQ(0.5f, FloatAt(buffer, at + 4));
    EXPECT_EQ(0.0f, FloatAt(buffer, at + 8)); // a float takes 16 bytes, 12 of them zero
    EXPECT_EQ(0.0f, FloatAt(buffer, at + 16));
    at += 20;
    EXPECT_EQ(2, IntAt(buffer, at));
    EXPECT_EQ(1.0f, FloatAt(buffer, at + 4)); // missing matrix: identity
    // Byte 60 of the matrix is its sixteenth float, the last one on the diagonal.
    EXPECT_EQ(1.0f, FloatAt(buffer, at + 4 + 60));
    at += 68;
    EXPECT_EQ(3, IntAt(buffer, at));
    EXPECT_EQ(1.0f, FloatAt(buffer, at + 4)); // light position x
    at += 20;
    // A position of -1 ends the values. The texture count follows, then three integers for each
    // texture: the two indices given to AddTextureParam and the texture ID. One more -1 closes the
    // buffer.
    EXPECT_EQ(-1, IntAt(buffer, at));
    at += 4;
    EXPECT_EQ(1, IntAt(buffer, at));
    EXPECT_EQ(3, IntAt(buffer, at + 4));
    EXPECT_EQ(-1, IntAt(buffer, at + 8));
    EXPECT_EQ(77, IntAt(buffer, at + 12));
    at += 16;
    EXPECT_EQ(-1, IntAt(buffer, at));
    EXPECT_EQ(at + 4, buffer.size());
    // The matrix had no value in either sheet, but falling back to identity does not raise this
    // flag; the next test shows a texture that does.
    EXPECT_FALSE(missing);

    // Global, builtin and missing values are patched; material values are not.
    ASSERT_EQ(1u, patches.floats.size());
    // The cutoff's entry starts at 20 and its value at 24, so with the base of 100 the patch
    // points at 124.
    EXPECT_EQ(124, patches.floats[0].destinationOffset);
    EXPECT_EQ(1u, patches.vectors.size());
    ASSERT_EQ(1u, patches.matrices.size());
    // A source offset of -1 marks a value that was found in no sheet; the patch is kept all the
    // same, with its name and destination.
    EXPECT_EQ(-1, patches.matrices[0].sourceOffset);
    EXPECT_EQ(1u, patches.textures.size());
}

TEST(GpuProgramParamTableTests, ArraysTake64BytesAndTexturesWithoutAValueAreMissing)
{
    GpuProgramParamTable arrays;
    arrays.AddVectorParam(0, 0, 4, "orvex_LightColor0", -1, nullptr, 4);
    BuiltinShaderParamValues lights;
    // The fourth element's w lies 3 * 16 + 12 = 60 bytes into the array, which is where it is
    // looked for below, after the 4 bytes of the position.
    lights.vectors[3].w = 7.0f;
    dynamic_array<uint8_t> values(kMemTempAlloc);
    arrays.PrepareValues(nullptr, nullptr, lights, values);
    // Position, 64 bytes of array, the -1 that ends the values, a texture count of 0 and the
    // closing -1: 80 bytes in all.
    ASSERT_EQ(4u + 64 + 4 + 4 + 4, values.size());
    EXPECT_EQ(7.0f, FloatAt(values, 4 + 60));
    EXPECT_EQ(-1, IntAt(values, 4 + 64));

    GpuProgramParamTable table;
    table.AddTextureParam(0, 1, "_TestNoSuchTex", 4, nullptr);
    BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    SetDefaultTextureIDForDimension(4, 9);
    bool missing = false;
    table.PrepareValues(nullptr, nullptr, builtins, buffer, 0, nullptr, &missing);
    // Reset before the first ASSERT, because a failed ASSERT leaves the test at once and would let
    // the default ID 9 reach later tests.
    SetDefaultTextureIDForDimension(4, 0);
    EXPECT_TRUE(missing);
    ASSERT_EQ(4u + 4 + 12 + 4, buffer.size());
    // With no values the buffer is the -1, the count, three integers for the texture and the
    // closing -1. The texture ID is the third of the three, at 4 + 4 + 8 = 16, and holds the
    // default set for dimension 4.
    EXPECT_EQ(9, IntAt(buffer, 16));
}

TEST(GpuProgramParamTableTests, NoTexturesMeansNoDeviceCall)
{
    RecordingGfxDevice device;
    GpuProgramParamTable table;
    const uint8_t empty[4] = {0, 0, 0, 0};
    // A count of 0 still takes its own 4 bytes, so the returned pointer must move past them for
    // whatever is read next.
    EXPECT_EQ(empty + 4, ApplyTextureBindings(empty, device, 1, table));
    EXPECT_EQ(0, device.Count("SetTextures"));

    // A count of 2 and then two groups of three integers, 28 bytes together. Both textures go to
    // the device in a single SetTextures call.
    const int32_t two[1 + 6] = {2, 0, -1, 11, 1, 0, 12};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(two);
    EXPECT_EQ(bytes + sizeof(two), ApplyTextureBindings(bytes, device, 1, table));
    EXPECT_EQ(1, device.Count("SetTextures"));
}

TEST(GpuProgramParamTableTests, BufferIndicesFromProgramDataAreBounded)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    // Null if no device was set, and null is then what gets put back. The recording device lives
    // on this test's stack, so it must not stay current after the test returns.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    GpuProgramParamTable table;
    EXPECT_TRUE(table.AddBufferParam(2, "_TestBufferA", nullptr));
    // The list is indexed by buffer index, so adding index 2 grows it to 3 entries. The unused
    // ones in front carry the name ID -1.
    EXPECT_EQ(3u, table.GetBufferParams().size());
    EXPECT_EQ(-1, table.GetBufferParams()[0].nameID);
    {
        LogCapture capture;
        // Both refused calls log this message, the negative index included, hence the count of 2.
        capture.Expect("above the limit of 1023", 2);
        EXPECT_FALSE(table.AddBufferParam(1024, "_TestBufferB", nullptr));
        EXPECT_FALSE(table.AddBufferParam(-1, "_TestBufferB", nullptr));
    }
    // 1023 is the highest index accepted and makes the list 1024 entries long.
    EXPECT_TRUE(table.AddBufferParam(1023, "_TestBufferC", nullptr));
    EXPECT_EQ(1024u, table.GetBufferParams().size());
    SetGfxDevice(previous);
}

TEST(GpuProgramParamTableTests, ArrayParameterNames)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool isArray;
        bool isArrayName;
    };
    const Case cases[] = {
        {"_Lights[0]", 1, true, true}, {"a[0]", 1, true, true},     {"[0]", 1, false, false},
        {"_Lights", 4, true, false},   {"_Light", 1, false, false}, {"_Lights[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that left the output unwritten
        // would fail.
        bool isArrayName = !c.isArrayName;
        EXPECT_EQ(c.isArray, IsArrayParameterName(c.name, std::strlen(c.name), c.arraySize, &isArrayName))
            << c.name;
        EXPECT_EQ(c.isArrayName, isArrayName) << c.name;
    }
}

TEST(GpuProgramParamTableTests, DefineSectionsKeepNestedIfs)
{
    EngineString source("common\n#ifdef VERTEX\nv1\n#if A\nv2\n#endif\nv3\n#endif\nmid\n"
                        "#ifdef VERTEXLIT\nlit\n#endif\n#ifdef VERTEX\nv4\n#endif\nend\n");
    EngineString remainder;
    EngineString vertex = ExtractDefineSection("VERTEX", source, &remainder);
    // The text after the macro's name up to the matching #endif is taken, its line break included,
    // and the two VERTEX sections are joined. The inner #endif closes #if A and stays in the text.
    // VERTEXLIT only begins with the same letters, so its section remains in the remainder.
    EXPECT_STREQ("\nv1\n#if A\nv2\n#endif\nv3\n\nv4\n", vertex.c_str());
    EXPECT_STREQ("common\nmid\n#ifdef VERTEXLIT\nlit\n#endif\nend\n", remainder.c_str());

    // With no such section the result is empty and the remainder is the whole source, replacing
    // what the previous call left there.
    EXPECT_STREQ("", ExtractDefineSection("FRAGMENT", source, &remainder).c_str());
    EXPECT_STREQ(source.c_str(), remainder.c_str());
}

namespace
{
// Gives the creators below a real object to return; applying it consumes nothing from the buffer.
class CountingProgram : public GpuProgram
{
public:
    const uint8_t* ApplyGpuProgram(const GpuProgramParamTable&, const uint8_t* buffer) override
    {
        return buffer;
    }
};

int s_GLSLCreated = 0;
int s_LastMode = 0;
GpuProgram* CreateCountingGLSL(int mode, const uint8_t*, size_t, CreateGpuProgramOutput&)
{
    ++s_GLSLCreated;
    s_LastMode = mode;
    return new CountingProgram;
}
// Shares the counter with the GLSL creator, so one check covers both, but records no mode.
GpuProgram* CreateCountingMetal(int, const uint8_t*, size_t)
{
    ++s_GLSLCreated;
    return new CountingProgram;
}

struct CreationCase
{
    int renderer;
    int level;
    int type;
    bool created;
};
} // namespace

TEST(GpuProgramCreationTests, ProgramTypesByRendererAndLevel)
{
    // Copies of the hooks and of the GL caps, written back at the end. The checks in between are
    // EXPECTs, so a failure does not skip the restoring.
    GpuProgramFactoryHooks saved = GetGpuProgramFactoryHooks();
    GetGpuProgramFactoryHooks().createGLSL = &CreateCountingGLSL;
    GetGpuProgramFactoryHooks().createMetal = &CreateCountingMetal;
    GraphicsCapsGLES savedCaps = GetGraphicsCaps().gles;
    // With these three off, the GL level is the only capability that differs from case to case.
    GetGraphicsCaps().gles.hasES2Compatibility = false;
    GetGraphicsCaps().gles.hasES3Compatibility = false;
    GetGraphicsCaps().gles.hasES31Compatibility = false;

    std::vector<CreationCase> cases = {
        {11, 4, 2, true},  {11, 3, 2, false}, {8, 3, 3, true},    {11, 2, 4, true},  {11, 1, 4, false},
        {8, 1, 5, true},   {17, 6, 6, true},  {17, 8, 7, false},  {17, 11, 8, true}, {16, 4, 2, false},
        {16, 0, 23, true}, {16, 0, 24, true}, {11, 4, 23, false},
    };
    // These types are refused without an attempt to create them: the counter must stay at 0.
    for (int type : {1, 9, 15, 22})
        cases.push_back({11, 4, type, false});
    for (const CreationCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "renderer " << c.renderer << " level " << c.level << " type " << c.type);
        GetGraphicsCaps().gles.glLevel = c.level;
        s_GLSLCreated = 0;
        CreateGpuProgramOutput output;
        // The counting creators ignore data and size, so null and 0 are enough here.
        GpuProgram* program = CreateGpuProgram(c.renderer, c.type, nullptr, 0, output);
        EXPECT_EQ(c.created, program != nullptr);
        EXPECT_EQ(c.created ? 1 : 0, s_GLSLCreated);
        // Types 23 and 24 go to the Metal creator, which leaves s_LastMode at the value of an
        // earlier case.
        if (c.created && c.type < 23)
        {
            EXPECT_EQ(c.type, s_LastMode);
        }
        delete program;
    }

    {
        LogCapture capture;
        capture.Expect("GpuProgram creation error: shader program type is unrecognised. You might have a "
                       "precompiled shader asset from an old Orvex version.",
                       2);
        CreateGpuProgramOutput output;
        // Types 0 and 25 lie just outside the range that is handled; each call returns null and
        // logs the message once.
        EXPECT_EQ(nullptr, CreateGpuProgram(11, 0, nullptr, 0, output));
        EXPECT_EQ(nullptr, CreateGpuProgram(11, 25, nullptr, 0, output));
    }

    // Usability on the current device; the null device takes every type.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    RecordingGfxDevice nullDevice(kGfxRendererUnsupported);
    SetGfxDevice(&nullDevice);
    // The result 0 means usable, and any type gets it here, even 0 and 25, which cannot be
    // created.
    for (int type : {0, 1, 2, 9, 23, 25})
        EXPECT_EQ(0, IsGpuProgramTypeUsable(type)) << type;
    RecordingGfxDevice gles(kGfxRendererOpenGLES3x);
    SetGfxDevice(&gles);
    GetGraphicsCaps().gles.glLevel = 2;
    // At level 2 the GLES3x device takes type 4 but not type 2, in line with the creation cases
    // above for renderer 11.
    EXPECT_EQ(0, IsGpuProgramTypeUsable(4));
    EXPECT_EQ(1, IsGpuProgramTypeUsable(2));
    EXPECT_EQ(1, IsGpuProgramTypeUsable(23));
    EXPECT_EQ(0, IsGpuProgramTypeUsable(25));
    SetGfxDevice(previous);

    GetGraphicsCaps().gles = savedCaps;
    GetGpuProgramFactoryHooks() = saved;
}

namespace
{
// A table of a float, two vectors, a matrix and two textures, named so that
// each step below can move them between the two sheets.
void AddRememberedParams(GpuProgramParamTable& table)
{
    table.AddVectorParam(0, 0, 1, "_TestMemoFloat", -1, nullptr);
    table.AddVectorParam(16, 0, 4, "_TestMemoVectorA", -1, nullptr);
    table.AddVectorParam(32, 0, 4, "_TestMemoVectorB", -1, nullptr);
    table.AddMatrixParam(48, 0, "_TestMemoMatrix", 4, 4, -1, nullptr);
    table.AddVectorParam(112, 0, 4, "_Time", -1, nullptr);
    table.AddTextureParam(0, 0, "_TestMemoTexA", 2, nullptr);
    table.AddTextureParam(1, 1, "_TestMemoTexB", 2, nullptr);
}

// The value buffer a table writes for the sheets, followed by its patches
// (source offset, name and destination of each).
std::vector<uint8_t> KeptValues(GpuProgramParamTable& table, const ShaderPropertySheet* material,
                                const ShaderPropertySheet* global, const BuiltinShaderParamValues& builtins)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgramParamPatches patches;
    // The patches are compared along with the values, so a remembered offset that is out of date
    // shows up even where the bytes it led to happen to be equal.
    table.PrepareValues(material, global, builtins, buffer, 0, &patches);
    std::vector<uint8_t> bytes(buffer.begin(), buffer.end());
    for (const dynamic_array<GpuProgramParamPatch>* list :
         {&patches.floats, &patches.vectors, &patches.matrices, &patches.textures})
        for (const GpuProgramParamPatch& patch : *list)
        {
            const int32_t words[3] = {patch.sourceOffset, patch.nameID,
                                      static_cast<int32_t>(patch.destinationOffset)};
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(words),
                         reinterpret_cast<const uint8_t*>(words) + sizeof(words));
        }
    return bytes;
}

// The same from a table made afresh: every value looked up.
std::vector<uint8_t> FreshValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                 const BuiltinShaderParamValues& builtins, const char* extraVector = nullptr)
{
    GpuProgramParamTable table;
    AddRememberedParams(table);
    if (extraVector != nullptr)
        table.AddVectorParam(128, 0, 4, extraVector, -1, nullptr);
    return KeptValues(table, material, global, builtins);
}
} // namespace

// A table keeps where it found its values; each change of a sheet's layout,
// or another sheet, must give what a table made afresh gives.
TEST(GpuProgramParamTableTests, RememberedLookupsFollowEveryChangeOfTheSheets)
{
    const int32_t floatID = IDOf("_TestMemoFloat"), vectorA = IDOf("_TestMemoVectorA"),
                  vectorB = IDOf("_TestMemoVectorB"), matrixID = IDOf("_TestMemoMatrix"),
                  texA = IDOf("_TestMemoTexA"), texB = IDOf("_TestMemoTexB");
    const float matrix[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    BuiltinShaderParamValues builtins;
    ShaderPropertySheet material, other, global, copySource;
    material.SetVector(vectorA, 1, 2, 3, 4);
    material.SetTextureInfo(texA, 11, 2);
    global.SetFloat(floatID, false, 0.5f);
    global.SetVector(vectorA, 9, 9, 9, 9);
    global.SetVector(vectorB, 5, 6, 7, 8);
    global.SetMatrix(matrixID, matrix);
    global.SetTextureInfo(texA, 21, 2);
    global.SetTextureInfo(texB, 22, 2);
    other.SetMatrix(matrixID, matrix);
    other.SetVector(vectorB, -1, -2, -3, -4);
    copySource.SetVector(vectorA, 7, 7, 7, 7);
    copySource.SetFloat(floatID, false, 2.5f);

    // Flat bytes of the material, read back borrowed: a sheet whose layout
    // can change under it.
    std::vector<uint8_t> flat(material.GetMemoryUsage());
    material.WriteFlat(flat.data());
    ShaderPropertySheet borrowed;
    borrowed.ReadFlatBorrowed(flat.data(), flat.size());

    GpuProgramParamTable table;
    AddRememberedParams(table);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const ShaderPropertySheet* material;
        const ShaderPropertySheet* global;
        const char* extraVector = nullptr;
    };
    // The steps build on one another and their order matters: "the first material back", for
    // instance, expects the vector and texture gained before. The sheets are held by pointer, so
    // each step sees them as they are after its change.
    const Step steps[] = {
        {"first fill", [] {}, &material, &global},
        {"the same sheets again", [] {}, &material, &global},
        {"a value changed in place", [&] { material.SetVector(vectorA, 4, 3, 2, 1); }, &material, &global},
        {"the material gains a value the global sheet had", [&] { material.SetVector(vectorB, 0, 1, 0, 1); },
         &material, &global},
        {"the material gains a texture", [&] { material.SetTextureInfo(texB, 12, 2); }, &material, &global},
        {"a texture emptied in place", [&] { material.SetTextureInfo(texA, 0, 2); }, &material, &global},
        {"another material", [] {}, &other, &global},
        {"the first material back", [] {}, &material, &global},
        {"the material cleared and filled otherwise",
         [&]
         {
             material.Clear(true);
             material.SetMatrix(matrixID, matrix);
             material.SetFloat(floatID, false, 1.5f);
         },
         &material, &global},
        {"the global sheet copied from another", [&] { global.CopyFrom(copySource); }, &material, &global},
        {"no material", [] {}, nullptr, &global},
        {"no global sheet", [] {}, &material, nullptr},
        {"a borrowed material", [] {}, &borrowed, &global},
        {"the borrowed bytes rewritten with another layout",
         [&]
         {
             // assign overwrites or moves the bytes the sheet points into, so ReadFlatBorrowed has
             // to follow before the sheet is used again.
             flat.assign(other.GetMemoryUsage(), 0);
             other.WriteFlat(flat.data());
             borrowed.ReadFlatBorrowed(flat.data(), flat.size());
         },
         &borrowed, &global},
        {"the table's parameters changed",
         [&]
         {
             // The new parameter makes the table dirty and shifts what was remembered by position.
             // The fresh table gets the same extra vector, so both write the same list.
             table.AddVectorParam(128, 0, 4, "_TestMemoVectorC", -1, nullptr);
             table.MakeReady();
         },
         &material, &global, "_TestMemoVectorC"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const std::vector<uint8_t> expected =
            FreshValues(step.material, step.global, builtins, step.extraVector);
        EXPECT_EQ(expected, KeptValues(table, step.material, step.global, builtins));
        // Once more, now from what the table remembered.
        EXPECT_EQ(expected, KeptValues(table, step.material, step.global, builtins));
    }
}

// Threads filling value buffers from one table with sheets of different
// layouts at once each get their own sheets' values.
TEST(GpuProgramParamTableTests, RememberedLookupsHoldWithThreadsOnDifferentSheets)
{
    const int32_t vectorA = IDOf("_TestMemoVectorA"), vectorB = IDOf("_TestMemoVectorB"),
                  floatID = IDOf("_TestMemoFloat");
    BuiltinShaderParamValues builtins;
    ShaderPropertySheet global;
    global.SetVector(vectorB, 5, 6, 7, 8);
    constexpr int kThreads = 4;
    ShaderPropertySheet materials[kThreads];
    std::vector<uint8_t> expected[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        // Different orders and kinds: the offsets differ from sheet to sheet.
        for (int k = 0; k < i; ++k)
            materials[i].SetVector(IDOf(("_TestMemoFiller" + std::to_string(k)).c_str()), 0, 0, 0, 0);
        materials[i].SetVector(vectorA, float(i), 1, 2, 3);
        if (i % 2 == 1)
            materials[i].SetVector(vectorB, float(-i), 0, 0, 0);
        materials[i].SetFloat(floatID, false, float(i) * 0.25f);
        expected[i] = FreshValues(&materials[i], &global, builtins);
    }
    GpuProgramParamTable table;
    AddRememberedParams(table);
    // Sorting changes the table, so it is done before the threads start and they share one that is
    // already in order.
    table.MakeReady();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // KeptValues allocates from kMemTempAlloc, so each thread sets up its memory
                // manager state first and tears it down last.
                MemoryManagerThreadInitialize();
                for (int round = 0; round < 2000; ++round)
                    if (KeptValues(table, &materials[i], &global, builtins) != expected[i])
                        mismatches.fetch_add(1);
                MemoryManagerThreadCleanup();
            });
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when all 4 * 2000 comparisons are done.
    EXPECT_EQ(0, mismatches.load());
}
