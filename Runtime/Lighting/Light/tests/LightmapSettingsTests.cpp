// The lightmap settings: their serialized form and its upgrades, the texture
// tables and decode values, the light-probe forwards, and the bookkeeping of
// additive loads and unloads through the scene hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/OldLayoutRead.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// The second half is three times the first, so the small nonzero values used here give two
// different halves and a comparison notices halves that were swapped or lost: HashOf(9) holds 9
// and 27.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    hash.u64[1] = value * 3;
    return hash;
}

// Reset runs after creation so that a test starts from the default values instead of whatever a
// new object holds. The caller owns the result and has to pass it to DestroyObjectImmediate; the
// fixtures do that in TearDown.
LightmapSettings* NewSettings()
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    return settings;
}

// With firstID 0 the references stay null and only the count matters. Otherwise each entry takes
// two consecutive IDs, direct lightmap first: Lightmaps(2, 50) gives 50 and 51 to entry 0, and 52
// and 53 to entry 1.
dynamic_array<LightmapData> Lightmaps(size_t count, int32_t firstID = 0)
{
    dynamic_array<LightmapData> lightmaps(kMemDynamicArray);
    for (size_t i = 0; i < count; ++i)
    {
        LightmapData data;
        if (firstID != 0)
        {
            data.m_Lightmap = PPtr<Texture2D>(firstID + static_cast<int32_t>(2 * i));
            data.m_IndirectLightmap = PPtr<Texture2D>(firstID + static_cast<int32_t>(2 * i + 1));
        }
        lightmaps.push_back(data);
    }
    return lightmaps;
}

// Fills a mapping of one system per atlas, one renderer per system.
void FillMapping(EnlightenSceneMapping& mapping, int systems, int32_t firstRendererID)
{
    // System, atlas and renderer indices all start at 0, so the mapping has to be empty on entry;
    // filling one that already has entries would make the new ones point at the old.
    for (int s = 0; s < systems; ++s)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(firstRendererID + s);
        renderer.systemId = s;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s);
        system.rendererSize = 1;
        system.atlasIndex = s;
        // The hash is derived from the renderer ID, so mappings filled from different first IDs
        // hold different systems. Two scenes merged in a test can then be told apart.
        system.inputSystemHash = HashOf(static_cast<uint64_t>(firstRendererID) + static_cast<uint64_t>(s));
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = s;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // The entries were pushed straight into the arrays, which leaves the lookup behind
    // GetRendererInformation out of step until it is rebuilt.
    mapping.RebuildRendererIndex();
}

// The probes need an instance ID because the settings refer to them through a PPtr, which finds
// its object by that ID. The caller destroys them.
LightProbes* NewProbes()
{
    return static_cast<LightProbes*>(
        AllocateInstanceID(ProduceObjectOfClass<LightProbes>(kMemBaseObject, kCreationModeRegister)));
}

// Read by QueryColorSpace at the time of the call. The value outlives a test, so a test sets it
// before it installs the query.
int s_ColorSpace = kGammaColorSpace;
bool QueryColorSpace(int* out)
{
    *out = s_ColorSpace;
    return true;
}

// Puts fresh settings into the global manager slot for the length of one test. Code that looks the
// settings up through the slot therefore works on m_Settings, and the test can inspect the same
// object directly.
class LightmapSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousSettings = GetGameManagerPtrFromSlot(kLightmapSettingsSlot);
        m_Settings = NewSettings();
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The slot gets its earlier manager back before the settings are destroyed, so at no time
        // does it point at a dead object.
        SetGameManagerInSlot(kLightmapSettingsSlot, m_PreviousSettings);
        DestroyObjectImmediate(m_Settings, 0);
        // The query is global too. Clearing it here covers a test that installs one and ends
        // without removing it.
        SetPlayerColorSpaceQuery(nullptr);
    }

    // Not owned; kept just to be put back, and may be null when the slot was empty.
    GameManager* m_PreviousSettings = nullptr;
    LightmapSettings* m_Settings = nullptr;
};

