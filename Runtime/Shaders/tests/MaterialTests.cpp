// Materials: the runtime sheet built from the shader's defaults and the saved
// properties, copy on write of the shared data, queues, keywords and the
// serialized form.
#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

// A material as an older writer stored it: no tag map and no colours, texture
// entries without a scale, and float keys without their "name" field.
struct StoredMaterialTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Offset{0.0f, 0.0f};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(StoredMaterialTexEnv, "OrvexTexEnv");

struct StoredMaterialKey
{
    // Keeps the map's keys distinct while writing. The reader finds no "name" in the stored key,
    // so this number never reaches the material.
    int32_t serial = 0;
    bool operator<(const StoredMaterialKey& other) const { return serial < other.serial; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(serial, "serial");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(StoredMaterialKey, "FastPropertyName");

struct StoredMaterialSheet
{
    std::map<FastPropertyName, StoredMaterialTexEnv> m_TexEnvs;
    std::map<StoredMaterialKey, float> m_Floats;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(StoredMaterialSheet, "OrvexPropertySheet");

// The one Transfer template serves both the tree builder and the writer. Field order and alignment
// therefore agree between the tree and the bytes, which the converting read depends on.
struct StoredMaterial
{
    EngineString m_Name;
    PPtr<Shader> m_Shader;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    int32_t m_CustomRenderQueue = -1;
    StoredMaterialSheet m_SavedProperties;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Align();
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
};

namespace
{
const char* const kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

// The shader most tests use. _CullMode drives render state through Cull [_CullMode], while _Glow
// does not, and the Transparent queue tag is where the expected queue of 3000 comes from.
std::string LitShader(const char* name = "Lit")
{
    return std::string("Shader \"") + name + R"(" {
        Properties {
            _Glow ("Glow", Float) = 0.5
            _CullMode ("Cull", Float) = 2
            _Tint ("Tint", Color) = (1, 0, 0, 1)
            _MainTex ("Base", 2D) = "white" {}
        }
        SubShader { Tags { "Queue"="Transparent" } Pass { Cull [_CullMode] )" +
           kPrograms + " } } }";
}

// The ID that the material's getters and setters take; a name not seen before is registered by the
// lookup.
int32_t ID(const char* name)
{
    return FastPropertyName::LookupOrRegister(name);
}

// The same name as a key for the saved property maps, which are indexed by FastPropertyName and
// not by a plain ID.
FastPropertyName Name(const char* name)
{
    FastPropertyName result;
    result.Init(name);
    return result;
}

// Serializes a material to a flat byte vector, the form in which tests compare, edit and reread
// it.
std::vector<uint8_t> Write(Material& material, uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(flags);
    write.GetCachedWriter().InitWrite(memory);
    material.TransferWrite(write);
    // Completes the writer's pending output before the length and the blocks are read.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The memory cache stores the data in blocks of 256 bytes: byte 600 is at offset 88 of block
    // 2.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// The reverse of Write: puts the bytes into a block cache and runs the chosen reader over them.
// The cache is a local that must stay alive until EndRead, since the reader works on its blocks.
template <class Reader> void Read(Material& material, const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    Reader transfer(flags, material.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    // Each reader type has its own method on the material; if constexpr compiles only the call
    // that fits Reader.
    if constexpr (std::is_same_v<Reader, StreamRead>)
        material.TransferRead(transfer);
    else
        material.TransferSwappedRead(transfer);
    transfer.GetCachedReader().EndRead();
}

// Reads bytes whose layout is described by a type tree, which may differ from the current one. The
// bytes must have been written in exactly the layout of `stored`.
void ReadConverting(Material& material, const std::vector<uint8_t>& bytes, const TypeTree& stored,
                    uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    ConvertingRead transfer(stored.Root(), 0, bytes.size(), flags, material.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    // Enters the root node of the stored tree. When that is not possible the material is left
    // unread, and EndTransfer is called only after a successful begin.
    if (transfer.BeginTransfer("Base", "Material", nullptr, true) != 0)
    {
        material.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// A registered material with an instance ID but no shader assigned. Tests fill its saved
// properties first and then assign a shader or read data into it.
Material& NewMaterial()
{
    return *static_cast<Material*>(
        AllocateInstanceID(ProduceObjectOfClass<Material>(kMemBaseObject, kCreationModeRegister)));
}

class MaterialTest : public ShaderObjectTest
{
};
} // namespace

TEST_F(MaterialTest, SheetTakesShaderDefaultsAndSavesThem)
{
    Shader& shader = MakeShader(LitShader());
    Material& material = *Material::CreateMaterial(shader, 0);
    EXPECT_STREQ("Lit", material.GetName());
    EXPECT_FLOAT_EQ(0.5f, material.GetFloat(ID("_Glow")));
    EXPECT_FLOAT_EQ(1.0f, material.GetColor(ID("_Tint")).r);
    const OrvexPropertySheet& saved = material.GetSavedProperties();
    EXPECT_EQ(1u, saved.m_Floats.count(Name("_Glow")));
    EXPECT_EQ(1u, saved.m_Colors.count(Name("_Tint")));
    EXPECT_EQ(0u, saved.m_Colors.count(Name("_MainTex_ST"))) << "derived vectors are not saved";
    ASSERT_EQ(1u, saved.m_TexEnvs.count(Name("_MainTex")));
    EXPECT_FLOAT_EQ(1.0f, saved.m_TexEnvs.at(Name("_MainTex")).m_Scale.x);
    // The "white" default is not saved as a reference: the entry exists with scale 1 and instance
    // ID 0.
    EXPECT_EQ(0, saved.m_TexEnvs.at(Name("_MainTex")).m_Texture.GetInstanceID());
}

// Materials in data files are produced and read like any other object.
TEST_F(MaterialTest, MaterialInADataFileLoadsWithItsSavedValues)
{
    Shader& shader = MakeShader(LitShader());
    Material* written = Material::CreateMaterial(shader, 0);
    // Differs from the shader's default of 0.5, so a default cannot pass for the loaded value.
    written->SetFloat(ID("_Glow"), 0.25f);
    LiveObjectFileWriter writer(15, false);
    // The local ID 1 given here is the one used to look the object up after loading.
    writer.Add(*written, 1);
    WriteFile("material.assets", writer.Write());
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("material.assets").c_str()));
    const int32_t instanceID =
        GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf("material.assets").c_str(), 1);
    auto* loaded = dynamic_cast<Material*>(GetInstanceIDMap()->Find(instanceID));
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Lit", loaded->GetName());
    ASSERT_EQ(1u, loaded->GetSavedProperties().m_Floats.count(Name("_Glow")));
    EXPECT_FLOAT_EQ(0.25f, loaded->GetSavedProperties().m_Floats.at(Name("_Glow")));
}

TEST_F(MaterialTest, FloatOnSheetOnlyIsReadableButNotSavedAndGoneAfterReset)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    const int32_t extra = ID("_SheetOnly");
    material.SetFloat(extra, 3.0f);
    EXPECT_TRUE(material.HasProperty(extra));
    EXPECT_FLOAT_EQ(3.0f, material.GetFloat(extra));
    // SetFloat writes to the runtime sheet, but the saved map takes only properties it already
    // knows. Reset rebuilds the sheet from the shader and the saved map, so the extra value is
    // lost, and reading a missing float gives 0.
    EXPECT_EQ(0u, material.GetSavedProperties().m_Floats.count(Name("_SheetOnly")));
    material.Reset();
    EXPECT_FALSE(material.HasProperty(extra));
    EXPECT_FLOAT_EQ(0.0f, material.GetFloat(extra));
}

TEST_F(MaterialTest, SavedButUndeclaredPropertyIsAbsentFromSheetAndStillWritten)
{
    Shader& shader = MakeShader(LitShader());
    Material& material = NewMaterial();
    material.GetSavedProperties().m_Floats[Name("_Stale")] = 7.0f;
    material.GetSavedProperties().m_Floats[Name("_Glow")] = 0.25f;
    // The saved values are set before the shader because assigning it builds the sheet. Only
    // declared names are taken over, so _Glow becomes 0.25 and _Stale stays out.
    material.SetShader(&shader);
    EXPECT_FALSE(material.HasProperty(ID("_Stale")));
    EXPECT_FLOAT_EQ(0.25f, material.GetFloat(ID("_Glow"))) << "saved values override defaults";
    Material& copy = NewMaterial();
    Read<StreamRead>(copy, Write(material));
    // Writing goes by the saved map and not by the sheet, so a value the current shader does not
    // declare survives a save and load.
    EXPECT_FLOAT_EQ(7.0f, copy.GetSavedProperties().m_Floats.at(Name("_Stale")));
}

TEST_F(MaterialTest, TextureSetWithoutSavedEntryReadsBackNull)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    // The name is neither declared by the shader nor saved, so the setter must cope without a
    // saved entry to update.
    material.SetTexture(ID("_OtherTex"), nullptr);
    EXPECT_EQ(nullptr, material.GetTexture(ID("_OtherTex")));
}

TEST_F(MaterialTest, HeldSharedDataIsUnchangedByLaterSetColor)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    // Takes a reference. While it is held, a change must not touch this object, because the holder
    // may still be reading it; every acquire needs a matching release.
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    material.SetColor(ID("_Tint"), ColorRGBA(0, 1, 0, 1));
    const int index = held->properties.FindIndex(kShaderPropVector, ID("_Tint"));
    ASSERT_GE(index, 0);
    // The held data still has the red default (x is 1) while the material already reads green.
    EXPECT_FLOAT_EQ(1.0f, held->properties.GetVectorAt(index).x);
    EXPECT_FLOAT_EQ(1.0f, material.GetColor(ID("_Tint")).g);
    SharedMaterialData* current = material.AcquireSharedMaterialData();
    EXPECT_NE(held, current) << "the material continues on a copy";
    ThreadSharedObject::ReleaseWithoutLabel(current);
    ThreadSharedObject::ReleaseWithoutLabel(held);
}

TEST_F(MaterialTest, RenderStateFloatChangesStateKeyOtherFloatsLeaveHashes)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    SharedMaterialData* before = material.AcquireSharedMaterialData();
    const uint32_t key = before->stateKey;
    // Released before the changes below, so the material no longer shares its data with this test.
    ThreadSharedObject::ReleaseWithoutLabel(before);

    material.SetFloat(ID("_Glow"), 9.0f);
    EXPECT_FALSE(material.GetSharedMaterialData().staleHashes);
    material.SetFloat(ID("_CullMode"), 1.0f);
    // _CullMode is used by the pass state, so changing it from 2 to 1 marks the hashes as stale.
    // They are not recomputed here but when the data is next acquired, which is why the new key is
    // compared after that call.
    EXPECT_TRUE(material.GetSharedMaterialData().staleHashes);
    SharedMaterialData* after = material.AcquireSharedMaterialData();
    EXPECT_NE(key, after->stateKey);
    ThreadSharedObject::ReleaseWithoutLabel(after);
}

TEST_F(MaterialTest, QueuesFollowTheShader)
{
    Shader& shader = MakeShader(LitShader());
    Material& material = *Material::CreateMaterial(shader, 0);
    EXPECT_EQ(3000, material.GetActualRenderQueue());
    material.SetCustomRenderQueue(-5);
    // A negative queue is stored as given but does not override: the actual queue stays the
    // shader's 3000. A value such as 1234 does override it.
    EXPECT_EQ(-5, material.GetCustomRenderQueue());
    EXPECT_EQ(3000, material.GetActualRenderQueue());
    material.SetCustomRenderQueue(1234);
    EXPECT_EQ(1234, material.GetActualRenderQueue());
    Shader& other = MakeShader(TextShaderSource("Plain"));
    material.SetShader(&other);
    // Assigning another shader drops the override of 1234, so the new shader's own queue applies.
    EXPECT_EQ(2000, material.GetActualRenderQueue());
    EXPECT_EQ(1, material.GetPassCount());
}

TEST_F(MaterialTest, KeywordsRewriteStringOnlyOnChange)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    material.EnableKeyword("MAT_B");
    material.EnableKeyword("MAT_A");
    // The keywords were enabled in the order B, A; the string is sorted, so it does not depend on
    // the order of the calls.
    EXPECT_STREQ("MAT_A MAT_B", material.GetShaderKeywordsString().c_str());
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    material.EnableKeyword("MAT_A");
    // With the data held, any write would have moved the material to a copy. The unchanged pointer
    // shows that nothing was written.
    EXPECT_EQ(held, &material.GetSharedMaterialData()) << "an enabled keyword changes nothing";
    EXPECT_FALSE(material.GetSharedMaterialData().staleHashes);
    ThreadSharedObject::ReleaseWithoutLabel(held);
    material.DisableKeyword("MAT_B");
    EXPECT_STREQ("MAT_A", material.GetShaderKeywordsString().c_str());
}

TEST_F(MaterialTest, CopyHasValuesAndKeywordsButNoHideFlagsOrOwner)
{
    Material& source = *Material::CreateMaterial(MakeShader(LitShader()), 61);
    source.SetColor(ID("_Tint"), ColorRGBA(0, 0, 1, 1));
    source.EnableKeyword("MAT_COPY");
    source.SetCustomRenderQueue(2500);
    Material& copy = *Material::CreateMaterialCopy(source, 0);
    // The hide flags come from the argument 0 and not from the source's 61, while values, keywords
    // and the custom queue are taken from the source.
    EXPECT_EQ(0, copy.GetHideFlags());
    EXPECT_EQ(0, copy.GetOwnerRenderer());
    EXPECT_FLOAT_EQ(1.0f, copy.GetColor(ID("_Tint")).b);
    EXPECT_STREQ("MAT_COPY", copy.GetShaderKeywordsString().c_str());
    EXPECT_EQ(source.GetShaderKeywordSet(), copy.GetShaderKeywordSet());
    EXPECT_EQ(2500, copy.GetActualRenderQueue());
}

TEST_F(MaterialTest, WriteIsSortedByNameWhateverTheSetOrder)
{
    Shader& shader = MakeShader(LitShader());
    Material& first = NewMaterial();
    first.SetShader(&shader);
    Material& second = NewMaterial();
    second.SetShader(&shader);
    // IDs handed out in one order, entries named in the other.
    first.GetSavedProperties().m_Floats[Name("_ZetaOrder")] = 1.0f;
    first.GetSavedProperties().m_Floats[Name("_AlphaOrder")] = 2.0f;
    second.GetSavedProperties().m_Floats[Name("_AlphaOrder")] = 2.0f;
    second.GetSavedProperties().m_Floats[Name("_ZetaOrder")] = 1.0f;
    // The name is part of the written bytes, so it has to match before the two outputs can be
    // compared.
    second.SetName(first.GetName());
    EXPECT_EQ(Write(first), Write(second));
}

TEST_F(MaterialTest, MaterialWrittenBeforeBuildListsShaderDefaults)
{
    Shader& shader = MakeShader(LitShader());
    Material& material = NewMaterial();
    material.GetSavedProperties().m_Floats[Name("_Glow")] = 0.75f;
    // As a freshly read material: a shader, never built.
    std::vector<uint8_t> bytes;
    {
        Material& source = NewMaterial();
        source.SetShader(&shader);
        // SetShader has already built the sheet and filled the saved map. Both are emptied again
        // so that Write starts from a material holding only _Glow.
        source.ClearProperties();
        source.GetSavedProperties().Clear();
        source.GetSavedProperties().m_Floats[Name("_Glow")] = 0.75f;
        bytes = Write(source);
    }
    Read<StreamRead>(material, bytes);
    const OrvexPropertySheet& saved = material.GetSavedProperties();
    EXPECT_FLOAT_EQ(0.75f, saved.m_Floats.at(Name("_Glow")));
    // Only _Glow was in the saved map, so this 2 comes from the shader's default for _CullMode.
    // Writing an unbuilt material must still list every declared property, with saved values
    // taking precedence.
    EXPECT_FLOAT_EQ(2.0f, saved.m_Floats.at(Name("_CullMode")));
    EXPECT_EQ(1u, saved.m_Colors.count(Name("_Tint")));
    EXPECT_EQ(1u, saved.m_TexEnvs.count(Name("_MainTex")));
}

TEST_F(MaterialTest, PlainAndSwappedReadsGiveOneResultAndTagsTravelAsNames)
{
    Shader& shader = MakeShader(LitShader());
    Material& source = *Material::CreateMaterial(shader, 0);
    source.SetFloat(ID("_Glow"), 0.125f);
    source.EnableKeyword("MAT_SWAP");
    source.SetCustomRenderQueue(2100);
    source.SetTag(GetShaderTagID("RenderType"), GetShaderTagID("MatOpaqueX"));
    FastPropertyName noninit;
    // A key without a name is written as the text "<noninit>". It comes back as an ordinary
    // registered name, which is why the check below looks it up through Name.
    source.GetSavedProperties().m_Floats[noninit] = 4.0f;

    Material& plain = NewMaterial();
    Read<StreamRead>(plain, Write(source));
    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    std::vector<uint8_t> swappedBytes = Write(source);
    // Swapping needs the type tree to know the size of each field, since text must keep its byte
    // order while numbers are reversed.
    ASSERT_TRUE(SwapObjectBytes(tree, swappedBytes));
    Material& swapped = NewMaterial();
    Read<SwappedStreamRead>(swapped, swappedBytes, kTransferOtherByteOrder);
    Material& converted = NewMaterial();
    ReadConverting(converted, Write(source), tree);
    Material& convertedSwapped = NewMaterial();
    // The converting reader handles both byte orders; the flag tells it that these bytes are
    // swapped.
    ReadConverting(convertedSwapped, swappedBytes, tree, kTransferOtherByteOrder);
    for (Material* read : {&plain, &swapped, &converted, &convertedSwapped})
    {
        // Writing the read material again must give the same bytes, which covers all serialized
        // fields at once; the checks after it only make failures easier to place.
        EXPECT_EQ(Write(source), Write(*read));
        EXPECT_EQ(shader.GetInstanceID(), read->GetShaderInstanceID());
        EXPECT_STREQ("MAT_SWAP", read->GetShaderKeywordsString().c_str());
        // A tag's ID is a number handed out at run time, so the data has to carry the tag's name
        // and the reader has to look up the ID again.
        EXPECT_EQ(GetShaderTagID("MatOpaqueX"), read->GetTag(GetShaderTagID("RenderType")));
        EXPECT_FLOAT_EQ(4.0f, read->GetSavedProperties().m_Floats.at(Name("<noninit>")));
    }
}

TEST_F(MaterialTest, DuplicateSavedEntriesLoadTheFirst)
{
    Material& source = NewMaterial();
    source.GetSavedProperties().m_Floats[Name("_DupA")] = 1.0f;
    source.GetSavedProperties().m_Floats[Name("_DupB")] = 2.0f;
    std::vector<uint8_t> bytes = Write(source);
    // Rename the second entry to the first's name (same length).
    const char* renamed = "_DupB";
    // Searches for the five characters without a terminator, since stored strings are located by a
    // length word in front.
    auto at = std::search(bytes.begin(), bytes.end(), renamed, renamed + 5);
    ASSERT_NE(bytes.end(), at);
    // Turns "_DupB" into "_DupA". Entries are written in name order, so the one with 1 comes
    // first; if a later duplicate replaced it, the result would be 2.
    at[4] = 'A';
    Material& read = NewMaterial();
    Read<StreamRead>(read, bytes);
    EXPECT_EQ(1u, read.GetSavedProperties().m_Floats.size());
    EXPECT_FLOAT_EQ(1.0f, read.GetSavedProperties().m_Floats.at(Name("_DupA")));
}

TEST_F(MaterialTest, OversizedMapCountReadsNoEntries)
{
    Material& source = NewMaterial();
    source.GetSavedProperties().m_Floats[Name("_Counted")] = 1.0f;
    std::vector<uint8_t> bytes = Write(source);
    const char* name = "_Counted";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + 8);
    ASSERT_NE(bytes.end(), at);
    // The count precedes the entry's name length.
    const size_t countOffset = static_cast<size_t>(at - bytes.begin()) - 8;
    const int32_t huge = 0x7fffffff;
    // Claims far more entries than the data can hold. The reader must reject the count before it
    // allocates or loops, and leave the map empty rather than keep the one real entry.
    std::memcpy(bytes.data() + countOffset, &huge, 4);
    Material& read = NewMaterial();
    LogCapture log;
    Read<StreamRead>(read, bytes);
    log.Expect("is corrupted");
    EXPECT_TRUE(read.GetSavedProperties().m_Floats.empty());
}

TEST_F(MaterialTest, MissingShaderDrawsWithErrorShader)
{
    Material& material = NewMaterial();
    material.SetShader(nullptr);
    // A null shader is not handed to callers: GetShader answers with the error shader, and the
    // queue falls back to 2000.
    EXPECT_EQ(Shader::GetErrorShader(), material.GetShader());
    EXPECT_EQ(2000, material.GetActualRenderQueue());
}

TEST_F(MaterialTest, RendererInstanceIsReusedAndNamesStack)
{
    Material& shared = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    shared.SetFloat(ID("_Glow"), 0.3f);
    Material* first = Material::InstantiateForRenderer(&shared, 4242, false);
    ASSERT_NE(&shared, first);
    // The instance remembers its renderer, so asking again for renderer 4242 returns the same
    // object instead of another copy.
    EXPECT_EQ(first, Material::InstantiateForRenderer(first, 4242, false));
    EXPECT_STREQ("Lit (Instance)", first->GetName());
    EXPECT_FLOAT_EQ(0.3f, first->GetFloat(ID("_Glow")));
    Material* second = Material::InstantiateForRenderer(first, 4343, false);
    // A different renderer gets its own copy, even of an instance. The suffix is added to the
    // source's current name, so it appears twice.
    EXPECT_STREQ("Lit (Instance) (Instance)", second->GetName());
    EXPECT_EQ(4343, second->GetOwnerRenderer());
}

TEST_F(MaterialTest, SetPassRestoresTheContextKeywords)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    material.EnableKeyword("MAT_PASS");
    ShaderPassContext context;
    context.keywords.Enable(GetShaderKeywordIndex("CTX_ONLY"));
    // A copy of the set as it was before the pass. SetPass may use MAT_PASS for its own work but
    // must not leave it in the context, where it would affect the next material drawn.
    const ShaderKeywordSet before = context.keywords;
    material.SetPass(0, context, 0);
    EXPECT_EQ(before, context.keywords);
}