// Checks the stream in three steps: total size, a few fields at hand-computed offsets, then a read
// back in both byte orders. The values written differ from one another so that a field landing in
// the wrong place shows up.
TEST_F(LightmapSettingsTest, PlainStreamLayoutAndBothByteOrders)
{
    FillMapping(m_Settings->m_EnlightenSceneMapping, 1, 40);
    m_Settings->m_EnlightenSceneMapping.m_Probesets.push_back(HashOf(9));
    m_Settings->m_EnlightenSceneMapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    m_Settings->m_EnlightenSceneMapping.m_Renderers[0].dynamicLightmapSTInSystem =
        Vector4f(0.5f, 0.25f, 0.125f, 2);
    m_Settings->m_Lightmaps = Lightmaps(2);
    m_Settings->m_LightmapsMode = 2;
    m_Settings->m_GISettings.m_AlbedoBoost = 3.0f;
    m_Settings->m_GISettings.m_EnvironmentLightingMode = 1;
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
    m_Settings->m_RuntimeCPUUsage = 50;

    const std::vector<uint8_t> bytes = WriteObjectTransfer(*m_Settings);
    // Mapping: five counts and one entry of 48, 52, 16, 24 and 12 bytes; the
    // probe reference 12; two lightmaps of two references; the mode; the GI
    // settings with their padding; the processor share.
    const size_t mapping = 5 * 4 + 48 + 52 + 16 + 24 + 12;
    // The mapping takes 20 + 48 + 52 + 16 + 24 + 12 = 172 bytes. With 12 for the probe reference,
    // 4 for the lightmap count, 48 for two lightmaps, 4 for the mode, 24 for the GI settings and 4
    // for the processor share, the stream is 268 bytes long.
    ASSERT_EQ(mapping + 12 + 4 + 2 * 24 + 4 + 24 + 4, bytes.size());
    int32_t systemId = -1;
    // Offset 32: the renderer count (4), the renderer reference (12) and 16 more bytes of the
    // entry come before the system ID. The variable starts at -1 so that the expected 0 has to
    // come from the stream.
    std::memcpy(&systemId, bytes.data() + 4 + 12 + 16, 4);
    EXPECT_EQ(0, systemId);
    int32_t mode = 0;
    // The mode sits at 172 + 12 + 4 + 48 = 236, which puts the start of the GI settings at 240. A
    // change in the size of an earlier field moves both.
    std::memcpy(&mode, bytes.data() + mapping + 12 + 4 + 48, 4);
    EXPECT_EQ(2, mode);
    const uint8_t* gi = bytes.data() + mapping + 12 + 4 + 48 + 4;
    float albedo = 0;
    std::memcpy(&albedo, gi + 8, 4);
    EXPECT_EQ(3.0f, albedo);
    // The flags take one byte each, at 20 and 21. Two padding bytes follow, which is why the
    // processor share is read at gi + 24 and not at gi + 22.
    EXPECT_EQ(1, gi[20]);
    EXPECT_EQ(0, gi[21]);
    int32_t cpu = 0;
    std::memcpy(&cpu, gi + 24, 4);
    EXPECT_EQ(50, cpu);

    TypeTree tree;
    // The tree describes the type and size of each field, and SwapObjectBytes needs it to know
    // which bytes to reverse together. A field missing from the tree would break the swapped read
    // below while the native one still passed.
    GenerateTypeTree(*m_Settings, tree, 0);
    EXPECT_EQ(6, tree.Root().Version());
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        LightmapSettings* other = NewSettings();
        // The returned count has to equal the stream length: a smaller one would mean that the
        // reader left bytes behind, even if the fields checked below were right.
        EXPECT_EQ(bytes.size(),
                  swap ? ReadObjectTransferSwapped(*other, swapped) : ReadObjectTransfer(*other, bytes));
        EXPECT_EQ(2, other->m_LightmapsMode);
        EXPECT_EQ(50, other->m_RuntimeCPUUsage);
        EXPECT_EQ(3.0f, other->m_GISettings.m_AlbedoBoost);
        EXPECT_FALSE(other->m_GISettings.m_EnableRealtimeLightmaps);
        EXPECT_EQ(2u, other->m_Lightmaps.size());
        const EnlightenSceneMapping& read = other->GetEnlightenSceneMapping();
        // The index is not part of the stream, so a hit for renderer 40 is possible only if the
        // read built it again from the entries.
        ASSERT_NE(nullptr, read.GetRendererInformation(40)) << "reads rebuild the renderer index";
        EXPECT_EQ(0.125f, read.GetRendererInformation(40)->dynamicLightmapSTInSystem.z);
        EXPECT_EQ(HashOf(40), read.m_Systems[0].inputSystemHash);
        EXPECT_EQ(HashOf(9), read.m_Probesets[0]);
        DestroyObjectImmediate(other, 0);
    }
}

TEST_F(LightmapSettingsTest, DamagedMappingInAStreamIsRefusedAndEmptied)
{
    FillMapping(m_Settings->m_EnlightenSceneMapping, 2, 40);
    // Two systems bring atlases 0 and 1, so 7 points past the end. The damage is done after
    // FillMapping and goes into the stream as it is, since writing does not check it.
    m_Settings->m_EnlightenSceneMapping.m_Systems[1].atlasIndex = 7;
    m_Settings->m_Lightmaps = Lightmaps(1);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(*m_Settings);
    LightmapSettings* other = NewSettings();
    {
        LogCapture capture;
        capture.Expect("'m_Systems.atlasIndex' of entry 1 is out of range", 1);
        // The whole stream is consumed although the mapping is refused. If reading stopped at the
        // bad entry, the lightmaps that follow the mapping could not be read.
        EXPECT_EQ(bytes.size(), ReadObjectTransfer(*other, bytes));
    }
    // The mapping is dropped as a whole, not just its bad entry: the valid system 0 and its
    // renderer 40 are gone as well.
    EXPECT_EQ(0u, other->GetEnlightenSceneMapping().GetSystemCount());
    EXPECT_EQ(nullptr, other->GetEnlightenSceneMapping().GetRendererInformation(40));
    EXPECT_EQ(1u, other->m_Lightmaps.size()) << "the rest of the settings is kept";
    DestroyObjectImmediate(other, 0);
}

// Older layouts: the settings' own version and the GI settings' version.
struct OldGISettings
{
    // The version selects the layout that Transfer writes. With 1 the stream carries m_DynamicEnv
    // after the bounce scale; with a later version the field is left out and dynamicEnvironment
    // has no effect.
    int version = 1;
    bool dynamicEnvironment = false;
    float bounce = 2.0f;
    // The type name goes with the nested field, so the old structure appears under the name of the
    // type it stands in for.
    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bounce, "m_BounceScale");
        if (version == 1)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Align();
    }
};

// Holds just the fields that the conversions look at. The stored mode defaults to 2, so a
// conversion to 1 can be told from a value that was simply kept.
struct OldLightmapSettings
{
    int version = 3;
    int32_t mode = 2;
    OldGISettings gi;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
    }
};