TEST_F(MaterialTest, RenderStateFloatChangesStateKeyAtNextSetPass)
{
    Material& material = *Material::CreateMaterial(MakeShader(LitShader()), 0);
    const uint32_t key = material.GetSharedMaterialData().stateKey;
    material.SetFloat(ID("_CullMode"), 0.0f);
    ShaderPassContext context;
    material.SetPass(0, context, 0);
    // SetPass also brings stale hashes up to date, so a changed render state is noticed without an
    // explicit acquire.
    EXPECT_NE(key, material.GetSharedMaterialData().stateKey);
    EXPECT_FALSE(material.GetSharedMaterialData().staleHashes);
}

TEST_F(MaterialTest, ConvertingReadOfAnOlderLayoutReusesOneWorkingEntry)
{
    Shader& shader = MakeShader(LitShader());
    StoredMaterial stored;
    stored.m_Name = "Older";
    stored.m_Shader = &shader;
    stored.m_CustomRenderQueue = 2450;
    stored.m_SavedProperties.m_TexEnvs[Name("_OldA")].m_Offset = Vector2f(0.5f, 0.25f);
    // The second entry differs from the first in its offset. If the reader carried values over
    // from one entry to the next, _OldB would show 0.5 or 0.25.
    stored.m_SavedProperties.m_TexEnvs[Name("_OldB")].m_Offset = Vector2f(0.75f, 0.0f);
    stored.m_SavedProperties.m_Floats[StoredMaterialKey{1}] = 3.0f;
    stored.m_SavedProperties.m_Floats[StoredMaterialKey{2}] = 4.0f;
    TypeTree tree;
    {
        TypeTreeBuild build(tree, 0);
        build.BeginTransfer("Base", "Material", nullptr, 0);
        // The same object and the same Transfer describe the tree here and write the bytes below,
        // so the two cannot drift apart.
        stored.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    stored.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];

    Material& material = NewMaterial();
    // Gives the material a tag, a texture entry and a colour before reading, to show what a read
    // replaces, clears or keeps when the stored layout lacks a field.
    material.SetTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    material.GetSavedProperties().m_TexEnvs[Name("_Replaced")] = OrvexTexEnv();
    material.GetSavedProperties().m_Colors[Name("_Kept")] = ColorRGBA(0, 1, 0, 1);
    ReadConverting(material, bytes, tree);

    EXPECT_STREQ("Older", material.GetName());
    EXPECT_EQ(shader.GetInstanceID(), material.GetShaderInstanceID());
    EXPECT_EQ(2450, material.GetCustomRenderQueue());
    EXPECT_EQ(-1, material.GetTag(GetShaderTagID("RenderType"))) << "no stored tags leaves none";
    const OrvexPropertySheet& saved = material.GetSavedProperties();
    EXPECT_EQ(1u, saved.m_Colors.count(Name("_Kept"))) << "a map the data lacks is left alone";
    ASSERT_EQ(2u, saved.m_TexEnvs.size()) << "a stored map replaces the entries";
    const OrvexTexEnv& a = saved.m_TexEnvs.at(Name("_OldA"));
    const OrvexTexEnv& b = saved.m_TexEnvs.at(Name("_OldB"));
    // The stored entries have no scale, so it must come from a default of 1 and not be left at 0.
    // The texture, which was stored as null, stays at instance ID 0.
    EXPECT_FLOAT_EQ(1.0f, a.m_Scale.x);
    EXPECT_FLOAT_EQ(1.0f, b.m_Scale.y);
    EXPECT_FLOAT_EQ(0.5f, a.m_Offset.x);
    EXPECT_FLOAT_EQ(0.75f, b.m_Offset.x);
    EXPECT_EQ(0, b.m_Texture.GetInstanceID());
    // Keys without a name keep the working entry's key (-1): the first wins.
    ASSERT_EQ(1u, saved.m_Floats.size());
    // Both stored keys end up as the default key. The value 3 belongs to serial 1, which was
    // written first; the entry with 4 is dropped as a duplicate.
    EXPECT_FLOAT_EQ(3.0f, saved.m_Floats.at(FastPropertyName()));
}