// Writes each old layout and reads it into the current class. The two versions vary independently,
// because the settings and the nested GI settings are upgraded by separate rules.
TEST_F(LightmapSettingsTest, OlderVersionsAreConverted)
{
    const struct
    {
        // In the rows with giVersion 2, dynamicEnvironment is not written and expectedEnvironment
        // is not checked. For giVersion 1 the flag is turned around: true gives lighting mode 0,
        // false gives 1.
        int version;
        int giVersion;
        bool dynamicEnvironment;
        int expectedMode;
        uint32_t expectedEnvironment;
        bool expectedRealtime;
    } cases[] = {
        {6, 2, true, 2, 0, true},  // current: stored mode kept
        {4, 2, true, 2, 0, true},  // version 4 keeps the mode
        {3, 2, true, 1, 0, true},  // version 3: combined directional
        {1, 2, true, 1, 0, false}, // version 1: baked on, realtime off
        {6, 1, false, 2, 1, true}, // old GI settings without a dynamic environment
        {6, 1, true, 2, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.giVersion << "/" << c.dynamicEnvironment);
        // After the reset, two fields get values that no conversion expects as its result. Baked
        // lightmaps have to change from false to true and the lighting mode from 5 to 0 or 1, so
        // an upgrade step that did not run cannot pass by luck.
        m_Settings->Reset();
        m_Settings->m_GISettings.m_EnableBakedLightmaps = false;
        m_Settings->m_GISettings.m_EnvironmentLightingMode = 5;
        OldLightmapSettings old;
        old.version = c.version;
        old.gi.version = c.giVersion;
        old.gi.dynamicEnvironment = c.dynamicEnvironment;
        ASSERT_TRUE(ReadOldLayout(old, "LightmapSettings", *m_Settings));
        EXPECT_EQ(c.expectedMode, m_Settings->m_LightmapsMode);
        EXPECT_EQ(2.0f, m_Settings->m_GISettings.m_BounceScale);
        EXPECT_EQ(c.expectedRealtime, m_Settings->m_GISettings.m_EnableRealtimeLightmaps);
        // Checked for the oldest layout alone, since the upgrade from version 1 is the one
        // expected to switch baked lightmaps on.
        if (c.version <= 1)
        {
            EXPECT_TRUE(m_Settings->m_GISettings.m_EnableBakedLightmaps);
        }
        if (c.giVersion <= 1)
        {
            EXPECT_EQ(c.expectedEnvironment, m_Settings->m_GISettings.m_EnvironmentLightingMode);
        }
    }
}

// Notes the IDs in the order in which a remap visits them and returns each unchanged, so the
// references in the visited object stay as they were.
class RecordingIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> ids;
};

TEST_F(LightmapSettingsTest, ReferencesAreVisitedMappingFirstThenProbesThenLightmaps)
{
    // The probe ID 30 is lower than the renderer IDs 40 and 41 but is expected after them, so the
    // result shows the order of the visit and not a sorted list. Within a lightmap the direct
    // texture comes before the indirect one.
    FillMapping(m_Settings->m_EnlightenSceneMapping, 2, 40);
    m_Settings->m_LightProbes = PPtr<LightProbes>(30);
    m_Settings->m_Lightmaps = Lightmaps(2, 50);
    RecordingIDs recorder;
    PPtrRemap remap(0, false);
    remap.SetGenerateIDFunctor(&recorder);
    m_Settings->TransferRemap(remap);
    EXPECT_EQ((std::vector<int32_t>{40, 41, 30, 50, 51, 52, 53}), recorder.ids);
}

// The limit keeps real indices at 65532 or below, clear of the values 0xFFFE and 0xFFFF that
// renumbering has to leave alone.
TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimit)
{
    m_Settings->m_Lightmaps = Lightmaps(65530);
    // The lightmaps were assigned directly, so the texture table is brought to the same length
    // first. The later check for 65533 textures relies on both growing together.
    m_Settings->RebuildLightmapTextures();
    {
        LogCapture capture;
        capture.Expect("Can't append 4 lightmaps, since that would exceed the 65533 lightmaps limit. ", 1);
        // 65530 + 4 = 65534 is one too many. The append is refused as a whole: it does not add the
        // three that would fit, and no scene range is recorded.
        m_Settings->AppendLightmaps(3, Lightmaps(4));
    }
    EXPECT_EQ(65530u, m_Settings->m_Lightmaps.size());
    EXPECT_TRUE(m_Settings->m_LightmapSceneRanges.empty());
    // 65530 + 3 = 65533 reaches the limit exactly and is accepted. The new range starts at the old
    // count, 65530, and covers 3 entries.
    m_Settings->AppendLightmaps(3, Lightmaps(3));
    EXPECT_EQ(65533u, m_Settings->m_Lightmaps.size());
    ASSERT_EQ(1u, m_Settings->m_LightmapSceneRanges.size());
    EXPECT_EQ(65530, m_Settings->m_LightmapSceneRanges[0].first);
    EXPECT_EQ(3, m_Settings->m_LightmapSceneRanges[0].count);
    EXPECT_EQ(65533u, m_Settings->GetLightmapTextureCount());
    m_Settings->AppendLightmaps(4, Lightmaps(0));
    EXPECT_EQ(1u, m_Settings->m_LightmapSceneRanges.size()) << "nothing to append records no range";
}