TEST_F(MaterialTest, ShaderReferenceToAMissingObjectDrawsWithTheErrorShader)
{
    Shader& shader = MakeShader(LitShader());
    Material* written = Material::CreateMaterial(shader, 0);
    written->SetName("Orphan");
    LiveObjectFileWriter writer(15, false);
    writer.Add(*written, 1);
    // The shader is referred to in this file under a path ID it does not hold.
    writer.MapExternalReference(shader.GetInstanceID(), 0, 99);
    WriteFile("orphan.assets", writer.Write());
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("orphan.assets").c_str()));
    const int32_t instanceID =
        GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf("orphan.assets").c_str(), 1);
    auto* loaded = dynamic_cast<Material*>(GetInstanceIDMap()->Find(instanceID));
    ASSERT_NE(nullptr, loaded);
    // A reference that cannot be resolved keeps a non-zero ID instead of becoming null, so an
    // object that appears later under that ID can still be found.
    EXPECT_NE(0, loaded->GetShaderInstanceID());
    EXPECT_NE(shader.GetInstanceID(), loaded->GetShaderInstanceID());
    EXPECT_EQ(Shader::GetErrorShader(), loaded->GetShader());
    EXPECT_EQ(2000, loaded->GetActualRenderQueue());
    ShaderPassContext context;
    if (loaded->GetPassCount() > 0)
        loaded->SetPass(0, context, 0);
    // The saved _Glow has no effect on the sheet because the shader in use does not declare it, so
    // the getter returns 0.
    EXPECT_FLOAT_EQ(0.0f, loaded->GetFloat(ID("_Glow")));
}

TEST_F(MaterialTest, CollectorMarksTheShaderAndEverySavedTexture)
{
    Shader& shader = MakeShader(LitShader());
    Material& material = *Material::CreateMaterial(shader, 0);
    // Any object stands in for a texture: marking goes by instance ID.
    Material& texture = NewMaterial();
    // Nothing refers to this object, so it must stay unmarked; without it, a collector that marks
    // everything would pass.
    Material& unrelated = NewMaterial();
    // The reference is put only into the saved map and not set through SetTexture, so the
    // collector has to follow the saved properties.
    material.GetSavedProperties().m_TexEnvs[Name("_MainTex")].m_Texture =
        PPtr<Texture>(texture.GetInstanceID());

    GarbageCollectorState state;
    Object* const snapshot[] = {&material, &shader, &texture, &unrelated};
    for (Object* object : snapshot)
    {
        // The index is taken before push_back and so matches the new entry: 0 is the material, 1
        // the shader, 2 the texture and 3 the unrelated object. The checks below use these
        // positions.
        state.indexMap[object->GetInstanceID()] = static_cast<int32_t>(state.objects.size());
        state.objects.push_back(GCObjectEntry{object, static_cast<uint32_t>(object->GetClassID())});
    }
    GenericSlowGarbageCollector collector(state);
    collector.MarkRootByInstanceID(material.GetInstanceID());
    // Marking the root only starts the work; Drain follows the references from there, so
    // reachability is final only after it.
    collector.Drain();
    EXPECT_TRUE(state.objects[1].IsReachable());
    EXPECT_TRUE(state.objects[2].IsReachable());
    EXPECT_FALSE(state.objects[3].IsReachable());
}