TEST_F(LightmapSettingsTest, TextureTablesAndDecodeValues)
{
    // An index beyond the table gives an entry of zeros, not an error, so callers may pass an
    // index such as 65535 without checking it first.
    const RealtimeLightmapTextures& none = m_Settings->GetRealtimeLightmapTextures(0);
    EXPECT_EQ(0, none.textures[0] + none.textures[1] + none.textures[2]);
    EXPECT_EQ(0, m_Settings->GetLightmapTextures(65535).lightmap);
    EXPECT_EQ(0, m_Settings->GetLightmapTextures(65535).indirectLightmap);

    m_Settings->m_Lightmaps = Lightmaps(2, 123456); // references nothing resolves
    // Waking the object builds the texture table from the new list. An entry whose reference finds
    // no texture gets the black texture ID, unlike an index outside the table, which gives 0.
    m_Settings->AwakeAfterLoad(0);
    EXPECT_EQ(GetBuiltinBlackTextureID(), m_Settings->GetLightmapTextures(1).lightmap);
    EXPECT_EQ(GetBuiltinBlackTextureID(), m_Settings->GetLightmapTextures(0).indirectLightmap);
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetTextureIDOrBlack(nullptr));

    RealtimeLightmapTextures entries[2];
    // Only one texture of the second entry is set, so reading 77 back proves both the entry index
    // and the slot within it. Index 2 lies just past the two entries and gives zeros again.
    entries[1].textures[2] = 77;
    m_Settings->SetRealtimeLightmapTextures(entries, 2);
    EXPECT_EQ(77, m_Settings->GetRealtimeLightmapTextures(1).textures[2]);
    EXPECT_EQ(0, m_Settings->GetRealtimeLightmapTextures(2).textures[2]);
    // Passing no entries empties the table; what was set before is not kept.
    m_Settings->SetRealtimeLightmapTextures(nullptr, 0);
    EXPECT_EQ(0u, m_Settings->GetRealtimeLightmapTextureCount());

    // Without a query the exponent is 1. With one that reports gamma it is 1 / 2.2 = 0.45454547,
    // while the multiplier stays at 5 in both cases.
    SetPlayerColorSpaceQuery(nullptr);
    const Vector4f before = GetRealtimeLightmapDecodeValues();
    EXPECT_EQ(5.0f, before.x);
    EXPECT_EQ(1.0f, before.y);
    EXPECT_EQ(0.0f, before.z + before.w);
    s_ColorSpace = kGammaColorSpace;
    SetPlayerColorSpaceQuery(&QueryColorSpace);
    const Vector4f gamma = GetRealtimeLightmapDecodeValues();
    EXPECT_EQ(5.0f, gamma.x);
    EXPECT_EQ(0.45454547f, gamma.y);
    EXPECT_EQ(0.0f, gamma.z + gamma.w);
}

// Reads back a vector that was set by name in the pass context. A missing property fails the test
// and gives -1 in each component, which avoids reading the sheet at a negative index.
Vector4f ContextVector(const ShaderPassContext& context, const char* name)
{
    const int index =
        context.properties.FindIndex(kShaderPropVector, FastPropertyName::LookupOrRegister(name));
    EXPECT_GE(index, 0) << name;
    if (index < 0)
        return Vector4f(-1, -1, -1, -1);
    const ShaderVector4 v = context.properties.GetVectorAt(index);
    return Vector4f(v.x, v.y, v.z, v.w);
}

TEST_F(LightmapSettingsTest, DecodeValuesFollowTheFirstLightmapsEncodingAndTheColourSpace)
{
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    texture->SetUsageMode(2);
    texture->SetStoredColorSpaceNoApply(1);
    m_Settings->m_Lightmaps = Lightmaps(1);
    // The reference is set straight in the list and the texture table is not rebuilt, so the
    // decode values have to come from the first lightmap itself.
    m_Settings->m_Lightmaps[0].m_Lightmap = PPtr<Texture2D>(texture->GetInstanceID());
    const struct
    {
        // The baked values depend on settings and colour space: in linear space the multiplier is
        // 5 to the power 2.2, about 34.49, with exponent 2.2. With null settings there is no
        // lightmap to ask and (1, 0.01) is used. The realtime values do not need the settings, so
        // the first and third rows share their exponent.
        int colorSpace;
        bool withSettings;
        Vector4f lightmap;
        float dynamicExponent;
    } cases[] = {
        {kGammaColorSpace, true, {5.0f, 1.0f, 0.0f, 0.0f}, 0.45454547f},
        {kLinearColorSpace, true, {34.493244f, 2.2f, 0.0f, 0.0f}, 1.0f},
        {kGammaColorSpace, false, {1.0f, 0.01f, 0.0f, 0.0f}, 0.45454547f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colorSpace << " " << c.withSettings);
        s_ColorSpace = c.colorSpace;
        SetPlayerColorSpaceQuery(&QueryColorSpace);
        // A new context for each row, so that a vector left over from the row before cannot
        // satisfy the checks.
        ShaderPassContext context;
        SetLightmapDecodeValues(c.withSettings ? m_Settings : nullptr, context);
        const Vector4f lightmap = ContextVector(context, "orvex_Lightmap_HDR");
        EXPECT_FLOAT_EQ(c.lightmap.x, lightmap.x);
        EXPECT_FLOAT_EQ(c.lightmap.y, lightmap.y);
        EXPECT_FLOAT_EQ(c.lightmap.z, lightmap.z);
        const Vector4f dynamic = ContextVector(context, "orvex_DynamicLightmap_HDR");
        EXPECT_EQ(5.0f, dynamic.x);
        EXPECT_EQ(c.dynamicExponent, dynamic.y);
        SetPlayerColorSpaceQuery(nullptr);
    }
    DestroyObjectImmediate(texture, 0);
}

TEST_F(LightmapSettingsTest, LightProbeForwardsUseTheIndirectScale)
{
    // Without a probes object the forwards answer null or false and can be called freely.
    EXPECT_EQ(nullptr, m_Settings->GetLightProbes());
    EXPECT_FALSE(m_Settings->HasLightProbes());
    SphericalHarmonicsL2 sh;
    EXPECT_FALSE(m_Settings->GetBakedLightProbe(0, sh));

    // These probes exist but hold no data yet. The settings therefore return the object while
    // still reporting that they have no probes, two states that callers need to keep apart.
    LightProbes* probes = NewProbes();
    m_Settings->m_LightProbes = PPtr<LightProbes>(probes->GetInstanceID());
    m_Settings->m_GISettings.m_IndirectOutputScale = 2.0f;
    EXPECT_EQ(probes, m_Settings->GetLightProbes());
    EXPECT_FALSE(m_Settings->HasLightProbes());
    EXPECT_FALSE(m_Settings->HasLightProbeTetrahedra());

    // One tetrahedron of four probes, probe i lit by i + 1 in red.
    dynamic_array<Vector3f> positions{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                      Vector3f(0, 0, 0)};
    dynamic_array<SphericalHarmonicsL2> baked(4, SphericalHarmonicsL2(), kMemDynamicArray);
    for (int i = 0; i < 4; ++i)
        baked[i].sh[0] = static_cast<float>(i + 1);
    // The cell names probes 0 to 3 and has no neighbours. Its matrix is the identity with no
    // offset, so the first three weights equal the position's x, y and z, and the fourth is what
    // remains to 1, as probe 3 lies at the origin.
    ProbeTetrahedron cell{{0, 1, 2, 3}, {-1, -1, -1, -1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    dynamic_array<ProbeTetrahedron> cells{cell};
    probes->SetProbeData(std::move(cells), dynamic_array<Vector3f>(), dynamic_array<ProbeSetEntry>(),
                         std::move(positions), std::move(baked));
    EXPECT_TRUE(m_Settings->HasLightProbes());
    EXPECT_TRUE(m_Settings->HasLightProbeTetrahedra());
    // One record for each of the four probes. Only probe 2 gets realtime light, so just its share
    // of the blend is affected by the indirect scale of 2.
    dynamic_array<LightProbeRealtimeRecord> output(4, LightProbeRealtimeRecord{}, kMemDynamicArray);
    output[2].channels[0] = Vector4f(1, 0, 0, 0);
    ASSERT_TRUE(probes->SetRealtimeOutput(&output));

    // Weights (0.25, 0.25, 0.5, 0): 0.25 + 0.5 + 0.5 * (3 + 2 * 1).
    int32_t hint = -1;
    // The hint starts at -1, meaning no cell is known, and comes back as 0, the index of the one
    // cell. The sum is 0.25 + 0.5 + 2.5 = 3.25.
    m_Settings->GetInterpolatedLightProbe(Vector3f(0.25f, 0.25f, 0.5f), hint, sh);
    EXPECT_EQ(0, hint);
    EXPECT_FLOAT_EQ(3.25f, sh.sh[0]);
    // A lookup by index adds the scaled realtime light too: 3 + 2 * 1 = 5, not the stored 3.
    EXPECT_TRUE(m_Settings->GetBakedLightProbe(2, sh));
    EXPECT_EQ(5.0f, sh.sh[0]);
    // The probes were given a pointer to the local array, so it is taken back before the array
    // goes out of scope.
    probes->SetRealtimeOutput(nullptr);
    DestroyObjectImmediate(probes, 0);
    // The settings still hold the ID of the destroyed probes, but it no longer resolves.
    // Interpolation then overwrites both outputs, setting the hint to -1 and the light to 0, so
    // nothing from the last lookup survives.
    EXPECT_EQ(nullptr, m_Settings->GetLightProbes());
    m_Settings->GetInterpolatedLightProbe(Vector3f(0.25f, 0.25f, 0.5f), hint, sh);
    EXPECT_EQ(-1, hint);
    EXPECT_EQ(0.0f, sh.sh[0]);
}

// A minimal renderer whose static batch key can be set by the test. The other overrides are there
// so that the class can be created, and answer with empty or zero values.
class BatchedRenderer : public BaseRenderer
{
public:
    BatchedRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    uint32_t GetStaticBatchKey() const override { return key; }
    void UpdateTransformInfo() override {}
    // Zero means that the renderer is not part of a static batch; a nonzero key such as 7 marks it
    // as batched.
    uint32_t key = 0;
};

// A scale and offset vector holds the scale in x and y and the offset in z and w. For a batched
// renderer its own transform is undone before the system's is applied: x gives 0.5 / 2 = 0.25, and
// z gives 0.125 - 0.5 * 1 / 2 = -0.125. Without an entry the result is the identity.
TEST(DynamicLightmapSTTest, StaticBatchesComposeWithTheInverseOfTheRenderersOwn)
{
    EnlightenRendererInformation entry;
    entry.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    BatchedRenderer renderer;
    renderer.m_DynamicLightmapST = Vector4f(2.0f, 4.0f, 1.0f, 0.5f);
    const struct
    {
        const char* name;
        const BaseRenderer* renderer;
        uint32_t key;
        const EnlightenRendererInformation* entry;
        Vector4f expected;
    } cases[] = {
        {"no renderer", nullptr, 0, &entry, entry.dynamicLightmapSTInSystem},
        {"not batched", &renderer, 0, &entry, entry.dynamicLightmapSTInSystem},
        {"batched", &renderer, 7, &entry,
         Vector4f(0.25f, 0.0625f, 0.125f - 0.5f * 1.0f / 2.0f, 0.75f - 0.25f * 0.5f / 4.0f)},
        {"no entry", &renderer, 7, nullptr, Vector4f(1.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer.key = c.key;
        const Vector4f st = GetDynamicLightmapST(c.renderer, c.entry);
        EXPECT_FLOAT_EQ(c.expected.x, st.x);
        EXPECT_FLOAT_EQ(c.expected.y, st.y);
        EXPECT_FLOAT_EQ(c.expected.z, st.z);
        EXPECT_FLOAT_EQ(c.expected.w, st.w);
    }
}

// Scenes loaded and unloaded through the scene hooks, registered as at
// start-up and run from the global lists the scene load and unload run.
class LightmapSceneTest : public LightmapSettingsTest
{
protected:
    void SetUp() override
    {
        LightmapSettingsTest::SetUp();
        // A scene manager may already exist in the test process. It is used if so, and TearDown
        // destroys the manager only if this fixture created it.
        m_OwnsSceneManager = GetRuntimeSceneManager() == nullptr;
        if (m_OwnsSceneManager)
            CreateRuntimeSceneManager();
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        // Has to be asked before the hooks are initialized, because afterwards the list contains
        // the hook either way. The answer tells TearDown whether to take the hooks out again.
        m_Registered = !callbacks.sceneUnloading.Contains(&LightmapSettingsOnSceneUnloaded);
        InitializeLightmapSettingsHooks(nullptr);
    }
    void TearDown() override
    {
        // Last first: removing the last node moves no other.
        for (auto it = m_Renderers.rbegin(); it != m_Renderers.rend(); ++it)
        {
            GetRendererScene().RemoveRenderer(it->second);
            DestroyObjectImmediate(it->first, 0);
        }
        GetRendererScene().ApplyPendingRemovals();
        for (LightmapSettings* settings : m_Loaded)
            DestroyObjectImmediate(settings, 0);
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        for (RuntimeScene* scene : m_Scenes)
            scenes.DestroyScene(scene);
        if (m_Registered)
            CleanupLightmapSettingsHooks(nullptr);
        if (m_OwnsSceneManager)
            DestroyRuntimeSceneManager();
        // The base part runs last, since it destroys the settings that the hooks work on; by then
        // the scenes are gone.
        LightmapSettingsTest::TearDown();
    }

    // Sets the indices before the renderer joins the renderer scene. They are relative to the
    // renderer's own scene until LoadAdditive shifts them; 0xFFFF and 0xFFFE have to survive every
    // step unchanged. The fixture keeps the renderer with its scene index and removes both in
    // TearDown.
    MeshRenderer* AddRenderer(uint16_t lightmapIndex, uint16_t dynamicIndex)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(
            ProduceObject(MeshRenderer::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        EXPECT_NE(nullptr, renderer) << "the mesh renderer class is registered";
        if (renderer == nullptr)
            return nullptr;
        renderer->m_LightmapIndex = lightmapIndex;
        renderer->m_DynamicLightmapIndex = dynamicIndex;
        m_Renderers.emplace_back(renderer, GetRendererScene().AddRenderer(renderer));
        return renderer;
    }

    RuntimeScene* NewScene()
    {
        RuntimeScene* scene = GetRuntimeSceneManager()->CreateScene("", "", RuntimeScene::Identifier{}, -1);
        scene->SetLoadState(2);
        m_Scenes.push_back(scene);
        return scene;
    }

    // Runs the scene-loaded list as a load of `scene` with these objects does.
    static void Integrate(RuntimeScene* scene, AwakeAfterLoadQueue& queue, int loadMode)
    {
        // The hooks get just the handle, the queue and the mode. What the loaded scene brought
        // along has to be in the queue, while the current settings are found through the manager
        // slot. The tests pass 0 for the first scene and 1 for an additive load.
        const GlobalCallbacks::SceneIntegrationList& list = GetGlobalCallbacks().afterLoadedSceneIntegration;
        for (size_t i = 0; i < list.size(); ++i)
            list[i](scene->GetHandle(), &queue, loadMode);
    }

    // An additive load of a scene with its own settings and renderers.
    RuntimeScene* LoadAdditive(size_t lightmaps, int systems, const std::vector<MeshRenderer*>& renderers,
                               int mode = 1, int32_t probesID = 0)
    {
        RuntimeScene* scene = NewScene();
        LightmapSettings* settings = NewSettings();
        // Added to the list before the mapping is filled, as the list's size gives the first
        // renderer ID: 1000 for the first additive load, 2000 for the second. No two loads in a
        // test share an ID that way.
        m_Loaded.push_back(settings);
        settings->m_Lightmaps = Lightmaps(lightmaps);
        settings->m_LightmapsMode = mode;
        settings->m_LightProbes = PPtr<LightProbes>(probesID);
        FillMapping(settings->m_EnlightenSceneMapping, systems, 1000 * static_cast<int32_t>(m_Loaded.size()));
        AwakeAfterLoadQueue queue(kMemTempAlloc);
        // The loaded settings are handed over through the queue and do not enter the manager slot,
        // so their content has to be merged into m_Settings.
        queue.Add(*settings);
        // Only renderers in the queue count as part of the loaded scene and get their indices
        // shifted. Those of scenes loaded earlier stay out of it.
        for (MeshRenderer* renderer : renderers)
            queue.Add(*renderer);
        Integrate(scene, queue, 1);
        return scene;
    }

    bool m_OwnsSceneManager = false;
    bool m_Registered = false;
    std::vector<std::pair<MeshRenderer*, int>> m_Renderers;
    std::vector<LightmapSettings*> m_Loaded;
    std::vector<RuntimeScene*> m_Scenes;
};

// Three scenes with 2, 3 and 1 lightmaps and 1, 2 and 1 systems. The two counts differ in the
// middle scene, so a mix-up between lightmap and realtime indices would give wrong numbers.
TEST_F(LightmapSceneTest, UnloadingTheMiddleSceneRenumbersTheLaterRenderers)
{
    RuntimeScene* a = NewScene();
    m_Settings->m_Lightmaps = Lightmaps(2);
    FillMapping(m_Settings->m_EnlightenSceneMapping, 1, 10);
    AwakeAfterLoadQueue first(kMemTempAlloc);
    // The queue is empty because the first scene's settings are already in the slot. The load
    // records their two lightmaps as that scene's range, which the later unload needs in order to
    // find what follows.
    Integrate(a, first, 0);
    ASSERT_EQ(1u, m_Settings->m_LightmapSceneRanges.size());
    EXPECT_EQ(2, m_Settings->m_LightmapSceneRanges[0].count);

    MeshRenderer* a0 = AddRenderer(0, 0);
    MeshRenderer* a1 = AddRenderer(1, 0xFFFF);
    MeshRenderer* reserved = AddRenderer(0xFFFE, 0xFFFE);
    MeshRenderer* none = AddRenderer(0xFFFF, 0xFFFF);
    MeshRenderer* b0 = AddRenderer(2, 1);
    RuntimeScene* b = LoadAdditive(3, 2, {b0});
    // Scene a holds 2 lightmaps and 1 system, so b0 moves from 2 to 4 and from 1 to 2.
    EXPECT_EQ(4, b0->m_LightmapIndex);
    EXPECT_EQ(2, b0->m_DynamicLightmapIndex);
    MeshRenderer* c0 = AddRenderer(0, 0);
    MeshRenderer* cNone = AddRenderer(0xFFFF, 0xFFFE);
    LoadAdditive(1, 1, {c0, cNone});
    // By now 2 + 3 = 5 lightmaps and 1 + 2 = 3 systems come before scene c, so its indices of 0
    // become 5 and 3.
    EXPECT_EQ(5, c0->m_LightmapIndex);
    EXPECT_EQ(3, c0->m_DynamicLightmapIndex);
    EXPECT_EQ(0xFFFF, cNone->m_LightmapIndex);
    EXPECT_EQ(0xFFFE, cNone->m_DynamicLightmapIndex);
    ASSERT_EQ(6u, m_Settings->m_Lightmaps.size());
    EXPECT_EQ(4u, m_Settings->GetEnlightenSceneMapping().GetSystemCount());

    // Removes lightmaps 2 to 4 and two systems. The indices of c0 drop by those counts, 5 - 3 = 2
    // and 3 - 2 = 1, and the range of scene c now starts at 2.
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(b));
    ASSERT_EQ(3u, m_Settings->m_Lightmaps.size());
    ASSERT_EQ(2u, m_Settings->m_LightmapSceneRanges.size());
    EXPECT_EQ(2, m_Settings->m_LightmapSceneRanges[1].first);
    EXPECT_EQ(1, m_Settings->m_LightmapSceneRanges[1].count);
    EXPECT_EQ(2, c0->m_LightmapIndex);
    EXPECT_EQ(1, c0->m_DynamicLightmapIndex);
    EXPECT_EQ(0, a0->m_LightmapIndex);
    EXPECT_EQ(1, a1->m_LightmapIndex);
    // Both values are larger than any index removed, so a plain subtraction would turn 0xFFFE into
    // 0xFFFB. They have to be left out of the renumbering.
    EXPECT_EQ(0xFFFE, reserved->m_LightmapIndex);
    EXPECT_EQ(0xFFFE, reserved->m_DynamicLightmapIndex);
    EXPECT_EQ(0xFFFF, none->m_LightmapIndex);
    EXPECT_EQ(0xFFFF, none->m_DynamicLightmapIndex);
    EXPECT_EQ(2u, m_Settings->GetEnlightenSceneMapping().GetSystemCount());
    // Renderer 2000 came with the second additive load, so the mapping kept scene c's system and
    // removed those of b.
    EXPECT_NE(nullptr, m_Settings->GetEnlightenSceneMapping().GetRendererInformation(2000));
}

TEST_F(LightmapSceneTest, UnloadingTheLastSceneRenumbersNothing)
{
    RuntimeScene* a = NewScene();
    m_Settings->m_Lightmaps = Lightmaps(2);
    AwakeAfterLoadQueue first(kMemTempAlloc);
    Integrate(a, first, 0);
    MeshRenderer* b0 = AddRenderer(0, 0);
    RuntimeScene* b = LoadAdditive(1, 1, {b0});
    EXPECT_EQ(2, b0->m_LightmapIndex);
    // A renderer that was never in the last scene keeps its index too.
    MeshRenderer* other = AddRenderer(7, 5);
    // Nothing follows the last range, so no index has to move. The renderer at 7 and 5 shows this,
    // as its indices are above the removed ones and would drop if a renumbering ran.
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(b));
    EXPECT_EQ(2u, m_Settings->m_Lightmaps.size());
    EXPECT_EQ(7, other->m_LightmapIndex);
    EXPECT_EQ(5, other->m_DynamicLightmapIndex);
    EXPECT_EQ(0u, m_Settings->GetEnlightenSceneMapping().GetSystemCount());
}

// Records what the scene hooks ask of the GI runtime.
class RecordingEnlighten final : public IEnlighten
{
public:
    bool UpdateRendererAlbedoColor(Object*, const ColorRGBAf&) override { return false; }
    bool QueueRendererAlbedoUpdate(int32_t) override { return false; }
    void LoadSceneGIData(int32_t sceneHandle) override { loaded.push_back(sceneHandle); }
    // Copies the folder into a string, so the record does not depend on how long the caller's
    // pointer lives. The pointer must not be null.
    void SyncSceneGIData(const char* folder) override { synced.push_back(folder); }
    void QueueAllAlbedoUpdates() override {}
    std::vector<int32_t> loaded;
    std::vector<std::string> synced;
};
// Because of this a pointer to the interface cannot be used to delete an implementation; whoever
// creates one also ends its life, here as a local object in the test.
static_assert(!std::is_destructible_v<IEnlighten>, "the GI runtime is never deleted through its interface");

TEST_F(LightmapSceneTest, LoadsAskForTheScenesGIDataAndUnloadingASceneWithSystemsSyncsWithNoFolder)
{
    RecordingEnlighten enlighten;
    SetIEnlighten(&enlighten);
    RuntimeScene* a = NewScene();
    AwakeAfterLoadQueue first(kMemTempAlloc);
    Integrate(a, first, 0);
    RuntimeScene* b = LoadAdditive(1, 2, {});
    // Scene c has a lightmap but no systems. It is still announced to the GI runtime on load, but
    // its unload causes no sync; unloading b, which has two systems, causes exactly one.
    RuntimeScene* c = LoadAdditive(1, 0, {});
    EXPECT_EQ((std::vector<int32_t>{a->GetHandle(), b->GetHandle(), c->GetHandle()}), enlighten.loaded);
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(c));
    EXPECT_TRUE(enlighten.synced.empty());
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(b));
    EXPECT_EQ(std::vector<std::string>{""}, enlighten.synced);
    // The recorder is a local object, so it is taken out before it goes away and before TearDown
    // destroys the remaining scenes.
    SetIEnlighten(nullptr);
}

TEST_F(LightmapSceneTest, SceneWithoutLightmapsStillHandsOverItsProbes)
{
    RuntimeScene* a = NewScene();
    AwakeAfterLoadQueue first(kMemTempAlloc);
    Integrate(a, first, 0);
    LightProbes* probes = NewProbes();
    // Neither scene has lightmaps, so no range is recorded. The probe reference has to be taken
    // over regardless of whether there was something to append.
    LoadAdditive(0, 0, {}, 0, probes->GetInstanceID());
    EXPECT_EQ(probes, m_Settings->GetLightProbes());
    EXPECT_TRUE(m_Settings->m_LightmapSceneRanges.empty());
    DestroyObjectImmediate(probes, 0);
}

TEST_F(LightmapSceneTest, DifferentLightmapsModeWarnsAndKeepsTheCurrentOne)
{
    RuntimeScene* a = NewScene();
    m_Settings->m_LightmapsMode = 1;
    AwakeAfterLoadQueue first(kMemTempAlloc);
    Integrate(a, first, 0);
    {
        LogCapture capture;
        capture.Expect(
            "The loaded level has a different lightmaps mode than the current one. Current: 1. Loaded: 0. "
            "Will use: 1.",
            1);
        // The warning does not stop the merge: the lightmap of the loaded scene is still appended,
        // under the mode already in use.
        LoadAdditive(1, 0, {}, 0);
    }
    EXPECT_EQ(1, m_Settings->m_LightmapsMode);
    EXPECT_EQ(1u, m_Settings->m_Lightmaps.size());
}
} // namespace