// A material awoken before the shader it refers to (a record of the same file
// read after it) keeps its saved values: the sheet is built at the first use,
// against the shader that has arrived by then.
TEST_F(MaterialTest, SavedValuesReachTheSheetWhenTheShaderArrivesAfterTheMaterial)
{
    // The error shader is there, as in a player, to stand in meanwhile.
    SetCurrentDirectory(m_Folder.c_str());
    // The folder and the resource file have to exist before InitializeBuiltinResources, which
    // loads the error shader from them.
    mkdir(PathOf("Library").c_str(), 0755);
    WriteFile("Library/orvex default resources",
              WriteShaderFile({MakeErrorShaderFixture(17), MakeClearShaderFixture(68)}));
    InitializeBuiltinResources();
    ASSERT_NE(nullptr, Shader::GetErrorShader());
    Shader& shader = MakeShader(LitShader());
    Material* written = Material::CreateMaterial(shader, 0);
    written->SetFloat(ID("_Glow"), 0.25f);
    LiveObjectFileWriter writer(15, false);
    writer.Add(*written, 1);
    // Path ID 99 is not in the file, so the material loads with an ID for a shader that does not
    // exist yet.
    writer.MapExternalReference(shader.GetInstanceID(), 0, 99);
    WriteFile("early.assets", writer.Write());
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("early.assets").c_str()));
    const int32_t instanceID =
        GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf("early.assets").c_str(), 1);
    auto* loaded = dynamic_cast<Material*>(GetInstanceIDMap()->Find(instanceID));
    // No property is read between loading and the shader's arrival, because the first use would
    // already build the sheet.
    ASSERT_NE(nullptr, loaded);
    // The shader comes into being under the identifier the material refers to.
    auto* arrived = static_cast<Shader*>(ProduceObject(Shader::kClassID, loaded->GetShaderInstanceID(),
                                                       kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(nullptr, arrived);
    // Only the shader's name differs from the earlier source; it declares the same properties, so
    // the saved _Glow has a place on the sheet.
    arrived->SetScript(EngineString(LitShader("Late").c_str()));
    EXPECT_EQ(arrived, loaded->GetShader());
    // 0.25 is the saved value; 0.5 would mean that the sheet had been built from the shader's
    // defaults alone, and 0 that it was still based on the error shader.
    EXPECT_FLOAT_EQ(0.25f, loaded->GetFloat(ID("_Glow")));
    EXPECT_FLOAT_EQ(1.0f, loaded->GetColor(ID("_Tint")).r) << "the shader's defaults fill the rest";
}