// An object that uses light probes starts its light block from its probe
// light instead of the ambient probe; one that does not keeps the ambient.
TEST_F(LightmapSettingsTest, ProbeUsersLightBlockTakesTheProbeLight)
{
    LightProbes* probes = NewProbes();
    m_Settings->m_LightProbes = PPtr<LightProbes>(probes->GetInstanceID());
    dynamic_array<Vector3f> positions{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                      Vector3f(0, 0, 0)};
    dynamic_array<SphericalHarmonicsL2> baked(4, SphericalHarmonicsL2(), kMemDynamicArray);
    for (int i = 0; i < 4; ++i)
        baked[i].sh[0] = static_cast<float>(i + 1);
    ProbeTetrahedron cell{{0, 1, 2, 3}, {-1, -1, -1, -1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    dynamic_array<ProbeTetrahedron> cells{cell};
    probes->SetProbeData(std::move(cells), dynamic_array<Vector3f>(), dynamic_array<ProbeSetEntry>(),
                         std::move(positions), std::move(baked));

    BatchedRenderer renderer;
    VisibleNode node;
    node.renderer = &renderer;
    // Weights (0.25, 0.25, 0.5, 0): 0.25 + 0.5 + 1.5.
    node.transformInfo.worldAABB = AABB(Vector3f(0.25f, 0.25f, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    ForwardLightSettings settings;
    settings.flags = kForwardLightsProbeTetrahedra | kForwardLightsProbes;
    // The ambient value of 10 lies far from the probe result of 2.25. Were the two added, the
    // first row would give 12.25, so the check also shows that the probe light replaces the
    // ambient.
    settings.ambientSH.sh[0] = 10.0f;
    CulledLightSet lights;
    dynamic_array<uint8_t> buffer;
    const struct
    {
        int usage;
        float sh0;
        bool fromObject;
        int32_t hint;
    } cases[] = {{1, 2.25f, true, 0}, {0, 10.0f, false, -1}};
    for (const auto& c : cases)
    {
        renderer.m_LightProbeUsage = c.usage;
        renderer.m_LightProbeHint = -1;
        // Starts as the opposite of what is expected, so the check passes only if the call really
        // writes the flag.
        bool fromObject = !c.fromObject;
        const int32_t offset = BuildObjectLightBlock(buffer, nullptr, 0, lights, node, settings, &fromObject);
        // The block is found through the returned offset, as the buffer is shared by both rows and
        // its start need not be the block just built.
        EXPECT_FLOAT_EQ(c.sh0, reinterpret_cast<const ObjectLightBlock*>(buffer.data() + offset)->sh.sh[0]);
        EXPECT_EQ(c.fromObject, fromObject);
        // The cell found is remembered for the next lookup.
        EXPECT_EQ(c.hint, renderer.m_LightProbeHint);
    }
    DestroyObjectImmediate(probes, 0);
}
